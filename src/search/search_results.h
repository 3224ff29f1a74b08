#pragma once

#include "search/search_options.h"

#include <optional>
#include <span>
#include <vector>

// A route that keeps a turn limit, and what it carries.
struct TurnLimitedRoute {
    std::vector<double> route;
    // Σ |Rad| in row order: the route summary's total (Σ Rad) unless a source has a
    // negative radius.
    double total = 0.0;
    double sharpestTurnDeg = 0.0;  // as sharpestTurnDeg measures it
    double lowerBound = 0.0;       // no route keeping the limit has a lower total
    // The dose along the drawn path and its length (path_dose.h).
    double pathDose = 0.0;
    double length = 0.0;
};

// The dose a route was chosen by: its path dose or its total.
inline double measuredDose(DoseMeasure measure, const TurnLimitedRoute& route)
{
    return measure == DoseMeasure::Path ? route.pathDose : route.total;
}

// One point of the trade-off between dose and smoothness.
struct TradeoffPoint {
    double maxTurnDeg = 0.0;
    std::optional<TurnLimitedRoute> found;  // nothing when no route keeps the limit
    // No route keeping the limit has a lower dose by the curve's measure (+∞: none keeps
    // it; NaN: no bound is known).
    double lowerBound = 0.0;
};

// How far a total is above its bound, relative to the total: 0 where it is proven
// least (to rounding).
inline double boundGap(double total, double lowerBound)
{
    if (!(total > 0) || !(lowerBound > 0))
        return total > 0 ? 1.0 : 0.0;
    return total > lowerBound ? (total - lowerBound) / total : 0.0;
}

// The least dose against the turn limit, over several limits.
struct TradeoffCurve {
    std::vector<TradeoffPoint> points;  // ascending by limit
    double smallestFeasibleDeg = 0.0;   // no route is known to turn less: the smoothest route's sharpest turn, or less
    double latticeSpacing = 0.0;        // the grid's spacing and what it can miss
    double totalBound = 0.0;
    DoseMeasure measure = DoseMeasure::Rows;  // what each point's route minimises
};

// The memory one optimal command may take, all told (1 GiB); and what a curve's searches
// keep besides its routes at most: their grids, pairs and cells are sized by budgets of
// their own (kMostPairs, the heading and bound cells), one search a core.
inline constexpr double kMemoryBudgetBytes = 1024.0 * 1024.0 * 1024.0;
inline constexpr double kCurveSearchBytes = 512.0 * 1024.0 * 1024.0;

// Throws MemoryBudgetExceeded when a curve of these limits on a scene of `rows` rows
// would pass kMemoryBudgetBytes: each distinct limit (and the smallest feasible one the
// curve adds) keeps its route, rows doubles, and by the path measure the row
// measure's route too.
void checkCurveMemory(std::span<const double> limits, int rows, DoseMeasure measure);
