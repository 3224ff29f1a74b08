#pragma once

#include <optional>

// A point of the trade-off picture: a turn limit in degrees and the least total dose
// under it; no total where no route keeps the limit (such limits are shaded).
struct TradeoffChartPoint {
    double limitDeg = 0.0;
    std::optional<double> total;
    std::optional<double> lowerBound;  // no route keeping the limit has less: the band reaches down to it
};
