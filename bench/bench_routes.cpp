// Route searches against the yardstick (the searches as they were before they were
// made fast, in yardstick.cpp), in one run, on the large sample scene (N = 300,
// M = 60) and on scenes built the same way with N = 3000 and N = 30000. The table
// at the end gives the yardstick's wall time over the production search's.
#include "yardstick.h"

#include "evolution/random_route.h"
#include "evolution/row_search.h"
#include "evolution/smooth_route.h"
#include "geometry/corridor.h"
#include "scene/scene_file.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kSampleRows = 300;

Scene largeScene()
{
    Scene s = readSceneFile(std::filesystem::path(TRASSOMER_EXAMPLES) / "large.txt", "large.txt");
    f1(s);
    return s;
}

double rad(const Scene& s, double x, double y)
{
    double sum = 0.0;
    for (std::size_t i = 0; i < s.XR.size(); ++i) {
        const double dy = s.YR[i] + y;
        const double dx = x - s.XR[i];
        const double d2 = dy * dy + dx * dx;
        if (d2 < s.RR[i] * s.RR[i])
            sum = (s.RR[i] - std::sqrt(d2)) + sum;
    }
    return sum;
}

// The large sample scene's recipe (examples/make_examples.py) stretched to N rows:
// wavy boundaries with a point every 10 rows, 60 sources of radius 4 … 18 spread
// over the whole corridor, measurements along a known wavy route.
Scene stretchedScene(int N)
{
    Scene s;
    s.N = N;
    for (int k = 0; k * 10 <= N; ++k) {
        s.XTL.push_back(10.0 * std::sin(k / 3.0));
        s.YTL.push_back(k * 10);
        s.XTR.push_back(120.0 + 10.0 * std::cos(k / 4.0));
        s.YTR.push_back(k * 10);
    }
    std::mt19937 gen(2026);
    std::uniform_real_distribution<double> x(10, 110), y(0, N), r(4, 18);
    for (int k = 0; k < 60; ++k) {
        s.XR.push_back(x(gen));
        s.YR.push_back(y(gen));
        s.RR.push_back(r(gen));
    }
    s.FF = 1;
    for (int i = 0; i <= N; ++i)
        s.WR.push_back(rad(s, 60.0 + 25.0 * std::sin(i / 40.0), -i));
    s.fitRows();
    f1(s);
    return s;
}

const Scene& scene(int N)
{
    static std::map<int, Scene> scenes;
    auto it = scenes.find(N);
    if (it == scenes.end())
        it = scenes.emplace(N, N == kSampleRows ? largeScene() : stretchedScene(N)).first;
    return it->second;
}

enum class Command { Smooth, Inverse, Least };
enum class Version { Yardstick, Production, OneThread };

const char* commandName(Command c)
{
    return c == Command::Smooth ? "smooth" : c == Command::Inverse ? "inverse" : "least";
}

// "smooth/old/300": command, version, N.
std::string searchName(Command c, const char* version, int N)
{
    char name[64];
    std::snprintf(name, sizeof name, "%s/%s/%d", commandName(c), version, N);
    return name;
}

std::vector<double> runCommand(Command c, Version v, const Scene& s, Rng& rng)
{
    if (c == Command::Smooth)
        return v == Version::Yardstick ? yardstick::DE1(s.GL, s.GR, rng) : DE1(s.GL, s.GR, rng);
    const RowObjective objective =
        c == Command::Inverse ? RowObjective::MatchMeasurement : RowObjective::LeastRadiation;
    if (v == Version::Yardstick)
        return yardstick::searchRows(s, objective, rng);
    return searchRows(s, objective, rng, {}, v == Version::OneThread ? 1 : 0);
}

void runSearch(benchmark::State& state, Command c, Version v, int N)
{
    const Scene& s = scene(N);
    // A yardstick that disagrees would measure nothing: compare once on the sample.
    if (v != Version::Yardstick && N == kSampleRows) {
        Rng a, b;
        a.srand(1);
        b.srand(1);
        if (runCommand(c, v, s, a) != runCommand(c, Version::Yardstick, s, b) || a.state() != b.state())
            state.SkipWithError("the production search differs from the yardstick");
    }
    Rng rng;
    rng.srand(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(runCommand(c, v, s, rng));
}

void BM_RandomRoute(benchmark::State& state)
{
    const Scene& s = scene(kSampleRows);
    Rng rng;
    rng.srand(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(randomRoute(s, rng));
}
BENCHMARK(BM_RandomRoute)->Unit(benchmark::kMicrosecond);

void registerSearches()
{
    const std::map<Version, const char*> versions{
        {Version::Yardstick, "old"}, {Version::Production, "new"}, {Version::OneThread, "new-1-thread"}};
    for (const int N : {300, 3000, 30000})
        for (const Command c : {Command::Smooth, Command::Inverse, Command::Least})
            for (const auto& [v, name] : versions) {
                // One thread or two makes no difference to DE1.
                if (c == Command::Smooth && v == Version::OneThread)
                    continue;
                auto* b = benchmark::RegisterBenchmark(searchName(c, name, N).c_str(),
                                                       [=](benchmark::State& state) { runSearch(state, c, v, N); });
                // Process CPU time over wall time shows how many cores a search kept busy.
                b->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
                if (v == Version::Yardstick && N > kSampleRows) {
                    b->Iterations(1);  // seconds to minutes each
                } else {
                    // The build machine is shared: the fastest of five runs is the one
                    // least disturbed by others.
                    b->Repetitions(5)->DisplayAggregatesOnly()->ComputeStatistics(
                        "min",
                        [](const std::vector<double>& times) { return *std::min_element(times.begin(), times.end()); });
                }
            }
}

// Prints as the console does, then the yardstick's time over the production's.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        // The fastest run of each search: a single run, or the "min" of repeated ones.
        for (const Run& r : runs) {
            const bool fastest = r.run_type == Run::RT_Iteration || r.aggregate_name == "min";
            if (!fastest || r.error_occurred || r.iterations <= 0)
                continue;
            const double seconds = r.real_accumulated_time / static_cast<double>(r.iterations);
            const auto [it, added] = m_seconds.emplace(r.run_name.function_name, seconds);
            if (!added)
                it->second = std::min(it->second, seconds);
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\nWall time, fastest run of each; old: the yardstick, new: both cores, 1 thread: one\n");
        std::printf("%-8s %6s %12s %12s %9s %14s %9s\n", "command", "N", "old [ms]", "new [ms]", "old/new",
                    "1 thread [ms]", "old/1 th");
        for (const int N : {300, 3000, 30000})
            for (const Command c : {Command::Smooth, Command::Inverse, Command::Least}) {
                const double old = seconds(searchName(c, "old", N));
                const double now = seconds(searchName(c, "new", N));
                const double one = seconds(searchName(c, "new-1-thread", N));
                if (old <= 0 && now <= 0 && one <= 0)
                    continue;
                std::printf("%-8s %6d %12s %12s %9s %14s %9s\n", commandName(c), N, millis(old).c_str(),
                            millis(now).c_str(), ratio(old, now).c_str(), millis(one).c_str(), ratio(old, one).c_str());
            }
    }

private:
    double seconds(const std::string& name) const
    {
        const auto it = m_seconds.find(name);
        return it == m_seconds.end() ? 0.0 : it->second;
    }
    static std::string millis(double seconds)
    {
        if (seconds <= 0)
            return "-";
        char text[32];
        std::snprintf(text, sizeof text, "%.1f", seconds * 1e3);
        return text;
    }
    static std::string ratio(double old, double now)
    {
        if (old <= 0 || now <= 0)
            return "-";
        char text[32];
        std::snprintf(text, sizeof text, "%.1f×", old / now);
        return text;
    }

    std::map<std::string, double> m_seconds;
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    registerSearches();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
