#pragma once

#include <functional>

// Runs tasks 0 … count − 1, each once, on the worker pool (common/worker_pool.h): the
// calling thread takes part, the tasks are begun in their order, and what a task makes
// it keeps in its own place, so the answer does not depend on which thread ran it.
//
// check is the caller's: called on the calling thread only, now and then, also while
// it waits for the helpers, and may throw to stop (it may report progress). A task
// is given a check of its own to call now and then: on the calling thread that one
// calls check; on a helper it throws once the work is being stopped. The first thing
// thrown, by check or by a task, stops the others and comes back once every task
// begun is done.
void runSharedTasks(int count, const std::function<void(int task, const std::function<void()>& check)>& task,
                    const std::function<void()>& check);
