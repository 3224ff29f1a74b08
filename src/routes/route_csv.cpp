/*
 * Writes a route or a trade-off curve as CSV text, one line per row or per limit. Every double
 * goes through appendNumber, so both tables share one number form. A value left out still gets its
 * comma, which keeps the fields of each line under the header's names.
 */
#include "routes/route_csv.h"

#include "geometry/path_dose.h"

#include <array>
#include <charconv>
#include <cmath>

namespace {

// to_chars ignores the locale, so the decimal sign stays a point, and the shortest form of any
// double fits in 32 characters. NaN is handled apart to fix its spelling.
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
    std::string out =
        measured ? "row,x,radiation,measured,cosine,path_dose,length\n" : "row,x,radiation,cosine,path_dose,length\n";
    const auto& route = result.route;
    // The dose and the length along the path from row 0 to each row, summed in row
    // order as the route's own: the last row's are the route's.
    const PathSegments segments = pathSegments(scene, route);
    double dose = 0.0, length = 0.0;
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
        // cosines[k] belongs to row k + 1. A route of five rows has three cosines, written on rows
        // 1 … 3; row 4 fails 4 < 4 and stays empty, as row 0 does.
        if (i > 0 && i < result.summary.cosines.size() + 1)
            appendNumber(out, result.summary.cosines[i - 1]);
        // Segment i − 1 joins row i − 1 to row i, so it is added before row i is written: segment
        // doses 2 and 3 give 0, 2, 5 down the column.
        if (i > 0 && i - 1 < segments.dose.size()) {
            dose += segments.dose[i - 1];
            length += segments.length[i - 1];
        }
        out += ',';
        appendNumber(out, dose);
        out += ',';
        appendNumber(out, length);
        out += '\n';
    }
    return out;
}

std::string formatTradeoffCsv(const TradeoffCurve& curve)
{
    std::string out = "max_turn_deg,total,sharpest_turn_deg,path_dose,length,lower_bound,gap\n";
    for (const TradeoffPoint& p : curve.points) {
        appendNumber(out, p.maxTurnDeg);
        out += ',';
        if (p.found) {
            appendNumber(out, p.found->total);
            out += ',';
            appendNumber(out, p.found->sharpestTurnDeg);
            out += ',';
            appendNumber(out, p.found->pathDose);
            out += ',';
            appendNumber(out, p.found->length);
        } else {
            // Three commas part four empty fields: total, sharpest turn, path dose and length.
            out += ",,,";
        }
        out += ',';
        if (std::isfinite(p.lowerBound))
            appendNumber(out, p.lowerBound);
        out += ',';
        // Only NaN leaves the gap empty; an infinite bound, though not written itself, still goes
        // to boundGap. The dose compared is the one the curve's measure selects, which need not be
        // the total column.
        if (p.found && !std::isnan(p.lowerBound))
            appendNumber(out, boundGap(measuredDose(curve.measure, *p.found), p.lowerBound));
        out += '\n';
    }
    return out;
}
