#pragma once

#include "routes/progress.h"
#include "routes/rng.h"
#include "scene/scene.h"

#include <vector>

// Objective of a row search: reconstruct a measurement, or least radiation.
enum class RowObjective { MatchMeasurement, LeastRadiation };

// Penalty of a position not strictly inside the row.
inline constexpr double kOutsideRow = 100000000.0;

// One-dimensional differential evolution on row i between xL and xR (100 members,
// 100 generations); each returns the best member's position.
// DE reconstructs the measured radiation WR[i]; DE2 looks for the least radiation.
double DE(const Scene& scene, int i, double xL, double xR, Rng& rng);
double DE2(const Scene& scene, int i, double xL, double xR, Rng& rng);

// DE (the inverse problem) or DE2 (the least radioactive route) on every row in
// ascending order, into WX. The row bounds come from the current boundary points.
void searchRows(Scene& scene, RowObjective objective, Rng& rng, const Progress& progress = {});
