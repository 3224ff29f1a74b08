#include "optimal/tradeoff_curve.h"

#include "common/errors.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <exception>
#include <mutex>
#include <string>
#include <thread>

using Check = std::function<void()>;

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
}

// The searches of all limits shared out between threads: each thread takes the next
// limit. Only the calling thread reports progress; when the report throws (the user
// cancels), every thread stops and that is rethrown.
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
        const long cores = std::max(1L, static_cast<long>(std::thread::hardware_concurrency()));
        const long helpers = std::min(static_cast<long>(m_limits.size()), cores) - 1;
        std::vector<std::thread> threads;
        for (long t = 0; t < helpers; ++t) {
            try {
                threads.emplace_back([this] { work(false); });
            } catch (...) {
                break;  // no thread to be had: fewer do the work
            }
        }
        work(true);
        try {
            while (m_done < m_limits.size() && !m_stop) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                report(static_cast<int>(m_done));
            }
        } catch (const Cancelled&) {
        }
        for (auto& t : threads)
            t.join();
        if (m_stopped)
            std::rethrow_exception(m_stopped);
        if (m_failure)
            std::rethrow_exception(m_failure);
        return std::move(m_points);
    }

private:
    // The limits done and the shares of those under way (each in kShare parts), and
    // in words the limits under way: «Предел 5° из 11: программа по сетке».
    void report(int finished)
    {
        if (!m_progress)
            return;
        try {
            const int count = static_cast<int>(m_limits.size());
            long long done = static_cast<long long>(finished) * kShare;
            std::string words;
            for (int k = 0; k < count; ++k) {
                const char* stage = m_stage[k].load(std::memory_order_relaxed);
                if (!stage)
                    continue;
                done += m_share[k].load(std::memory_order_relaxed);
                if (m_progress.saysStages()) {
                    char limit[32];
                    std::snprintf(limit, sizeof limit, "%.6g", m_limits[k]);
                    words += (words.empty() ? "" : "; ") + std::string("Предел ") + limit + "°" +
                             (count > 1 ? " из " + std::to_string(count) : std::string()) + ": " + stage;
                }
            }
            if (m_progress.saysStages() && words != m_words) {
                m_words = words;
                m_progress.stage(words.empty()
                                     ? "Пределы: готово " + std::to_string(finished) + " из " + std::to_string(count)
                                     : words);
            }
            // A limit just done may be counted as done and under way at once, or as
            // neither: the share shown never goes back.
            m_shown =
                std::max(m_shown, static_cast<int>(std::min(done, static_cast<long long>(count) * kShare) / count));
            m_progress(m_shown, kShare);
        } catch (...) {
            m_stopped = std::current_exception();
            m_stop = true;
            throw Cancelled();
        }
    }

    void work(bool reporting)
    {
        const Check check = [&] {
            if (m_stop)
                throw Cancelled();
            if (reporting)
                report(static_cast<int>(m_done));
        };
        try {
            for (std::size_t k; !m_stop && (k = m_next++) < m_limits.size();) {
                const LimitSteps steps{[this, k](int done, int total, const char* stage) {
                    m_share[k].store(
                        static_cast<int>(static_cast<long long>(kShare) * std::min(done, total) / std::max(1, total)),
                        std::memory_order_relaxed);
                    m_stage[k].store(stage, std::memory_order_relaxed);
                }};
                m_stage[k].store("начало", std::memory_order_relaxed);
                m_points[k] = m_search(m_limits[k], check, steps);
                m_stage[k].store(nullptr, std::memory_order_relaxed);
                ++m_done;
                if (reporting)
                    report(static_cast<int>(m_done));
            }
        } catch (const Cancelled&) {
            m_stop = true;
        } catch (...) {
            const std::lock_guard lock(m_failed);
            if (!m_failure)
                m_failure = std::current_exception();
            m_stop = true;
        }
    }

    const std::vector<double>& m_limits;
    const LimitSearch& m_search;
    const Progress& m_progress;
    std::vector<TradeoffPoint> m_points;
    static constexpr int kShare = 1000;
    std::vector<std::atomic<int>> m_share;          // of kShare, of the limits under way
    std::vector<std::atomic<const char*>> m_stage;  // their stages, none once done or not begun
    std::string m_words;                            // the words told last
    int m_shown = 0;                                // the share told last, of kShare
    std::atomic<std::size_t> m_next{0}, m_done{0};
    std::atomic<bool> m_stop{false};
    std::exception_ptr m_stopped;  // what the progress threw
    std::mutex m_failed;
    std::exception_ptr m_failure;  // the first failure of a search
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
