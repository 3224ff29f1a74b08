#pragma once

#include <functional>

// Runs tasks 0 … count − 1, each once, on the calling thread and one helper for each
// further core; a thread takes the next task not yet taken, so the tasks are begun in
// their order. What a task makes it keeps in its own place: the answer does not depend
// on which thread ran it.
//
// check is the caller's: called on the calling thread only, now and then, also while
// it waits for the helpers, and may throw to stop (it may report progress). A task
// is given a check of its own to call now and then: on the calling thread that one
// calls check; on a helper it throws once the work is being stopped. The first thing
// thrown, by check or by a task, stops the others and comes back once every thread is
// done. With no thread to be had the calling thread does every task.
void runSharedTasks(int count, const std::function<void(int task, const std::function<void()>& check)>& task,
                    const std::function<void()>& check);
