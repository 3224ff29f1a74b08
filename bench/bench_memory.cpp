// Memory of the least dose under a turn limit on a long scene: the sample scene
// large.txt laid end to end a hundred times (30 000 rows, 6000 sources), searched at
// 1°. Reports the process's peak resident memory during the search and what stays
// resident once the search is over, both in MB (Linux: /proc/self). Its own program,
// so that no other benchmark's memory is counted.
#include "geometry/corridor.h"
#include "optimal/turn_limited.h"
#include "scene/scene_file.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

Scene longScene(int copies)
{
    const Scene one = readSceneFile(std::filesystem::path(TRASSOMER_EXAMPLES) / "large.txt", "large.txt");
    Scene s;
    s.N = one.N * copies;
    for (int c = 0; c < copies; ++c) {
        const double shift = static_cast<double>(one.N) * c;
        // The copies share their end rows: each boundary's first point is left out after the first copy.
        for (int k = c == 0 ? 0 : 1; k < one.TL(); ++k) {
            s.XTL.push_back(one.XTL[k]);
            s.YTL.push_back(one.YTL[k] + shift);
        }
        for (int k = c == 0 ? 0 : 1; k < one.TR(); ++k) {
            s.XTR.push_back(one.XTR[k]);
            s.YTR.push_back(one.YTR[k] + shift);
        }
        for (int k = 0; k < one.M(); ++k) {
            s.XR.push_back(one.XR[k]);
            s.YR.push_back(one.YR[k] + shift);
            s.RR.push_back(one.RR[k]);
        }
    }
    s.fitRows();
    f1(s);
    return s;
}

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

}  // namespace

BENCHMARK_MAIN();
