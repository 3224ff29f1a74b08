#pragma once

#include "evolution/rng.h"
#include "scene/scene.h"

#include <vector>

// One random x on every row, from just right of the row's left boundary to just
// beyond its right boundary: N + 1 draws, one per row in row order.
std::vector<double> randomRoute(const Scene& scene, Rng& rng);
