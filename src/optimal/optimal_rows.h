#pragma once

#include "common/progress.h"
#include "common/row_objective.h"
#include "scene/scene.h"

#include <vector>

// The row searches answered exactly, without random draws. On every row, strictly
// inside its corridor (from the boundary points, as the evolutionary searches take
// it), the positions where the objective is least: for the least radioactive route
// the exact minimum of |Rad|; for the inverse problem every position whose radiation
// equals the measured value (or, where none does, comes closest). Through those
// positions a route with a small sum of squared steps is taken (least_steps.h), so
// that it does not jump from wall to wall where it need not.
// With a clearance c > 0 every position keeps more than c from both walls
// (clearance.h). Throws ClosedRow when a row's corridor is empty, ClearanceTooWide
// when a row is too narrow for the clearance.
std::vector<double> optimalRows(const Scene& scene, RowObjective objective, const Progress& progress = {},
                                double clearance = 0.0);

// The same, with the rows where the corridor closes to one point (left = right): the
// route passes through that point there, the only position a row offers, and those
// rows are listed. With a clearance above 0 such a row is too narrow like any other.
struct OptimalRowsRoute {
    std::vector<double> route;
    std::vector<int> pinchRows;
};
OptimalRowsRoute optimalRowsThroughPinches(const Scene& scene, RowObjective objective, const Progress& progress = {},
                                           double clearance = 0.0);
