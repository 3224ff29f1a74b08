#include "routes/route_csv.h"

#include <array>
#include <charconv>
#include <cmath>

namespace {

void appendNumber(std::string& out, double value)
{
    if (std::isnan(value)) {
        out += "NaN";
        return;
    }
    std::array<char, 32> buf{};
    const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), value);
    out.append(buf.data(), res.ptr);
}

}  // namespace

std::string formatRouteCsv(const Scene& scene, const RouteResult& result)
{
    const bool measured = scene.hasMeasurements();
    std::string out = measured ? "row,x,radiation,measured,cosine\n" : "row,x,radiation,cosine\n";
    const auto& route = result.route;
    for (std::size_t i = 0; i < route.size(); ++i) {
        out += std::to_string(i);
        out += ',';
        appendNumber(out, route[i]);
        out += ',';
        appendNumber(out, i < result.summary.radiation.size() ? result.summary.radiation[i] : 0.0);
        if (measured) {
            out += ',';
            appendNumber(out, i < scene.WR.size() ? scene.WR[i] : 0.0);
        }
        out += ',';
        if (i > 0 && i < result.summary.cosines.size() + 1)
            appendNumber(out, result.summary.cosines[i - 1]);
        out += '\n';
    }
    return out;
}

std::string formatTradeoffCsv(const TradeoffCurve& curve)
{
    std::string out = "max_turn_deg,total,sharpest_turn_deg,lower_bound,gap\n";
    for (const TradeoffPoint& p : curve.points) {
        appendNumber(out, p.maxTurnDeg);
        out += ',';
        if (p.found) {
            appendNumber(out, p.found->total);
            out += ',';
            appendNumber(out, p.found->sharpestTurnDeg);
        } else {
            out += ',';
        }
        out += ',';
        if (std::isfinite(p.lowerBound))
            appendNumber(out, p.lowerBound);
        out += ',';
        if (p.found)
            appendNumber(out, boundGap(p.found->total, p.lowerBound));
        out += '\n';
    }
    return out;
}
