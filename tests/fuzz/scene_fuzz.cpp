// libFuzzer target: any bytes as a scene file, then, for a scene that loads, the
// steps after a load, the optimal searches under turn limits and the curve included. It stops (traps) where a property
// breaks: a message with a control character, a written scene that reads back different, a corridor pass that differs
// from the row rule, an optimal answer that fails its own checks (RouteNotSound is never caught); the sanitizers catch
// the rest.
#include "common/errors.h"
#include "geometry/corridor.h"
#include "geometry/measures.h"
#include "optimal/optimal_smooth.h"
#include "routes/route_csv.h"
#include "routes/route_report.h"
#include "scene/scene_file.h"
#include "scene/scene_writer.h"
#include "search/search_results.h"
#include "session/session.h"
#include "view/scene_view.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

void require(bool property)
{
    if (!property)
        __builtin_trap();
}

bool sameBits(const std::vector<double>& a, const std::vector<double>& b)
{
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

// The row rule on every row, carrying as the corridor pass does.
std::vector<double> rowRulePass(const std::vector<double>& X, const std::vector<double>& Y, int N)
{
    std::vector<double> rows(static_cast<std::size_t>(N) + 1);
    int first = -1;
    double current = 0.0;
    for (int r = 0; r <= N; ++r) {
        if (const auto x = corridorRowX(X, Y, r)) {
            current = *x;
            if (first < 0)
                first = r;
        }
        rows[r] = current;
    }
    const double below = first >= 0 ? rows[first] : (X.empty() ? 0.0 : X[0]);
    for (int r = 0; r < (first >= 0 ? first : N + 1); ++r)
        rows[r] = below;
    return rows;
}

// The time one input's searches may take: a search past it stops as a user's cancel
// would stop it, and the input counts as done. Under the sanitizers a search of a few
// rows can take tens of seconds at limits near 0; the fuzzer's own timeout must never
// be what ends an input, or a slow machine fails CI with no fault found.
constexpr auto kSearchBudget = std::chrono::seconds(3);
std::chrono::steady_clock::time_point g_deadline;

// The progress every search of the input is handed: it stops the search at the deadline.
Progress budget()
{
    return Progress([](int, int) {
        if (std::chrono::steady_clock::now() > g_deadline)
            throw Cancelled();
    });
}

// Searches cost rows × sources × thousands of evaluations; the fuzzer keeps to
// scenes where one input takes milliseconds.
bool small(const Scene& s, int most)
{
    return s.N <= most && s.M() <= most && s.TL() <= most && s.TR() <= most;
}

// A route of the optimal method under a limit keeps it, strictly inside the corridor.
void requireKeeps(const Scene& scene, const std::vector<double>& route, double limit)
{
    require(route.size() == static_cast<std::size_t>(scene.N) + 1);
    require(sharpestTurnDeg(route) <= limit);
    const CorridorRows rows = corridorRows(scene);
    for (int i = 0; i <= scene.N; ++i)
        require(route[i] > rows.left[i] && route[i] < rows.right[i]);
}

// The turn limit and the curve by both dose measures, at limits from the tiniest to no
// limit at all, one of them taken from the input's last bytes so that the fuzzer can
// move it: each ends with routes that keep their limits, a bound no higher than the
// route, or a refusal the program explains.
void turnLimits(Session& session, const std::uint8_t* data, std::size_t size)
{
    std::uint64_t bits = 0;
    for (std::size_t k = 0; k < 8 && k < size; ++k)
        bits = bits << 8 | data[size - 1 - k];
    double moved = 0;
    std::memcpy(&moved, &bits, sizeof moved);
    moved = std::fabs(moved);
    const double limits[] = {1e-300, 1.0, 45.0, isTurnLimit(moved) ? moved : 7.5};
    const Scene& scene = session.scene();
    const bool measured = session.commandAvailable(RouteCommand::Least);
    for (const DoseMeasure measure : {DoseMeasure::Rows, DoseMeasure::Path}) {
        session.setSearchOptions({.measure = measure});
        try {
            const TradeoffCurve curve = session.tradeoff(limits, budget());
            for (const TradeoffPoint& p : curve.points) {
                if (!p.found)
                    continue;
                requireKeeps(scene, p.found->route, p.maxTurnDeg);
                if (measure == DoseMeasure::Rows)
                    require(!(p.lowerBound > p.found->total));
            }
        } catch (const ClosedRow&) {
        }
        if (!measured)
            continue;
        for (const double limit : {limits[0], limits[3]}) {
            session.setSearchOptions({.maxTurnDeg = limit, .measure = measure});
            try {
                const RouteResult r = session.run(RouteCommand::Least, SearchMethod::Optimal, budget());
                if (limit < kLargestTurnLimitDeg)
                    requireKeeps(scene, r.route, limit);
            } catch (const ClosedRow&) {
            } catch (const TurnLimitUnreachable& e) {
                require(e.smallestDeg() > limit);
            } catch (const ResultNotFinite&) {
            }
        }
    }
    session.setSearchOptions({});
}

// The searches of the input's scene, each checked, within the input's budget (they
// throw Cancelled past it).
void searches(Session& session, Scene scene, const std::uint8_t* data, std::size_t size)
{
    const bool searchable = small(scene, 12);
    g_deadline = std::chrono::steady_clock::now() + kSearchBudget;
    session.open(std::move(scene), {}, 1);
    std::vector<RouteCommand> commands{RouteCommand::Random};
    if (searchable) {
        commands.push_back(RouteCommand::Smooth);
        if (session.commandAvailable(RouteCommand::Least))
            commands.insert(commands.end(), {RouteCommand::Least, RouteCommand::Inverse});
    }
    for (const SearchMethod method : {SearchMethod::Evolution, SearchMethod::Optimal}) {
        for (const RouteCommand c : commands) {
            try {
                const RouteResult r = session.run(c, method, budget());
                require(r.route.size() == static_cast<std::size_t>(session.scene().N) + 1);
                formatRouteReport(r.route, r.summary.total, RowNumberForm::AsDouble);
                formatRouteCsv(session.scene(), r);
            } catch (const ClosedRow&) {
            } catch (const ResultNotFinite&) {  // refused with its reason: numbers past the doubles
            }
        }
        if (!searchable)
            break;
    }
    if (searchable) {
        // The sweep that long corridors take for their smoothest route, on this one.
        const CorridorRows corridor = corridorRows(session.scene());
        try {
            const OptimalSmooth swept = sweptSmoothRoute(corridor.left, corridor.right);
            require(swept.route.size() == corridor.left.size());
            for (std::size_t i = 0; i < swept.route.size(); ++i)
                require(swept.route[i] > corridor.left[i] && swept.route[i] < corridor.right[i]);
        } catch (const ClosedRow&) {
        }
    }
    if (small(session.scene(), 8))
        turnLimits(session, data, size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Scene scene;
    try {
        scene = parseScene(text, "fuzz.txt");
    } catch (const SceneFileError& e) {
        for (const char c : std::string_view(e.what()))
            require(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
        return 0;
    }

    const Scene again = parseScene(formatScene(scene), "again.txt");
    for (const auto& [a, b] :
         {std::pair{&scene.XTL, &again.XTL}, std::pair{&scene.YTL, &again.YTL}, std::pair{&scene.XTR, &again.XTR},
          std::pair{&scene.YTR, &again.YTR}, std::pair{&scene.XR, &again.XR}, std::pair{&scene.YR, &again.YR},
          std::pair{&scene.RR, &again.RR}, std::pair{&scene.WR, &again.WR}})
        require(sameBits(*a, *b));
    require(again.N == scene.N && again.FF == scene.FF);

    if (!small(scene, 2000))
        return 0;
    require(sameBits(boundaryRows(scene.XTL, scene.YTL, scene.N), rowRulePass(scene.XTL, scene.YTL, scene.N)));
    require(sameBits(boundaryRows(scene.XTR, scene.YTR, scene.N), rowRulePass(scene.XTR, scene.YTR, scene.N)));

    Session session;
    try {
        searches(session, std::move(scene), data, size);
    } catch (const Cancelled&) {
        // Past the budget: what was checked until then held.
    }
    SceneView view = plot(session.scene(), {true, 1, 2, 3, true}, {true, 4, 5, 6, false});
    addRouteSeries(view, "route", session.scene().PX, Scene::P);
    return 0;
}
