#pragma once

#include "common/progress.h"
#include "scene/scene.h"

#include <span>

// A lower bound on the least dose along the path, Σ ∫ Rad ds over the segments, of any
// route with left[i] ≤ x[i] ≤ right[i] on every row (with or without a turn limit: a
// limit only takes routes away).
//
// Each row's room is cut into cells. For a cell a on row i and a cell b on row i + 1,
// every segment from a to b lies, between heights i + t0 and i + t1, in the trapezoid
// the two cells span there; on it a source of radius r > 0 gives at least r less the
// farthest corner's distance (or 0), one of negative radius −R at least −2R where the
// trapezoid's box comes within R of it (else 0). Summed over the sources and over a few
// slices of the strip, the positive parts times the shortest such segment's length per
// unit of height, the negative parts times the longest's, they bound the dose of every
// segment from a to b; the least sum of these over one cell a row is the bound. The cells
// are as many as `cells` (their count over all rows) allows. progress is polled and may
// throw to stop.
double leastPathDoseBound(const Scene& scene, std::span<const double> left, std::span<const double> right, double cells,
                          const Progress& progress = {});
