// The production searches against the plain reference ones on generated scenes:
// the same doubles and the same generator draws, also where the fast paths have
// edge cases of their own (penalised positions, closed and uncovered rows, flat
// objectives where every tie rule shows, NaN routes).
#include "evolution/random_route.h"
#include "evolution/row_search.h"
#include "evolution/smooth_route.h"
#include "geometry/corridor.h"
#include "geometry/measures.h"
#include "oracle/reference_searches.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

// A scene of N rows drawn from gen: boundaries of a few points, sometimes unsorted,
// sometimes crossing (closed rows), very close (rows narrower than any step of a
// search) or leaving rows uncovered; sources that reach the corridor, or none that
// do (a flat objective), with negative radii, centres exactly a radius off a row
// (on the row's edge) and rows no source reaches; measurements on every row.
Scene generatedScene(std::mt19937& gen, int N)
{
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::uniform_int_distribution<int> pick(0, 9);
    Scene s;
    s.N = N;
    auto boundary = [&](double base, std::vector<double>& xs, std::vector<double>& ys) {
        const int points = 1 + pick(gen) % 4;
        const bool uncovered = pick(gen) == 0;
        for (int k = 0; k < points; ++k) {
            xs.push_back(base + 4.0 * unit(gen));
            const double y = uncovered ? N + 1 + k : (points == 1 ? 0.0 : N * static_cast<double>(k) / (points - 1));
            ys.push_back(pick(gen) == 0 ? y + 0.5 : y);
        }
        if (pick(gen) == 0)
            std::swap(ys.front(), ys.back());  // unsorted
    };
    const int width = pick(gen);
    boundary(0.0, s.XTL, s.YTL);
    if (width == 0) {
        boundary(1.0, s.XTR, s.YTR);  // crossing: closed rows
    } else if (width == 1) {
        s.XTR = s.XTL;  // a hair to the right of the left boundary on every row
        for (double& x : s.XTR)
            x += 1e-9;
        s.YTR = s.YTL;
    } else {
        boundary(6.0, s.XTR, s.YTR);
    }
    const bool flat = pick(gen) < 2;
    const int M = pick(gen) % 6;
    const double exactRadii[] = {0.5, 1.0, 1.5, 2.0};
    for (int k = 0; k < M; ++k) {
        const int kind = pick(gen);
        double y = N * unit(gen), r = 0.5 + 3.0 * unit(gen);
        if (kind < 2) {  // on the edge of a row
            r = exactRadii[pick(gen) % 4];
            y = pick(gen) % (N + 1) + (kind == 0 ? r : -r);
        } else if (kind < 4) {
            r = -r;
        }
        s.XR.push_back(flat ? 100.0 + k : 10.0 * unit(gen));
        s.YR.push_back(y);
        s.RR.push_back(r);
    }
    s.FF = 1;
    for (int r = 0; r <= N; ++r)
        s.WR.push_back(pick(gen) < 3 ? 0.0 : 2.0 * unit(gen));
    s.fitRows();
    f1(s);
    return s;
}

std::string describe(int caseNo, const Scene& s)
{
    return "case " + std::to_string(caseNo) + " (N " + std::to_string(s.N) + ", M " + std::to_string(s.M()) + ")";
}

TEST(AgainstReference, CorridorRowsAndRandomRoutes)
{
    std::mt19937 gen(11);
    for (int c = 0; c < 200; ++c) {
        const Scene s = generatedScene(gen, c % 25);
        ASSERT_EQ(s.GL, reference::corridorRows(s.XTL, s.YTL, s.N)) << describe(c, s);
        ASSERT_EQ(s.GR, reference::corridorRows(s.XTR, s.YTR, s.N)) << describe(c, s);
        Rng rng;
        rng.srand(c);
        reference::Lcg ref(c);
        ASSERT_EQ(randomRoute(s, rng), reference::randomRoute(s, ref)) << describe(c, s);
        ASSERT_EQ(rng.rand(), ref.rand()) << describe(c, s);
    }
}

// Boundary point lists of every shape: unsorted, repeated and non-integral y, points
// far outside the rows, NaN and infinite coordinates, and long lists.
TEST(AgainstReference, BoundaryRowsOfAnyPointList)
{
    std::mt19937 gen(16);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::uniform_int_distribution<int> pick(0, 15);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (int c = 0; c < 400; ++c) {
        const int N = c < 390 ? c % 41 : 3000;
        const int points = c < 390 ? pick(gen) % 13 : 400;
        std::vector<double> xs, ys;
        for (int k = 0; k < points; ++k) {
            const int kind = pick(gen);
            const double y = kind < 6     ? std::floor((N + 6) * unit(gen)) - 3.0       // a row, or just beyond
                             : kind < 9   ? std::floor(N * unit(gen)) + 0.5             // between rows
                             : kind < 11  ? (N + 2) * unit(gen) - 1.0                   // anywhere
                             : kind == 11 ? (ys.empty() ? 0.0 : ys[gen() % ys.size()])  // a y again
                             : kind == 12 ? nan
                             : kind == 13 ? (pick(gen) % 2 ? inf : -inf)
                             : kind == 14 ? -0.0
                                          : (pick(gen) % 2 ? 1e300 : -1e300);
            ys.push_back(y);
            xs.push_back(pick(gen) == 0 ? nan : 20.0 * unit(gen) - 5.0);
        }
        if (c % 3 == 0)
            std::sort(ys.begin(), ys.end(), [](double a, double b) {  // NaN last
                return !std::isnan(a) && (std::isnan(b) || a < b);
            });
        const std::vector<double> got = boundaryRows(xs, ys, N);
        const std::vector<double> expected = reference::corridorRows(xs, ys, N);
        ASSERT_EQ(got.size(), expected.size());
        for (int r = 0; r <= N; ++r)
            ASSERT_TRUE(got[r] == expected[r] || (std::isnan(got[r]) && std::isnan(expected[r])))
                << "case " << c << " (N " << N << ", " << points << " points) row " << r << ": " << got[r] << " vs "
                << expected[r];
    }
}

TEST(AgainstReference, SmoothnessOfRoutes)
{
    std::mt19937 gen(12);
    std::uniform_real_distribution<double> x(-1.0, 12.0);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (int c = 0; c < 300; ++c) {
        const Scene s = generatedScene(gen, c % 9);
        std::vector<double> route(static_cast<std::size_t>(s.N) + 1);
        for (double& v : route)
            v = x(gen);
        if (c % 7 == 0)
            route[c % route.size()] = nan;
        const double expected = reference::smoothness(s.GL, s.GR, route);
        const double got = PR(s.GL, s.GR, route);
        ASSERT_TRUE(got == expected || (std::isnan(got) && std::isnan(expected))) << describe(c, s);
    }
}

TEST(AgainstReference, RowSearches)
{
    std::mt19937 gen(13);
    for (int c = 0; c < 80; ++c) {
        const Scene s = generatedScene(gen, c % 12);
        const auto objective = c % 2 ? RowObjective::LeastRadiation : RowObjective::MatchMeasurement;
        reference::Lcg ref(1000 + c);
        const CorridorRows rows = corridorRows(s);
        std::vector<double> expected;
        for (int i = 0; i <= s.N; ++i)
            expected.push_back(reference::rowSearch(s, i, rows.left[i], rows.right[i],
                                                    objective == RowObjective::MatchMeasurement, ref));
        // One thread, two, and more threads than rows: each row from its own place in
        // the sequence, the generator left where the rows one by one leave it.
        for (const unsigned threads : {1u, 2u, 5u}) {
            Rng rng;
            rng.srand(1000 + c);
            const std::vector<double> got = searchRows(s, objective, rng, {}, threads);
            ASSERT_EQ(got.size(), expected.size());
            for (std::size_t i = 0; i < got.size(); ++i)
                ASSERT_EQ(got[i], expected[i]) << describe(c, s) << " row " << i << ", " << threads << " threads";
            ASSERT_EQ(rng.state(), ref.state()) << describe(c, s) << ", " << threads << " threads";
            ASSERT_EQ(rng.draws(), ref.draws()) << describe(c, s) << ", " << threads << " threads";
        }
    }
}

TEST(AgainstReference, SmoothestRoutes)
{
    std::mt19937 gen(14);
    for (int c = 0; c < 12; ++c) {
        const Scene s = generatedScene(gen, c % 5);
        Rng rng;
        rng.srand(2000 + c);
        reference::Lcg ref(2000 + c);
        ASSERT_EQ(DE1(s.GL, s.GR, rng), reference::smoothRoute(s.GL, s.GR, ref)) << describe(c, s);
        ASSERT_EQ(rng.state(), ref.state()) << describe(c, s);
        ASSERT_EQ(rng.draws(), ref.draws()) << describe(c, s);
    }
}

// What a row of a corridor table can be.
enum class RowKind {
    Ordinary,  // a few units wide: trials win, lose on a turn, or leave the row
    Hair,      // 1e-9 wide: nearly every trial leaves it
    Closed,    // right x below left x: nothing is inside
    Vast,      // ±1e300: turns between two such rows overflow to NaN
    Brink,     // ±1.5e154: products of two steps overflow for some routes, not others
    NaNLeft,   // a NaN boundary: every x counts as inside, and the x drawn is NaN
    Infinite,  // −∞ … ∞: the x drawn is NaN
};

struct TableCase {
    const char* what;
    RowKind (*kind)(int row, int N, std::mt19937& gen);
};

// Any corridor table DE1 may be given, row kinds mixed so that the member and trial
// fitnesses take every kind of value: the penalty, turns, NaN from the first turn on
// (the result) or NaN later (passed over), and 0 without turns (N < 2).
const TableCase kTables[] = {
    {"ordinary", [](int, int, std::mt19937&) { return RowKind::Ordinary; }},
    {"a few hair-wide rows",
     [](int, int, std::mt19937& g) { return g() % 8 == 0 ? RowKind::Hair : RowKind::Ordinary; }},
    {"vast first rows: the first turn is NaN",
     [](int row, int, std::mt19937&) { return row < 3 ? RowKind::Vast : RowKind::Ordinary; }},
    {"vast later rows: later turns are NaN",
     [](int row, int, std::mt19937&) { return row > 3 ? RowKind::Vast : RowKind::Ordinary; }},
    {"vast everywhere", [](int, int, std::mt19937&) { return RowKind::Vast; }},
    {"first rows on the brink: the first turn is NaN for some routes only",
     [](int row, int, std::mt19937&) { return row < 3 ? RowKind::Brink : RowKind::Ordinary; }},
    {"on the brink everywhere", [](int, int, std::mt19937&) { return RowKind::Brink; }},
    {"a closed row in the middle",
     [](int row, int N, std::mt19937&) { return row == N / 2 ? RowKind::Closed : RowKind::Ordinary; }},
    {"NaN and infinite boundaries",
     [](int row, int N, std::mt19937&) {
         return row == N / 3 ? RowKind::NaNLeft : row == N - 1 ? RowKind::Infinite : RowKind::Ordinary;
     }},
    {"every kind at random", [](int, int, std::mt19937& g) { return static_cast<RowKind>(g() % 7); }},
};

TEST(AgainstReference, SmoothestRoutesOnEveryKindOfCorridorTable)
{
    std::mt19937 gen(15);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    int c = 0;
    for (const TableCase& table : kTables)
        for (const int N : {0, 1, 2, 3, 9, 30}) {
            std::vector<double> GL, GR;
            for (int row = 0; row <= N; ++row) {
                const double left = 4.0 * unit(gen);
                switch (table.kind(row, N, gen)) {
                case RowKind::Ordinary: GL.push_back(left), GR.push_back(left + 2.0 + 6.0 * unit(gen)); break;
                case RowKind::Hair: GL.push_back(left), GR.push_back(left + 1e-9); break;
                case RowKind::Closed: GL.push_back(left), GR.push_back(left - unit(gen)); break;
                case RowKind::Vast: GL.push_back(-1e300), GR.push_back(1e300); break;
                case RowKind::Brink: GL.push_back(-1.5e154), GR.push_back(1.5e154); break;
                case RowKind::NaNLeft: GL.push_back(nan), GR.push_back(left); break;
                case RowKind::Infinite: GL.push_back(-inf), GR.push_back(inf); break;
                }
            }
            Rng rng;
            rng.srand(3000 + c);
            reference::Lcg ref(3000 + c);
            const std::vector<double> expected = reference::smoothRoute(GL, GR, ref);
            const std::vector<double> got = DE1(GL, GR, rng);
            ASSERT_EQ(got.size(), expected.size());
            for (std::size_t j = 0; j < got.size(); ++j)
                ASSERT_TRUE(got[j] == expected[j] || (std::isnan(got[j]) && std::isnan(expected[j])))
                    << table.what << ", N " << N << ", row " << j << ": " << got[j] << " vs " << expected[j];
            ASSERT_EQ(rng.state(), ref.state()) << table.what << ", N " << N;
            ASSERT_EQ(rng.draws(), ref.draws()) << table.what << ", N " << N;
            ++c;
        }
}

}  // namespace
