#pragma once

#include "common/progress.h"
#include "optimal/optimal_rows.h"
#include "scene/scene.h"
#include "search/search_results.h"

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

// The least dose along the drawn path: minimise the sum over the segments of
// ∫ Rad ds (path_dose.h) over routes strictly inside the corridor (moved in by a
// clearance, clearance.h), optionally never turning sharper than a limit.
//
// How it is found: a dynamic programme over a grid of positions on every row (a
// lattice shared by all rows, the row's ends, the least radioactive route's and the
// smoothest route's positions) whose edge costs are the exact segment integrals
// between a position on one row and one on the next. Without a limit its state is a
// position; under a limit a pair of positions on consecutive rows, a pair going on to
// the next only when the turn keeps the limit (for a given pair the allowed next
// positions form a run, so a row costs K², not K³). The route found is settled by the
// same programme on lattices 8 and 64 times finer in a band about it, which keeps the
// limit. Under a limit, knots every 4, 16 and 64 rows with straight runs between them
// give starts too (a heading is a knot step over many rows, fine enough for small
// limits), and so do the least radioactive and the smoothest routes where they keep it;
// the least path dose of all, once settled, wins. Among equal doses (where no source
// reaches, a way costs exactly nothing) the shorter way. The grid holds the least radioactive route (the row measure's
// answer), so without a limit the path dose is never above that route's; and it holds the smoothest route, so every
// limit that route keeps finds a route.
class PathDoseSearch {
public:
    // Which programmes give starts: over every row's positions (what no limit needs),
    // over knots (what limits need; also the rows' where a corridor is too short for
    // knots), or both, as a curve of many limits wants.
    enum class Programmes { Rows, Knots, Both };

    // Throws ClosedRow when a row's corridor is empty, ClearanceTooWide when a row is too
    // narrow for the clearance. progress may throw to stop. Each programme's edges are
    // a share of the preparation.
    explicit PathDoseSearch(const Scene& scene, double clearance = 0.0, const Progress& progress = {},
                            Programmes programmes = Programmes::Both);
    PathDoseSearch(const Scene&& scene, double clearance = 0.0, const Progress& progress = {},
                   Programmes programmes = Programmes::Both) = delete;
    ~PathDoseSearch();

    // The route of least path dose whose every turn is at most maxTurnDeg (180: no
    // limit); nothing when none is found. check is called now and then and may throw.
    // start, when given, is one more start (a route of the scene's rows that keeps the
    // limit, such as the row measure's route under it), settled like the others.
    std::optional<TurnLimitedRoute> solve(double maxTurnDeg, const Progress& progress = {},
                                          const std::vector<double>* start = nullptr) const;
    // The routes for several limits, as TurnLimitedSearch::curve, compared by path dose;
    // startOf(limit), when given, names one more start for a limit (or none).
    using StartOf = std::function<const std::vector<double>*(double maxTurnDeg)>;
    std::vector<TradeoffPoint> curve(std::span<const double> limitsDeg, const Progress& progress = {},
                                     const StartOf& startOf = {}) const;

    double smallestFeasibleDeg() const;
    double latticeSpacing() const;
    // No route of the corridor (and clearance) takes less dose along its path, under any
    // limit (leastPathDoseBound); NaN where none is known.
    double lowerBound() const;
    // The rows closed to one point that every route passes through (only without knots
    // and clearance; otherwise such a row is refused as closed).
    const std::vector<int>& pinchRows() const;

private:
    struct Data;
    std::unique_ptr<const Data> m;
};

// The least path-dose route, under a limit when one is given, and the rows closed to
// one point that it passes through (without a limit or clearance). Throws ClosedRow,
// ClearanceTooWide, TurnLimitInvalid and TurnLimitUnreachable.
struct PathLeastRoute {
    std::vector<double> route;
    std::vector<int> pinchRows;
    double lowerBound = 0.0;  // PathDoseSearch::lowerBound, at most the route's path dose
};
PathLeastRoute leastPathDoseThroughPinches(const Scene& scene, std::optional<double> maxTurnDeg,
                                           const Progress& progress = {}, double clearance = 0.0);
// The same where no row may be closed: ClosedRow for one.
std::vector<double> leastPathDose(const Scene& scene, std::optional<double> maxTurnDeg, const Progress& progress = {},
                                  double clearance = 0.0);
