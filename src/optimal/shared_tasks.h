#pragma once

#include "common/progress.h"

#include <functional>

// Runs tasks 0 … count − 1, each once, on the worker pool (common/worker_pool.h): the
// calling thread takes part, the tasks are begun in their order, and what a task makes
// it keeps in its own place, so the answer does not depend on which thread ran it.
//
// A task is handed the progress to poll now and then: on the calling thread progress
// itself (its listener hears the polls, so it may report), on a helper the same stop
// with nobody listening; either stops once the run is stopping. While the caller waits
// for the helpers it tells progress the tasks done of count. The first thing thrown
// stops the others and comes back once every task begun is done.
void runSharedTasks(int count, const std::function<void(int task, const Progress& progress)>& task,
                    const Progress& progress);
