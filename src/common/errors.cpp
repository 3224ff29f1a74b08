#include "common/errors.h"

#include <sstream>
#include <string>

namespace {

std::string degrees(double value)
{
    std::ostringstream s;
    s.precision(6);
    s << value;
    return s.str();
}

}  // namespace

ClosedRow::ClosedRow(int row)
    : std::runtime_error("row " + std::to_string(row) + " is closed: no route lies strictly inside the corridor")
    , m_row(row)
{
}

TurnLimitUnreachable::TurnLimitUnreachable(double limitDeg, double smallestDeg)
    : std::runtime_error("no route keeps every turn within " + degrees(limitDeg) +
                         "°: the smoothest route found turns " + degrees(smallestDeg) + "°")
    , m_limit(limitDeg)
    , m_smallest(smallestDeg)
{
}

TooManyTurnLimits::TooManyTurnLimits(std::size_t count, std::size_t most)
    : std::invalid_argument("a curve takes at most " + std::to_string(most) + " turn limits, not " +
                            std::to_string(count))
{
}

TurnLimitInvalid::TurnLimitInvalid(double limitDeg)
    : std::invalid_argument("the turn limit must be more than 0° and at most 180°, not " + degrees(limitDeg))
{
}
