#include "search/search_results.h"

#include "common/errors.h"

#include <algorithm>
#include <cmath>

void checkCurveMemory(std::span<const double> limits, int rows, DoseMeasure measure)
{
    std::vector<double> distinct(limits.begin(), limits.end());
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    // A route a limit (where a larger limit takes a smaller one's route, the copy
    // replaces its own); by the path measure the row measure's route as well.
    const double copies = measure == DoseMeasure::Path ? 2.0 : 1.0;
    const double perLimit = copies * 8.0 * std::max(1, rows);
    const double needed = kCurveSearchBytes + perLimit * static_cast<double>(distinct.size() + 1);
    if (needed <= kMemoryBudgetBytes)
        return;
    const double fits = std::floor((kMemoryBudgetBytes - kCurveSearchBytes) / perLimit) - 1;
    throw MemoryBudgetExceeded(needed, kMemoryBudgetBytes, distinct.size(),
                               static_cast<std::size_t>(std::max(0.0, fits)));
}
