#pragma once

#include "common/progress.h"
#include "scene/scene.h"

#include <optional>
#include <span>
#include <vector>

// The numbers shown for a route: the radiation on every row, their total summed in
// row order, the turning cosine at every inner row, and the smoothness PR where the
// command reports it.
struct RouteSummary {
    std::vector<double> radiation;
    double total = 0.0;
    std::vector<double> cosines;
    std::optional<double> smoothness;
    double sharpestTurnDeg = 0.0;  // for every route, whatever the command
    // What a walker along the drawn line takes: the dose along the path (∫ Rad ds over
    // its segments) and its length, in scene units. Beside the total, never in it.
    double pathDose = 0.0;
    double length = 0.0;
};

// The smoothness is measured against the scene's table GL/GR as it stands, which a
// move leaves unrefreshed.
// progress hears now and then how many rows are summed, and may throw Cancelled.
RouteSummary summarizeRoute(const Scene& scene, std::span<const double> route, bool withSmoothness,
                            const Progress& progress = {});
