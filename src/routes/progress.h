#pragma once

#include <functional>

// Called by a long search now and then with the work done so far out of total.
using Progress = std::function<void(int done, int total)>;
