/*
 * Validates turn limits in degrees: a bad one throws or becomes none.
 */
#include "common/turn_limit.h"

#include "common/errors.h"

void checkTurnLimit(double deg)
{
    if (!isTurnLimit(deg))
        throw TurnLimitInvalid(deg);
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
    // Negated so that NaN, for which deg > 0 is false, also gives none.
    if (!(deg > 0) || deg >= kLargestTurnLimitDeg)
        return std::nullopt;
    return deg;
}
