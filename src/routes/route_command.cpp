#include "routes/route_command.h"

#include "geometry/corridor.h"
#include "routes/random_route.h"
#include "routes/row_search.h"
#include "routes/smooth_route.h"

#include <array>
#include <stdexcept>
#include <string>

namespace {
constexpr std::array<std::string_view, 4> kNames{"random", "inverse", "least", "smooth"};
}

std::string_view commandName(RouteCommand command)
{
    return kNames[static_cast<std::size_t>(command)];
}

std::optional<RouteCommand> commandFromName(std::string_view name)
{
    for (std::size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == name)
            return static_cast<RouteCommand>(i);
    return std::nullopt;
}

const char* routeSeriesName(RouteCommand command)
{
    return command == RouteCommand::Random ? "TLwrf13" : "TLwrfsfdvb13";
}

bool commandAvailable(const Scene& scene, RouteCommand command)
{
    const bool needsMeasurements = command == RouteCommand::Inverse || command == RouteCommand::Least;
    return !needsMeasurements || scene.hasMeasurements();
}

RouteResult runRouteCommand(Scene& scene, Rng& rng, RouteCommand command, const Progress& progress)
{
    if (!commandAvailable(scene, command))
        throw std::logic_error("the scene has no measured radiation for " + std::string(commandName(command)));
    scene.fitRows();
    RouteResult result;
    result.command = command;
    bool withSmoothness = true;
    switch (command) {
    case RouteCommand::Random:
        result.route = randomRoute(scene, rng);
        break;
    case RouteCommand::Inverse:
        searchRows(scene, RowObjective::MatchMeasurement, rng, progress);
        result.route = scene.WX;
        withSmoothness = false;
        break;
    case RouteCommand::Least:
        searchRows(scene, RowObjective::LeastRadiation, rng, progress);
        result.route = scene.WX;
        break;
    case RouteCommand::Smooth:
        f1(scene);
        scene.PX = DE1(scene, rng, progress);
        result.route = scene.PX;
        break;
    }
    result.summary = summarizeRoute(scene, result.route, withSmoothness);
    return result;
}
