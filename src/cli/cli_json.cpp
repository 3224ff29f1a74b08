/*
 * Turns route results and trade-off points into JSON objects whose keys stand in the order they
 * are assigned, since ordered_json keeps insertion order. Both overloads pass their floating-point
 * values through number, so non-finite ones become strings, while null is kept for values that do
 * not exist.
 */
#include "cli/cli_json.h"

#include "cli/cli_options.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

// A number as JSON: JSON has no infinity or NaN, and writing them as null would
// lose them, so they are the strings that read back as the same value.
nlohmann::ordered_json number(double v)
{
    if (std::isnan(v))
        return "nan";
    if (std::isinf(v))
        return v > 0 ? "inf" : "-inf";
    return v;
}

nlohmann::ordered_json numbers(const std::vector<double>& vs)
{
    auto j = nlohmann::ordered_json::array();
    for (const double v : vs)
        j.push_back(number(v));
    return j;
}

}  // namespace

// The keys up to length are written for every command; the later ones appear only when the result
// carries them, so a reader must test for their presence.
nlohmann::ordered_json toJson(const RouteResult& r)
{
    nlohmann::ordered_json j;
    j["command"] = std::string(commandName(r.command));
    j["route"] = numbers(r.route);
    j["radiation"] = numbers(r.summary.radiation);
    j["total"] = number(r.summary.total);
    j["cosines"] = numbers(r.summary.cosines);
    j["smoothness"] = r.summary.smoothness ? number(*r.summary.smoothness) : nullptr;
    j["method"] = std::string(methodName(r.method));
    j["sharpest_turn_deg"] = number(r.summary.sharpestTurnDeg);
    j["path_dose"] = number(r.summary.pathDose);
    j["length"] = number(r.summary.length);
    if (r.provenOptimal)
        j["proven_optimal"] = *r.provenOptimal;
    if (r.maxTurnDeg)
        j["max_turn_deg"] = number(*r.maxTurnDeg);
    if (r.turnBound) {
        j["lower_bound"] = number(r.turnBound->lowerBound);
        j["gap"] = number(r.turnBound->gap);
    }
    if (!r.pinchRows.empty())
        j["pinch_rows"] = r.pinchRows;
    // The far-above flag is added only for an optimal least route by the rows measure, where the
    // dose between rows is not what was minimised.
    if (r.measure == DoseMeasure::Path)
        j["measure"] = "path";
    else if (r.command == RouteCommand::Least && r.method == SearchMethod::Optimal)
        j["path_dose_far_above_total"] = rowsRouteCrossesBetweenRows(r);
    return j;
}

// Unlike a route result, a point without a route keeps the same keys and sets the route's values
// to null.
nlohmann::ordered_json toJson(const TradeoffPoint& p, const TradeoffCurve& curve)
{
    nlohmann::ordered_json j;
    j["command"] = std::string(kTradeoffCommand);
    j["max_turn_deg"] = number(p.maxTurnDeg);
    j["total"] = p.found ? number(p.found->total) : nullptr;
    j["sharpest_turn_deg"] = p.found ? number(p.found->sharpestTurnDeg) : nullptr;
    j["route"] = p.found ? numbers(p.found->route) : nullptr;
    j["path_dose"] = p.found ? number(p.found->pathDose) : nullptr;
    j["length"] = p.found ? number(p.found->length) : nullptr;
    j["smallest_feasible_deg"] = number(curve.smallestFeasibleDeg);
    // NaN in lowerBound marks a missing bound, so it becomes null here instead of the string
    // "nan".
    j["lower_bound"] = std::isnan(p.lowerBound) ? nlohmann::ordered_json(nullptr) : number(p.lowerBound);
    // The gap needs both a route and a bound, and compares the bound with the dose in the curve's
    // own measure.
    j["gap"] = p.found && !std::isnan(p.lowerBound)
                   ? number(boundGap(measuredDose(curve.measure, *p.found), p.lowerBound))
                   : nullptr;
    if (curve.measure == DoseMeasure::Path)
        j["measure"] = "path";
    else
        j["path_dose_far_above_total"] =
            p.found ? nlohmann::ordered_json(pathFarAboveRows(p.found->pathDose, p.found->total)) : nullptr;
    return j;
}
