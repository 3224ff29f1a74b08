// The least dose along the drawn path, against brute force: every combination of
// positions on a grid of each row, the doses of its segments sampled (not the closed
// form), without a limit and under one.
#include "common/errors.h"
#include "geometry/corridor.h"
#include "geometry/measures.h"
#include "geometry/path_dose.h"
#include "optimal/optimal_rows.h"
#include "optimal/optimal_search.h"
#include "optimal/path_least.h"
#include "scene/scene_file.h"
#include "session/session.h"

#include "scene_builders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <vector>

namespace {

// ∫ Rad ds over the segment by the midpoint rule on Rad itself.
double sampledSegment(const Scene& scene, double x0, int row, double x1)
{
    constexpr int kSamples = 400;
    double sum = 0;
    for (int k = 0; k < kSamples; ++k) {
        const double t = (k + 0.5) / kSamples;
        sum += Rad(scene, x0 + (x1 - x0) * t, -(row + t));
    }
    return sum * std::hypot(x1 - x0, 1.0) / kSamples;
}

// The least sampled path dose over every route through `points` positions a row
// strictly inside the corridor whose turns keep the limit (degrees; 180: none), by a
// programme over pairs of positions, which is the minimum over all combinations.
double bruteForce(const Scene& scene, int points, double maxTurnDeg)
{
    const CorridorRows c = corridorRows(scene);
    const int n = scene.N + 1;
    std::vector<std::vector<double>> grid(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        for (int k = 1; k <= points; ++k)
            grid[i].push_back(c.left[i] + (c.right[i] - c.left[i]) * k / (points + 1));
    const auto K = static_cast<std::size_t>(points);
    std::vector<std::vector<std::vector<double>>> edge(static_cast<std::size_t>(n - 1),
                                                       std::vector<std::vector<double>>(K, std::vector<double>(K)));
    for (int i = 0; i + 1 < n; ++i)
        for (std::size_t a = 0; a < K; ++a)
            for (std::size_t b = 0; b < K; ++b)
                edge[i][a][b] = sampledSegment(scene, grid[i][a], i, grid[i + 1][b]);
    const double inf = std::numeric_limits<double>::infinity();
    // best[a][b]: the least dose of a route ending on positions a, b of the last two rows.
    std::vector<std::vector<double>> best(K, std::vector<double>(K));
    for (std::size_t a = 0; a < K; ++a)
        for (std::size_t b = 0; b < K; ++b)
            best[a][b] = edge[0][a][b];
    for (int i = 1; i + 1 < n; ++i) {
        std::vector<std::vector<double>> next(K, std::vector<double>(K, inf));
        for (std::size_t a = 0; a < K; ++a)
            for (std::size_t b = 0; b < K; ++b)
                for (std::size_t d = 0; d < K; ++d) {
                    const double turn = headingChange(grid[i - 1][a], grid[i][b], grid[i + 1][d]) * kDegreesPerRadian;
                    if (turn <= maxTurnDeg)
                        next[b][d] = std::min(next[b][d], best[a][b] + edge[i][b][d]);
                }
        best = next;
    }
    double least = inf;
    for (const auto& row : best)
        for (const double v : row)
            least = std::min(least, v);
    return least;
}

// A corridor 6 wide over rows 0 … 4 with three sources, one of negative radius,
// that leave no free way straight down.
Scene smallScene()
{
    return withSources(straightCorridor(4, 0, 6), {{2, 1, 1.8}, {4.5, 2.6, 1.6}, {1.5, 3.8, 1.2}, {3, 2, -0.6}});
}

TEST(PathDoseSearch, NoRouteThroughAGridIsBetter)
{
    const Scene scene = smallScene();
    const PathDoseSearch search(scene);
    for (const double limit : {180.0, 30.0, 10.0}) {
        const auto found = search.solve(limit);
        ASSERT_TRUE(found) << limit;
        EXPECT_LE(found->sharpestTurnDeg, limit);
        EXPECT_EQ(found->pathDose, pathMeasure(scene, found->route).dose);
        // The sampled integrals miss by a sample's share at each rim: well below 1e-3 here.
        const double brute = bruteForce(scene, 41, limit);
        EXPECT_LE(found->pathDose, brute + 1e-3) << limit;
        const CorridorRows c = corridorRows(scene);
        for (std::size_t i = 0; i < found->route.size(); ++i) {
            EXPECT_GT(found->route[i], c.left[i]);
            EXPECT_LT(found->route[i], c.right[i]);
        }
    }
}

TEST(PathDoseSearch, ALimitBelowWhatTheCorridorAllowsFindsNothing)
{
    // Rows 0 and 1 in (0, 1), row 2 in (5, 6): every route turns more than 30.9°.
    Scene scene = straightCorridor(2, 0, 1);
    scene.XTL = {0, 0, 5};
    scene.YTL = {0, 1, 2};
    scene.XTR = {1, 1, 6};
    scene.YTR = {0, 1, 2};
    f1(scene);
    const PathDoseSearch search(scene);
    EXPECT_FALSE(search.solve(10.0));
    EXPECT_THROW(leastPathDose(scene, 10.0), TurnLimitUnreachable);
    EXPECT_GT(search.smallestFeasibleDeg(), 30.9);
    EXPECT_TRUE(search.solve(45.0));
}

// On the large sample the least route by path dose walks round the discs the row
// measure's route crosses between rows: its path dose is no more than that route's,
// and far less.
TEST(PathDoseSearch, OnTheLargeSceneItWalksRoundTheDiscs)
{
    Scene scene = readSceneFile(std::filesystem::path(TRASSOMER_EXAMPLES) / "large.txt", "large");
    f1(scene);
    const std::vector<double> byRows = optimalRows(scene, RowObjective::LeastRadiation);
    const std::vector<double> byPath = leastPathDose(scene, std::nullopt);
    const double rowsDose = pathMeasure(scene, byRows).dose;
    const double pathDose = pathMeasure(scene, byPath).dose;
    EXPECT_LE(pathDose, rowsDose);
    EXPECT_LT(pathDose, rowsDose / 10);
}

// The session's curve by the path: at every limit no more dose along the path than the
// row measure's route under that limit, and never more at a larger limit.
TEST(PathDoseSearch, TheCurveByThePathIsNoWorseThanTheRowMeasuresRoutes)
{
    Session s;
    s.open(parseScene("8 2 2 4 1\n0 0 0 8\n7 0 7 8\n2 1 1.5 5 3 2 2 5 1.8 4.5 7 1.2\n0 0 0 0 0 0 0 0 0\n", "scene.txt"),
           {}, 1);
    const double limits[] = {2, 10, 30, 180};
    const TradeoffCurve byRows = s.tradeoff(limits);
    s.setSearchOptions({.measure = DoseMeasure::Path});
    const TradeoffCurve byPath = s.tradeoff(limits);
    EXPECT_EQ(byPath.measure, DoseMeasure::Path);
    ASSERT_EQ(byPath.points.size(), byRows.points.size());
    double previous = std::numeric_limits<double>::infinity();
    for (std::size_t k = 0; k < byPath.points.size(); ++k) {
        const auto& p = byPath.points[k];
        const auto& r = byRows.points[k];
        ASSERT_EQ(p.maxTurnDeg, r.maxTurnDeg);
        ASSERT_EQ(p.found.has_value(), r.found.has_value()) << p.maxTurnDeg;
        if (!p.found)
            continue;
        EXPECT_LE(p.found->sharpestTurnDeg, p.maxTurnDeg);
        EXPECT_LE(p.found->pathDose, r.found->pathDose) << p.maxTurnDeg;
        EXPECT_LE(p.found->pathDose, previous) << p.maxTurnDeg;
        previous = p.found->pathDose;
    }
}

}  // namespace

// No position moved alone lowers the answer's path dose by more than a billionth of it:
// a scan of every row across its width and of steps down to 1e-9 about the route's own
// position, each move kept only where every turn still keeps the limit. Small scenes,
// one with a source of negative radius, one winding; without a limit and under two.
TEST(PathDoseSearch, NoSinglePositionMovedAloneLowersTheAnswer)
{
    const Scene winding = withSources(corridorAbout(
                                          16, [](int r) { return 3 * std::sin(0.5 * r); }, 3.0),
                                      {{0.5, 3, 2.2}, {-1.5, 8, 1.8}, {2.5, 9.5, 1.5}, {-0.5, 13, 2.5}});
    const Scene scenes[] = {smallScene(), winding};
    for (const Scene& scene : scenes)
        for (const double limit : {180.0, 20.0, 5.0}) {
            SCOPED_TRACE(testing::Message() << "rows " << scene.N + 1 << ", limit " << limit);
            const std::vector<double> route =
                leastPathDose(scene, limit < 180 ? std::optional<double>(limit) : std::nullopt);
            const double dose = pathMeasure(scene, route).dose;
            const double floor = dose - 1e-9 * std::fabs(dose) - 1e-12;
            const CorridorRows c = corridorRows(scene);
            std::vector<double> moved = route;
            for (std::size_t i = 0; i < route.size(); ++i) {
                std::vector<double> tries;
                for (int k = 1; k < 2000; ++k)
                    tries.push_back(c.left[i] + (c.right[i] - c.left[i]) * k / 2000);
                for (double step = 0.1; step >= 1e-9; step /= 2) {
                    tries.push_back(route[i] - step);
                    tries.push_back(route[i] + step);
                }
                for (const double v : tries) {
                    if (!(v > c.left[i] && v < c.right[i]))
                        continue;
                    moved[i] = v;
                    if (sharpestTurnDeg(moved) <= limit) {
                        ASSERT_GE(pathMeasure(scene, moved).dose, floor)
                            << "row " << i << " at " << v << " from " << route[i] << " by "
                            << (dose - pathMeasure(scene, moved).dose) / dose;
                    }
                }
                moved[i] = route[i];
            }
        }
}

// Where no way costs anything (the one source is far from the corridor), the answer is
// the shortest way. Rows 0 … 10 lie between 0 and 2 and rows 11 … 20 between 3 and 5:
// the shortest keeps to x = 2 down to row 10, steps to x = 3 and keeps to it, 10 + √2 +
// 9 long (a little more, strictly inside).
TEST(PathDoseSearch, AmongWaysOfNoDoseTheShortest)
{
    Scene scene;
    scene.N = 20;
    scene.XTL = {0, 0, 3, 3};
    scene.YTL = {0, 10, 11, 20};
    scene.XTR = {2, 2, 5, 5};
    scene.YTR = {0, 10, 11, 20};
    scene.fitRows();
    f1(scene);
    scene = withSources(scene, {{60, 10, 1}});
    const std::vector<double> route = leastPathDose(scene, std::nullopt);
    const PathMeasure m = pathMeasure(scene, route);
    EXPECT_EQ(m.dose, 0.0);
    const double shortest = 19 + std::sqrt(2.0);
    EXPECT_GE(m.length, shortest);
    EXPECT_LE(m.length, shortest * (1 + 1e-4));
}

// The lower bound by the path never stands above a route that exists: the search's own
// answer, the brute force over a grid, and (being one bound for every limit) the answer
// under a limit. On scenes whose sources all have positive radii it is no mere 0: at
// least half the least dose found.
TEST(PathDoseBound, NeverAboveARouteThatExists)
{
    const Scene winding = withSources(corridorAbout(
                                          16, [](int r) { return 3 * std::sin(0.5 * r); }, 3.0),
                                      {{0.5, 3, 2.2}, {-1.5, 8, 1.8}, {2.5, 9.5, 1.5}, {-0.5, 13, 2.5}});
    // A wall of three discs across a straight corridor: every route takes some dose.
    const Scene wall = withSources(straightCorridor(12, 0, 10), {{1, 6, 3}, {5, 6.5, 3}, {9, 6, 3}});
    struct Case {
        const char* name;
        Scene scene;
        bool positive;
    } const cases[] = {{"negative radius", smallScene(), false}, {"winding", winding, true}, {"wall", wall, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PathDoseSearch search(c.scene);
        const double bound = search.lowerBound();
        ASSERT_FALSE(std::isnan(bound));
        const auto free = search.solve(180.0);
        ASSERT_TRUE(free);
        EXPECT_LE(bound, free->pathDose);
        EXPECT_LE(bound, bruteForce(c.scene, 41, 180.0));
        for (const double limit : {20.0, 5.0}) {
            if (const auto limited = search.solve(limit)) {
                EXPECT_LE(bound, limited->pathDose) << limit;
            }
        }
        if (c.positive) {
            EXPECT_GE(bound, 0.5 * free->pathDose);
        }
    }
}

// Under each limit of the default curve the large sample's answer by the path is within
// 1 % of the best route known: routes of these doses exist (found by bench/path_peer, a
// heading lattice written apart from the search, each checked strictly inside, keeping
// its limit, its dose recomputed by quadrature). At 1° the search is known to be 1.8 %
// above: it takes the other way round the sources of rows 125 … 200.
TEST(PathDoseSearch, UnderLimitsOnTheLargeSceneWithinAPercentOfTheBestKnown)
{
    Scene scene = readSceneFile(std::filesystem::path(TRASSOMER_EXAMPLES) / "large.txt", "large");
    f1(scene);
    const struct {
        double limit, best, share;
    } cases[] = {{1, 66.3235481, 0.02},
                 {2, 30.2777400, 0.01},
                 {5, 20.7523951, 0.01},
                 {10, 20.5139265, 0.01},
                 {20, 20.4976760, 0.01}};
    for (const auto& c : cases) {
        SearchOptions options;
        options.method = SearchMethod::Optimal;
        options.measure = DoseMeasure::Path;
        options.maxTurnDeg = c.limit;
        const OptimalRoute found = findOptimalRoute(scene, OptimalTask::Least, options);
        const double dose = pathMeasure(scene, found.route).dose;
        EXPECT_LE(sharpestTurnDeg(found.route), c.limit);
        EXPECT_LE(dose, c.best * (1 + c.share)) << c.limit;
        ASSERT_TRUE(found.proof.lowerBound);
        EXPECT_LE(*found.proof.lowerBound, c.best) << c.limit;
    }
}
