#pragma once

#include "routes/progress.h"
#include "routes/rng.h"
#include "scene/scene.h"

#include <vector>

// Differential evolution over whole routes (400 routes, 400 generations) whose
// fitness is PR against GL/GR; the caller refreshes the table with f1 first.
// Returns the smoothest route found.
std::vector<double> DE1(const Scene& scene, Rng& rng, const Progress& progress = {});
