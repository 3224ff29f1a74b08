#pragma once

#include "common/progress.h"
#include "optimal/corridor_room.h"
#include "scene/scene.h"

#include <functional>
#include <optional>
#include <span>
#include <vector>

// The least Σ |Rad| among routes that run straight between knot rows every blockRows
// rows and turn at the knots only, each turn at most maxTurnDeg (as sharpestTurnDeg
// measures it, give or take the rounding of the runs' rows; the caller checks the
// route). A heading is then a knot step over many rows, blockRows times finer than a
// per-row lattice of the same step, which is what small limits need.
// Knots lie on the lattice origin + j·step within the room (at most a few hundred a
// knot, fewer where the pairs would pass the programmes' budget), and at the room's
// ends. sources lists the sources that reach each row. Nothing when no such route
// keeps the limit or the scene has fewer than three knots. check is called now and
// then and may throw to stop.
std::optional<std::vector<double>> leastThroughKnots(const Scene& scene, std::span<const std::vector<int>> sources,
                                                     const Room& room, double origin, double step, int blockRows,
                                                     double maxTurnDeg, const Progress& progress = {});
