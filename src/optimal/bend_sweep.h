#pragma once

#include "common/progress.h"

#include <optional>
#include <span>
#include <vector>

// The least bound z on the weighted bends of a route within given rooms, found in
// time linear in the rows for each z tried, with no linear programme:
//     lo[i] ≤ x[i] ≤ hi[i] on every row, |d[k+1] − d[k]| ≤ z · weight[k] at every
//     inner row k (1 ≤ k ≤ n − 2), where d[k] = x[k] − x[k − 1].
// The pairs (x[i], d[i]) that rows 0 … i allow form a convex polygon, which the next
// row shears, widens by the bend allowed and cuts to its room; a z is feasible when
// no polygon empties, and the least is found by halving. The route is read back
// from the last polygon to the first, each step bending as little as it may.
struct BendSweep {
    std::vector<double> route;
    double bound = 0;  // the least z found (feasible to the halving's precision)
};

// lo, hi and weight (weight[0] and weight[n − 1] unused, every other above 0) are in
// any frame; the route comes back in the same frame, within lo … hi. near, if above
// 0, is a bound thought close to the least (of weights a little different), which
// saves most of the halving. progress, if any, is called with (z tried, at most
// tries) as the sweep goes, and may throw to stop. Nothing when the rows leave no
// route at all (lo > hi somewhere).
std::optional<BendSweep> leastWeightedBend(std::span<const double> lo, std::span<const double> hi,
                                           std::span<const double> weight, double near = 0,
                                           const Progress& progress = {});

// The number of z a sweep tries at most, for progress that spans several sweeps.
inline constexpr int kBendSweepTries = 64;
