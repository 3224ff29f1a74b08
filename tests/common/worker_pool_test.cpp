#include "common/progress.h"
#include "common/worker_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Pools of no helper (the caller does everything), one, and more helpers than this
// machine may have cores; and the program's own.
class WorkerPoolTest : public testing::TestWithParam<int> {
protected:
    WorkerPool& pool()
    {
        if (GetParam() < 0)
            return WorkerPool::shared();
        if (!m_own)
            m_own = std::make_unique<WorkerPool>(static_cast<unsigned>(GetParam()));
        return *m_own;
    }
    bool helped() { return pool().helpers() > 0; }

private:
    std::unique_ptr<WorkerPool> m_own;
};

TEST_P(WorkerPoolTest, EveryTaskRunsOnceAndKeepsItsAnswerInItsPlace)
{
    for (const int count : {0, 1, 2, 3, 7, 100}) {
        std::vector<std::atomic<int>> runs(static_cast<std::size_t>(count));
        std::vector<long> answer(static_cast<std::size_t>(count), -1);
        pool().run(count, [&](int k, const StopToken&) {
            ++runs[static_cast<std::size_t>(k)];
            long sum = 0;  // some work, so that several threads take tasks
            for (long j = 0; j <= 1000L * k; ++j)
                sum += j;
            answer[static_cast<std::size_t>(k)] = sum;
        });
        for (int k = 0; k < count; ++k) {
            EXPECT_EQ(runs[static_cast<std::size_t>(k)], 1) << count << " tasks, task " << k;
            const long last = 1000L * k;
            EXPECT_EQ(answer[static_cast<std::size_t>(k)], last * (last + 1) / 2) << count << " tasks, task " << k;
        }
    }
}

// The tasks are begun in their order: when one fails, the tasks begun are 0 … some k
// with no gap, and every task before the failing one ran to its end.
TEST_P(WorkerPoolTest, TasksAreBegunInTheirOrder)
{
    constexpr int kCount = 60, kFailing = 10;
    std::vector<std::atomic<int>> begun(kCount), ended(kCount);
    EXPECT_THROW(pool().run(kCount,
                            [&](int k, const StopToken& stop) {
                                ++begun[static_cast<std::size_t>(k)];
                                if (k == kFailing)
                                    throw std::runtime_error("failing");
                                for (int j = 0; j < 3; ++j) {
                                    stop.throwIfStopped();
                                    std::this_thread::sleep_for(1ms);
                                }
                                ++ended[static_cast<std::size_t>(k)];
                            }),
                 std::runtime_error);
    const auto firstNotBegun = std::find(begun.begin(), begun.end(), 0) - begun.begin();
    EXPECT_GT(firstNotBegun, kFailing);
    for (int k = 0; k < kCount; ++k)
        EXPECT_EQ(begun[static_cast<std::size_t>(k)], k < firstNotBegun ? 1 : 0) << "task " << k;
    // Without a helper nothing after the failing task begins, and every task before it ends.
    if (!helped()) {
        EXPECT_EQ(firstNotBegun, kFailing + 1);
        for (int k = 0; k < kFailing; ++k) {
            EXPECT_EQ(ended[static_cast<std::size_t>(k)], 1) << "task " << k;
        }
    }
}

TEST_P(WorkerPoolTest, TheFirstFailureOfATaskComesBackAndStopsTheRest)
{
    // The failing task is the caller's or a helper's; the others would run for 0.5 s
    // unless their token says stop.
    for (const int failing : {0, 1, 2}) {
        std::atomic<int> whole{0};
        try {
            pool().run(3, [&](int k, const StopToken& stop) {
                if (k == failing) {
                    std::this_thread::sleep_for(5ms);
                    throw std::runtime_error("task " + std::to_string(k));
                }
                for (int j = 0; j < 500; ++j) {
                    stop.throwIfStopped();
                    std::this_thread::sleep_for(1ms);
                }
                ++whole;
            });
            ADD_FAILURE() << "the failure of task " << failing << " was lost";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), "task " + std::to_string(failing));
        }
        // With a helper, the task beside the failing one hears the stop.
        if (failing < 2 && helped()) {
            EXPECT_EQ(whole, 0) << "task " << failing;
        }
    }
}

// Every thread takes one endless task; the caller's raises the asker's flag once all
// have begun, and the helpers' tasks hear it through their token.
TEST_P(WorkerPoolTest, ARaisedTokenStopsTheTasksOnHelperThreads)
{
    const int count = static_cast<int>(pool().helpers()) + 1;
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<bool> flag{false};
    std::atomic<int> begun{0}, stoppedOnHelpers{0};
    EXPECT_THROW(pool().run(
                     count,
                     [&](int, const StopToken& stop) {
                         ++begun;
                         const bool onCaller = std::this_thread::get_id() == caller;
                         try {
                             for (;;) {
                                 if (onCaller && begun == count)
                                     flag = true;
                                 stop.throwIfStopped();
                                 std::this_thread::sleep_for(1ms);
                             }
                         } catch (const Cancelled&) {
                             if (!onCaller)
                                 ++stoppedOnHelpers;
                             throw;
                         }
                     },
                     StopToken(&flag)),
                 Cancelled);
    EXPECT_EQ(begun, count);
    EXPECT_EQ(stoppedOnHelpers, count - 1);

    // A token raised before the run: no task begins.
    begun = 0;
    EXPECT_THROW(pool().run(
                     5, [&](int, const StopToken&) { ++begun; }, StopToken(&flag)),
                 Cancelled);
    EXPECT_EQ(begun, 0);
}

// beat is heard on the calling thread only; what it throws stops the tasks and comes back.
TEST_P(WorkerPoolTest, TheBeatIsTheCallersAndMayStopTheRun)
{
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<int> beats{0}, begun{0}, whole{0};
    std::atomic<bool> elsewhere{false};
    EXPECT_THROW(pool().run(
                     4,
                     [&](int, const StopToken& stop) {
                         ++begun;
                         if (std::this_thread::get_id() == caller)
                             return;  // the beat comes after it
                         for (int j = 0; j < 3000; ++j) {
                             stop.throwIfStopped();
                             std::this_thread::sleep_for(1ms);
                         }
                         ++whole;
                     },
                     {},
                     [&] {
                         if (std::this_thread::get_id() != caller)
                             elsewhere = true;
                         if (++beats == 1)  // after the caller's first task, or while it waits
                             throw std::runtime_error("enough");
                     }),
                 std::runtime_error);
    EXPECT_FALSE(elsewhere);
    EXPECT_EQ(beats, 1);
    EXPECT_EQ(whole, 0);  // the helpers' tasks heard the stop
    if (!helped()) {
        EXPECT_EQ(begun, 1);
    }
}

// Tasks that run tasks of their own, three deep: every innermost task once. A nested
// run that waited for a helper busy with its own caller's task would hang here.
TEST_P(WorkerPoolTest, NestedRunsEndAndRunEveryTaskOnce)
{
    constexpr int kOuter = 4, kMiddle = 5, kInner = 3;
    std::vector<std::atomic<int>> runs(kOuter * kMiddle * kInner);
    pool().run(kOuter, [&](int a, const StopToken& outer) {
        pool().run(
            kMiddle,
            [&](int b, const StopToken& middle) {
                pool().run(
                    kInner,
                    [&](int c, const StopToken&) {
                        std::this_thread::sleep_for(1ms);
                        ++runs[static_cast<std::size_t>((a * kMiddle + b) * kInner + c)];
                    },
                    middle);
            },
            outer);
    });
    for (std::size_t k = 0; k < runs.size(); ++k)
        EXPECT_EQ(runs[k], 1) << "task " << k;

    // A failure deep inside comes back out of every level.
    EXPECT_THROW(pool().run(kOuter,
                            [&](int a, const StopToken& outer) {
                                pool().run(
                                    kMiddle,
                                    [&](int b, const StopToken&) {
                                        if (a == 2 && b == 3)
                                            throw std::runtime_error("deep");
                                    },
                                    outer);
                            }),
                 std::runtime_error);
}

INSTANTIATE_TEST_SUITE_P(Helpers, WorkerPoolTest, testing::Values(0, 1, 5, -1),
                         [](const testing::TestParamInfo<int>& param) {
                             return param.param < 0 ? std::string("Shared") : "Own" + std::to_string(param.param);
                         });

}  // namespace
