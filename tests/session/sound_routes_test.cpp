// Every route an optimal search answers with, alone or as a point of the curve, under
// either dose measure, lies strictly inside the corridor moved in by the clearance,
// keeps its limit and is finite; a scene no route fits is refused, never answered
// with a route outside. The scenes are the ones that once gave routes outside: a
// winding corridor with sources in its bends, one a single unit wide, and walls
// zig-zagging two ulps apart.
#include "common/errors.h"
#include "geometry/measures.h"
#include "scene/scene_file.h"
#include "session/session.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

// Walls width apart about x = amplitude·sin(r / period), sources of radius width
// spread along the corridor about its centre line.
Scene winding(int n, double width, double amplitude, double period, int sources)
{
    Scene s;
    s.N = n;
    const auto centre = [&](double r) { return amplitude * std::sin(r / period); };
    for (int r = 0; r <= n; ++r) {
        s.XTL.push_back(centre(r) - width / 2);
        s.YTL.push_back(r);
        s.XTR.push_back(centre(r) + width / 2);
        s.YTR.push_back(r);
    }
    for (int k = 0; k < sources; ++k) {
        const double r = (k + 0.5) * n / sources;
        s.XR.push_back(centre(r) + (k % 3 - 1) * width / 4);
        s.YR.push_back(r);
        s.RR.push_back(width);
    }
    s.FF = 1;  // measured (nothing anywhere), so that the least route may be asked for
    s.WR.assign(static_cast<std::size_t>(n) + 1, 0.0);
    return s;
}

// Each row two ulps wide, the rows stepping between x = 1 and x = 3.
Scene ulpsApart()
{
    Scene s;
    s.N = 10;
    for (int r = 0; r <= s.N; ++r) {
        const double x = r % 2 ? 3.0 : 1.0;
        s.XTL.push_back(x);
        s.YTL.push_back(r);
        s.XTR.push_back(std::nextafter(std::nextafter(x, 10.0), 10.0));
        s.YTR.push_back(r);
    }
    s.XR = {2};
    s.YR = {-5};
    s.RR = {4};
    s.FF = 1;
    s.WR.assign(static_cast<std::size_t>(s.N) + 1, 0.0);
    return s;
}

struct Case {
    const char* name;
    std::function<Scene()> make;
};

// Why the route at row i breaks the rules, or nothing.
std::string flaw(const Scene& scene, const std::vector<double>& x, double clearance, double limitDeg)
{
    if (x.size() != static_cast<std::size_t>(scene.N) + 1)
        return "wrong size";
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (!std::isfinite(x[i]))
            return "row " + std::to_string(i) + " not finite";
        if (!(scene.GL[i] + clearance < x[i] && x[i] < scene.GR[i] - clearance))
            return "row " + std::to_string(i) + " at " + std::to_string(x[i]) + " outside " +
                   std::to_string(scene.GL[i]) + " … " + std::to_string(scene.GR[i]);
    }
    const double turn = sharpestTurnDeg(x);
    if (!std::isfinite(turn) || (limitDeg < 180 && turn > limitDeg))
        return "turns " + std::to_string(turn) + "° under a limit of " + std::to_string(limitDeg) + "°";
    return {};
}

class SoundRoutes : public ::testing::TestWithParam<Case> {};

TEST_P(SoundRoutes, EveryAnswerIsInsideWithinItsLimitAndFinite)
{
    Session s;
    s.open(GetParam().make(), {}, 1);
    const Scene& scene = s.scene();
    for (const DoseMeasure measure : {DoseMeasure::Rows, DoseMeasure::Path})
        for (const double clearance : {0.0, 0.25}) {
            SCOPED_TRACE(std::string(measure == DoseMeasure::Path ? "path" : "rows") + ", clearance " +
                         std::to_string(clearance));
            for (const std::optional<double> limit : {std::optional<double>{}, std::optional<double>{10.0}}) {
                s.setSearchOptions(
                    {.method = SearchMethod::Optimal, .maxTurnDeg = limit, .clearance = clearance, .measure = measure});
                try {
                    const RouteResult r = s.run(RouteCommand::Smooth);
                    EXPECT_EQ(flaw(scene, r.route, clearance, 180), "") << "smoothest";
                    const RouteResult least = s.run(RouteCommand::Least);
                    EXPECT_EQ(flaw(scene, least.route, clearance, limit.value_or(180)), "") << "least";
                    EXPECT_TRUE(std::isfinite(least.summary.pathDose) && least.summary.pathDose >= 0);
                } catch (const ClosedRow&) {  // too narrow for the clearance: refused, as it should be
                } catch (const TurnLimitUnreachable&) {
                }
            }
            try {
                const double limits[] = {1, 5, 45, 180};
                const TradeoffCurve curve = s.tradeoff(limits);
                for (const TradeoffPoint& p : curve.points) {
                    // Without a limit a route always exists where the corridor is open.
                    EXPECT_TRUE(p.found || p.maxTurnDeg < 180) << "none at 180°";
                    if (p.found) {
                        EXPECT_EQ(flaw(scene, p.found->route, clearance, p.maxTurnDeg), "") << p.maxTurnDeg << "°";
                    }
                }
            } catch (const ClosedRow&) {
            }
        }
}

// Eight rows through a bottleneck at limits down to the tiniest doubles: the input that
// once took the fuzzer 40 s under the sanitizers. Each limit's route keeps it strictly
// inside, and the bound by the rows is no higher than the route's total.
TEST(SoundRoutesAtTinyLimits, ABottleneckOfEightRows)
{
    Session s;
    s.open(parseScene("8 3 3 2 1\n"
                      "0 0 4.9 4 0 8\n"
                      "10 0 5.1 4 10 8\n"
                      "5 2 1.5 5.05 6 0.5\n"
                      "0 0 0 0 0 0 0 0 0\n",
                      "bottleneck.txt"),
           {}, 1);
    const double limits[] = {1e-300, 1, 45, 1.7e-259};
    for (const DoseMeasure measure : {DoseMeasure::Rows, DoseMeasure::Path}) {
        s.setSearchOptions({.method = SearchMethod::Optimal, .measure = measure});
        const TradeoffCurve curve = s.tradeoff(limits);
        EXPECT_TRUE(curve.points.back().found);  // 45° is kept through the neck
        for (const TradeoffPoint& p : curve.points) {
            if (!p.found)
                continue;
            EXPECT_EQ(flaw(s.scene(), p.found->route, 0, p.maxTurnDeg), "") << p.maxTurnDeg << "°";
            if (measure == DoseMeasure::Rows) {
                EXPECT_FALSE(p.lowerBound > p.found->total) << p.maxTurnDeg << "°";
            }
        }
    }
}

// A straight corridor where the least route's total and a straight route's differ by a
// rounding (1 + 4e-16 against 1; a source of negative radius): no point's bound is
// above its own route's total, at any limit.
TEST(SoundRoutesAtTinyLimits, NoBoundAboveItsRoute)
{
    Session s;
    s.open(parseScene("5 2 2 2 2\n2 -0.0 0 5\n4 0 6 5\n2 2 1 3 0 -1\n", "straight.txt"), {}, 1);
    s.setSearchOptions({.method = SearchMethod::Optimal});
    const double limits[] = {1e-300, 1, 45, 1.3964090838800542e-259};
    const TradeoffCurve curve = s.tradeoff(limits);
    ASSERT_EQ(curve.points.size(), 4u);
    for (const TradeoffPoint& p : curve.points) {
        ASSERT_TRUE(p.found) << p.maxTurnDeg;
        EXPECT_LE(p.lowerBound, p.found->total) << p.maxTurnDeg << "°";
    }
}

// Scenes at the doubles' edge: every command under either method answers with numbers
// that are numbers, or refuses; never a NaN or an infinity as a route's position,
// radiation, total, dose along the path or length.
TEST(SoundRoutesAtTheEdge, EveryNumberIsFiniteOrTheRouteRefused)
{
    const char* const scenes[] = {
        "2 2 2 1 1\n0 0 0 2\n10 0 10 2\n1e200 1 2e200\n0 0 0\n",   // a source 1e200 away, radius 2e200
        "2 2 2 0 1\n-1e308 0 -1e308 2\n1e308 0 1e308 2\n0 0 0\n",  // walls at ±1e308
        "4 2 2 1 1\n1e300 0 1e300 4\n1.0000000000000002e300 0 1.0000000000000002e300 4\n1e300 2 1\n0 0 0 0 0\n",
    };
    for (const char* text : scenes) {
        SCOPED_TRACE(text);
        Session s;
        s.open(parseScene(text, "edge.txt"), {}, 1);
        for (const SearchMethod method : {SearchMethod::Evolution, SearchMethod::Optimal})
            for (const RouteCommand c :
                 {RouteCommand::Random, RouteCommand::Inverse, RouteCommand::Least, RouteCommand::Smooth}) {
                try {
                    const RouteResult r = s.run(c, method);
                    for (const double x : r.route)
                        EXPECT_TRUE(std::isfinite(x));
                    for (const double v : r.summary.radiation)
                        EXPECT_TRUE(std::isfinite(v));
                    EXPECT_TRUE(std::isfinite(r.summary.total));
                    EXPECT_TRUE(std::isfinite(r.summary.pathDose)) << r.summary.pathDose;
                    EXPECT_TRUE(std::isfinite(r.summary.length));
                } catch (const ResultNotFinite&) {
                } catch (const ClosedRow&) {
                }
            }
    }
}

INSTANTIATE_TEST_SUITE_P(Session, SoundRoutes,
                         ::testing::Values(Case{"winding_150_rows_30_sources",
                                                [] { return winding(150, 4, 20, 15, 30); }},
                                           Case{"winding_one_unit_wide", [] { return winding(60, 1, 20, 3, 10); }},
                                           Case{"walls_two_ulps_apart", ulpsApart}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
