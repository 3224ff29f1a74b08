#include "optimal/tradeoff_curve.h"

#include "common/errors.h"
#include "common/worker_pool.h"

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>

namespace {

// The limits once each, ascending; TurnLimitInvalid for one that is no turn limit.
std::vector<double> distinctLimits(std::span<const double> limitsDeg)
{
    for (const double limit : limitsDeg)
        checkTurnLimit(limit);
    std::vector<double> limits(limitsDeg.begin(), limitsDeg.end());
    std::sort(limits.begin(), limits.end());
    limits.erase(std::unique(limits.begin(), limits.end()), limits.end());
    // The smallest feasible and the marked limit come on top of a user's list.
    if (limits.size() > kMostTurnLimits + 2)
        throw TooManyTurnLimits(limits.size(), kMostTurnLimits);
    return limits;
}

// A larger limit never gets a higher total than a smaller one: it keeps the smaller
// one's route too.
void keepNonIncreasing(std::vector<TradeoffPoint>& points, DoseMeasure measure)
{
    const auto dose = [&](const TurnLimitedRoute& r) { return measure == DoseMeasure::Path ? r.pathDose : r.total; };
    const TurnLimitedRoute* best = nullptr;
    for (TradeoffPoint& p : points) {
        if (best && (!p.found || dose(*best) < dose(*p.found))) {
            p.found = *best;
            p.found->lowerBound = p.lowerBound;
        }
        if (p.found)
            best = &*p.found;
    }
    // The least total falls as the limit grows, so a larger limit's bound holds for
    // every smaller one.
    for (std::size_t k = points.size(); k-- > 1;) {
        TradeoffPoint& p = points[k - 1];
        p.lowerBound = std::max(p.lowerBound, points[k].lowerBound);
        if (p.found)
            p.found->lowerBound = p.lowerBound;
    }
    // Totals of routes that differ by a rounding (a straight route's 1 against the least
    // route's 1 + 4e-16) can put a bound so taken a rounding above a route's own total:
    // the two agree, and the bound is no more than the route proves.
    for (TradeoffPoint& p : points)
        if (p.found && p.lowerBound > dose(*p.found)) {
            p.lowerBound = dose(*p.found);
            p.found->lowerBound = p.lowerBound;
        }
}

// The searches of all limits shared out on the worker pool: each thread takes the next
// limit. Only the calling thread reports progress; when the report throws (the user
// cancels), every search stops and that comes back, as does a search's first failure.
class SharedSearches {
public:
    SharedSearches(const std::vector<double>& limits, const LimitSearch& search, const Progress& progress)
        : m_limits(limits)
        , m_search(search)
        , m_progress(progress)
        , m_points(limits.size())
        , m_share(limits.size())
        , m_stage(limits.size())
    {
    }

    std::vector<TradeoffPoint> run()
    {
        const std::thread::id caller = std::this_thread::get_id();
        WorkerPool::shared().run(
            static_cast<int>(m_limits.size()),
            [&](int k, const StopToken& stop) { search(static_cast<std::size_t>(k), stop, caller); }, m_progress.stop(),
            [this] { report(static_cast<int>(m_done)); });
        return std::move(m_points);
    }

private:
    // The limits done and the shares of those under way (each in kShare parts), and
    // the limits under way with their stages (limit 5° of 11: the grid's programme).
    void report(int finished)
    {
        if (!m_progress)
            return;
        const int count = static_cast<int>(m_limits.size());
        long long done = static_cast<long long>(finished) * kShare;
        Stage stage{StageCode::Limits, finished, count};
        for (int k = 0; k < count; ++k) {
            const int code = m_stage[k].load(std::memory_order_relaxed);
            if (code == 0)
                continue;
            done += m_share[k].load(std::memory_order_relaxed);
            if (m_progress.saysStages())
                stage.limits.push_back({m_limits[k], static_cast<StageCode>(code - 1)});
        }
        // The count done is told only while no limit is under way: otherwise each
        // limit finished would tell the same limits again.
        if (!stage.limits.empty())
            stage.done = -1;
        if (m_progress.saysStages() && stage != m_told) {
            m_told = stage;
            m_progress.stage(stage);
        }
        // A limit just done may be counted as done and under way at once, or as
        // neither: the share shown never goes back.
        m_shown = std::max(m_shown, static_cast<int>(std::min(done, static_cast<long long>(count) * kShare) / count));
        m_progress(m_shown, kShare);
    }

    void search(std::size_t k, const StopToken& stop, std::thread::id caller)
    {
        // The caller's search reports the curve as it polls; a helper's only stops.
        const Progress polled = std::this_thread::get_id() == caller
                                    ? Progress(Progress::Tick([this](int, int) { report(static_cast<int>(m_done)); }),
                                               Progress::Say{}, stop)
                                    : Progress(Progress::Tick{}, Progress::Say{}, stop);
        const LimitSteps steps{[this, k](int done, int total, StageCode stage) {
            m_share[k].store(
                static_cast<int>(static_cast<long long>(kShare) * std::min(done, total) / std::max(1, total)),
                std::memory_order_relaxed);
            m_stage[k].store(static_cast<int>(stage) + 1, std::memory_order_relaxed);
        }};
        m_stage[k].store(static_cast<int>(StageCode::LimitStarting) + 1, std::memory_order_relaxed);
        m_points[k] = m_search(m_limits[k], polled, steps);
        m_stage[k].store(0, std::memory_order_relaxed);
        ++m_done;
    }

    const std::vector<double>& m_limits;
    const LimitSearch& m_search;
    const Progress& m_progress;
    std::vector<TradeoffPoint> m_points;
    static constexpr int kShare = 1000;
    std::vector<std::atomic<int>> m_share;  // of kShare, of the limits under way
    std::vector<std::atomic<int>> m_stage;  // their stages' codes + 1, 0 once done or not begun
    Stage m_told;                           // the stage told last
    int m_shown = 0;                        // the share told last, of kShare
    std::atomic<std::size_t> m_done{0};
};

}  // namespace

std::vector<TradeoffPoint> tradeoffCurve(std::span<const double> limitsDeg, const LimitSearch& search,
                                         const Progress& progress, DoseMeasure measure)
{
    const std::vector<double> limits = distinctLimits(limitsDeg);
    if (limits.empty())
        return {};
    std::vector<TradeoffPoint> points = SharedSearches(limits, search, progress).run();
    keepNonIncreasing(points, measure);
    return points;
}
