/*
 * Builds the message of each error while it is constructed, so what() is ready for a handler to
 * print. The numbers a caller may need apart from the text are stored beside it. The command line
 * puts the command's name before some of these texts and may add words after them, so they start
 * in lower case and end without a full stop or newline.
 */
#include "common/errors.h"

#include <cmath>
#include <sstream>
#include <string>

namespace {

// A number in a message: six significant digits.
std::string degrees(double value)
{
    // Also used for clearances, which are not angles. 12.3456789 gives 12.3457, and 1234567 gives
    // 1.23457e+06.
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

ClosedRow::ClosedRow(int row, const std::string& message) : std::runtime_error(message), m_row(row)
{
}

// Being a ClosedRow, this reaches the handlers for closed rows, which print this text instead of
// the usual one.
ClearanceTooWide::ClearanceTooWide(int row, double clearance, double widest)
    : ClosedRow(row, "row " + std::to_string(row) + " is too narrow for a clearance of " + degrees(clearance) +
                         " from each wall: every row gives a clearance below " + degrees(widest))
    , m_clearance(clearance)
    , m_widest(widest)
{
}

ClearanceInvalid::ClearanceInvalid(double clearance)
    : std::invalid_argument("the clearance from the walls must be 0 or more, not " + degrees(clearance))
{
}

// findRoute appends "a limit from there on finds a route", so the smallest angle has to stay last.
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

namespace {

std::string megabytes(double bytes)
{
    // Rounded up, so a need just over a budget of whole megabytes still reads as larger: 512.1
    // against 512 shows 513 MB and 512 MB.
    return std::to_string(static_cast<long long>(std::ceil(bytes / (1024.0 * 1024.0)))) + " MB";
}

}  // namespace

MemoryBudgetExceeded::MemoryBudgetExceeded(double neededBytes, double budgetBytes, std::size_t asked, std::size_t most)
    : std::runtime_error("a curve of " + std::to_string(asked) + " turn limits on this scene would take about " +
                         megabytes(neededBytes) + ", more than the " + megabytes(budgetBytes) +
                         " one command may take; it takes at most " + std::to_string(most) + " limits here")
    , m_most(most)
{
}

SearchEffortInvalid::SearchEffortInvalid(int effort, int most)
    : std::invalid_argument("the search effort must be 1 … " + std::to_string(most) + ", not " + std::to_string(effort))
{
}

TurnLimitInvalid::TurnLimitInvalid(double limitDeg)
    : std::invalid_argument("the turn limit must be more than 0° and at most 180°, not " + degrees(limitDeg))
{
}

// The text is made before m_kind and m_row are set, so the lambda reads the parameters.
RouteNotSound::RouteNotSound(int kind, int row)
    : std::runtime_error([&] {
        // The order follows the numbers of RouteFlaw::Kind; kind 3 at row 7 gives "turns more than
        // its limit at row 7".
        static const char* const kWhat[] = {"does not have one position per row", "is not finite",
                                            "is not strictly inside the corridor", "turns more than its limit"};
        std::string what = "the search's route ";
        what += kind >= 0 && kind < 4 ? kWhat[kind] : "is not sound";
        if (row >= 0)
            what += " at row " + std::to_string(row);
        return what + "; it is not shown";
    }())
    , m_kind(kind)
    , m_row(row)
{
}

// The base is initialised first, so the message copies quantity before it is moved into the
// member.
ResultNotFinite::ResultNotFinite(std::string quantity, int row)
    : std::runtime_error("the route's " + quantity + (row >= 0 ? " at row " + std::to_string(row) : std::string()) +
                         " is not finite: the scene's numbers are too large for doubles")
    , m_quantity(std::move(quantity))
    , m_row(row)
{
}
