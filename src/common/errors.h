#pragma once

#include <cstddef>
#include <stdexcept>

// A row whose corridor is empty (its right boundary is not right of its left one):
// no route lies strictly inside the corridor.
class ClosedRow : public std::runtime_error {
public:
    explicit ClosedRow(int row);
    int row() const { return m_row; }

private:
    int m_row;
};

// A limit that no route was found to keep. smallestDeg is the smallest limit known to
// be kept: the sharpest turn of the smoothest route (least for sure when that route
// is a straight line, which turns 0°).
class TurnLimitUnreachable : public std::runtime_error {
public:
    TurnLimitUnreachable(double limitDeg, double smallestDeg);
    double limitDeg() const { return m_limit; }
    double smallestDeg() const { return m_smallest; }

private:
    double m_limit, m_smallest;
};

// More limits than one curve takes (kMostTurnLimits).
class TooManyTurnLimits : public std::invalid_argument {
public:
    TooManyTurnLimits(std::size_t count, std::size_t most);
};

// A limit that is no angle between 0 (excluded) and 180.
class TurnLimitInvalid : public std::invalid_argument {
public:
    explicit TurnLimitInvalid(double limitDeg);
};
