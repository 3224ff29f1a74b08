#include "common/turn_limit.h"

#include "common/errors.h"

void checkTurnLimit(double deg)
{
    if (!isTurnLimit(deg))
        throw TurnLimitInvalid(deg);
}

std::optional<double> limitOrNone(double deg)
{
    if (!(deg > 0) || deg >= kLargestTurnLimitDeg)
        return std::nullopt;
    return deg;
}
