#pragma once

#include "routes/route_command.h"
#include "search/search_results.h"

#include <nlohmann/json.hpp>

// One line of trassomer-cli's output: a route command's result, or one point of the
// dose–turn curve. Every number reads back as the same double; one that is not finite
// is the string "inf", "-inf" or "nan".
nlohmann::ordered_json toJson(const RouteResult& r);
nlohmann::ordered_json toJson(const TradeoffPoint& p, const TradeoffCurve& curve);
