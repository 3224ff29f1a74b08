#pragma once

#include "search/search_results.h"
#include "view/tradeoff_points.h"

#include <optional>
#include <vector>

// What the trade-off curve's grid promises (on scenes without sources of negative
// radius): the dose found under a limit is no more than the least dose under a limit
// slackDeg smaller, plus totalBound.
struct TradeoffGuarantee {
    double slackDeg = 0.0;
    double totalBound = 0.0;
};

// The promise, or nothing where it says nothing: when the slack is not a small part
// of the limits (a degree or more) or the bound is not finite.
std::optional<TradeoffGuarantee> tradeoffGuarantee(const TradeoffCurve& curve);

// The curve's points as its picture takes them, one for each and in the same order,
// so that a point picked on the picture is the curve's point of that index.
std::vector<TradeoffChartPoint> tradeoffChartPoints(const TradeoffCurve& curve);

// The dose a point of the curve is drawn and listed by: the total Σ |Rad| over the
// rows, or the dose along the path when the curve minimised that.
double curveDose(const TradeoffCurve& curve, const TurnLimitedRoute& route);
