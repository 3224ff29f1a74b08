#include "geometry/corridor.h"
#include "scene_builders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using Points = std::vector<double>;

struct RowCase {
    const char* name;
    Points X, Y;
    int row;
    std::optional<double> expected;
};

class CorridorRowRule : public ::testing::TestWithParam<RowCase> {};

TEST_P(CorridorRowRule, GivesTheExactDouble)
{
    const RowCase& c = GetParam();
    const auto x = corridorRowX(c.X, c.Y, c.row);
    ASSERT_EQ(x.has_value(), c.expected.has_value());
    if (x) {
        EXPECT_EQ(*x, *c.expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Corridor, CorridorRowRule,
                         ::testing::Values(RowCase{"at_a_point", {0, 2}, {0, 4}, 4, 2.0},
                                           RowCase{"between_points", {0, 2}, {0, 4}, 1, 0.5},
                                           RowCase{"first_segment", {0, 3, 3}, {0, 1.5, 4}, 1, 2.0},
                                           RowCase{"second_segment", {0, 3, 3}, {0, 1.5, 4}, 2, 3.0},
                                           // ((0.2 − 0.1)·3)/7 + 0.1; the other groupings give 0.14285714285714285.
                                           RowCase{"interpolation_order", {0.1, 0.2}, {0, 7}, 3, 0.14285714285714288},
                                           RowCase{"equal_y_takes_first", {0, 5}, {2, 2}, 2, 0.0},
                                           RowCase{"falling_pair_closes_nothing", {0, 0}, {4, 0}, 2, std::nullopt},
                                           RowCase{"above_last_point", {0, 1}, {0, 2}, 3, std::nullopt},
                                           RowCase{"below_first_point", {0, 1}, {1, 2}, 0, std::nullopt},
                                           RowCase{"no_points", {}, {}, 0, std::nullopt}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(Corridor, InterpolationOrderDiffersFromOtherForms)
{
    // Guards the case above: the other algebraic forms really give another double.
    EXPECT_NE(0.1 + (0.2 - 0.1) * (3.0 / 7.0), 0.14285714285714288);
}

struct FarCase {
    const char* name;
    Points X, Y;
    int row;
    double line;  // the nearest double to the x of the straight line through the points
};

void PrintTo(const FarCase& c, std::ostream* os)
{
    *os << c.name;
}

class CorridorRowsFarOut : public ::testing::TestWithParam<FarCase> {};

TEST_P(CorridorRowsFarOut, GiveTheLinesX)
{
    // Points near the ends of the doubles: their differences or the product of the
    // usual grouping overflow, yet the row lies on the line between them.
    // Exact to a few roundings of the row's x and of its distance from the nearer
    // point, as any interpolation from that point is.
    const FarCase& c = GetParam();
    const auto x = corridorRowX(c.X, c.Y, c.row);
    ASSERT_TRUE(x.has_value());
    const double nearer = c.row - c.Y[0] <= c.Y[1] - c.row ? c.X[0] : c.X[1];
    const double slack = 4 * std::numeric_limits<double>::epsilon() * (std::fabs(c.line) + std::fabs(c.line - nearer));
    EXPECT_LE(std::fabs(*x - c.line), slack) << *x;
    const Points rows = boundaryRows(c.X, c.Y, c.row);
    EXPECT_EQ(rows.back(), *x);
}

// The exact x of each line differs from `line` by far less than half its ulp: the
// terms that are dropped are about 1e-307.
INSTANTIATE_TEST_SUITE_P(Corridor, CorridorRowsFarOut,
                         ::testing::Values(
                             // −3 + 4 (r + 1e308) / 2e308 = −1 + 2r / 1e308.
                             FarCase{"ends_of_the_doubles", {-3, 1}, {-1e308, 1e308}, 0, -1.0},
                             FarCase{"ends_of_the_doubles_higher_row", {-3, 1}, {-1e308, 1e308}, 7, -1.0},
                             // The usual grouping drops the slope here (a finite product over an infinite
                             // span) and would give 0.
                             FarCase{"span_beyond_the_doubles", {0, 1}, {-1e308, 1e308}, 3, 0.5},
                             // 14 + (1e308 − 14)(10 − r) / (1e308 + 10) = 24 − r − 24 (10 − r) / (1e308 + 10).
                             FarCase{"far_below_and_far_right", {1e308, 14}, {-1e308, 10}, 4, 20.0},
                             // 2 − (1e308 + 2) · 3 / 1e308 = −1 − 6 / 1e308: near its first point.
                             FarCase{"near_the_first_point", {2, -1e308}, {0, 1e308}, 3, -1.0},
                             // 7 − (1e308 + 7) · 6 / (1e308 + 10) = 1 + 18 / (1e308 + 10).
                             FarCase{"both_far_below", {-1e308, 7}, {-1e308, 10}, 4, 1.0},
                             // The largest doubles: 0.75·max at row 0 (a line of slope 0.5 · max / max).
                             FarCase{"largest_doubles",
                                     {0.5 * std::numeric_limits<double>::max(), std::numeric_limits<double>::max()},
                                     {-std::numeric_limits<double>::max(), std::numeric_limits<double>::max()},
                                     0,
                                     0.75 * std::numeric_limits<double>::max()}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(Corridor, RowsOfExtremeFinitePointsStayBetweenTheirX)
{
    // Whatever finite points a file holds, a row's x is finite and lies between the
    // x of the two points it is interpolated from, give or take the rounding of the
    // larger of them.
    const double max = std::numeric_limits<double>::max();
    const double values[] = {-max, -1e308, -1e300, -3e7, -1, -1e-300, 0, 1e-300, 0.5, 2, 9e15, 1e306, 1e308, max};
    for (const double x0 : values)
        for (const double x1 : values)
            for (const double y0 : values)
                for (const double y1 : values) {
                    if (!(y0 < 3 && y1 > 3))
                        continue;
                    const auto x = corridorRowX(Points{x0, x1}, Points{y0, y1}, 3);
                    ASSERT_TRUE(x.has_value());
                    const double slack =
                        4 * std::numeric_limits<double>::epsilon() * std::max(std::fabs(x0), std::fabs(x1));
                    EXPECT_TRUE(std::isfinite(*x) && *x >= std::min(x0, x1) - slack && *x <= std::max(x0, x1) + slack)
                        << *x << " from (" << x0 << ", " << y0 << ") to (" << x1 << ", " << y1 << ")";
                }
}

TEST(Corridor, RowsCarryTheRowBelow)
{
    EXPECT_EQ(boundaryRows(Points{0, 2}, Points{0, 4}, 4), (Points{0, 0.5, 1, 1.5, 2}));
    EXPECT_EQ(boundaryRows(Points{0, 1}, Points{0, 2}, 4), (Points{0, 0.5, 1, 1, 1}));
}

TEST(Corridor, RowsWithNothingBelowTakeTheNearestCoveredRowAbove)
{
    // The boundary starts at y = 2: rows 0 and 1 take row 2's x.
    EXPECT_EQ(boundaryRows(Points{7, 9}, Points{2, 4}, 5), (Points{7, 7, 7, 8, 9, 9}));
    // The first covered row is interpolated (row 2: (4·0.5)/2 + 5 = 6), so taking it
    // differs from taking the first point's x (5).
    EXPECT_EQ(boundaryRows(Points{5, 9}, Points{1.5, 3.5}, 4), (Points{6, 6, 6, 8, 8}));
    // Covers no row at all (between rows): its first point's x everywhere.
    EXPECT_EQ(boundaryRows(Points{3, 4}, Points{0.2, 0.8}, 2), (Points{3, 3, 3}));
    EXPECT_EQ(boundaryRows(Points{}, Points{}, 1), (Points{0, 0}));
}

// The pass as the row rule states it: the rule on every row in turn, an uncovered row
// repeating the row below, rows below the first covered row taking that row's x, and
// a boundary that covers nothing giving its first point's x.
Points rowRulePass(const Points& X, const Points& Y, int N)
{
    Points rows(static_cast<std::size_t>(N) + 1);
    std::optional<double> first;
    double current = 0.0;
    for (int r = 0; r <= N; ++r) {
        if (const auto x = corridorRowX(X, Y, r)) {
            current = *x;
            if (!first)
                first = *x;
        }
        rows[r] = current;
    }
    for (int r = 0; r <= N && !corridorRowX(X, Y, r); ++r)
        rows[r] = first ? *first : (X.empty() ? 0.0 : X[0]);
    return rows;
}

bool sameBits(const Points& a, const Points& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

TEST(Corridor, PassGivesTheRowRulesVeryDoublesOnRandomBoundaries)
{
    // Boundaries the rule has to decide carefully: unsorted lists, repeated and equal
    // y values (the first in list order wins), y between rows, below row 0 and past N,
    // huge and infinite ends, falling pairs, and x values that tell -0 from 0.
    std::mt19937 gen(12);
    std::uniform_int_distribution<int> pick(0, 99);
    const double inf = std::numeric_limits<double>::infinity();
    const double specialY[] = {-inf, -1e308, -0.5, -0.0, 1e308, inf};
    const double specialX[] = {-0.0, 0.0, 1e308, -1e308, 0.1, 0.2};
    for (int c = 0; c < 3000; ++c) {
        const int N = pick(gen) % 40;
        const int T = pick(gen) % 14;
        const bool sorted = pick(gen) < 40;
        Points X, Y;
        for (int k = 0; k < T; ++k) {
            const int kind = pick(gen);
            double y = 0;
            if (kind < 8 && !Y.empty())
                y = Y[static_cast<std::size_t>(pick(gen)) % Y.size()];  // an equal y
            else if (kind < 14)
                y = specialY[pick(gen) % 6];
            else if (kind < 60)
                y = pick(gen) % (N + 7) - 3;  // on a row, or just outside
            else
                y = (pick(gen) % (4 * N + 20)) / 4.0 - 2.5;  // between rows too
            Y.push_back(y);
            X.push_back(pick(gen) < 10 ? specialX[pick(gen) % 6] : (pick(gen) - 50) / 7.0);
        }
        if (sorted) {
            std::vector<std::size_t> order(Y.size());
            for (std::size_t k = 0; k < order.size(); ++k)
                order[k] = k;
            std::stable_sort(order.begin(), order.end(), [&](auto a, auto b) { return Y[a] < Y[b]; });
            Points xs, ys;
            for (const auto k : order) {
                xs.push_back(X[k]);
                ys.push_back(Y[k]);
            }
            X = xs;
            Y = ys;
        }
        EXPECT_TRUE(sameBits(boundaryRows(X, Y, N), rowRulePass(X, Y, N))) << "case " << c << ", N " << N;
    }
}

TEST(Corridor, PassOnLongBoundaries)
{
    // Many points, most of them covering no row (between rows or beyond N), with the
    // covering ones scattered through the list: the same doubles as the row rule.
    std::mt19937 gen(5);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const int N = 300;
    Points X, Y;
    for (int k = 0; k < 5000; ++k) {
        const double u = unit(gen);
        Y.push_back(u < 0.9 ? std::floor(u * N) + 0.25 + 0.5 * unit(gen)
                            : (u < 0.95 ? std::floor(unit(gen) * 2 * N) : -k));
        X.push_back(unit(gen) * 10);
    }
    EXPECT_TRUE(sameBits(boundaryRows(X, Y, N), rowRulePass(X, Y, N)));
}

TEST(Corridor, F1FillsBothSidesIndependently)
{
    Scene s;
    s.N = 3;
    // Left covers rows 0…3, right only 0…1: the right carries row 1 upwards.
    s.XTL = {0, 3};
    s.YTL = {0, 3};
    s.XTR = {10, 12};
    s.YTR = {0, 1};
    f1(s);
    EXPECT_EQ(s.GL, (Points{0, 1, 2, 3}));
    EXPECT_EQ(s.GR, (Points{10, 12, 12, 12}));
}

TEST(Corridor, CompleteSceneTable)
{
    const Scene s = straightCorridor(2, 0, 5);
    EXPECT_EQ(s.GL, (Points{0, 0, 0}));
    EXPECT_EQ(s.GR, (Points{5, 5, 5}));
}

}  // namespace
