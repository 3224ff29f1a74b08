#pragma once

#include "common/progress.h"
#include "scene/scene.h"

#include <functional>
#include <span>
#include <vector>

// A total that no route strictly inside the corridor GL/GR keeping the turn limit
// can go below: Σ |Rad| relaxed cell by cell. Each row is cut into equal position
// cells with their exact least |Rad| (leastOverCells), headings into equal cells that
// cover every heading a step between the rows can take; a route in cells (b, k) may
// go on to a heading cell within the limit plus one cell, and to every position cell
// that some position of b and some heading of that cell reach. Every route keeping
// the limit is such a path of cells, and the least path is the bound. +∞ when no path
// reaches the last row (no route keeps the limit). cellsPerRow bounds the position ×
// heading cells of a row. progress hears the rows done
// now and then and may stop it.
double leastDoseBound(const Scene& scene, std::span<const std::vector<int>> sources, std::span<const double> GL,
                      std::span<const double> GR, double maxTurnDeg, double cellsPerRow, const Progress& progress = {});
