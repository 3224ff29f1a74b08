#pragma once

#include "common/progress.h"
#include "search/search_results.h"

#include <functional>
#include <optional>
#include <span>
#include <vector>

// How far one limit's search is: a share done of total, and its stage.
struct LimitSteps {
    std::function<void(int done, int total, StageCode stage)> told;
    void operator()(int done, int total, StageCode stage) const
    {
        if (told)
            told(done, total, stage);
    }
};

// The least route under one limit (nothing when none is found) with the bound on it.
// progress is polled now and then and may stop the search (the fractions it is told
// are the search's own steps; the curve only takes the chance to report); steps hears
// how far the search is.
using LimitSearch = std::function<TradeoffPoint(double maxTurnDeg, const Progress& progress, const LimitSteps& steps)>;

// The routes for several limits (any order; the answer is sorted by limit, each limit
// once; none for none), each searched on its own, the limits shared out between the
// cores. A larger limit never gets a higher total: where its own search ends higher,
// it takes the route of the smaller limit, which keeps it too; and a smaller limit's
// bound is at least a larger one's (its least total is). progress is heard on
// the calling thread only and may throw to stop every search; what it throws comes
// back, and so does the first failure of a search. Throws TurnLimitInvalid first, and
// TooManyTurnLimits for more than kMostTurnLimits (and the two a session adds).
// With DoseMeasure::Path the routes are compared by their path dose instead of the total.
std::vector<TradeoffPoint> tradeoffCurve(std::span<const double> limitsDeg, const LimitSearch& search,
                                         const Progress& progress = {}, DoseMeasure measure = DoseMeasure::Rows);
