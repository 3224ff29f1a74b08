// The optimal method: exact row positions, the least squared steps through them,
// and the smoothest route by linear programmes.
#include "evolution/smooth_route.h"
#include "geometry/corridor.h"
#include "geometry/measures.h"
#include "optimal/least_steps.h"
#include "optimal/linear_programme.h"
#include "optimal/optimal_rows.h"
#include "optimal/optimal_smooth.h"
#include "optimal/row_positions.h"
#include "optimal/turn_limited.h"
#include "scene/scene_file.h"
#include "session/session.h"

#include "scene_builders.h"

#include <gtest/gtest.h>

#include <atomic>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <limits>
#include <numbers>
#include <optional>

namespace {

TEST(SharpestTurn, DegreesOfTheLargestChangeOfHeading)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        std::vector<double> route;
        double degrees;
    } const cases[] = {
        {"straight and slanted", {0, 2, 4, 6}, 0},
        {"right angle: +45° then −45°", {0, 1, 0}, 90},
        {"one row, no inner row", {0, 5}, 0},
        {"huge steps back and forth", {0, 1e199, 0}, 180},
        // atan(1e-9) rad: far below what acos(1 − t) can tell from 0.
        {"tiny turn", {0, 0, 1e-9}, 1e-9 * 180 / std::numbers::pi},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(sharpestTurnDeg(c.route), c.degrees, 1e-12 * (1 + c.degrees)) << c.name;
    EXPECT_TRUE(std::isnan(sharpestTurnDeg(std::vector<double>{0, nan, 0})));
}

TEST(RowPositions, RootsGapsAndClosestValues)
{
    // One source at (5, 0) with radius 4 on row 0: Rad = 4 − |x − 5| inside the disc.
    const Scene s = withSources(straightCorridor(0, 0, 10), {{5, 0, 4}});
    struct Case {
        const char* name;
        double target;
        std::vector<Span> expected;
    } const cases[] = {
        {"two roots", 2.5, {{3.5, 3.5}, {6.5, 6.5}}},
        {"the peak only", 4, {{5, 5}}},
        {"above the peak: the peak is closest", 5, {{5, 5}}},
        // 0 on both gaps, from just inside the walls to the rims.
        {"zero gaps", 0, {{std::nextafter(0.0, 1.0), 1}, {9, std::nextafter(10.0, 0.0)}}},
    };
    for (const Case& c : cases) {
        const auto spans = rowPositions(s, 0, 0, 10, c.target, 1e-12);
        ASSERT_EQ(spans.size(), c.expected.size()) << c.name;
        for (std::size_t k = 0; k < spans.size(); ++k) {
            EXPECT_NEAR(spans[k].lo, c.expected[k].lo, 1e-12) << c.name;
            EXPECT_NEAR(spans[k].hi, c.expected[k].hi, 1e-12) << c.name;
        }
    }
    EXPECT_THROW(rowPositions(s, 0, 3, 3, 0, 0), ClosedRow);
}

TEST(LeastSquaredSteps, ThroughPointsAndSpans)
{
    struct Case {
        const char* name;
        std::vector<std::vector<Span>> rows;
        double cost;  // the least Σ (x[i+1] − x[i])², worked out by hand
    } const cases[] = {
        // A span between two fixed points: its middle, 2² + 2².
        {"free middle", {{{0, 0}}, {{0, 10}}, {{4, 4}}}, 8},
        // The nearer of two points on each row: 0, 1, 2.
        {"choice of points", {{{0, 0}, {10, 10}}, {{9, 9}, {1, 1}}, {{2, 2}, {20, 20}}}, 2},
        // Spans with a common part: no step at all.
        {"overlap", {{{0, 3}}, {{2, 8}}, {{2.5, 9}}}, 0},
        // Free ends follow the fixed row: 5, 7, 7.
        {"free ends", {{{-5, 5}}, {{7, 7}}, {{0, 20}}}, 4},
        // The one position common to all rows lies two rows away from the first span.
        {"a common position",
         {{{-42.291, 25.656}}, {{-29.548, 16.002}, {16.997, 16.997}}, {{-31.01, -31.01}, {-6.645, -6.645}}},
         0},
    };
    for (const Case& c : cases) {
        const auto x = leastSquaredSteps(c.rows);
        ASSERT_EQ(x.size(), c.rows.size()) << c.name;
        double cost = 0;
        for (std::size_t i = 0; i < x.size(); ++i) {
            const bool inSpan = std::any_of(c.rows[i].begin(), c.rows[i].end(),
                                            [&](const Span& s) { return x[i] >= s.lo && x[i] <= s.hi; });
            EXPECT_TRUE(inSpan) << c.name << " row " << i;
            if (i > 0)
                cost += (x[i] - x[i - 1]) * (x[i] - x[i - 1]);
        }
        EXPECT_NEAR(cost, c.cost, 1e-9) << c.name;
    }
}

TEST(RowPositions, ANegativeRadiusCountsInsideItsRim)
{
    // Inside |x| < 2 the radiation is (3 − |x|) + (−2 − |x|) = 1 − 2|x|: 0 at ±0.5.
    const Scene s = withSources(straightCorridor(0, -2.5, 2.5), {{0, 0, 3}, {0, 0, -2}});
    const auto spans = rowPositions(s, 0, -2.5, 2.5, 0, 0);
    ASSERT_EQ(spans.size(), 2u);
    EXPECT_NEAR(spans[0].lo, -0.5, 1e-12);
    EXPECT_NEAR(spans[1].lo, 0.5, 1e-12);
    const auto route = optimalRows(s, RowObjective::LeastRadiation);
    EXPECT_LE(std::fabs(Rad(s, route[0], 0)), 1e-12);
}

TEST(RowPositions, RootsFarFromTheOriginAllCount)
{
    // Radiation 4 − |x − 1e8| near x = 1e8: the target 2.3456789 is reached twice,
    // where one double from the root misses by up to 1.5e-8 (the spacing of doubles).
    const Scene s = withSources(straightCorridor(0, 1e8 - 10, 1e8 + 10), {{1e8, 0, 4}});
    const auto spans = rowPositions(s, 0, 1e8 - 10, 1e8 + 10, 2.3456789, 1e-10 * 3.3456789);
    ASSERT_EQ(spans.size(), 2u);
    EXPECT_NEAR(spans[0].lo, 1e8 - (4 - 2.3456789), 1e-7);
    EXPECT_NEAR(spans[1].lo, 1e8 + (4 - 2.3456789), 1e-7);
}

TEST(OptimalSearches, AnySceneGivesARouteInsideOrSaysWhyNot)
{
    namespace fs = std::filesystem;
    for (const auto& entry : fs::directory_iterator(fs::path(TRASSOMER_TEST_DATA) / "scenes")) {
        Scene s = readSceneFile(entry.path(), "scene");
        s.fitRows();
        f1(s);
        const std::string name = entry.path().filename().string();
        try {
            const OptimalSmooth found = optimalSmoothRoute(s.GL, s.GR);
            EXPECT_LT(PR(s.GL, s.GR, found.route), kOutsideCorridor) << name;
        } catch (const ClosedRow&) {
            EXPECT_TRUE(name == "closing_corridor.txt") << name;
        }
        for (const auto objective : {RowObjective::LeastRadiation, RowObjective::MatchMeasurement}) {
            try {
                const auto route = optimalRows(s, objective);
                const CorridorRows rows = corridorRows(s);
                for (int i = 0; i <= s.N; ++i) {
                    EXPECT_GT(route[i], rows.left[i]) << name << " row " << i;
                    EXPECT_LT(route[i], rows.right[i]) << name << " row " << i;
                }
            } catch (const ClosedRow&) {
                EXPECT_TRUE(name == "closing_corridor.txt") << name;
            }
        }
    }
}

// The least |Rad| on a row found without the method: dense samples and the rims.
double sampledLeast(const Scene& s, int row, double xL, double xR)
{
    double best = std::numeric_limits<double>::infinity();
    auto at = [&](double x) {
        if (x > xL && x < xR)
            best = std::min(best, std::fabs(Rad(s, x, -row)));
    };
    for (int k = 1; k < 20000; ++k)
        at(xL + (xR - xL) * k / 20000);
    for (int m = 0; m < s.M(); ++m) {
        const double dy = s.YR[m] - row;
        const double w = std::sqrt(std::max(0.0, s.RR[m] * s.RR[m] - dy * dy));
        at(s.XR[m] - w);
        at(s.XR[m] + w);
    }
    at(std::nextafter(xL, xR));
    at(std::nextafter(xR, xL));
    return best;
}

TEST(OptimalLeast, ReachesTheLeastOnEveryRow)
{
    struct Case {
        const char* name;
        Scene scene;
    } const cases[] = {
        {"a zero gap between two sources", withSources(straightCorridor(4, 0, 10), {{2, 2, 3}, {8, 2, 3}})},
        {"overlapping sources cover the rows", withSources(straightCorridor(3, 0, 10), {{3, 1, 6}, {7, 2, 6}})},
        {"a negative radius", withSources(straightCorridor(3, 0, 10), {{5, 1, -4}, {1, 1, 2}})},
        {"rows without sources", withSources(straightCorridor(6, 0, 10), {{5, 0, 3}})},
    };
    for (const Case& c : cases) {
        const auto route = optimalRows(c.scene, RowObjective::LeastRadiation);
        const CorridorRows rows = corridorRows(c.scene);
        double total = 0, expected = 0;
        for (int i = 0; i <= c.scene.N; ++i) {
            ASSERT_GT(route[i], rows.left[i]) << c.name;
            ASSERT_LT(route[i], rows.right[i]) << c.name;
            const double got = std::fabs(Rad(c.scene, route[i], -i));
            const double least = sampledLeast(c.scene, i, rows.left[i], rows.right[i]);
            EXPECT_LE(got, least + 1e-12) << c.name << " row " << i;
            total += got;
            expected += least;
        }
        EXPECT_NEAR(total, expected, 1e-9) << c.name;
    }
}

TEST(OptimalLeast, StaysStraightWhereItCan)
{
    // Sources only near the walls: the middle is free on every row.
    const Scene s = withSources(straightCorridor(30, 0, 10), {{0, 5, 3}, {10, 12, 3}, {1, 20, 2}, {9, 28, 2}});
    const auto route = optimalRows(s, RowObjective::LeastRadiation);
    EXPECT_LT(sharpestTurnDeg(route), 1e-6);  // straight but for the last bits of the relaxation
}

TEST(OptimalInverse, MatchesEveryAttainableRowAndFollowsTheMeasuredRoute)
{
    Scene s = readSceneFile(std::filesystem::path(TRASSOMER_EXAMPLES) / "measured.txt", "measured");
    const auto route = optimalRows(s, RowObjective::MatchMeasurement);
    double optimalError = 0, evolutionError = 0;
    Session session;
    session.load(std::filesystem::path(TRASSOMER_EXAMPLES) / "measured.txt", "measured", 1);
    const auto evolved = session.run(RouteCommand::Inverse).route;
    for (int i = 0; i <= s.N; ++i) {
        EXPECT_LE(std::fabs(Rad(s, route[i], -i) - s.WR[i]), 1e-9) << "row " << i;
        // The sample scene was measured along x = 6 + 2.5·sin(r/3).
        const double measuredAlong = 6 + 2.5 * std::sin(i / 3.0);
        optimalError += (route[i] - measuredAlong) * (route[i] - measuredAlong);
        evolutionError += (evolved[i] - measuredAlong) * (evolved[i] - measuredAlong);
    }
    EXPECT_LT(optimalError * 10, evolutionError);
}

TEST(OptimalSmooth, AStraightLineIsExactAndProven)
{
    struct Case {
        const char* name;
        Scene scene;
    } const cases[] = {
        {"upright", straightCorridor(20, 0, 3)},
        {"slanted and narrow",
         [] {
             Scene s;
             s.N = 40;
             s.XTL = {0, 28};
             s.YTL = {0, 40};
             s.XTR = {0.5, 28.5};
             s.YTR = {0, 40};
             s.fitRows();
             f1(s);
             return s;
         }()},
        {"one row", straightCorridor(0, 1, 2)},
        {"two rows", straightCorridor(1, 1, 2)},
    };
    for (const Case& c : cases) {
        const OptimalSmooth found = optimalSmoothRoute(c.scene.GL, c.scene.GR);
        EXPECT_TRUE(found.provenOptimal) << c.name;
        EXPECT_EQ(PR(c.scene.GL, c.scene.GR, found.route), 0.0) << c.name;
        EXPECT_EQ(sharpestTurnDeg(found.route), 0.0) << c.name;
    }
}

// A slanted corridor 1000 wide whose rows `hair` narrow to `width` about the given
// centres (a boundary point on every row).
Scene withHairRows(const std::vector<std::pair<int, double>>& hair, double width)
{
    Scene s;
    s.N = 40;
    for (int r = 0; r <= s.N; ++r) {
        double left = 3.7 * r, right = 3.7 * r + 1000;
        for (const auto& [row, centre] : hair)
            if (row == r) {
                left = centre - width / 2;
                right = centre + width / 2;
            }
        s.XTL.push_back(left);
        s.YTL.push_back(r);
        s.XTR.push_back(right);
        s.YTR.push_back(r);
    }
    s.fitRows();
    f1(s);
    return s;
}

TEST(OptimalSmooth, AHairWideRowStillGetsItsStraightLine)
{
    // The line through a single narrow row fits whatever its width: it must be found,
    // with no turn at all, and proven.
    for (const double width : {1e-3, 1e-6, 1e-9, 1e-10, 1e-11}) {
        const Scene s = withHairRows({{20, 3.7 * 20 + 321.456789}}, width);
        ASSERT_GT(s.GR[20] - s.GL[20], 0) << width;
        const OptimalSmooth found = optimalSmoothRoute(s.GL, s.GR);
        EXPECT_LT(PR(s.GL, s.GR, found.route), kOutsideCorridor) << width;
        EXPECT_EQ(sharpestTurnDeg(found.route), 0.0) << width;
        EXPECT_TRUE(found.provenOptimal) << width;
        // The turn limits then start at 0: every limit has its route.
        const TurnLimitedSearch search(s);
        EXPECT_EQ(search.smallestFeasibleDeg(), 0.0) << width;
    }
    // Two narrow rows also leave one line; three off a line leave none, and then the
    // answer turns and is not called proven.
    const double c = 3.7 * 20 + 321.456789;
    const Scene two = withHairRows({{10, c - 7}, {30, c + 11}}, 1e-10);
    const OptimalSmooth line = optimalSmoothRoute(two.GL, two.GR);
    EXPECT_EQ(sharpestTurnDeg(line.route), 0.0);
    EXPECT_TRUE(line.provenOptimal);
    const Scene three = withHairRows({{10, c}, {20, c + 1e-6}, {30, c}}, 1e-10);
    const OptimalSmooth bent = optimalSmoothRoute(three.GL, three.GR);
    EXPECT_LT(PR(three.GL, three.GR, bent.route), kOutsideCorridor);
    EXPECT_GT(sharpestTurnDeg(bent.route), 0.0);
    EXPECT_FALSE(bent.provenOptimal);
}

TEST(OptimalSmooth, OneBendOfFortyFiveDegreesInANarrowCorridor)
{
    // The centre runs straight down for 10 rows, then turns 45° (one unit of x per
    // row); the corridor is 0.01 wide, so no route can spread the turn over more
    // than atan(0.01) ≈ 0.6° of its heading on either side of the bend.
    Scene s;
    s.N = 20;
    s.XTL = {-0.005, -0.005, 9.995};
    s.YTL = {0, 10, 20};
    s.XTR = {0.005, 0.005, 10.005};
    s.YTR = {0, 10, 20};
    s.fitRows();
    f1(s);
    const OptimalSmooth found = optimalSmoothRoute(s.GL, s.GR);
    EXPECT_FALSE(found.provenOptimal);
    EXPECT_LT(PR(s.GL, s.GR, found.route), kOutsideCorridor);
    // The best split: headings within ±0.005 of the walls give a turn at row 10 of
    // atan(1 − 0.01) − atan(0.01), the others smaller.
    const double best = (std::atan(0.99) - std::atan(0.01)) * 180 / std::numbers::pi;
    EXPECT_NEAR(sharpestTurnDeg(found.route), best, 1e-3);
}

TEST(OptimalSmooth, AWindingCorridorTurnsFarLessThanTheEvolution)
{
    // x = 10·sin(r/8) ± 1.5 over 80 rows: no straight line fits.
    const Scene s = corridorAbout(
        80, [](int r) { return 10 * std::sin(r / 8.0); }, 1.5);
    const OptimalSmooth found = optimalSmoothRoute(s.GL, s.GR);
    EXPECT_FALSE(found.provenOptimal);
    EXPECT_LT(PR(s.GL, s.GR, found.route), kOutsideCorridor);
    // The centre line turns up to about 10/64 rad ≈ 9° at the crests; cutting the
    // corners within ±1.5 must do better.
    EXPECT_LT(sharpestTurnDeg(found.route), 9.0);
    Rng rng;
    rng.srand(1);
    EXPECT_GT(sharpestTurnDeg(DE1(s.GL, s.GR, rng)), 3 * sharpestTurnDeg(found.route));
}

TEST(OptimalSmooth, ProgressMovesAndAStopIsHeardInsideTheLinearProgrammes)
{
    // A long winding corridor: its first programmes take many iterations. Progress
    // moves while they are solved, before the first refinement step ends, and a stop
    // asked for there comes back at once.
    const Scene s = corridorAbout(
        3000, [](int r) { return 20 * std::sin(r / 15.0 * 300 / 3000); }, 2.0);
    // The solver is also asked every few milliseconds, so on a busy machine the first
    // reports may come before the share has grown: the stop is asked for at the first
    // report that moved.
    std::vector<int> heard;
    int of = 0;
    const Progress stopOnceMoved = [&](int done, int total) {
        heard.push_back(done);
        of = total;
        if (done > heard.front())
            throw Cancelled();
    };
    EXPECT_THROW(optimalSmoothRoute(s.GL, s.GR, stopOnceMoved), Cancelled);
    ASSERT_GE(heard.size(), 2u);
    EXPECT_TRUE(std::is_sorted(heard.begin(), heard.end()));
    EXPECT_LT(heard.front(), heard.back());            // it moved
    EXPECT_LT(heard.back(), of / kSmoothRefinements);  // still within the first step
}

TEST(LinearProgramme, AStopDuringTheSolveComesBackAndAnAnswerIsTheSameWithoutOne)
{
    // min Σ x subject to x[i] + x[i+1] ≥ 1, 0 ≤ x ≤ 1 over a chain: many iterations.
    LinearProgramme lp;
    constexpr int n = 400;
    for (int i = 0; i < n; ++i)
        lp.addColumn(0, 1, 1 + (i % 7) * 0.01);
    for (int i = 0; i + 1 < n; ++i) {
        const int row = lp.addRow(1, LinearProgramme::kUnbounded);
        lp.set(row, i, 1);
        lp.set(row, i + 1, 1);
    }
    int calls = 0;
    const auto heard = lp.minimise(Progress([&](int, int) { ++calls; }));
    const auto plain = lp.minimise();
    ASSERT_TRUE(heard.optimal() && plain.optimal());
    EXPECT_GT(calls, 0);
    EXPECT_EQ(heard.values, plain.values);  // listening changes nothing the solver does
    const std::atomic<bool> stopped{true};
    EXPECT_THROW(lp.minimise(Progress(Progress::Tick{}, Progress::Say{}, StopToken(&stopped))), Cancelled);
}

TEST(OptimalSmooth, AClosedRowHasNoRoute)
{
    // No double lies strictly between walls one double apart.
    const double one = 1, next = std::nextafter(1.0, 2.0);
    EXPECT_THROW(optimalSmoothRoute(std::vector<double>{one, one, one}, std::vector<double>{next, next, next}),
                 ClosedRow);

    Scene s = straightCorridor(4, 0, 10);
    s.XTR = {10, 10, 0, 0};
    s.YTR = {0, 1, 2, 4};
    f1(s);
    try {
        optimalSmoothRoute(s.GL, s.GR);
        FAIL() << "no exception";
    } catch (const ClosedRow& e) {
        EXPECT_EQ(e.row(), 2);
    }
}

TEST(OptimalSmooth, CoordinatesBeyondTheSolversRangeGiveARouteInside)
{
    // CLP stops the process on an assertion for bounds past 1e100 and reads bounds
    // from 1e27 on as none: such corridors get a route strictly inside, unproven.
    for (const double at : {1e27, 1e200, -1e308}) {
        const double w = std::fabs(at) / 2;
        const std::vector<double> GL{at, at, at + w, at}, GR{at + w, at + 2 * w, at + 2 * w, at + w};
        const OptimalSmooth found = optimalSmoothRoute(GL, GR);
        ASSERT_EQ(found.route.size(), GL.size()) << at;
        EXPECT_FALSE(found.provenOptimal) << at;
        for (std::size_t i = 0; i < GL.size(); ++i) {
            EXPECT_GT(found.route[i], GL[i]) << at << " row " << i;
            EXPECT_LT(found.route[i], GR[i]) << at << " row " << i;
        }
    }
    // From the lowest to the highest double: rows wider than any double.
    const std::vector<double> GL(5, -1e308), GR(5, 1e308);
    const OptimalSmooth widest = optimalSmoothRoute(GL, GR);
    for (const double x : widest.route) {
        EXPECT_GT(x, -1e308);
        EXPECT_LT(x, 1e308);
    }
}

TEST(OptimalSession, DrawsNothingAndKeepsTheReportRules)
{
    Session s;
    s.open(parseScene("4 2 2 1 1\n0 0 0 4\n10 0 10 4\n5 2 3\n0 1 2 1 0\n", "s"), {}, 9);
    const auto state = s.rng().state();
    const auto draws = s.rng().draws();
    for (const RouteCommand c : {RouteCommand::Inverse, RouteCommand::Least, RouteCommand::Smooth}) {
        const RouteResult r = s.run(c, SearchMethod::Optimal);
        EXPECT_EQ(r.method, SearchMethod::Optimal);
        EXPECT_EQ(r.provenOptimal.has_value(), c == RouteCommand::Smooth);
    }
    EXPECT_EQ(s.rng().state(), state);
    EXPECT_EQ(s.rng().draws(), draws);
    const RouteResult again = s.run(RouteCommand::Smooth, SearchMethod::Optimal);
    EXPECT_EQ(s.scene().PX, again.route);
    EXPECT_TRUE(commandReport(s.run(RouteCommand::Smooth, SearchMethod::Optimal), true).has_value());
    // The random route is the same under both methods.
    Session a = s, b = s;
    EXPECT_EQ(a.run(RouteCommand::Random, SearchMethod::Optimal).route, b.run(RouteCommand::Random).route);
}

}  // namespace
