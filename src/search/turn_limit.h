#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

// A turn limit is an angle in degrees, more than 0 and at most 180. Every route turns
// less than 180°, so 180° is no limit at all.
inline constexpr double kLargestTurnLimitDeg = 180.0;

inline bool isTurnLimit(double deg)
{
    return deg > 0 && deg <= kLargestTurnLimitDeg;
}

// The limits a curve takes: the list, and the limit marked on its picture as a point of
// its own (when there is one).
std::vector<double> limitsWith(std::span<const double> limits, std::optional<double> marked);

// Throws TurnLimitInvalid for a limit that is no turn limit.
void checkTurnLimit(double deg);

// Throws TurnLimitInvalid for a limit of the list that is no turn limit, and
// TooManyTurnLimits for more than kMostTurnLimits distinct ones.
void checkTurnLimits(std::span<const double> limits);

// A limit as a field sets it: 180° (and beyond, and nothing above 0) means no limit.
std::optional<double> limitOrNone(double deg);

// The most limits one curve takes: each keeps its route, N + 1 doubles (400 MB for
// them all on the longest scene), and a curve finer than a limit every 0.4° shows
// nothing more.
inline constexpr std::size_t kMostTurnLimits = 500;

// The limits the trade-off curve takes unless told otherwise, in degrees.
inline constexpr double kDefaultTurnLimits[] = {1, 2, 5, 10, 15, 20, 30, 45, 60, 90, 180};
