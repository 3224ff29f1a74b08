#include "optimal/optimal_rows.h"

#include "geometry/clearance.h"
#include "geometry/corridor.h"
#include "geometry/row_sources.h"
#include "optimal/least_steps.h"
#include "optimal/row_positions.h"

#include "common/errors.h"

#include <cmath>

namespace {
// Roots are found to adjacent doubles; positions this close to the measured value
// count as reaching it.
constexpr double kMatchTolerance = 1e-10;
}  // namespace

std::vector<double> optimalRows(const Scene& scene, RowObjective objective, const Progress& progress, double clearance)
{
    OptimalRowsRoute found = optimalRowsThroughPinches(scene, objective, progress, clearance);
    if (!found.pinchRows.empty())
        throw ClosedRow(found.pinchRows.front());
    return std::move(found.route);
}

OptimalRowsRoute optimalRowsThroughPinches(const Scene& scene, RowObjective objective, const Progress& progress,
                                           double clearance)
{
    CorridorRows rows = corridorRows(scene);
    narrowBy(rows, clearance);
    OptimalRowsRoute found;
    std::vector<std::vector<Span>> positions(static_cast<std::size_t>(scene.N) + 1);
    RowSources near(scene);
    // The rows' positions, then the route through them: on a long corridor of wide
    // spans the second takes several times as long as the first.
    const Progress rowsPart = progressPart(progress, 0, 20);
    StageCounter rowsDone(progress, StageCode::Rows, scene.N + 1L);
    for (int i = 0; i <= scene.N; ++i) {
        const auto sources = near.at(i);
        if (clearance == 0 && rows.left[i] == rows.right[i] && std::isfinite(rows.left[i])) {
            positions[i] = {Span{rows.left[i], rows.left[i]}};  // the one point the row has
            found.pinchRows.push_back(i);
        } else if (objective == RowObjective::LeastRadiation) {
            positions[i] = rowPositions(scene, sources, i, rows.left[i], rows.right[i], 0.0, 0.0);
        } else {
            const double target = static_cast<std::size_t>(i) < scene.WR.size() ? scene.WR[i] : 0.0;
            positions[i] = rowPositions(scene, sources, i, rows.left[i], rows.right[i], target,
                                        kMatchTolerance * (1 + std::fabs(target)));
        }
        if (progress) {
            rowsDone(i + 1L);
            rowsPart(i + 1, scene.N + 1);
        }
    }
    found.route = leastSquaredSteps(positions, progressPart(progress, 20, 100));
    if (progress)
        progress(100, 100);
    return found;
}
