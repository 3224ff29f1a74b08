#pragma once

// The row searches and the smoothest-route search as they were before they were made
// fast, kept unchanged (with the corridor rows, Rad, U and PR they called) as the
// yardstick the benchmarks measure the production searches against in the same run.

#include "evolution/rng.h"
#include "evolution/row_search.h"
#include "evolution/smooth_route.h"
#include "scene/scene.h"

#include <span>
#include <vector>

namespace yardstick {

std::vector<double> searchRows(const Scene& scene, RowObjective objective, Rng& rng);
std::vector<double> DE1(std::span<const double> GL, std::span<const double> GR, Rng& rng);

}  // namespace yardstick
