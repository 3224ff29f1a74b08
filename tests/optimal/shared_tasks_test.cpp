#include "common/progress.h"
#include "optimal/shared_tasks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(SharedTasks, EveryTaskRunsOnceAndKeepsItsAnswerInItsPlace)
{
    for (const int count : {0, 1, 2, 3, 7, 100}) {
        std::vector<std::atomic<int>> runs(static_cast<std::size_t>(count));
        std::vector<long> answer(static_cast<std::size_t>(count), -1);
        runSharedTasks(count,
                       [&](int k, const Progress&) {
                           ++runs[static_cast<std::size_t>(k)];
                           long sum = 0;  // some work, so that both threads take tasks
                           for (long j = 0; j <= 1000L * k; ++j)
                               sum += j;
                           answer[static_cast<std::size_t>(k)] = sum;
                       },
                       {});
        for (int k = 0; k < count; ++k) {
            EXPECT_EQ(runs[static_cast<std::size_t>(k)], 1) << count << " tasks, task " << k;
            const long last = 1000L * k;
            EXPECT_EQ(answer[static_cast<std::size_t>(k)], last * (last + 1) / 2) << count << " tasks, task " << k;
        }
    }
}

// Tasks that never end on their own: only a stop can end them. They report as they go.
void endless(int, const Progress& progress)
{
    for (;;) {
        progress(0, 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

TEST(SharedTasks, AStopAskedByTheCallerEndsTheHelpersToo)
{
    std::atomic<int> heard{0};
    std::atomic<bool> stop{false};
    // Should a helper's task never hear the stop, it would hang the test.
    EXPECT_THROW(runSharedTasks(4, endless,
                                Progress(
                                    [&](int, int) {
                                        if (++heard > 20)
                                            stop = true;
                                    },
                                    {}, StopToken(&stop))),
                 Cancelled);
    EXPECT_GT(heard, 20);
}

TEST(SharedTasks, TheFirstFailureOfATaskComesBackAndStopsTheRest)
{
    // The failing task is the caller's or a helper's; the others would run for 3 s
    // unless their stop is heard.
    for (const int failing : {0, 1, 2}) {
        std::atomic<int> whole{0};
        try {
            runSharedTasks(3,
                           [&](int k, const Progress& progress) {
                               if (k == failing) {
                                   std::this_thread::sleep_for(std::chrono::milliseconds(5));
                                   throw std::runtime_error("task " + std::to_string(k));
                               }
                               for (int j = 0; j < 3000; ++j) {
                                   progress.throwIfStopped();
                                   std::this_thread::sleep_for(std::chrono::milliseconds(1));
                               }
                               ++whole;
                           },
                           {});
            ADD_FAILURE() << "the failure of task " << failing << " was lost";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), "task " + std::to_string(failing));
        }
        // With a helper, the task beside the failing one hears the stop.
        if (failing < 2 && std::thread::hardware_concurrency() > 1) {
            EXPECT_EQ(whole, 0) << "task " << failing;
        }
    }
}

}  // namespace
