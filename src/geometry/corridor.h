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
// Every command takes its row bounds from here, so they all see one corridor.
std::vector<double> boundaryRows(std::span<const double> X, std::span<const double> Y, int N);

// Refills GL and GR for rows 0 … N from the current boundary points.
void f1(Scene& scene);

struct CorridorRows {
    std::vector<double> left, right;
};

// The corridor on every row from the current boundary points, without touching GL/GR.
CorridorRows corridorRows(const Scene& scene);
