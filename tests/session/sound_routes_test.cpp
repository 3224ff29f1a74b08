// Every route an optimal search answers with, alone or as a point of the curve, under
// either dose measure, lies strictly inside the corridor moved in by the clearance,
// keeps its limit and is finite; a scene no route fits is refused, never answered
// with a route outside. The scenes are the ones that once gave routes outside: a
// winding corridor with sources in its bends, one a single unit wide, and walls
// zig-zagging two ulps apart.
#include "common/errors.h"
#include "geometry/measures.h"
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
                s.setSearchOptions({.method = SearchMethod::Optimal,
                                    .maxTurnDeg = limit,
                                    .clearance = clearance,
                                    .measure = measure});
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
                    if (p.found)
                        EXPECT_EQ(flaw(scene, p.found->route, clearance, p.maxTurnDeg), "") << p.maxTurnDeg << "°";
                }
            } catch (const ClosedRow&) {
            }
        }
}

INSTANTIATE_TEST_SUITE_P(
    Session, SoundRoutes,
    ::testing::Values(Case{"winding_150_rows_30_sources", [] { return winding(150, 4, 20, 15, 30); }},
                      Case{"winding_one_unit_wide", [] { return winding(60, 1, 20, 3, 10); }},
                      Case{"walls_two_ulps_apart", ulpsApart}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
