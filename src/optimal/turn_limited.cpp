#include "optimal/turn_limited.h"

#include "optimal/tradeoff_curve.h"
#include "optimal/turn_portfolio.h"
#include "optimal/turn_preparation.h"

#include <functional>
#include <memory>

#ifdef __GLIBC__
#include <malloc.h>
#endif

// The preparation (turn_preparation.h), the settling of a start (turn_settling.h) and
// the search of one limit (turn_portfolio.h), in one.
struct TurnLimitedSearch::Data : TurnPortfolio {
    using TurnPortfolio::TurnPortfolio;
};

TurnLimitedSearch::TurnLimitedSearch(const Scene& scene, int latticePoints, const Progress& progress, double clearance,
                                     int effort)
{
    auto data = std::make_unique<Data>(scene);
    prepareTurnSearch(*data, latticePoints, progress, clearance, effort);
    m = std::move(data);
}

TurnLimitedSearch::~TurnLimitedSearch()
{
    // The grids are many small blocks that the allocator would keep for the next
    // search: a long scene's hundreds of MB would stay with the program until it ends.
    m.reset();
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

double TurnLimitedSearch::smallestFeasibleDeg() const
{
    return m->smallestDeg;
}
double TurnLimitedSearch::latticeSpacing() const
{
    return m->spacing;
}
double TurnLimitedSearch::totalBound() const
{
    return m->bound;
}
const std::vector<double>& TurnLimitedSearch::leastRoute() const
{
    return m->least;
}
const std::vector<double>& TurnLimitedSearch::smoothRoute() const
{
    return m->smooth;
}

TurnLimitedRoute TurnLimitedSearch::solve(double maxTurnDeg, const Progress& progress) const
{
    const double limits[] = {maxTurnDeg};
    auto points = curve(limits, progress);
    if (!points.front().found)
        throw TurnLimitUnreachable(maxTurnDeg, m->smallestDeg);
    return std::move(*points.front().found);
}

std::vector<TradeoffPoint> TurnLimitedSearch::curve(std::span<const double> limitsDeg, const Progress& progress,
                                                    bool full) const
{
    return tradeoffCurve(
        limitsDeg,
        [this, full](double limit, const Progress& polled, const LimitSteps& steps) {
            return m->point(limit, polled, steps, full);
        },
        progress);
}

TurnLimitedRoute leastUnderTurnLimit(const Scene& scene, double maxTurnDeg, const Progress& progress, double clearance,
                                     int effort)
{
    checkTurnLimit(maxTurnDeg);
    // The preparation and the search take about as long as each other.
    const TurnLimitedSearch search(scene, 0, progressPart(progress, 0, 50), clearance, effort);
    return search.solve(maxTurnDeg, progressPart(progress, 50, 100));
}

double absoluteTotal(const Scene& scene, std::span<const double> route)
{
    RowSources near(scene);
    return absoluteSum(scene, route, [&](int i) { return near.at(i); });
}
