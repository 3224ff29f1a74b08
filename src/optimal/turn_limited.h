#pragma once

#include "common/errors.h"
#include "common/progress.h"
#include "scene/scene.h"
#include "search/search_results.h"

#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

// The least radioactive route among those that never turn sharper than a limit:
// minimise Σ |Rad(x[i], −i)| over routes strictly inside the corridor (from the
// boundary points, as the least radioactive route takes it) whose every turn, as
// sharpestTurnDeg measures it, is at most the limit.
//
// How it is found:
// - The least radioactive route without a limit, when it already turns no sharper
//   than the limit: nothing can have a lower total. Every route turns less than
//   180°, so 180° always gives that route.
// - Otherwise dynamic programmes find starts, each exactly the least total among its
//   own kind of route that keeps the limit:
//   - over pairs of positions on consecutive rows, through a grid: a lattice of
//     spacing h shared by all rows (h is the widest row's width over the lattice
//     size), the row's two ends, its positions of least radiation and the smoothest
//     route's position (so every limit the smoothest route keeps finds a route); and
//     through grids of half and a quarter as many lattice points;
//   - over pairs of knots every 4, 16 and 64 rows with straight runs between them:
//     a heading is then a knot step over many rows, fine enough for small limits,
//     which the per-row lattice cannot bend by;
//   and the smoothest route itself.
// - Each start is settled by the programme again on lattices 8, 64 and 512 times
//   finer in a band about it, and by sequential linear programmes (linearised turns
//   within the limit, a shrinking trust region); a move is taken only when the total
//   falls and every turn still keeps the limit and every position stays inside. The
//   least total wins.
//
// What the grid guarantees, on scenes without sources of negative radius (whose
// radiation jumps at the rim): any route that keeps the limit θ − 2h (in radians)
// has a grid route within h/2 on every row that keeps θ (a heading changes by at
// most the change of its step), and whose total is at most h/2 · Σ (sources reaching
// each row) higher, since one source's radiation changes by at most 1 per unit of x.
// So the route found at θ has a total no higher than the least at θ − 2h plus that
// bound. The bound says something only where 2h is small beside θ: on narrow
// corridors, or with a finer lattice than the default.

// What every limit on one scene shares: the corridor, each row's sources and grid, the
// least radioactive and the smoothest routes. Throws ClosedRow when a row's corridor
// is empty. The scene must stay as it is while the search is used.
class TurnLimitedSearch {
public:
    // The lattice size: how many lattice points the widest row holds. 0 picks one by
    // the scene's size (up to 256, fewer on scenes with very many rows).
    // A clearance c > 0 keeps every position more than c from both walls
    // (clearance.h; ClearanceTooWide where a row is too narrow for it).
    // effort (1 … kMostSearchEffort): the heading programmes run again with that many
    // times the cells (beside the usual ones), and the polish and the bound take that
    // many times theirs: a slower, more careful search.
    explicit TurnLimitedSearch(const Scene& scene, int latticePoints = 0, const Progress& progress = {},
                               double clearance = 0.0, int effort = 1);
    // The search keeps a reference to its scene: a temporary one would be gone.
    TurnLimitedSearch(const Scene&& scene, int latticePoints = 0, const Progress& progress = {}, double clearance = 0.0,
                      int effort = 1) = delete;
    ~TurnLimitedSearch();

    // The route for one limit (a curve of that limit alone). Throws TurnLimitInvalid
    // and TurnLimitUnreachable. progress hears how far it is and may throw to stop.
    TurnLimitedRoute solve(double maxTurnDeg, const Progress& progress = {}) const;

    // The routes for several limits (any order; the answer is sorted by limit, each
    // limit once; none for none), each searched on its own, on both cores. A larger
    // limit never gets a higher total: where its own search ends higher, it takes the
    // route of the smaller limit, which keeps it too (and then differs from its
    // route alone). progress hears how far the work is and may throw to stop it;
    // what it throws comes back.
    // full false leaves out the heading programmes and the lower bounds (each point's
    // is then 0): quicker starts for a caller that settles the routes its own way.
    std::vector<TradeoffPoint> curve(std::span<const double> limitsDeg, const Progress& progress = {},
                                     bool full = true) const;

    // The smoothest route's sharpest turn: every limit from here on finds a route.
    double smallestFeasibleDeg() const;
    // The lattice spacing h, and the bound on what the grid can miss (see above):
    // h/2 · Σ sources reaching each row.
    double latticeSpacing() const;
    double totalBound() const;
    const std::vector<double>& leastRoute() const;
    const std::vector<double>& smoothRoute() const;

private:
    struct Data;
    std::unique_ptr<const Data> m;
};

// One limit on its own: the preparation and the search, progress heard in one run.
TurnLimitedRoute leastUnderTurnLimit(const Scene& scene, double maxTurnDeg, const Progress& progress = {},
                                     double clearance = 0.0, int effort = 1);

// Σ |Rad(x[i], −i)| in row order.
double absoluteTotal(const Scene& scene, std::span<const double> route);
