#pragma once

#include "common/errors.h"
#include "scene/scene.h"

#include <span>
#include <vector>

// A closed range of positions on a row; lo == hi for a single position.
struct Span {
    double lo = 0.0;
    double hi = 0.0;
    friend bool operator==(const Span&, const Span&) = default;
};

// The positions strictly between xL and xR on row `row` where the radiation Rad
// equals target, to full double precision: at most two per stretch between the
// rims of the sources that reach the row (the radiation is concave inside each
// stretch; a source of negative radius jumps at its rim), and a whole stretch where
// no source reaches and target is 0. Where no position reaches target, the
// positions that come closest, within `tolerance` of the best |Rad − target| found.
// Sorted, disjoint. Throws ClosedRow when no double lies between xL and xR.
std::vector<Span> rowPositions(const Scene& scene, int row, double xL, double xR, double target, double tolerance);
// The same with the sources that reach the row given (as RowSources lists them, in
// index order): the very same positions, without looking at the others.
std::vector<Span> rowPositions(const Scene& scene, std::span<const int> sources, int row, double xL, double xR,
                               double target, double tolerance);

// The least |Rad| over each of `cells` equal parts of the row lo … hi (closed): a
// bound no position in that part goes below. Between the rims the radiation is
// concave, so where it keeps one sign it is least at a part's ends; where it changes
// sign or is negative at both ends (|Rad| is then convex) the part counts as 0.
std::vector<double> leastOverCells(const Scene& scene, std::span<const int> sources, int row, double lo, double hi,
                                   int cells);
