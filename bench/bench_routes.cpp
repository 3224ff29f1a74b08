// Route searches on the large sample scene (N = 300, M = 60).
#include "geometry/corridor.h"
#include "routes/random_route.h"
#include "routes/row_search.h"
#include "routes/smooth_route.h"
#include "scene/scene_file.h"

#include <benchmark/benchmark.h>

#include <filesystem>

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
