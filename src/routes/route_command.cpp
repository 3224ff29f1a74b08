/*
 * Answers questions about a route command from the table kRouteCommands, and decides which search
 * options a command reads under a method.
 */
#include "routes/route_command.h"

// The enum value is the index, unchecked: a table row out of order would give a command another's
// name and series.
const RouteCommandInfo& commandInfo(RouteCommand command)
{
    return kRouteCommands[static_cast<std::size_t>(command)];
}

std::string_view commandName(RouteCommand command)
{
    return commandInfo(command).name;
}

std::optional<RouteCommand> commandFromName(std::string_view name)
{
    // The match is exact, so "Least" finds nothing.
    for (const RouteCommandInfo& info : kRouteCommands)
        if (info.name == name)
            return info.command;
    return std::nullopt;
}

const char* routeSeriesName(RouteCommand command)
{
    return commandInfo(command).seriesName;
}

OptionUse optionUse(std::optional<RouteCommand> command, SearchMethod method)
{
    // Tested first, because the curve's answer ignores the method and *command below needs a
    // value.
    if (!command)
        return {.maxTurn = true, .clearance = true, .measure = true, .effort = true};
    if (method != SearchMethod::Optimal)
        return {};
    switch (*command) {
    case RouteCommand::Least: return {.maxTurn = true, .clearance = true, .measure = true, .effort = true};
    case RouteCommand::Smooth: return {.clearance = true};
    case RouteCommand::Random:
    case RouteCommand::Inverse: break;
    }
    return {};
}
