#pragma once

#include "scene/scene.h"

#include <optional>
#include <span>
#include <vector>

// A boundary's x on row r: exact at a point's y, interpolated between consecutive
// points whose y values enclose the row, otherwise nothing (the row is not covered).
// The first point or segment in list order that qualifies wins.
std::optional<double> corridorRowX(std::span<const double> X, std::span<const double> Y, int r);

// A boundary's x on every row 0 … N: a row the boundary does not cover repeats the
// row below it; rows below the first covered row take that row's x; a boundary that
// covers no row gives its first point's x everywhere (0 without points).
std::vector<double> boundaryRows(std::span<const double> X, std::span<const double> Y, int N);

struct CorridorRows {
    std::vector<double> left, right;
};

// The corridor on every row from the boundary points as they are now. The random
// route and the row searches take their bounds from here on every run, so they see
// a moved point at once.
CorridorRows corridorRows(const Scene& scene);

// Refills the table GL/GR from the boundary points as they are now. The table is
// refreshed only at a load, an add and the smoothest route; a move leaves it as it
// was, so PR and DE1, which read the table, may see the corridor before the move.
void f1(Scene& scene);
