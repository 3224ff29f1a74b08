#pragma once

#include "routes/route_summary.h"
#include "search/search_results.h"

#include <array>
#include <optional>
#include <string_view>
#include <vector>

enum class RouteCommand { Random, Inverse, Least, Smooth };

// Everything that tells the four route commands apart where they are named, drawn
// or offered; one row per command, in the order of the enum.
struct RouteCommandInfo {
    RouteCommand command;
    std::string_view name;   // the command-line name
    const char* seriesName;  // the chart series the route is drawn as
    bool needsMeasurements;  // the scene must carry measured radiation
    bool reportsSmoothness;  // the route's PR is shown
};

inline constexpr std::array<RouteCommandInfo, 4> kRouteCommands{{
    {RouteCommand::Random, "random", "TLwrf13", false, true},
    {RouteCommand::Inverse, "inverse", "TLwrfsfdvb13", true, false},
    {RouteCommand::Least, "least", "TLwrfsfdvb13", true, true},
    {RouteCommand::Smooth, "smooth", "TLwrfsfdvb13", false, true},
}};

const RouteCommandInfo& commandInfo(RouteCommand command);

// "random", "inverse", "least", "smooth" and back.
std::string_view commandName(RouteCommand command);
std::optional<RouteCommand> commandFromName(std::string_view name);

// The chart series a command draws its route as.
const char* routeSeriesName(RouteCommand command);

// Which of the search options (search_options.h) a command reads under a method. The
// window enables its fields by it and the command line refuses an option that a
// command it was given would read only under the other method.
struct OptionUse {
    bool maxTurn = false;
    bool clearance = false;
    bool measure = false;
    bool effort = false;
    friend bool operator==(const OptionUse&, const OptionUse&) = default;
};

// command: a route command, or none for the dose–turn curve (the optimal searches',
// under either method).
OptionUse optionUse(std::optional<RouteCommand> command, SearchMethod method);

struct TurnBound {
    double lowerBound = 0.0;  // no route keeping the limit has a lower Σ |Rad|
    double gap = 0.0;         // (Σ |Rad| − bound) / Σ |Rad|: 0 where proven least
};

struct RouteResult {
    RouteCommand command = RouteCommand::Random;
    SearchMethod method = SearchMethod::Evolution;
    std::vector<double> route;
    RouteSummary summary;
    // The optimal smoothest route: whether its sharpest turn is proven least.
    std::optional<bool> provenOptimal;
    // The optimal least radioactive route under a turn limit: the limit, in degrees,
    // and the bound on the least total Σ |Rad| there with the route's gap to it.
    std::optional<double> maxTurnDeg;
    std::optional<TurnBound> turnBound;
    // The optimal least radioactive route and inverse problem: the rows where the
    // corridor closes to one point, which the route passes through.
    std::vector<int> pinchRows;
    // What the optimal least radioactive route minimised.
    DoseMeasure measure = DoseMeasure::Rows;
};

// A route chosen by the rows' total may take far more along the drawn path, crossing
// sources between the rows: more than this many times its total.
inline constexpr double kPathOverRowsWarning = 2.0;

inline bool pathFarAboveRows(double pathDose, double total)
{
    return pathDose > kPathOverRowsWarning * total;
}

// Whether the route is the optimal least radioactive route chosen by the rows' total
// and its dose along the path is far above that total: the faces say so beside it.
inline bool rowsRouteCrossesBetweenRows(const RouteResult& r)
{
    return r.command == RouteCommand::Least && r.method == SearchMethod::Optimal && r.measure == DoseMeasure::Rows &&
           pathFarAboveRows(r.summary.pathDose, r.summary.total);
}
