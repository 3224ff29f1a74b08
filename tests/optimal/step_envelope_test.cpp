// The least Σ (x[i+1] − x[i])² through given positions on every row, exactly, against
// brute force: every combination of positions on a fine grid of each row's spans.
#include "geometry/corridor.h"
#include "geometry/measures.h"
#include "geometry/row_sources.h"
#include "optimal/least_steps.h"
#include "optimal/optimal_rows.h"
#include "optimal/row_positions.h"
#include "optimal/step_envelope.h"
#include "scene/scene_file.h"

#include "scene_builders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <random>
#include <vector>

namespace {

using Rows = std::vector<std::vector<Span>>;

double stepsCost(const std::vector<double>& x)
{
    double cost = 0;
    for (std::size_t i = 1; i < x.size(); ++i)
        cost += (x[i] - x[i - 1]) * (x[i] - x[i - 1]);
    return cost;
}

bool onItsRow(const std::vector<Span>& spans, double x)
{
    return std::any_of(spans.begin(), spans.end(), [&](const Span& s) { return x >= s.lo && x <= s.hi; });
}

// The least cost over every combination of grid positions (each span's ends and
// points every `step` between), by a programme over all pairs of consecutive rows'
// positions, which is the same minimum as trying every combination.
struct Brute {
    double cost;
    std::vector<double> route;
};
Brute bruteForce(const Rows& rows, double step)
{
    std::vector<std::vector<double>> grid(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        for (const Span& s : rows[i]) {
            for (double x = s.lo; x < s.hi; x += step)
                grid[i].push_back(x);
            grid[i].push_back(s.hi);
        }
    std::vector<std::vector<double>> cost(rows.size());
    std::vector<std::vector<std::size_t>> from(rows.size());
    cost[0].assign(grid[0].size(), 0.0);
    for (std::size_t i = 1; i < rows.size(); ++i) {
        cost[i].assign(grid[i].size(), std::numeric_limits<double>::infinity());
        from[i].assign(grid[i].size(), 0);
        for (std::size_t b = 0; b < grid[i].size(); ++b)
            for (std::size_t a = 0; a < grid[i - 1].size(); ++a) {
                const double d = grid[i][b] - grid[i - 1][a];
                if (cost[i - 1][a] + d * d < cost[i][b]) {
                    cost[i][b] = cost[i - 1][a] + d * d;
                    from[i][b] = a;
                }
            }
    }
    const auto& last = cost.back();
    std::size_t at = static_cast<std::size_t>(std::min_element(last.begin(), last.end()) - last.begin());
    Brute b{last[at], std::vector<double>(rows.size())};
    for (std::size_t i = rows.size(); i-- > 0;) {
        b.route[i] = grid[i][at];
        if (i > 0)
            at = from[i][at];
    }
    return b;
}

// Random rows of one to three spans, some single positions, within −5 … 5.
Rows randomRows(std::mt19937& gen, int count)
{
    std::uniform_real_distribution<double> where(-5, 5), width(0, 2.5);
    std::bernoulli_distribution point(0.4);
    std::uniform_int_distribution<int> spans(1, 3);
    Rows rows(static_cast<std::size_t>(count));
    for (auto& row : rows) {
        std::vector<double> starts;
        for (int k = spans(gen); k > 0; --k)
            starts.push_back(where(gen));
        std::sort(starts.begin(), starts.end());
        for (const double s : starts) {
            const double e = point(gen) ? s : s + width(gen);
            if (!row.empty() && s <= row.back().hi + 0.05)
                continue;  // keep them disjoint
            row.push_back({s, e});
        }
    }
    return rows;
}

TEST(LeastStepsExact, NoCombinationOnAFineGridIsCheaper)
{
    std::mt19937 gen(2024);
    constexpr double kStep = 0.01;
    for (int trial = 0; trial < 60; ++trial) {
        const Rows rows = randomRows(gen, 2 + trial % 4);
        const auto exact = leastStepsExact(rows);
        ASSERT_TRUE(exact) << trial;
        for (std::size_t i = 0; i < rows.size(); ++i)
            EXPECT_TRUE(onItsRow(rows[i], (*exact)[i])) << trial << " row " << i;
        const double cost = stepsCost(*exact);
        const Brute brute = bruteForce(rows, kStep);
        // Never above any grid route ...
        EXPECT_LE(cost, brute.cost + 1e-9) << trial;
        // ... and below the best only by what the grid's spacing can hide: the exact
        // route moved to its nearest grid positions (within kStep / 2 a row) costs at most
        // Σ (2 |step| kStep + kStep²) more.
        double slack = 0;
        for (std::size_t i = 1; i < exact->size(); ++i)
            slack += 2 * std::fabs((*exact)[i] - (*exact)[i - 1]) * kStep + kStep * kStep;
        EXPECT_GE(cost, brute.cost - slack - 1e-9) << trial;
    }
}

TEST(LeastStepsExact, CasesWorkedOutByHand)
{
    struct Case {
        const char* name;
        Rows rows;
        double cost;
        std::vector<double> route;  // where the route is unique
    } const cases[] = {
        {"a span between two points: its middle", {{{0, 0}}, {{0, 10}}, {{4, 4}}}, 8, {0, 2, 4}},
        {"the nearer of two points on each row",
         {{{0, 0}, {10, 10}}, {{1, 1}, {9, 9}}, {{2, 2}, {20, 20}}},
         2,
         {0, 1, 2}},
        {"free ends follow the fixed row", {{{-5, 5}}, {{7, 7}}, {{0, 20}}}, 4, {5, 7, 7}},
        // Points 0, ?, 0 with the middle row either 1 or a span 3 … 4: 1² + 1² beats 3² + 3².
        {"a point beats a far span", {{{0, 0}}, {{1, 1}, {3, 4}}, {{0, 0}}}, 2, {0, 1, 0}},
        // 0 → {−1, 2} → 4: through −1 costs 1 + 25, through 2 costs 4 + 4.
        {"the way that is cheaper over two steps", {{{0, 0}}, {{-1, -1}, {2, 2}}, {{4, 4}}}, 8, {0, 2, 4}},
        // A straight run 0, 1, 2, 3 through spans that allow it.
        {"a straight run through spans", {{{0, 0}}, {{-3, 1.5}}, {{1.8, 2.2}, {5, 6}}, {{3, 3}}}, 3, {0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        const auto x = leastStepsExact(c.rows);
        ASSERT_TRUE(x) << c.name;
        EXPECT_NEAR(stepsCost(*x), c.cost, 1e-12) << c.name;
        for (std::size_t i = 0; i < c.route.size(); ++i)
            EXPECT_NEAR((*x)[i], c.route[i], 1e-12) << c.name << " row " << i;
    }
}

// A route free to shift sideways through a gap at no cost keeps to the middle of the
// shifts that stay in every row, not to a wall.
TEST(LeastStepsExact, AFreeShiftTakesTheMiddleOfTheGap)
{
    const double tiny = std::numeric_limits<double>::denorm_min();
    const Rows rows{{{tiny, 4}}, {{tiny, 6}}, {{1, 5}}, {{tiny, 3}, {7, 8}}};
    const auto x = leastStepsExact(rows);
    ASSERT_TRUE(x);
    for (const double v : *x)
        EXPECT_EQ(v, 2.0);  // the shifts 1 … 3 fit every row
}

TEST(LeastStepsExact, RefusesWhatItCannotKeepExact)
{
    EXPECT_FALSE(leastStepsExact({{{0, 1}}, {}}));                          // a row without positions
    EXPECT_FALSE(leastStepsExact({{{1, 0}}}));                              // a span that runs backwards
    EXPECT_FALSE(leastStepsExact({{{0, 2}, {1, 3}}, {{0, 0}}}));            // overlapping spans
    EXPECT_FALSE(leastStepsExact({{{-1e300, -1e300}}, {{1e300, 1e300}}}));  // steps past the doubles
    // The callers' fallback still answers within the spans.
    const auto x = leastSquaredSteps({{{-1e300, -1e300}}, {{1e300, 1e300}}});
    EXPECT_EQ(x, (std::vector<double>{-1e300, 1e300}));
}

// On the large sample, the inverse problem's positions are single points on almost
// every row: the programme over all pairs of them is the brute-force least, and the
// exact route matches it.
TEST(LeastStepsExact, TheInverseProblemOnTheLargeSceneTakesTheLeastSumOfSquares)
{
    Scene scene = readSceneFile(std::filesystem::path(TRASSOMER_EXAMPLES) / "large.txt", "large");
    const CorridorRows corridor = corridorRows(scene);
    RowSources near(scene);
    Rows rows;
    for (int i = 0; i <= scene.N; ++i) {
        const double target = scene.WR[static_cast<std::size_t>(i)];
        rows.push_back(
            rowPositions(scene, near.at(i), i, corridor.left[i], corridor.right[i], target, 1e-10 * (1 + target)));
    }
    const auto x = leastStepsExact(rows);
    ASSERT_TRUE(x);
    const Brute brute = bruteForce(rows, 0.05);
    EXPECT_LE(stepsCost(*x), brute.cost * (1 + 1e-12));
}

// The inverse problem where a source of negative radius makes several positions on a
// row match: the optimal route's Σ step² is the least over every combination of them.
TEST(LeastStepsExact, TheInverseProblemWithANegativeRadiusTakesTheLeast)
{
    Scene scene = withSources(straightCorridor(8, -6, 6), {{0, 2, 4}, {0.5, 4, -2}, {-1, 6, 3}, {2, 7, 2.5}});
    const std::vector<double> walked{-3, -1, 2, 0.7, -0.4, 3.6, -2.2, 0.3, 1.1};
    scene.FF = 1;
    scene.WR.clear();
    for (int i = 0; i <= scene.N; ++i)
        scene.WR.push_back(Rad(scene, walked[static_cast<std::size_t>(i)], -i));
    scene.WX = scene.WR;
    const std::vector<double> route = optimalRows(scene, RowObjective::MatchMeasurement);
    const CorridorRows corridor = corridorRows(scene);
    Rows rows;
    for (int i = 0; i <= scene.N; ++i) {
        const double target = scene.WR[static_cast<std::size_t>(i)];
        rows.push_back(rowPositions(scene, i, corridor.left[i], corridor.right[i], target, 1e-10 * (1 + target)));
    }
    std::size_t several = 0;
    for (const auto& row : rows) {
        ASSERT_FALSE(row.empty());
        several += row.size() > 1 ? 1 : 0;
    }
    ASSERT_GE(several, 4u);  // a real choice on most rows
    const Brute brute = bruteForce(rows, 0.001);
    EXPECT_LE(stepsCost(route), brute.cost * (1 + 1e-9) + 1e-12);
    EXPECT_LE(stepsCost(route), stepsCost(walked));
}

}  // namespace
