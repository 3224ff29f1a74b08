#pragma once

#include "search/search_method.h"
#include "search/turn_limit.h"

#include <cmath>
#include <optional>

// What the least radioactive route minimises: the sum of |Rad| at the rows' points
// (the total the program has always shown), or the dose along the drawn path (the
// integral of Rad over every segment).
enum class DoseMeasure { Rows, Path };

// How many times the cells of the turn limit's search may be asked for.
inline constexpr int kMostSearchEffort = 16;

// Everything a search is told besides the scene and what to find. A face (the window,
// the command line) reads its controls or arguments into one of these; each search
// reads what applies to it (see optionUse) and leaves the rest.
struct SearchOptions {
    SearchMethod method = SearchMethod::Evolution;
    // The optimal least radioactive route never turns sharper than this many degrees
    // (0 < limit ≤ 180); none: no limit. The curve marks it as a point of its own.
    std::optional<double> maxTurnDeg;
    // Every position of an optimal smoothest or least radioactive route, and of the
    // curve's routes, keeps more than this from both walls (0: strictly inside).
    double clearance = 0.0;
    DoseMeasure measure = DoseMeasure::Rows;
    // How careful the search under a turn limit is: 1 … kMostSearchEffort times its
    // cells; slower and closer.
    int effort = 1;
    friend bool operator==(const SearchOptions&, const SearchOptions&) = default;
};

// A clearance a search can keep: 0 or more, and finite.
inline bool isClearance(double c)
{
    return c >= 0 && std::isfinite(c);
}

inline bool isSearchEffort(int effort)
{
    return effort >= 1 && effort <= kMostSearchEffort;
}

// Throws TurnLimitInvalid, ClearanceInvalid or SearchEffortInvalid for an option out of
// its range; options that a method does not read are checked all the same.
void checkSearchOptions(const SearchOptions& options);
