/*
 * Adapts the shared worker pool to tasks that poll a Progress, counting finished tasks in one
 * atomic that the waiting report reads.
 */
#include "optimal/shared_tasks.h"

#include "common/worker_pool.h"

#include <atomic>
#include <thread>

void runSharedTasks(int count, const std::function<void(int task, const Progress& progress)>& task,
                    const Progress& progress)
{
    // Taken before the pool starts, since inside the lambda get_id names whichever thread runs the
    // task.
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<int> done{0};
    WorkerPool::shared().run(
        count,
        [&](int k, const StopToken& stop) {
            task(k, std::this_thread::get_id() == caller ? progress.withStop(stop)
                                                         : Progress(Progress::Tick{}, Progress::Say{}, stop));
            // Skipped when the task throws, so done counts only tasks that returned.
            ++done;
        },
        progress.stop(), [&] { progress(done, count); });
}
