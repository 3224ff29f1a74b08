// The production searches against the plain reference ones on generated scenes:
// the same doubles and the same generator draws, also where the fast paths have
// edge cases of their own (penalised positions, closed and uncovered rows, flat
// objectives where every tie rule shows, NaN routes).
#include "geometry/corridor.h"
#include "geometry/measures.h"
#include "oracle/reference_searches.h"
#include "routes/random_route.h"
#include "routes/row_search.h"
#include "routes/smooth_route.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

// A scene of N rows drawn from gen: boundaries of a few points, sometimes unsorted,
// sometimes crossing (closed rows) or leaving rows uncovered; sources that reach
// the corridor, or none that do (a flat objective); measurements on every row.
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
    const bool closed = pick(gen) == 0;
    boundary(0.0, s.XTL, s.YTL);
    boundary(closed ? 1.0 : 6.0, s.XTR, s.YTR);
    const bool flat = pick(gen) < 2;
    const int M = pick(gen) % 4;
    for (int k = 0; k < M; ++k) {
        s.XR.push_back(flat ? 100.0 + k : 10.0 * unit(gen));
        s.YR.push_back(N * unit(gen));
        s.RR.push_back(0.5 + 3.0 * unit(gen));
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
    for (int c = 0; c < 40; ++c) {
        const Scene s = generatedScene(gen, c % 6);
        const auto objective = c % 2 ? RowObjective::LeastRadiation : RowObjective::MatchMeasurement;
        Rng rng;
        rng.srand(1000 + c);
        reference::Lcg ref(1000 + c);
        const std::vector<double> got = searchRows(s, objective, rng);
        const CorridorRows rows = corridorRows(s);
        for (int i = 0; i <= s.N; ++i)
            ASSERT_EQ(got[i], reference::rowSearch(s, i, rows.left[i], rows.right[i],
                                                   objective == RowObjective::MatchMeasurement, ref))
                << describe(c, s) << " row " << i;
        ASSERT_EQ(rng.rand(), ref.rand()) << describe(c, s);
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
        ASSERT_EQ(rng.rand(), ref.rand()) << describe(c, s);
    }
}

}  // namespace
