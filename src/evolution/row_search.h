#pragma once

#include "common/progress.h"
#include "common/row_objective.h"
#include "evolution/rng.h"
#include "scene/scene.h"

#include <vector>

// Penalty of a position not strictly inside the row.
inline constexpr double kOutsideRow = 100000000.0;

// One row search: 100 members over 100 generations.
inline constexpr int kRowMembers = 100;
inline constexpr int kRowGenerations = 100;
// Draws of one row search: a start per member, then three indices per trial.
inline constexpr int kRowSearchDraws = kRowMembers + kRowGenerations * kRowMembers * 3;

// One-dimensional differential evolution on row i between xL and xR; each returns
// the best member's position.
// DE reconstructs the measured radiation WR[i]; DE2 looks for the least radiation.
double DE(const Scene& scene, int i, double xL, double xR, Rng& rng);
double DE2(const Scene& scene, int i, double xL, double xR, Rng& rng);

// DE (the inverse problem) or DE2 (the least radioactive route) on every row, with
// the row bounds from the current boundary points; returns the route. The scene's
// WR must hold N + 1 rows for the inverse problem.
// Every row draws kRowSearchDraws, so row i starts i·kRowSearchDraws draws into the
// sequence: the rows are searched on up to `threads` threads of the worker pool (0: one per core), each
// from its own place in the sequence, and route, generator state and draw count are
// those of searching row 0, 1, … N in turn. Progress is reported on the calling
// thread only, for rows 1 … N + 1 in order; a report that throws stops the search
// and leaves the generator as it was.
std::vector<double> searchRows(const Scene& scene, RowObjective objective, Rng& rng, const Progress& progress = {},
                               unsigned threads = 0);
