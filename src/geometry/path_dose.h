#pragma once

#include "scene/scene.h"

#include <span>
#include <vector>

// The dose a walker takes along the drawn route: the line integral of Rad over the
// polyline through (x[k], k), ds the length element in scene units (rows are one
// unit apart). Rad is a sum of cones, so each source's part of a segment has a
// closed form; nothing is sampled.

// One source's part of ∫ Rad ds over the segment from (x0, y0) to (x1, y1) in scene
// coordinates (x, row), for a source at (cx, cy) with radius r: ∫ (r − d) ds where
// the distance d to the centre is below |r|. A negative radius −R counts as Rad
// counts it, −R − d within R of the centre. The part of a positive radius is never
// below 0, of a negative one never above.
double segmentSourceDose(double x0, double y0, double x1, double y1, double cx, double cy, double r);

// ∫ Rad ds over the segment from (x0, row) to (x1, row + 1), over all sources.
double segmentDose(const Scene& scene, double x0, double x1, int row);

// The dose along the route and its length, each summed over the segments in row order.
struct PathMeasure {
    double dose = 0.0;
    double length = 0.0;
};
PathMeasure pathMeasure(const Scene& scene, std::span<const double> x);
// The same, segment by segment: dose[k] and length[k] of the segment from row k to
// row k + 1 (N entries).
struct PathSegments {
    std::vector<double> dose, length;
};
PathSegments pathSegments(const Scene& scene, std::span<const double> x);
