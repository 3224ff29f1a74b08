#include "common/worker_pool.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>

namespace {

// How often a waiting caller hears its beat.
constexpr auto kBeat = std::chrono::milliseconds(5);

}  // namespace

// One call of run: what the helpers need to take part in it. It lives on the caller's
// stack and is left only once no helper is in one of its tasks.
struct WorkerPool::Run {
    Run(int n, const Task& t, const StopToken& asker) : count(n), task(t), outer(asker) {}

    const int count;
    const Task& task;
    const StopToken outer;  // the caller's
    std::atomic<bool> stopping{false};
    const StopToken token{&stopping, &outer};
    // Under the pool's mutex:
    int next = 0;    // the first task not yet taken
    int active = 0;  // helpers in one of its tasks
    std::exception_ptr failure;
    std::condition_variable idle;  // active fell to 0
};

WorkerPool::WorkerPool(unsigned helpers)
{
    m_threads.reserve(helpers);
    for (unsigned t = 0; t < helpers; ++t) {
        try {
            m_threads.emplace_back([this] { serve(); });
        } catch (const std::system_error&) {
            break;  // no thread to be had: fewer do the work
        }
    }
}

WorkerPool::~WorkerPool()
{
    {
        const std::lock_guard lock(m_mutex);
        m_closing = true;
    }
    m_wake.notify_all();
    for (std::thread& t : m_threads)
        t.join();
}

WorkerPool& WorkerPool::shared()
{
    static WorkerPool pool(std::max(1u, std::thread::hardware_concurrency()) - 1);
    return pool;
}

// Under the mutex: the run's next task, if it is not stopping and has one left.
bool WorkerPool::take(Run& run, int& task)
{
    if (run.stopping.load(std::memory_order_relaxed) || run.next >= run.count)
        return false;
    task = run.next++;
    if (run.next >= run.count)
        forget(run);
    return true;
}

// Under the mutex: no helper takes a task of the run any more.
void WorkerPool::forget(Run& run)
{
    m_runs.erase(std::remove(m_runs.begin(), m_runs.end(), &run), m_runs.end());
}

void WorkerPool::fail(Run& run)
{
    const std::lock_guard lock(m_mutex);
    if (!run.failure)
        run.failure = std::current_exception();
    run.stopping = true;
    forget(run);
}

void WorkerPool::execute(Run& run, int task)
{
    try {
        run.token.throwIfStopped();
        run.task(task, run.token);
    } catch (...) {
        fail(run);
    }
}

void WorkerPool::serve()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_closing || !m_runs.empty(); });
        if (m_closing)
            return;
        // The newest run first: a nested one is what an older run's task waits for.
        Run& run = *m_runs.back();
        int task = 0;
        if (!take(run, task))
            continue;
        ++run.active;
        lock.unlock();
        execute(run, task);
        lock.lock();
        if (--run.active == 0)
            run.idle.notify_all();
    }
}

void WorkerPool::run(int count, const Task& task, const StopToken& stop, const std::function<void()>& beat)
{
    if (count <= 0)
        return;
    Run run(count, task, stop);
    // Once the run is stopping, the caller hears no more: what stopped it has spoken.
    const auto beatOnce = [&] {
        if (!beat || run.stopping.load(std::memory_order_relaxed))
            return;
        try {
            beat();
        } catch (...) {
            fail(run);
        }
    };
    std::unique_lock lock(m_mutex);
    if (count > 1 && !m_threads.empty()) {
        m_runs.push_back(&run);
        lock.unlock();
        m_wake.notify_all();
        lock.lock();
    }
    for (int k = 0; take(run, k);) {
        lock.unlock();
        execute(run, k);
        beatOnce();
        lock.lock();
    }
    forget(run);  // stopped before every task was taken
    while (run.active > 0) {
        run.idle.wait_for(lock, kBeat);
        if (run.active > 0 && beat && !run.stopping.load(std::memory_order_relaxed)) {
            lock.unlock();
            beatOnce();
            lock.lock();
        }
    }
    if (run.failure)
        std::rethrow_exception(run.failure);
}
