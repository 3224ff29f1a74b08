// Route searches on the large sample scene (N = 300, M = 60), and the corridor pass
// on boundaries far longer than any drawn by hand.
#include "geometry/corridor.h"
#include "routes/random_route.h"
#include "routes/row_search.h"
#include "routes/smooth_route.h"
#include "scene/scene_file.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <vector>

namespace {

Scene largeScene()
{
    Scene s = readSceneFile(std::filesystem::path(TRASSOMER_EXAMPLES) / "large.txt", "large.txt");
    f1(s);
    return s;
}

// Reports time per objective evaluation next to the time per command.
void perEvaluation(benchmark::State& state, double evaluations)
{
    state.counters["evaluations"] = evaluations;
    state.counters["per_evaluation"] =
        benchmark::Counter(evaluations, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The corridor pass over N = 100 000 rows on a boundary of T points: rising through
// every row (each row at a point or on a segment), or rising between rows 0 and 1 so
// that no point covers a row, which made the row rule test every point on every row
// (about 71 s a pass for T = 400 000). The pass is linear in rows plus points.
void BM_CorridorPass(benchmark::State& state)
{
    const int N = 100000;
    const int T = static_cast<int>(state.range(0));
    const bool covering = state.range(1) != 0;
    std::vector<double> X(T), Y(T);
    for (int k = 0; k < T; ++k) {
        X[k] = k % 7;
        Y[k] = covering ? static_cast<double>(k) * N / T : 0.25 + 0.5 * k / T;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(boundaryRows(X, Y, N));
    state.SetLabel(covering ? "covering every row" : "covering no row");
}
BENCHMARK(BM_CorridorPass)
    ->Args({1000, 1})
    ->Args({400000, 1})
    ->Args({1000, 0})
    ->Args({400000, 0})
    ->Unit(benchmark::kMillisecond);

void BM_SmoothRoute_DE1(benchmark::State& state)
{
    const Scene s = largeScene();
    Rng rng;
    rng.srand(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(DE1(s.GL, s.GR, rng));
    perEvaluation(state, kSmoothRoutes + static_cast<double>(kSmoothGenerations) * kSmoothRoutes);
}
BENCHMARK(BM_SmoothRoute_DE1)->Unit(benchmark::kMillisecond);

void BM_RowSearch(benchmark::State& state)
{
    const Scene s = largeScene();
    const auto objective = static_cast<RowObjective>(state.range(0));
    Rng rng;
    rng.srand(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(searchRows(s, objective, rng));
    state.SetLabel(objective == RowObjective::MatchMeasurement ? "DE, inverse problem" : "DE2, least radiation");
    perEvaluation(state, (s.N + 1) * (kRowMembers + static_cast<double>(kRowGenerations) * kRowMembers));
}
BENCHMARK(BM_RowSearch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_RandomRoute(benchmark::State& state)
{
    const Scene s = largeScene();
    Rng rng;
    rng.srand(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(randomRoute(s, rng));
}
BENCHMARK(BM_RandomRoute)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
