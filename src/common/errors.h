#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

// A row whose corridor is empty (its right boundary is not right of its left one):
// no route lies strictly inside the corridor.
class ClosedRow : public std::runtime_error {
public:
    explicit ClosedRow(int row);
    int row() const { return m_row; }

protected:
    ClosedRow(int row, const std::string& message);

private:
    int m_row;
};

// A clearance from the walls that a row cannot give: the row is not wider than twice
// the clearance. widest is the clearance every row can give (just below half the
// narrowest row's width; a route keeps strictly inside the walls moved in by it).
class ClearanceTooWide : public ClosedRow {
public:
    ClearanceTooWide(int row, double clearance, double widest);
    double clearance() const { return m_clearance; }
    double widest() const { return m_widest; }

private:
    double m_clearance, m_widest;
};

// A clearance that is negative or not a number.
class ClearanceInvalid : public std::invalid_argument {
public:
    explicit ClearanceInvalid(double clearance);
};

// A search effort outside 1 … most.
class SearchEffortInvalid : public std::invalid_argument {
public:
    SearchEffortInvalid(int effort, int most);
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

// Work that would keep more memory than one command may (kMemoryBudgetBytes), refused
// before it starts. most is how many of the items asked for (limits) would fit.
class MemoryBudgetExceeded : public std::runtime_error {
public:
    MemoryBudgetExceeded(double neededBytes, double budgetBytes, std::size_t asked, std::size_t most);
    std::size_t most() const { return m_most; }

private:
    std::size_t m_most;
};

// A route a search meant to return that fails the checks every answer passes (outside
// the corridor, above its limit, not finite): a fault of the search, never shown.
// row is the first row at fault, -1 for none; kind says which check failed, as
// RouteFlaw::Kind numbers them.
class RouteNotSound : public std::runtime_error {
public:
    RouteNotSound(int kind, int row);
    int kind() const { return m_kind; }
    int row() const { return m_row; }

private:
    int m_kind, m_row;
};

// A route whose own numbers overflow the doubles (a position, the total, the dose along
// the path or the length is infinite or not a number): the scene's coordinates or radii
// are too large for them. quantity names which, in English; row is the first row at
// fault, -1 where the number is the whole route's.
class ResultNotFinite : public std::runtime_error {
public:
    ResultNotFinite(std::string quantity, int row);
    const std::string& quantity() const { return m_quantity; }
    int row() const { return m_row; }

private:
    std::string m_quantity;
    int m_row;
};

// A limit that is no angle between 0 (excluded) and 180.
class TurnLimitInvalid : public std::invalid_argument {
public:
    explicit TurnLimitInvalid(double limitDeg);
};
