// How soon a stop is heard: each command by each method, the trade-off curve and the
// load, on a scene at the row limit (100 000 rows, 1000 sources, measured), stopped
// at a few moments of its work. cancel_ms is the longest wait from the stop to the
// work's end; the window adds at most its 50 ms look at the button.
#include "common/progress.h"
#include "geometry/corridor.h"
#include "geometry/measures.h"
#include "scene/scene_writer.h"
#include "session/session.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// A corridor winding 30 either way over 100 000 rows, 100 wide, 1000 sources of radius
// 0.5 … 30, measured as zero everywhere.
Scene longScene()
{
    Scene s;
    s.N = kMaxRowIndex;
    for (int k = 0; k <= s.N / 100; ++k) {
        const double c = 30 * std::sin(k / 7.0);
        s.XTL.push_back(c);
        s.YTL.push_back(100.0 * k);
        s.XTR.push_back(c + 100);
        s.YTR.push_back(100.0 * k);
    }
    std::mt19937 gen(23);
    std::uniform_real_distribution<double> x(-30, 130), y(0, s.N), radius(0.5, 30);
    for (int k = 0; k < 1000; ++k) {
        s.XR.push_back(x(gen));
        s.YR.push_back(y(gen));
        s.RR.push_back(radius(gen));
    }
    s.FF = 1;
    s.WR.assign(static_cast<std::size_t>(s.N) + 1, 0.0);
    return s;
}

const std::filesystem::path& longSceneFile()
{
    static const std::filesystem::path path = [] {
        const auto file = std::filesystem::temp_directory_path() / "trassomer-bench-cancel.txt";
        std::ofstream(file, std::ios::binary) << formatScene(longScene());
        return file;
    }();
    return path;
}

// Runs work with a progress that throws once stopped, stops it after `after`, and
// returns how long the work took to end from the stop (zero if it ended first).
double stopAfter(const std::function<void(const Progress&)>& work, std::chrono::milliseconds after)
{
    std::atomic<bool> stop{false};
    const Progress progress([&](int, int) {
        if (stop.load(std::memory_order_relaxed))
            throw Cancelled();
    });
    Clock::time_point ended;
    std::thread worker([&] {
        try {
            work(progress);
        } catch (const Cancelled&) {
        }
        ended = Clock::now();
    });
    std::this_thread::sleep_for(after);
    const auto stopped = Clock::now();
    stop = true;
    worker.join();
    return std::max(0.0, std::chrono::duration<double, std::milli>(ended - stopped).count());
}

// range(0): the command (0 … 3 as RouteCommand, 4 the curve, 5 the load, 6 the least
// dose under a turn limit of 10°); range(1): the method.
void BM_CancelLatency(benchmark::State& state)
{
    Session session;
    session.load(longSceneFile(), "long", 1);
    const auto what = state.range(0);
    const auto method = static_cast<SearchMethod>(state.range(1));
    const std::function<void(const Progress&)> work = [&](const Progress& progress) {
        if (what == 6) {
            session.setSearchOptions({.maxTurnDeg = 10});
            session.run(RouteCommand::Least, SearchMethod::Optimal, progress);
        } else if (what == 5) {
            Session other;
            other.load(longSceneFile(), "long", 1, progress);
        } else if (what == 4) {
            const double limits[] = {1, 2, 5, 10, 15, 20, 30, 45, 60, 90, 180};
            session.tradeoff(limits, progress);
        } else {
            session.run(static_cast<RouteCommand>(what), method, progress);
        }
    };
    double worst = 0;
    for (auto _ : state)
        for (const int ms : {100, 300, 1000, 3000}) {
            const double latency = stopAfter(work, std::chrono::milliseconds(ms));
            state.counters["at_" + std::to_string(ms)] = latency;
            worst = std::max(worst, latency);
        }
    state.counters["cancel_ms"] = worst;
    static const char* const names[] = {"random", "inverse", "least", "smooth", "curve", "load", "least 10°"};
    state.SetLabel(std::string(names[what]) +
                   (what < 4 && what > 0 ? (method == SearchMethod::Optimal ? " optimal" : " evolution") : ""));
}
BENCHMARK(BM_CancelLatency)
    ->ArgsProduct({{1, 2, 3}, {0, 1}})
    ->Args({4, 1})
    ->Args({5, 0})
    ->Args({6, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

// The longest time the work goes without asking whether to stop, and the longest
// its fraction done stands still, over a whole run (the curve: its first 20 s), with
// the stages they were in.
void BM_LongestSilence(benchmark::State& state)
{
    Session session;
    session.load(longSceneFile(), "long", 1);
    const auto what = state.range(0);
    const auto method = static_cast<SearchMethod>(state.range(1));
    double longest = 0, stall = 0;
    std::string stage, longestStage, stallStage;
    for (auto _ : state) {
        const auto start = Clock::now();
        auto last = start, moved = start;
        long long share = -1;  // the last fraction heard, in thousandths
        const Progress progress(
            [&](int done, int total) {
                const auto now = Clock::now();
                if (const long long now1000 = 1000LL * done / std::max(1, total); now1000 != share) {
                    const double still = std::chrono::duration<double, std::milli>(now - moved).count();
                    if (still > stall) {
                        stall = still;
                        stallStage = stage + " at " + std::to_string(share / 10) + "%";
                    }
                    share = now1000;
                    moved = now;
                }
                const double gap = std::chrono::duration<double, std::milli>(now - last).count();
                if (gap > longest) {
                    longest = gap;
                    longestStage = stage;
                }
                last = now;
                if (now - start > std::chrono::seconds(20))
                    throw Cancelled();
            },
            [&](const Stage& told) {
                // The stage by its code (and the limits' under way): enough to find it in the source.
                stage = "stage " + std::to_string(static_cast<int>(told.code));
                for (const LimitUnderWay& limit : told.limits)
                    stage +=
                        ", " + std::to_string(limit.limitDeg) + "°: " + std::to_string(static_cast<int>(limit.stage));
            });
        try {
            if (what == 4) {
                const double limits[] = {1, 2, 5, 10, 15, 20, 30, 45, 60, 90, 180};
                session.tradeoff(limits, progress);
            } else {
                session.run(static_cast<RouteCommand>(what), method, progress);
            }
        } catch (const Cancelled&) {
        }
    }
    state.counters["silence_ms"] = longest;
    // The longest time the fraction shown stood still (to a thousandth).
    state.counters["stall_ms"] = stall;
    static const char* const names[] = {"random", "inverse", "least", "smooth", "curve"};
    state.SetLabel(std::string(names[what]) + (method == SearchMethod::Optimal ? " optimal" : " evolution") +
                   ", silent in: " + longestStage + "; still in: " + stallStage);
}
BENCHMARK(BM_LongestSilence)
    ->ArgsProduct({{1, 2, 3}, {0, 1}})
    ->Args({4, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
