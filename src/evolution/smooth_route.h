#pragma once

#include "common/progress.h"
#include "evolution/rng.h"

#include <span>
#include <vector>

// The smoothest-route search: 400 routes over 400 generations.
inline constexpr int kSmoothRoutes = 400;
inline constexpr int kSmoothGenerations = 400;

// Differential evolution over whole routes whose fitness is PR against the corridor
// table GL/GR (one entry per row); the caller refreshes the table first.
// Returns the smoothest route found.
std::vector<double> DE1(std::span<const double> GL, std::span<const double> GR, Rng& rng,
                        const Progress& progress = {});
