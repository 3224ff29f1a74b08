#include "optimal/tradeoff_curve.h"

#include "common/errors.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <mutex>
#include <thread>

using Check = std::function<void()>;

std::vector<TradeoffPoint> tradeoffCurve(std::span<const double> limitsDeg, const LimitSearch& search,
                                         const Progress& progress)
{
    for (const double limit : limitsDeg)
        checkTurnLimit(limit);
    if (limitsDeg.empty())
        return {};
    std::vector<double> limits(limitsDeg.begin(), limitsDeg.end());
    std::sort(limits.begin(), limits.end());
    limits.erase(std::unique(limits.begin(), limits.end()), limits.end());
    const std::size_t count = limits.size();
    std::vector<TradeoffPoint> points(count);
    std::atomic<std::size_t> next{0}, done{0};
    std::atomic<bool> stop{false};
    std::exception_ptr stopped;  // what the progress threw
    std::mutex failed;
    std::exception_ptr failure;  // the first failure of a search

    // Each thread takes the next limit. Only the calling thread reports progress; when
    // the report throws (the user cancels), every thread stops and that is rethrown.
    const auto report = [&](int finished) {
        if (!progress)
            return;
        try {
            progress(finished, static_cast<int>(count));
        } catch (...) {
            stopped = std::current_exception();
            stop = true;
            throw Cancelled();
        }
    };
    auto work = [&](bool reporting) {
        const Check check = [&] {
            if (stop)
                throw Cancelled();
            if (reporting)
                report(static_cast<int>(done));
        };
        try {
            for (std::size_t k; !stop && (k = next++) < count;) {
                points[k] = {limits[k], search(limits[k], check)};
                ++done;
                if (reporting)
                    report(static_cast<int>(done));
            }
        } catch (const Cancelled&) {
            stop = true;
        } catch (...) {
            const std::lock_guard lock(failed);
            if (!failure)
                failure = std::current_exception();
            stop = true;
        }
    };
    const long cores = std::max(1L, static_cast<long>(std::thread::hardware_concurrency()));
    const long helpers = std::min(static_cast<long>(count), cores) - 1;
    std::vector<std::thread> threads;
    for (long t = 0; t < helpers; ++t) {
        try {
            threads.emplace_back(work, false);
        } catch (...) {
            break;  // no thread to be had: fewer do the work
        }
    }
    work(true);
    try {
        while (done < count && !stop) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            report(static_cast<int>(done));
        }
    } catch (const Cancelled&) {
    }
    for (auto& t : threads)
        t.join();
    if (stopped)
        std::rethrow_exception(stopped);
    if (failure)
        std::rethrow_exception(failure);

    // A larger limit never gets a higher total than a smaller one: it keeps the
    // smaller one's route too.
    const TurnLimitedRoute* best = nullptr;
    for (TradeoffPoint& p : points) {
        if (best && (!p.found || best->total < p.found->total))
            p.found = *best;
        if (p.found)
            best = &*p.found;
    }
    return points;
}
