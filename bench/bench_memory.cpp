// Memory of the least dose under a turn limit on a long scene: the sample scene
// large.txt laid end to end a hundred times (30 000 rows, 6000 sources), searched at
// 1°, and of the smoothest route on a winding corridor of 100 000 rows. Reports the process's peak resident memory
// during the search and what stays resident once the search is over, both in MB (Linux: /proc/self). Its own program,
// so that no other benchmark's memory is counted.
#include "geometry/corridor.h"
#include "geometry/measures.h"
#include "optimal/optimal_smooth.h"
#include "optimal/turn_limited.h"
#include "scene/scene_file.h"

#include "long_scene.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// A line of /proc/self/status in kB, as MB.
double statusMB(const std::string& key)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(key + ":", 0) == 0)
            return std::stod(line.substr(key.size() + 1)) / 1024.0;
    return -1;
}

void BM_TurnLimitedMemory(benchmark::State& state)
{
    const Scene s = longScene(static_cast<int>(state.range(0)));
    double peak = 0, before = 0, after = 0, total = 0;
    for (auto _ : state) {
        before = statusMB("VmRSS");
        std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from here
        total = absoluteTotal(s, leastUnderTurnLimit(s, 1.0).route);
        peak = statusMB("VmHWM");
        after = statusMB("VmRSS");
    }
    state.counters["rows"] = s.N + 1;
    state.counters["total"] = total;
    state.counters["peak_MB"] = peak;
    state.counters["resident_before_MB"] = before;
    state.counters["resident_after_MB"] = after;
}
BENCHMARK(BM_TurnLimitedMemory)->Arg(100)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The smoothest route of a winding corridor of 100 000 rows (x = 20·sin(r/5000) ± 2,
// the sweep of the rows): its peak memory.
void BM_OptimalSmoothMemory(benchmark::State& state)
{
    const Scene s = windingCorridor(static_cast<int>(state.range(0)));
    double peak = 0, before = 0, turn = 0;
    for (auto _ : state) {
        before = statusMB("VmRSS");
        std::ofstream("/proc/self/clear_refs") << "5";
        turn = sharpestTurnDeg(optimalSmoothRoute(s.GL, s.GR).route);
        peak = statusMB("VmHWM");
    }
    state.counters["rows"] = s.N + 1;
    state.counters["sharpest_turn_deg"] = turn;
    state.counters["peak_MB"] = peak;
    state.counters["resident_before_MB"] = before;
}
BENCHMARK(BM_OptimalSmoothMemory)->Arg(100000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
