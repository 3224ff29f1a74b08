#include "evolution/row_search.h"

#include "common/worker_pool.h"

#include "evolution/choose.h"
#include "geometry/corridor.h"
#include "geometry/row_radiation.h"
#include "geometry/row_sources.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <thread>

namespace {

// The start of a member is one of 1000 evenly spaced positions across the row.
constexpr int kStartSteps = 1000;
// The differential weight of a trial: (x_b − x_c)·F + x_a.
constexpr double kWeight = 0.6;

// The draws of one trial: three member indices.
constexpr int kTrialDraws = 3;
static_assert(kRowSearchDraws == kRowMembers + kRowGenerations * kRowMembers * kTrialDraws);

int bestMember(const std::array<double, kRowMembers>& fit)
{
    int best = 0;
    for (int k = 1; k < kRowMembers; ++k)
        if (fit[k] < fit[best])
            best = k;
    return best;
}

template <class Objective>
double evolveRow(double xL, double xR, Objective objective, Rng& rng)
{
    // The objective is pure, so a position that gets the penalty need not be
    // evaluated at all: the fitness is the same double either way.
    auto f = [&](double x) { return (x <= xL || x >= xR) ? kOutsideRow : objective(x); };

    std::array<double, kRowMembers> pos;
    std::array<double, kRowMembers> fit;
    const double w = xR - xL;
    for (int k = 0; k < kRowMembers; ++k) {
        const double r = rng.rand() % kStartSteps;
        pos[k] = (r * w) / static_cast<double>(kStartSteps) + xL;
        fit[k] = f(pos[k]);
    }
    // A trial replaces its member only when strictly better, and no fitness (an
    // absolute value or the penalty) is below 0. So a member at 0 or NaN keeps its
    // place for good and its trials are only draws; once no member is open to
    // change, the rest of the search is only draws.
    constexpr RngJump oneTrial = RngJump::of(kTrialDraws);
    auto open = [](double fitness) { return fitness > 0.0; };
    int openMembers = 0;
    for (const double v : fit)
        openMembers += open(v);
    for (int g = 0; g < kRowGenerations; ++g) {
        for (int k = 0; k < kRowMembers; ++k) {
            if (openMembers == 0) {
                const int trialsLeft = (kRowGenerations - g) * kRowMembers - k;
                rng.discard(static_cast<std::uint64_t>(trialsLeft) * kTrialDraws);
                return pos[bestMember(fit)];
            }
            if (!open(fit[k])) {
                rng.discard(oneTrial);
                continue;
            }
            const auto [da, db, dc] = rng.rands<kTrialDraws>();
            const int a = da % kRowMembers;
            const int b = db % kRowMembers;
            const int c = dc % kRowMembers;
            const double t = (pos[b] - pos[c]) * kWeight + pos[a];
            const double ft = f(t);
            const bool better = ft < fit[k];
            fit[k] = choose(better, ft, fit[k]);
            pos[k] = choose(better, t, pos[k]);
            openMembers -= better & !open(ft);
        }
    }
    return pos[bestMember(fit)];
}

// Row i of the route: radiation must already be set to the row.
double searchRow(const Scene& scene, RowObjective objective, int i, double xL, double xR, const RowRadiation& radiation,
                 Rng& rng)
{
    if (objective == RowObjective::MatchMeasurement) {
        const double measured = scene.WR[i];
        const auto miss = [&](double x) { return std::fabs(radiation(x) - measured); };
        return evolveRow(xL, xR, miss, rng);
    }
    const auto miss = [&](double x) { return std::fabs(radiation(x)); };
    return evolveRow(xL, xR, miss, rng);
}

double searchOneRow(const Scene& scene, RowObjective objective, int i, double xL, double xR, Rng& rng)
{
    RowRadiation radiation(scene);
    radiation.setRow(scene, -i);
    return searchRow(scene, objective, i, xL, xR, radiation, rng);
}

}  // namespace

double DE(const Scene& scene, int i, double xL, double xR, Rng& rng)
{
    return searchOneRow(scene, RowObjective::MatchMeasurement, i, xL, xR, rng);
}

double DE2(const Scene& scene, int i, double xL, double xR, Rng& rng)
{
    return searchOneRow(scene, RowObjective::LeastRadiation, i, xL, xR, rng);
}

namespace {

// Each thread's own row table and list of the sources near its rows, made before the
// threads start so that no thread allocates. A thread takes its rows in ascending
// order, as the list needs.
struct ThreadTables {
    std::vector<RowRadiation> radiations;
    std::vector<RowSources> nearby;

    ThreadTables(const Scene& scene, unsigned threads)
    {
        radiations.reserve(threads);
        nearby.reserve(threads);
        for (unsigned t = 0; t < threads; ++t) {
            radiations.emplace_back(scene);
            if (t == 0)
                nearby.emplace_back(scene);
            else
                nearby.push_back(nearby.front());
        }
    }
};

// Rows go out in runs of consecutive rows to whichever thread asks next: short enough
// that the threads finish together, long enough that they seldom meet at the counter
// when rows are quick.
class RowRuns {
public:
    RowRuns(int count, unsigned threads) : m_count(count), m_run(std::max(1, count / static_cast<int>(threads * 64))) {}

    // The next run first … end, or false when every row is taken.
    bool take(int& first, int& end)
    {
        first = m_next.fetch_add(m_run, std::memory_order_relaxed);
        end = std::min(first + m_run, m_count);
        return first < m_count;
    }

private:
    int m_count, m_run;
    std::atomic<int> m_next{0};
};

}  // namespace

std::vector<double> searchRows(const Scene& scene, RowObjective objective, Rng& rng, const Progress& progress,
                               unsigned threads)
{
    const int count = scene.N + 1;
    if (count < 1)
        return {};
    const CorridorRows rows = corridorRows(scene);
    std::vector<double> route(static_cast<std::size_t>(count));
    const std::uint32_t start = rng.state();

    if (threads == 0)
        threads = std::thread::hardware_concurrency();
    threads = std::clamp(threads, 1u, static_cast<unsigned>(count));
    ThreadTables tables(scene, threads);
    auto& radiations = tables.radiations;
    auto& nearby = tables.nearby;
    RowRuns runs(count, threads);
    auto take = [&](int& first, int& end) { return runs.take(first, end); };
    // done marks rows for the caller's in-order progress.
    std::vector<std::atomic<bool>> done(static_cast<std::size_t>(count));
    auto search = [&](int i, RowRadiation& radiation, RowSources& near) {
        Rng rowRng;
        rowRng.srand(RngJump::of(static_cast<std::uint64_t>(i) * kRowSearchDraws)(start));
        radiation.setRow(scene, -i, near.at(i));
        route[i] = searchRow(scene, objective, i, rows.left[i], rows.right[i], radiation, rowRng);
        done[i].store(true, std::memory_order_release);
    };
    int reported = 0;
    StageCounter rowsDone(progress, StageCode::Rows, count);
    auto report = [&] {
        for (; reported < count && done[reported].load(std::memory_order_acquire); ++reported)
            if (progress) {
                rowsDone(reported + 1);
                progress(reported + 1, count);
            }
    };

    // A task a table: the caller's reports as it goes, and while it waits.
    const std::thread::id caller = std::this_thread::get_id();
    WorkerPool::shared().run(
        static_cast<int>(threads),
        [&](int t, const StopToken& stop) {
            const bool reporting = std::this_thread::get_id() == caller;
            for (int first, end; take(first, end);)
                for (int i = first; i < end; ++i) {
                    stop.throwIfStopped();
                    search(i, radiations[static_cast<std::size_t>(t)], nearby[static_cast<std::size_t>(t)]);
                    if (reporting)
                        report();
                }
        },
        progress.stop(), report);
    report();

    rng.discard(static_cast<std::uint64_t>(count) * kRowSearchDraws);
    return route;
}
