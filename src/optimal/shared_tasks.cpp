#include "optimal/shared_tasks.h"

#include "common/progress.h"
#include "common/worker_pool.h"

#include <thread>

void runSharedTasks(int count, const std::function<void(int task, const std::function<void()>& check)>& task,
                    const std::function<void()>& check)
{
    const std::thread::id caller = std::this_thread::get_id();
    WorkerPool::shared().run(
        count,
        [&](int k, const StopToken& stop) {
            // The caller's tasks also hear its check (which may report); the helpers' only the stop.
            if (std::this_thread::get_id() == caller)
                task(k, [&] {
                    stop.throwIfStopped();
                    if (check)
                        check();
                });
            else
                task(k, [&] { stop.throwIfStopped(); });
        },
        {}, check);
}
