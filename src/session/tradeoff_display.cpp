/*
 * Turns a trade-off curve into what its picture and its text show: the guarantee of its grid, and
 * a dose for each route found.
 */
#include "session/tradeoff_display.h"

#include "geometry/measures.h"

#include <cmath>

std::optional<TradeoffGuarantee> tradeoffGuarantee(const TradeoffCurve& curve)
{
    // A route that keeps θ − 2h has a grid route within h/2 on every row that keeps θ.
    const double slackDeg = 2 * curve.latticeSpacing * kDegreesPerRadian;
    // A spacing of 0.005 radians gives a slack of about 0.57° and a guarantee, while 0.01 gives
    // about 1.15° and none.
    if (slackDeg < 1 && std::isfinite(curve.totalBound))
        return TradeoffGuarantee{slackDeg, curve.totalBound};
    return std::nullopt;
}

std::vector<TradeoffChartPoint> tradeoffChartPoints(const TradeoffCurve& curve)
{
    std::vector<TradeoffChartPoint> points;
    points.reserve(curve.points.size());
    // A limit without a route still gets its entry, with an empty dose, so the indexes stay in
    // step with curve.points.
    for (const TradeoffPoint& p : curve.points)
        points.push_back({p.maxTurnDeg, p.found ? std::optional<double>(curveDose(curve, *p.found)) : std::nullopt,
                          std::isfinite(p.lowerBound) ? std::optional<double>(p.lowerBound) : std::nullopt});
    return points;
}

double curveDose(const TradeoffCurve& curve, const TurnLimitedRoute& route)
{
    return measuredDose(curve.measure, route);
}
