#pragma once

#include "routes/route_command.h"
#include "scene/scene.h"
#include "search/search_results.h"

#include <string>

// A route as CSV (UTF-8, "." as the decimal point): a header, then one line per row
// with the row number, x, the radiation there, the measured value (only when the
// scene carries measurements), the turning cosine at that row (empty at the two
// ends), and the dose along the path and the path's length from row 0 to that row. Numbers are the shortest text that
// reads back as the same double.
std::string formatRouteCsv(const Scene& scene, const RouteResult& result);

// The trade-off curve as CSV, in the same number form: a header, then one line per
// limit with the limit, the route's total over the rows, its sharpest turn, its dose
// along the path and its length, all empty where no route keeps the limit.
std::string formatTradeoffCsv(const TradeoffCurve& curve);
