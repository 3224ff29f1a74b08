#include "optimal/optimal_search.h"

#include "geometry/clearance.h"
#include "geometry/path_dose.h"
#include "geometry/route_check.h"
#include "optimal/optimal_rows.h"
#include "optimal/optimal_smooth.h"
#include "optimal/path_least.h"
#include "optimal/turn_limited.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

TradeoffCurve curveByPath(const Scene& scene, std::span<const double> limitsDeg, const SearchOptions& options,
                          const Progress& progress);

OptimalRoute leastRoute(const Scene& scene, const SearchOptions& options, const Progress& progress)
{
    OptimalRoute found;
    if (options.measure == DoseMeasure::Path && options.maxTurnDeg) {
        // Under a limit, the curve's point for it: the row measure's route as one more
        // start and every programme, so that a limit alone and the curve agree (the knots
        // alone gave 214 where the curve's point gives 152, on the large sample at 1°).
        const double limits[] = {*options.maxTurnDeg};
        const TradeoffCurve curve = curveByPath(scene, limits, options, progress);
        const auto at = std::find_if(curve.points.begin(), curve.points.end(),
                                     [&](const TradeoffPoint& p) { return p.maxTurnDeg == limits[0]; });
        if (at == curve.points.end() || !at->found)
            throw TurnLimitUnreachable(limits[0], curve.smallestFeasibleDeg);
        found.route = at->found->route;
        found.maxTurnDeg = options.maxTurnDeg;
        found.measure = DoseMeasure::Path;
        if (!std::isnan(at->lowerBound)) {
            found.proof.status = ProofStatus::Bounded;
            found.proof.lowerBound = at->lowerBound;
            found.proof.gap = boundGap(at->found->pathDose, at->lowerBound);
        }
    } else if (options.measure == DoseMeasure::Path) {
        PathLeastRoute path = leastPathDoseThroughPinches(scene, std::nullopt, progress, options.clearance);
        found.route = std::move(path.route);
        found.pinchRows = std::move(path.pinchRows);
        found.measure = DoseMeasure::Path;
        if (!std::isnan(path.lowerBound)) {
            found.proof.status = ProofStatus::Bounded;
            found.proof.lowerBound = path.lowerBound;
            found.proof.gap = boundGap(pathMeasure(scene, found.route).dose, path.lowerBound);
        }
    } else if (options.maxTurnDeg) {
        TurnLimitedRoute limited =
            leastUnderTurnLimit(scene, *options.maxTurnDeg, progress, options.clearance, options.effort);
        found.route = std::move(limited.route);
        found.maxTurnDeg = options.maxTurnDeg;
        found.proof.status = ProofStatus::Bounded;
        found.proof.lowerBound = limited.lowerBound;
        found.proof.gap = boundGap(limited.total, limited.lowerBound);
    } else {
        OptimalRowsRoute rows =
            optimalRowsThroughPinches(scene, RowObjective::LeastRadiation, progress, options.clearance);
        found.route = std::move(rows.route);
        found.pinchRows = std::move(rows.pinchRows);
        found.proof.status = ProofStatus::Exact;
    }
    return found;
}

// The curve by the rows' total: each limit's route, then the smallest limit moved
// down to a route of the curve that turns less than the smoothest route did.
TradeoffCurve curveByRows(const Scene& scene, std::span<const double> limitsDeg, const SearchOptions& options,
                          const Progress& progress)
{
    TradeoffCurve curve;
    // The preparation is about a fifth of the work on a long corridor.
    const TurnLimitedSearch search(scene, 0, progressPart(progress, 0, 20), options.clearance, options.effort);
    curve.smallestFeasibleDeg = search.smallestFeasibleDeg();
    curve.latticeSpacing = search.latticeSpacing();
    curve.totalBound = search.totalBound();
    std::vector<double> limits(limitsDeg.begin(), limitsDeg.end());
    const bool addSmallest = isTurnLimit(curve.smallestFeasibleDeg) &&
                             std::find(limits.begin(), limits.end(), curve.smallestFeasibleDeg) == limits.end();
    if (addSmallest)
        limits.push_back(curve.smallestFeasibleDeg);
    curve.points = search.curve(limits, progressPart(progress, 20, 100));
    // The curve never names a smallest limit above a route it holds: where one of its
    // routes turns less than the smoothest route did, that turn is the smallest, with
    // that route as its point.
    std::optional<TurnLimitedRoute> smoother;
    for (const TradeoffPoint& p : curve.points)
        if (p.found && p.found->sharpestTurnDeg < (smoother ? smoother->sharpestTurnDeg : curve.smallestFeasibleDeg))
            smoother = p.found;
    if (smoother) {
        const double limit = smoother->sharpestTurnDeg;
        // The point added for the former smallest gives way to the new one.
        if (addSmallest)
            std::erase_if(curve.points,
                          [&](const TradeoffPoint& p) { return p.maxTurnDeg == curve.smallestFeasibleDeg; });
        curve.smallestFeasibleDeg = limit;
        for (TradeoffPoint& p : curve.points)  // a limit between keeps that route too
            if (p.maxTurnDeg >= limit && !p.found)
                p.found = smoother;
        const auto at = std::lower_bound(curve.points.begin(), curve.points.end(), limit,
                                         [](const TradeoffPoint& p, double l) { return p.maxTurnDeg < l; });
        if (isTurnLimit(limit) && (at == curve.points.end() || at->maxTurnDeg != limit)) {
            const double bound = smoother->lowerBound;  // a larger limit's bound holds here too
            curve.points.insert(at, TradeoffPoint{limit, std::move(smoother), bound});
        }
    }
    for (TradeoffPoint& p : curve.points)
        if (p.found) {
            const PathMeasure path = pathMeasure(scene, p.found->route);
            p.found->pathDose = path.dose;
            p.found->length = path.length;
        }
    return curve;
}

// The curve by the dose along the path, with the row measure's route under each limit
// as one more start.
TradeoffCurve curveByPath(const Scene& scene, std::span<const double> limitsDeg, const SearchOptions& options,
                          const Progress& progress)
{
    TradeoffCurve curve;
    // By its own linear programmes the row measure's route bends finer than the path
    // search's grids at the smallest limits, so the curve by the path never takes more
    // dose along the path than it.
    const TurnLimitedSearch byRows(scene, 0, progressPart(progress, 0, 5), options.clearance);
    std::vector<double> limitsByRows(limitsDeg.begin(), limitsDeg.end());
    limitsByRows.push_back(byRows.smallestFeasibleDeg());
    std::erase_if(limitsByRows, [](double d) { return !isTurnLimit(d); });
    const std::vector<TradeoffPoint> rowsCurve =
        byRows.curve(limitsByRows, progressPart(progress, 5, 45), false);  // its routes only
    const auto startOf = [&](double limit) -> const std::vector<double>* {
        for (const TradeoffPoint& p : rowsCurve)
            if (p.maxTurnDeg == limit && p.found)
                return &p.found->route;
        return nullptr;
    };
    const PathDoseSearch search(scene, options.clearance, progressPart(progress, 45, 70));
    curve.measure = DoseMeasure::Path;
    curve.smallestFeasibleDeg = search.smallestFeasibleDeg();
    curve.latticeSpacing = search.latticeSpacing();
    curve.totalBound = std::numeric_limits<double>::infinity();  // no promise by this grid
    std::vector<double> limits(limitsDeg.begin(), limitsDeg.end());
    if (isTurnLimit(curve.smallestFeasibleDeg) &&
        std::find(limits.begin(), limits.end(), curve.smallestFeasibleDeg) == limits.end())
        limits.push_back(curve.smallestFeasibleDeg);
    curve.points = search.curve(limits, progressPart(progress, 70, 100), startOf);
    return curve;
}

// Throws RouteNotSound for a route that fails the checks of every answer.
void checkAnswer(const Scene& scene, const OptimalRoute& found, double clearance, std::optional<double> maxTurnDeg)
{
    if (const auto flaw = routeFlaw(found.route, scene.GL, scene.GR, clearance, maxTurnDeg, found.pinchRows))
        throw RouteNotSound(static_cast<int>(flaw->kind), flaw->row);
}

// A curve's point keeps only a route that passes them, with numbers that are numbers;
// the others are dropped, so the point says it found none.
void dropUnsound(const Scene& scene, TradeoffCurve& curve, double clearance)
{
    for (TradeoffPoint& p : curve.points)
        if (p.found &&
            (routeFlaw(p.found->route, scene.GL, scene.GR, clearance, limitOrNone(p.maxTurnDeg)) ||
             !std::isfinite(p.found->total) || !std::isfinite(p.found->pathDose) || !std::isfinite(p.found->length)))
            p.found.reset();
}

}  // namespace

OptimalRoute findOptimalRoute(const Scene& scene, OptimalTask task, const SearchOptions& options,
                              const Progress& progress)
{
    checkSearchOptions(options);
    switch (task) {
    case OptimalTask::Least: {
        OptimalRoute found = leastRoute(scene, options, progress);
        checkAnswer(scene, found, options.clearance, options.maxTurnDeg);
        return found;
    }
    case OptimalTask::Match: {
        // The match follows the measurements, wherever they lead: no clearance.
        OptimalRowsRoute rows = optimalRowsThroughPinches(scene, RowObjective::MatchMeasurement, progress, 0.0);
        OptimalRoute found;
        found.route = std::move(rows.route);
        found.pinchRows = std::move(rows.pinchRows);
        found.proof.status = ProofStatus::Exact;
        checkAnswer(scene, found, 0.0, std::nullopt);
        return found;
    }
    case OptimalTask::Smooth: {
        std::vector<double> left = scene.GL, right = scene.GR;
        narrowBy(left, right, options.clearance);
        OptimalSmooth smooth = optimalSmoothRoute(left, right, progress);
        OptimalRoute found;
        found.route = std::move(smooth.route);
        found.proof.provenOptimal = smooth.provenOptimal;
        found.proof.status = smooth.provenOptimal ? ProofStatus::Exact : ProofStatus::Searched;
        checkAnswer(scene, found, options.clearance, std::nullopt);
        return found;
    }
    }
    return {};
}

TradeoffCurve findDoseTurnCurve(const Scene& scene, std::span<const double> limitsDeg, const SearchOptions& options,
                                const Progress& progress)
{
    checkSearchOptions(options);
    // Refused before the preparation, which on a long scene takes a while.
    checkTurnLimits(limitsDeg);
    checkCurveMemory(limitsDeg, scene.N + 1, options.measure);
    TradeoffCurve curve = options.measure == DoseMeasure::Path ? curveByPath(scene, limitsDeg, options, progress)
                                                               : curveByRows(scene, limitsDeg, options, progress);
    dropUnsound(scene, curve, options.clearance);
    return curve;
}
