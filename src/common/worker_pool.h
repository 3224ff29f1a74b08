#pragma once

#include "common/progress.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// The threads every parallel search shares: one helper for each further core, started
// once and kept. run(count, task) runs tasks 0 … count − 1, each once, on the calling
// thread and whichever helpers are free; each thread takes the next task not yet
// taken, so the tasks are begun in their order. What a task makes it keeps in its own
// place: the answer does not depend on which thread ran it.
//
// A task is handed a stop token to poll now and then: it is raised when the caller's
// token is, or once the run is stopping because a task failed. The first thing thrown
// (by a task, by beat, or Cancelled for a token raised before a task began) stops the
// tasks not yet begun and comes back once every task begun is done.
//
// beat is the caller's: called on the calling thread only, after each task it ran and
// now and then while it waits for the helpers' last tasks, until the run is stopping;
// it may report progress and may throw to stop.
//
// A task may run tasks of its own on the pool: the thread that asks takes part and
// waits only for tasks other threads have begun, so nesting never deadlocks (with
// every helper busy, the asker does all its tasks itself).
class WorkerPool {
public:
    using Task = std::function<void(int task, const StopToken& stop)>;

    explicit WorkerPool(unsigned helpers);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // The one pool of the program: a helper for each core but the first.
    static WorkerPool& shared();

    unsigned helpers() const { return static_cast<unsigned>(m_threads.size()); }

    void run(int count, const Task& task, const StopToken& stop = {}, const std::function<void()>& beat = {});

private:
    struct Run;
    void serve();
    bool take(Run& run, int& task);
    void execute(Run& run, int task);
    void fail(Run& run);
    void forget(Run& run);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<Run*> m_runs;  // runs with tasks not yet taken, the newest last
    bool m_closing = false;
    std::vector<std::thread> m_threads;
};
