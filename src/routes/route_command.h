#pragma once

#include "routes/progress.h"
#include "routes/rng.h"
#include "routes/route_summary.h"
#include "scene/scene.h"

#include <optional>
#include <string_view>
#include <vector>

enum class RouteCommand { Random, Inverse, Least, Smooth };

struct RouteResult {
    RouteCommand command = RouteCommand::Random;
    std::vector<double> route;
    RouteSummary summary;
};

// "random", "inverse", "least", "smooth" and back.
std::string_view commandName(RouteCommand command);
std::optional<RouteCommand> commandFromName(std::string_view name);

// The chart series a command draws its route as.
const char* routeSeriesName(RouteCommand command);

// Whether the scene allows the command: the inverse problem and the least
// radioactive route need a scene with measured radiation.
bool commandAvailable(const Scene& scene, RouteCommand command);

// Runs one route command on the scene, continuing the generator's sequence:
// the random route; DE or DE2 on every row into WX; f1 then DE1 into PX.
// Throws std::logic_error for a command the scene does not allow.
RouteResult runRouteCommand(Scene& scene, Rng& rng, RouteCommand command, const Progress& progress = {});
