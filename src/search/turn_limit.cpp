/*
 * Checks turn limits singly and as a list, and prepares the lists and optional limits that callers
 * pass on.
 */
#include "search/turn_limit.h"

#include "common/errors.h"

#include <algorithm>
#include <cmath>

void checkTurnLimit(double deg)
{
    // NaN fails both comparisons in isTurnLimit, so it throws as well.
    if (!isTurnLimit(deg))
        throw TurnLimitInvalid(deg);
}

void checkTurnLimits(std::span<const double> limits)
{
    for (const double limit : limits)
        checkTurnLimit(limit);
    if (limits.size() <= kMostTurnLimits)
        return;
    // Only different angles count, so 600 entries with 400 distinct values pass. The copy is
    // sorted because std::unique drops only neighbouring equals.
    std::vector<double> distinct(limits.begin(), limits.end());
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    if (distinct.size() > kMostTurnLimits)
        throw TooManyTurnLimits(distinct.size(), kMostTurnLimits);
}

std::vector<double> limitsWith(std::span<const double> limits, std::optional<double> marked)
{
    std::vector<double> all(limits.begin(), limits.end());
    if (marked)
        all.push_back(*marked);
    return all;
}

std::optional<double> limitOrNone(double deg)
{
    // Written as a negation so that NaN also means no limit.
    if (!(deg > 0) || deg >= kLargestTurnLimitDeg)
        return std::nullopt;
    return deg;
}
