// The least dose under a turn limit and the trade-off curve.
#include "geometry/corridor.h"
#include "geometry/measures.h"
#include "optimal/optimal_rows.h"
#include "optimal/turn_grid.h"
#include "optimal/turn_limited.h"
#include "scene/scene_file.h"

#include "scene_builders.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <random>
#include <sstream>

namespace {

// Clear of radiation: row 0 right of 3.73, row 1 right of 5.12, row 2 right of 7.73,
// row 3 left of 2.88 (the right wall is a rim there): a dose-free route jumps from
// the right wall to the left one between rows 2 and 3, turning about 79°; smoother
// routes take dose.
Scene zigzagScene()
{
    return withSources(straightCorridor(4, 0.5, 8), {{2, 1, 2.0}, {6, 3, 2.0}, {4, 2, 1.5}});
}

// Rows 0 and 1 lie in (0, 1), row 2 in (5, 6): the heading into row 1 is within ±45°
// and the one out of it at least atan 4, so every route turns more than 30.9° there.
Scene joggedScene()
{
    Scene s;
    s.N = 2;
    s.XTL = {0, 0, 5};
    s.YTL = {0, 1, 2};
    s.XTR = {1, 1, 6};
    s.YTR = {0, 1, 2};
    s.fitRows();
    f1(s);
    return withSources(s, {{0.5, 1, 0.3}});
}

Scene largeScene()
{
    return readSceneFile(std::filesystem::path(TRASSOMER_EXAMPLES) / "large.txt", "large.txt");
}

// A corridor of 4000 rows, 60 wide, winding by 20 either way, a source of radius 20
// every 10 rows, left and right of its middle by turns (no route is free of them):
// long enough that the refinement works in windows of rows.
Scene longWindingScene()
{
    constexpr int kRows = 4000;
    Scene s;
    s.N = kRows;
    const auto middle = [](double row) { return 20 * std::sin(row / 300); };
    for (int row = 0; row <= kRows; row += 50) {
        s.XTL.push_back(middle(row) - 30);
        s.YTL.push_back(row);
        s.XTR.push_back(middle(row) + 30);
        s.YTR.push_back(row);
    }
    s.fitRows();
    f1(s);
    std::vector<std::array<double, 3>> sources;
    for (int k = 0; 10 * k <= kRows; ++k)
        sources.push_back({middle(10.0 * k) + (k % 2 ? 15 : -15), 10.0 * k, 20});
    return withSources(s, sources);
}

void expectKeepsLimitInside(const Scene& scene, const TurnLimitedRoute& r, double limit, const std::string& what)
{
    ASSERT_EQ(r.route.size(), static_cast<std::size_t>(scene.N) + 1) << what;
    EXPECT_LE(sharpestTurnDeg(r.route), limit) << what;
    EXPECT_EQ(r.sharpestTurnDeg, sharpestTurnDeg(r.route)) << what;
    const CorridorRows c = corridorRows(scene);
    for (int i = 0; i <= scene.N; ++i) {
        EXPECT_GT(r.route[i], c.left[i]) << what << ", row " << i;
        EXPECT_LT(r.route[i], c.right[i]) << what << ", row " << i;
    }
    EXPECT_EQ(r.total, absoluteTotal(scene, r.route)) << what;
}

TEST(TurnLimited, EveryRouteKeepsItsLimitStrictlyInside)
{
    struct Case {
        const char* name;
        Scene scene;
        std::vector<double> limits;
    } const cases[] = {
        {"zigzag", zigzagScene(), {1, 7.5, 20, 45, 90, 180}},
        {"jogged corridor", joggedScene(), {31, 40, 80, 180}},
        {"large sample", largeScene(), {1, 5, 15, 60}},
        {"long winding corridor", longWindingScene(), {1, 10}},
    };
    for (const Case& c : cases) {
        const TurnLimitedSearch search(c.scene);
        for (const double limit : c.limits) {
            const TurnLimitedRoute r = search.solve(limit);
            const std::string what = std::string(c.name) + " at " + std::to_string(limit) + "°";
            expectKeepsLimitInside(c.scene, r, limit, what);
            EXPECT_LE(r.lowerBound, r.total) << what;
        }
    }
}

// Every route through a grid of 9 positions per row, the least total under each limit.
double bruteForceLeast(const Scene& scene, double limit)
{
    const CorridorRows c = corridorRows(scene);
    const int rows = scene.N + 1;
    constexpr int kPositions = 9;
    std::vector<int> pick(rows, 0);
    std::vector<double> x(rows);
    double best = std::numeric_limits<double>::infinity();
    for (;;) {
        for (int i = 0; i < rows; ++i)
            x[i] = c.left[i] + (c.right[i] - c.left[i]) * (pick[i] + 1) / (kPositions + 1);
        if (sharpestTurnDeg(x) <= limit)
            best = std::min(best, absoluteTotal(scene, x));
        int i = 0;
        while (i < rows && ++pick[i] == kPositions)
            pick[i++] = 0;
        if (i == rows)
            return best;
    }
}

// The stated guarantee: the route found at θ is no worse than any route that keeps
// θ − 2h, give or take h/2 per source reaching each row. A fine lattice makes the
// check tight; a search that ignores part of the grid, or a refinement that raises
// the total, fails it.
TEST(TurnLimited, NoCoarseGridRouteBeatsItBeyondTheStatedBound)
{
    const Scene scene = zigzagScene();
    const TurnLimitedSearch search(scene, 1200);
    const double h = search.latticeSpacing();
    ASSERT_GT(h, 0);
    ASSERT_LT(h, 0.01);
    const double slackDeg = 2 * h * kDegreesPerRadian;
    for (const double limit : {5.0, 12.0, 25.0, 50.0, 100.0}) {
        const double found = search.solve(limit).total;
        const double brute = bruteForceLeast(scene, limit - slackDeg);
        EXPECT_LE(found, brute + search.totalBound() + 1e-12) << limit << "°";
    }
    // A dose-free route turns about 79°: at 100° the search finds one, at 5° none
    // exists (it touches a rim at the right wall instead).
    EXPECT_GT(search.solve(5).total, 0.0);
    EXPECT_EQ(search.solve(100).total, 0.0);
}

// Every route through a grid, the least cost among those that keep the limit.
std::optional<double> bruteForceGrid(const Grid& g, double limit)
{
    const std::size_t rows = g.points.size();
    std::vector<std::size_t> pick(rows, 0);
    std::vector<double> x(rows);
    std::optional<double> best;
    for (;;) {
        double cost = 0;
        for (std::size_t i = 0; i < rows; ++i) {
            x[i] = g.points[i][pick[i]];
            cost += g.cost[i][pick[i]];
        }
        if (sharpestTurnDeg(x) <= limit && (!best || cost < *best))
            best = cost;
        std::size_t i = 0;
        while (i < rows && ++pick[i] == g.points[i].size())
            pick[i++] = 0;
        if (i == rows)
            return best;
    }
}

// The programme against every route of small random grids. Integer positions make
// turns land exactly on limits such as 45° (from 0 to 1 a row), where a window one
// step too wide or too narrow shows; costs are small integers, so sums are exact and
// ties are common.
TEST(TurnGrid, TheProgrammeFindsTheLeastOfEveryRoute)
{
    std::mt19937 random(20261213);
    const double limits[] = {10, 26.56505117707799, 45, 71.56505117707799, 90, 135, 180};
    int compared = 0;
    for (int trial = 0; trial < 400; ++trial) {
        Grid g;
        const int rows = 3 + static_cast<int>(random() % 4);
        const bool integer = trial % 2 == 0;
        for (int i = 0; i < rows; ++i) {
            std::vector<double> points;
            const int k = 1 + static_cast<int>(random() % 4);
            while (static_cast<int>(points.size()) < k) {
                const double x = integer ? static_cast<double>(random() % 5) : (random() % 10000) / 1000.0;
                if (std::find(points.begin(), points.end(), x) == points.end())
                    points.push_back(x);
            }
            std::sort(points.begin(), points.end());
            std::vector<double> cost;
            for (std::size_t j = 0; j < points.size(); ++j)
                cost.push_back(static_cast<double>(random() % 4));
            g.points.push_back(points);
            g.cost.push_back(cost);
        }
        for (const double limit : limits) {
            const auto expected = bruteForceGrid(g, limit);
            const auto found = leastThroughGrid(g, limit);
            ASSERT_EQ(found.has_value(), expected.has_value()) << "trial " << trial << " at " << limit;
            if (!found)
                continue;
            // The route is of the grid, keeps the limit and costs the least.
            double cost = 0;
            for (std::size_t i = 0; i < found->size(); ++i) {
                const auto& row = g.points[i];
                const auto at = std::find(row.begin(), row.end(), (*found)[i]);
                ASSERT_NE(at, row.end()) << "trial " << trial << ", row " << i;
                cost += g.cost[i][static_cast<std::size_t>(at - row.begin())];
            }
            EXPECT_LE(sharpestTurnDeg(*found), limit) << "trial " << trial;
            EXPECT_EQ(cost, *expected) << "trial " << trial << " at " << limit;
            ++compared;
        }
    }
    EXPECT_GT(compared, 1000);  // the limits are not all out of reach
}

// Every upright line meets a source, but the slanted line x = 70 − r·40/300 passes
// both with 4.7 to spare: down to limits that leave only straight lines (a billionth
// of a degree: rounding turns them by less) the search must find a route without
// any dose, though a step of 0.133 a row is no multiple of the lattice's spacing.
TEST(TurnLimited, SmallLimitsFindGentleSlopes)
{
    const Scene scene = withSources(straightCorridor(300, 0, 100), {{25, 75, 30}, {75, 225, 30}});
    const TurnLimitedSearch search(scene);
    for (const double limit : {0.5, 1e-9}) {
        const TurnLimitedRoute r = search.solve(limit);
        expectKeepsLimitInside(scene, r, limit, std::to_string(limit));
        EXPECT_EQ(r.total, 0.0) << limit;
    }
}

// Several programmes find a route of no dose there, on either core and in any order:
// the answer is proven least (its bound is 0 as well) and the same doubles every time.
TEST(TurnLimited, ARouteOfNoDoseIsTheSameWhicheverCoreFindsOneFirst)
{
    const Scene scene = withSources(straightCorridor(300, 0, 100), {{25, 75, 30}, {75, 225, 30}});
    const TurnLimitedSearch search(scene);
    for (const double limit : {0.5, 5.0}) {
        const TurnLimitedRoute first = search.solve(limit);
        EXPECT_EQ(first.total, 0.0) << limit;
        EXPECT_EQ(first.lowerBound, 0.0) << limit;
        for (int again = 0; again < 4; ++again)
            EXPECT_EQ(search.solve(limit).route, first.route) << limit << " try " << again;
    }
}

TEST(TurnLimited, AtHalfATurnItIsTheLeastRadioactiveRoute)
{
    for (const Scene& scene : {zigzagScene(), largeScene()}) {
        const TurnLimitedSearch search(scene);
        const TurnLimitedRoute r = search.solve(180);
        EXPECT_EQ(r.route, optimalRows(scene, RowObjective::LeastRadiation));
    }
}

TEST(TurnLimited, LimitsNoRouteKeepsAreReportedWithTheSmallestThatIs)
{
    const Scene scene = joggedScene();
    const TurnLimitedSearch search(scene);
    EXPECT_GT(search.smallestFeasibleDeg(), 30.9);
    try {
        search.solve(10);
        FAIL() << "a route was returned for a limit no route keeps";
    } catch (const TurnLimitUnreachable& e) {
        EXPECT_EQ(e.limitDeg(), 10);
        EXPECT_EQ(e.smallestDeg(), search.smallestFeasibleDeg());
    }
    // At the smallest limit itself a route is found.
    expectKeepsLimitInside(scene, search.solve(search.smallestFeasibleDeg()), search.smallestFeasibleDeg(),
                           "smallest feasible limit");
    // On the curve such limits have no route, and do not break the order.
    const auto points = search.curve(std::vector<double>{10, 90, 20});
    ASSERT_EQ(points.size(), 3u);
    EXPECT_FALSE(points[0].found);
    EXPECT_FALSE(points[1].found);
    EXPECT_TRUE(points[2].found);
}

TEST(TurnLimited, HairWideCorridorsGiveARouteOrSayWhichLimitWorks)
{
    // Corridors a few doubles wide, where the lattice's spacing is below a double's
    // reach: every limit, down to the tiniest, ends with a route that keeps it or with
    // the smallest limit known to work, never with a crash.
    const auto ulps = [](double x, int k) {
        for (int i = 0; i < k; ++i)
            x = std::nextafter(x, std::numeric_limits<double>::infinity());
        return x;
    };
    struct Case {
        const char* what;
        std::vector<double> left, right;
    };
    std::vector<Case> cases;
    {
        Case bent{"two doubles wide, bent by one", {}, {}};
        Case zigzag{"walls a row apart in turn", {}, {}};
        for (int r = 0; r <= 30; ++r) {
            const double l = r < 15 ? 1.0 : ulps(1.0, 1);
            bent.left.push_back(l);
            bent.right.push_back(ulps(l, 2));
            const double z = r % 2 == 0 ? 1.0 : 5.0;
            zigzag.left.push_back(z);
            zigzag.right.push_back(ulps(z, 2 + r % 2));
        }
        cases.push_back(bent);
        cases.push_back(zigzag);
    }
    for (const Case& c : cases) {
        Scene s;
        s.N = static_cast<int>(c.left.size()) - 1;
        for (int r = 0; r <= s.N; ++r) {
            s.XTL.push_back(c.left[r]);
            s.YTL.push_back(r);
            s.XTR.push_back(c.right[r]);
            s.YTR.push_back(r);
        }
        s.fitRows();
        s = withSources(s, {{3, 10, 4}});
        const TurnLimitedSearch search(s);
        for (const double limit : {1e-300, 1e-5, 1.0, 45.0, 90.0, 180.0}) {
            const std::string what = std::string(c.what) + " at " + std::to_string(limit) + "°";
            try {
                expectKeepsLimitInside(s, search.solve(limit), limit, what);
            } catch (const TurnLimitUnreachable& e) {
                EXPECT_GT(e.smallestDeg(), limit) << what;
                EXPECT_NO_THROW(search.solve(e.smallestDeg())) << what;
            }
        }
    }
}

TEST(TurnLimited, LimitsFinerThanTheDoublesTakeTheBestStraightRoute)
{
    // Rows near 5 are clear only left of 2, rows near 15 only right of 8, and row 10 is
    // covered everywhere: the least radioactive route bends. On a corridor from 0 to 10
    // no two headings differ by less than about 1e-37 rad unless they are equal, so a
    // route that keeps 1e-40° or 1e-300° turns exactly 0 on every row. Every vertical
    // line is such a route: the answer is no worse than the best of them sampled
    // finely, within the grid's promise (half a lattice spacing for every source
    // reaching every row), and no worse than the smoothest route, which is straight.
    const Scene scene = withSources(straightCorridor(20, 0, 10), {{11, 5, 9}, {-1, 15, 9}});
    const TurnLimitedSearch search(scene);
    ASSERT_GT(sharpestTurnDeg(search.leastRoute()), 1.0);
    ASSERT_EQ(sharpestTurnDeg(search.smoothRoute()), 0.0);
    double bestLine = std::numeric_limits<double>::infinity();
    for (int k = 1; k < 2000; ++k)
        bestLine = std::min(bestLine, absoluteTotal(scene, std::vector<double>(21, k * (10.0 / 2000))));
    for (const double limit : {1e-300, 1e-40}) {
        const TurnLimitedRoute r = search.solve(limit);
        const std::string what = std::to_string(limit) + "°";
        expectKeepsLimitInside(scene, r, limit, what);
        for (int i = 1; i < scene.N; ++i)
            EXPECT_EQ(headingChange(r.route[i - 1], r.route[i], r.route[i + 1]), 0.0) << what << ", row " << i;
        EXPECT_LE(r.total, absoluteTotal(scene, search.smoothRoute())) << what;
        EXPECT_LE(r.total, bestLine + search.totalBound()) << what;
    }
}

TEST(TurnLimited, ARowWiderThanTheDoublesGivesARouteAndABoundThatHolds)
{
    // Row 10 reaches from −W to W (its width overflows for the widest), the others are
    // 100 wide; sources clear rows 0 … 9 only on the right and rows 11 … 20 only on the
    // left. Every limit ends with a route inside that keeps it, or with the smallest
    // limit known to work; and no bound claims more than a route found shows.
    for (const double wide : {1e300, 1e308, std::numeric_limits<double>::max()}) {
        Scene s;
        s.N = 20;
        for (int r = 0; r <= s.N; ++r) {
            s.XTL.push_back(r == 10 ? -wide : 0.0);
            s.YTL.push_back(r);
            s.XTR.push_back(r == 10 ? wide : 100.0);
            s.YTR.push_back(r);
        }
        s.fitRows();
        f1(s);
        std::vector<std::array<double, 3>> sources;
        for (int r = 0; r <= s.N; ++r)
            if (r != 10)
                sources.push_back({r < 10 ? 25.0 : 75.0, double(r), 60.0});
        s = withSources(s, sources);
        const TurnLimitedSearch search(s);
        const std::vector<double> limits{1e-300, 1e-5, 1.0, 45.0, 90.0};
        for (const double limit : limits) {
            std::ostringstream what;
            what << wide << " wide at " << limit << "°";
            try {
                const TurnLimitedRoute r = search.solve(limit);
                expectKeepsLimitInside(s, r, limit, what.str());
                EXPECT_LE(r.lowerBound, r.total) << what.str();
            } catch (const TurnLimitUnreachable& e) {
                EXPECT_GT(e.smallestDeg(), limit) << what.str();
            }
        }
        for (const TradeoffPoint& p : search.curve(limits)) {
            if (p.found) {
                EXPECT_LE(p.lowerBound, p.found->total) << wide << " wide at " << p.maxTurnDeg << "°";
            }
        }
    }
}

TEST(TurnLimited, LimitsOutOfRangeAreRefused)
{
    const Scene scene = zigzagScene();  // the search keeps a reference to it
    const TurnLimitedSearch search(scene);
    for (const double limit :
         {0.0, -5.0, 180.5, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        EXPECT_THROW(search.solve(limit), TurnLimitInvalid) << limit;
        EXPECT_THROW(search.curve(std::vector<double>{10, limit}), TurnLimitInvalid) << limit;
    }
    // Too many distinct limits are refused before any is searched; repeats count once.
    std::vector<double> many;
    for (std::size_t k = 1; k <= kMostTurnLimits + 3; ++k)
        many.push_back(static_cast<double>(k) * 0.1);
    EXPECT_THROW(search.curve(many), TooManyTurnLimits);
    const std::vector<double> repeated(10 * kMostTurnLimits, 5.0);
    EXPECT_EQ(search.curve(repeated).size(), 1u);
}

// The least Σ |Rad| over every route of a family fine enough to hold good routes:
// row 0 on 41 points across, its first heading any multiple of θ' = θ·(1 − 1e-9)
// within ±80°, each later heading the one before or θ' either side of it; positions
// followed exactly. Every such route keeps θ; only those strictly inside count.
double leastOverHeadingFamily(const Scene& s, double limitDeg)
{
    const double step = limitDeg * (1 - 1e-9) / kDegreesPerRadian;
    const int n = s.N + 1;
    double best = std::numeric_limits<double>::infinity();
    std::vector<double> x(static_cast<std::size_t>(n));
    // Depth-first over the headings, the running total carried along.
    std::function<void(int, int, double)> walk = [&](int row, int heading, double total) {
        if (total >= best)
            return;
        if (row == n) {
            best = total;
            return;
        }
        for (const int turn : {-1, 0, 1}) {
            const int h = heading + turn;
            if (std::fabs(h * step) > 80 / kDegreesPerRadian)
                continue;
            const double to = x[row - 1] + std::tan(h * step);
            if (!(to > s.GL[row] && to < s.GR[row]))
                continue;
            x[row] = to;
            walk(row + 1, h, std::fabs(Rad(s, to, -row)) + total);
        }
    };
    for (int k = 1; k < 42; ++k) {
        x[0] = s.GL[0] + (s.GR[0] - s.GL[0]) * k / 42;
        const double first = std::fabs(Rad(s, x[0], 0));
        const int most = static_cast<int>(80 / kDegreesPerRadian / step);
        for (int h = -most; h <= most; ++h) {
            // The first heading is free: as if the route came in along it.
            const double to = x[0] + std::tan(h * step);
            if (!(to > s.GL[1] && to < s.GR[1]))
                continue;
            x[1] = to;
            walk(2, h, std::fabs(Rad(s, to, -1)) + first);
        }
    }
    return best;
}

TEST(TurnLimited, NoRouteOfABruteForceFamilyBeatsItAndNoneGoesBelowTheBound)
{
    struct Case {
        const char* name;
        Scene scene;
    } const cases[] = {
        // Sources from either wall in turn: a route weaves between them, and how
        // much dose it takes depends on how sharply it may turn.
        {"sources from either wall",
         withSources(straightCorridor(9, 0, 6), {{0.5, 1, 3}, {5.5, 3.5, 3}, {0.5, 6, 3}, {5.5, 8.5, 3}})},
        {"a negative radius among them",
         withSources(straightCorridor(9, 0, 6),
                     {{0.5, 1, 3}, {5.5, 3.5, 3}, {3, 4.5, -1.5}, {0.5, 6, 3}, {5.5, 8.5, 3}})},
        {"a bottleneck",
         [] {
             Scene s;
             s.N = 9;
             s.XTL = {0, 2.5, 0};
             s.YTL = {0, 5, 9};
             s.XTR = {6, 3.5, 6};
             s.YTR = {0, 5, 9};
             s.fitRows();
             f1(s);
             return withSources(s, {{0.5, 1.5, 3}, {5.5, 8, 3}, {3, 5, 1}});
         }()},
    };
    for (const Case& c : cases) {
        const TurnLimitedSearch search(c.scene);
        for (const double limit : {2.0, 5.0, 15.0}) {
            const double brute = leastOverHeadingFamily(c.scene, limit);
            ASSERT_TRUE(std::isfinite(brute)) << c.name << " " << limit;
            const TurnLimitedRoute r = search.solve(limit);
            expectKeepsLimitInside(c.scene, r, limit, c.name);
            EXPECT_LE(r.total, brute + 1e-6) << c.name << " at " << limit << "°";
            EXPECT_LE(r.lowerBound, brute + 1e-9) << c.name << " at " << limit << "°";
            EXPECT_LE(r.lowerBound, r.total + 1e-9) << c.name << " at " << limit << "°";
        }
    }
}

TEST(TurnLimited, LargeSceneReachesTheDoseFreeRoutesThatExist)
{
    // Routes with these totals exist (found by slower searches): 0.668 at 10°, 0 at 15°.
    const Scene scene = largeScene();
    const TurnLimitedSearch search(scene);
    const auto points = search.curve(std::vector<double>{10, 15});
    ASSERT_TRUE(points[0].found && points[1].found);
    EXPECT_LE(points[0].found->total, 0.7);
    EXPECT_LE(points[1].found->total, 0.001);
    for (const TradeoffPoint& p : points) {
        expectKeepsLimitInside(scene, *p.found, p.maxTurnDeg, "large scene");
        EXPECT_LE(p.lowerBound, p.found->total);
    }
}

TEST(TradeoffCurve, NonIncreasingFromTheSmoothestToTheLeastRadioactiveRoute)
{
    const Scene scene = largeScene();
    const TurnLimitedSearch search(scene);
    // Out of order and repeated: the curve is sorted, each limit once.
    const std::vector<double> limits{180, 1, 10, 2, 5, 10, 15, 20, 30, 45, 60, 90};
    const auto points = search.curve(limits);
    ASSERT_EQ(points.size(), 11u);
    for (std::size_t k = 0; k < points.size(); ++k) {
        ASSERT_TRUE(points[k].found) << points[k].maxTurnDeg;
        expectKeepsLimitInside(scene, *points[k].found, points[k].maxTurnDeg,
                               "curve at " + std::to_string(points[k].maxTurnDeg));
        if (k > 0) {
            EXPECT_LT(points[k - 1].maxTurnDeg, points[k].maxTurnDeg);
            EXPECT_LE(points[k].found->total, points[k - 1].found->total) << points[k].maxTurnDeg;
        }
    }
    // The ends: the least radioactive route at 180°, and at 1° no more dose than the
    // smoothest route takes (it is a route of the grid).
    EXPECT_EQ(points.back().found->total, absoluteTotal(scene, optimalRows(scene, RowObjective::LeastRadiation)));
    EXPECT_LE(points.front().found->total, absoluteTotal(scene, search.smoothRoute()));
    // Smoothness costs dose here.
    EXPECT_GT(points.front().found->total, points.back().found->total);
}

TEST(TradeoffCurve, ALimitOnItsOwnIsThePointOfTheCurve)
{
    const Scene scene = largeScene();
    const TurnLimitedSearch search(scene);
    std::vector<double> limits(std::begin(kDefaultTurnLimits), std::end(kDefaultTurnLimits));
    limits.push_back(7.5);
    const auto points = search.curve(limits);
    for (const double limit : {5.0, 7.5}) {
        const auto at =
            std::find_if(points.begin(), points.end(), [&](const TradeoffPoint& p) { return p.maxTurnDeg == limit; });
        ASSERT_NE(at, points.end());
        ASSERT_TRUE(at->found);
        EXPECT_EQ(search.solve(limit).route, at->found->route) << limit;
    }
    EXPECT_TRUE(search.curve(std::vector<double>{}).empty());
}

// A source of negative radius whose rim rounding puts just outside: the row's
// radiation jumps across 0 there, which is no place of radiation 0. The route of least
// dose takes the gap on the right, and so does the curve at every limit it keeps.
TEST(TradeoffCurve, NegativeSourcesDoNotHideTheGaps)
{
    const Scene scene = parseScene("3 2 2 3 1\n0 0 0 3\n4 0 4 3\n2 1 -1.5 1 2 2 3 0 -1\n0 0 0 0\n", "s");
    const std::vector<double> least = optimalRows(scene, RowObjective::LeastRadiation);
    EXPECT_EQ(absoluteTotal(scene, least), 0.0);
    const TurnLimitedSearch search(scene);
    const auto points = search.curve(std::vector<double>{20, 90, 180});
    ASSERT_TRUE(points[0].found && points[1].found && points[2].found);
    EXPECT_GE(points[0].found->total, points[1].found->total);
    EXPECT_EQ(points[1].found->total, 0.0);
    EXPECT_EQ(points[2].found->route, least);
}

TEST(TradeoffCurve, CancellingStopsEveryLimit)
{
    const Scene scene = largeScene();  // the search keeps a reference to it
    const TurnLimitedSearch search(scene);
    int calls = 0;
    const Progress cancel = [&](int, int) {
        if (++calls == 3)
            throw Cancelled();
    };
    EXPECT_THROW(search.curve(kDefaultTurnLimits, cancel), Cancelled);
    // A failure of the caller's own kind comes back as it was thrown.
    struct Stop {};
    EXPECT_THROW(search.curve(kDefaultTurnLimits, [](int, int) { throw Stop{}; }), Stop);
}

}  // namespace

TEST(TurnLimited, AZeroDoseChannelThatBendsJustUnderTheLimitIsFollowed)
{
    // A corridor 4 wide, straight for 20 rows and then bent by 9.9° at once, filled by
    // two rows of sources but for a channel 0.1 wide along its middle: at 10° a route
    // follows the channel with no dose at all; at 2° the bend must be spread over rows
    // the channel does not leave room for.
    constexpr int kRows = 40;
    constexpr double kBendDeg = 9.9, kHalfWidth = 0.05, kRadius = 1.0;
    const double slope = std::tan(kBendDeg / 180 * std::acos(-1.0));
    const auto centre = [&](double row) { return 10 + (row > 20 ? slope * (row - 20) : 0.0); };
    std::vector<std::array<double, 3>> sources;
    for (int k = 0; k <= 4 * kRows; ++k) {  // a source every quarter row either side
        const double row = k / 4.0;
        for (const double side : {-1.0, 1.0})
            sources.push_back({centre(row) + side * (kRadius + kHalfWidth), row, kRadius});
    }
    Scene corridor;
    corridor.N = kRows;
    for (const double row : {0.0, 20.0, double(kRows)}) {
        corridor.XTL.push_back(centre(row) - 2);
        corridor.YTL.push_back(row);
        corridor.XTR.push_back(centre(row) + 2);
        corridor.YTR.push_back(row);
    }
    corridor.fitRows();
    f1(corridor);
    const Scene scene = withSources(corridor, sources);
    const TurnLimitedSearch search(scene);
    const TurnLimitedRoute bent = search.solve(10);
    expectKeepsLimitInside(scene, bent, 10, "at 10°");
    EXPECT_LE(bent.total, 1e-9);
    const TurnLimitedRoute gentle = search.solve(2);
    expectKeepsLimitInside(scene, gentle, 2, "at 2°");
    EXPECT_GT(gentle.total, 0.0);
    EXPECT_LE(gentle.lowerBound, gentle.total);
}
