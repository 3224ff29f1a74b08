/*
 * Checks the turn limit, if set, then clearance, then effort; the first one out of range decides
 * the exception.
 */
#include "search/search_options.h"

#include "common/errors.h"

void checkSearchOptions(const SearchOptions& options)
{
    if (options.maxTurnDeg)
        checkTurnLimit(*options.maxTurnDeg);
    if (!isClearance(options.clearance))
        throw ClearanceInvalid(options.clearance);
    if (!isSearchEffort(options.effort))
        throw SearchEffortInvalid(options.effort, kMostSearchEffort);
}
