#include "optimal/shared_tasks.h"

#include "common/progress.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

void runSharedTasks(int count, const std::function<void(int task, const std::function<void()>& check)>& task,
                    const std::function<void()>& check)
{
    std::atomic<int> next{0};
    std::atomic<int> running{0};  // helpers still at work
    std::atomic<bool> stop{false};
    std::mutex failed;
    std::exception_ptr failure;
    const auto fail = [&] {
        const std::lock_guard lock(failed);
        if (!failure)
            failure = std::current_exception();
        stop = true;
    };
    const std::function<void()> helperCheck = [&] {
        if (stop)
            throw Cancelled();
    };
    const std::function<void()> callerCheck = [&] {
        if (stop)
            throw Cancelled();
        if (check)
            check();
    };
    const auto work = [&](const std::function<void()>& c) {
        for (int k; !stop && (k = next++) < count;)
            task(k, c);
    };

    const long cores = std::max(1L, static_cast<long>(std::thread::hardware_concurrency()));
    const long helpers = std::min(static_cast<long>(count), cores) - 1;
    std::vector<std::thread> threads;
    for (long t = 0; t < helpers; ++t) {
        try {
            ++running;
            threads.emplace_back([&] {
                try {
                    work(helperCheck);
                } catch (const Cancelled&) {
                    if (!stop)  // not a stop asked for: one of the task's own
                        fail();
                } catch (...) {
                    fail();
                }
                --running;
            });
        } catch (...) {
            --running;
            break;  // no thread to be had: fewer do the work
        }
    }
    try {
        work(callerCheck);
        // The helpers' last tasks: the caller still hears check meanwhile.
        while (running > 0 && !stop) {
            if (check)
                check();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    } catch (...) {
        if (!stop)
            fail();
    }
    stop = stop || failure != nullptr;
    for (auto& t : threads)
        t.join();
    if (failure)
        std::rethrow_exception(failure);
}
