#pragma once

#include "common/progress.h"
#include "common/turn_limit.h"

#include <functional>
#include <optional>
#include <span>
#include <vector>

// The least route under one limit, or nothing when none is found; check() is called
// now and then and may throw Cancelled.
using LimitSearch =
    std::function<std::optional<TurnLimitedRoute>(double maxTurnDeg, const std::function<void()>& check)>;

// The routes for several limits (any order; the answer is sorted by limit, each limit
// once; none for none), each searched on its own, the limits shared out between the
// cores. A larger limit never gets a higher total: where its own search ends higher,
// it takes the route of the smaller limit, which keeps it too. progress is heard on
// the calling thread only and may throw to stop every search; what it throws comes
// back, and so does the first failure of a search. Throws TurnLimitInvalid first, and
// TooManyTurnLimits for more than kMostTurnLimits (and the two a session adds).
// With DoseMeasure::Path the routes are compared by their path dose instead of the total.
std::vector<TradeoffPoint> tradeoffCurve(std::span<const double> limitsDeg, const LimitSearch& search,
                                         const Progress& progress = {}, DoseMeasure measure = DoseMeasure::Rows);
