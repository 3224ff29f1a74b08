// The optimal searches: the smoothest route on winding corridors of 300, 3000,
// 10 000 and 100 000 rows, the least radioactive route and the inverse problem on the large sample
// scene (N = 300, M = 60), and the least dose under a turn limit there: one limit
// (the shared preparation included) and the default trade-off curve; the dose along
// a route's path, and the same searches by the dose along the path.
#include "geometry/corridor.h"
#include "geometry/measures.h"
#include "geometry/path_dose.h"
#include "optimal/optimal_rows.h"
#include "optimal/optimal_smooth.h"
#include "optimal/path_least.h"
#include "optimal/turn_limited.h"
#include "scene/scene_file.h"

#include "long_scene.h"
#include "path_peer.h"
#include "session/session.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <random>

namespace {

Scene largeScene()
{
    Scene s = readSceneFile(std::filesystem::path(TRASSOMER_EXAMPLES) / "large.txt", "large.txt");
    f1(s);
    return s;
}

void BM_OptimalSmooth(benchmark::State& state)
{
    const Scene s = windingCorridor(static_cast<int>(state.range(0)));
    double turn = 0;
    for (auto _ : state) {
        const OptimalSmooth found = optimalSmoothRoute(s.GL, s.GR);
        benchmark::DoNotOptimize(found.route.data());
        turn = sharpestTurnDeg(found.route);
    }
    state.counters["sharpest_turn_deg"] = turn;
}
// Up to 3001 rows the linear programmes, beyond them the sweep of the rows.
BENCHMARK(BM_OptimalSmooth)->Arg(300)->Arg(3000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OptimalSmooth)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_OptimalRows(benchmark::State& state)
{
    const Scene s = largeScene();
    const auto objective = static_cast<RowObjective>(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(optimalRows(s, objective));
    state.SetLabel(objective == RowObjective::MatchMeasurement ? "inverse problem" : "least radiation");
}
BENCHMARK(BM_OptimalRows)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The dose along a route's drawn path and its length (asked: at most 1 ms at N = 300,
// M = 60), for the optimal least route, which crosses the discs between rows.
void BM_PathDose(benchmark::State& state)
{
    const Scene s = largeScene();
    const std::vector<double> route = optimalRows(s, RowObjective::LeastRadiation);
    double dose = 0;
    for (auto _ : state) {
        const PathMeasure m = pathMeasure(s, route);
        benchmark::DoNotOptimize(m);
        dose = m.dose;
    }
    state.counters["path_dose"] = dose;
}
BENCHMARK(BM_PathDose)->Unit(benchmark::kMicrosecond);

// One limit: the preparation, the search and the bound. The label's scene is the
// large sample (300 rows) or that many copies of it end to end (3000, 30 000 and
// 99 900 rows).
void BM_TurnLimited(benchmark::State& state)
{
    const Scene s = state.range(1) ? longScene(static_cast<int>(state.range(1))) : largeScene();
    const double limit = static_cast<double>(state.range(0));
    double total = 0, turn = 0, bound = 0;
    for (auto _ : state) {
        const TurnLimitedSearch search(s);
        const TurnLimitedRoute found = search.solve(limit);
        total = found.total;
        turn = found.sharpestTurnDeg;
        bound = found.lowerBound;
    }
    state.counters["total"] = total;
    state.counters["sharpest_turn_deg"] = turn;
    state.counters["lower_bound"] = bound;
    state.SetLabel(std::to_string(s.N) + " rows");
}
BENCHMARK(BM_TurnLimited)
    ->Args({1, 0})
    ->Args({5, 0})
    ->Args({10, 0})
    ->Args({20, 0})
    ->Args({1, 10})
    ->Args({10, 10})
    ->Args({1, 100})
    ->Args({1, 333})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The default curve on the large sample, or on that many copies of it end to end
// (99 900 rows: asked to end within five minutes).
void BM_TradeoffCurve(benchmark::State& state)
{
    const Scene s = state.range(0) ? longScene(static_cast<int>(state.range(0))) : largeScene();
    for (auto _ : state) {
        const TurnLimitedSearch search(s);
        benchmark::DoNotOptimize(search.curve(kDefaultTurnLimits));
    }
    state.SetLabel(std::to_string(s.N) + " rows");
}
BENCHMARK(BM_TradeoffCurve)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TradeoffCurve)->Arg(333)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The least dose along the path (asked: one limit at most 3 s, the preparation
// included; the curve of the default limits at most 20 s).
void BM_PathLeast(benchmark::State& state)
{
    const Scene s = largeScene();
    const double limit = static_cast<double>(state.range(0));
    double dose = 0, turn = 0;
    for (auto _ : state) {
        const std::vector<double> route = leastPathDose(s, limit < 180 ? std::optional<double>(limit) : std::nullopt);
        dose = pathMeasure(s, route).dose;
        turn = sharpestTurnDeg(route);
    }
    state.counters["path_dose"] = dose;
    state.counters["sharpest_turn_deg"] = turn;
}
BENCHMARK(BM_PathLeast)->Arg(180)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PathTradeoffCurve(benchmark::State& state)
{
    // As the window and the CLI ask for it: the session's curve, the row measure's
    // routes under the limits included as starts.
    Session session;
    session.load(std::filesystem::path(TRASSOMER_EXAMPLES) / "large.txt", "large.txt", 1);
    session.setSearchOptions({.measure = DoseMeasure::Path});
    for (auto _ : state)
        benchmark::DoNotOptimize(session.tradeoff(kDefaultTurnLimits));
}
BENCHMARK(BM_PathTradeoffCurve)->Unit(benchmark::kMillisecond)->UseRealTime();

// A dense scene: a straight corridor 60 wide over 200 rows with 800 sources of radius
// 2 … 6 strewn over it (the same on every machine).
Scene denseScene()
{
    Scene s;
    s.N = 200;
    s.XTL = {0, 0};
    s.YTL = {0, 200};
    s.XTR = {60, 60};
    s.YTR = {0, 200};
    s.fitRows();
    f1(s);
    std::mt19937 draw(7);
    std::uniform_real_distribution<double> x(0, 60), y(0, 200), r(2, 6);
    for (int k = 0; k < 800; ++k) {
        s.XR.push_back(x(draw));
        s.YR.push_back(y(draw));
        s.RR.push_back(r(draw));
    }
    return s;
}

// The scene of a path benchmark: 0 the large sample, 1 the dense scene.
Scene pathScene(std::int64_t which)
{
    return which == 0 ? largeScene() : denseScene();
}

// The least path dose without a limit by the plain peer search (path_peer.h: a fine grid
// of positions on every row, then polish), next to the project's own, so that the two
// can be read side by side: time, dose and length.
void BM_PathPeerGridDijkstra(benchmark::State& state)
{
    const Scene s = pathScene(state.range(1));
    PathMeasure m;
    for (auto _ : state) {
        const std::vector<double> route = peerLeastPathDose(s, static_cast<int>(state.range(0)));
        m = pathMeasure(s, route);
    }
    state.counters["path_dose"] = m.dose;
    state.counters["length"] = m.length;
}
BENCHMARK(BM_PathPeerGridDijkstra)
    ->Args({600, 0})
    ->Args({600, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_PathLeastByPath(benchmark::State& state)
{
    const Scene s = pathScene(state.range(0));
    PathMeasure m;
    for (auto _ : state) {
        const std::vector<double> route = leastPathDose(s, std::nullopt);
        m = pathMeasure(s, route);
    }
    state.counters["path_dose"] = m.dose;
    state.counters["length"] = m.length;
}
BENCHMARK(BM_PathLeastByPath)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
