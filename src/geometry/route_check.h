#pragma once

#include <optional>
#include <span>
#include <vector>

// What is wrong with a route a search means to return, if anything.
struct RouteFlaw {
    enum class Kind : unsigned char {
        WrongSize,       // not one position per row
        NotFinite,       // a position or the sharpest turn is NaN or infinite
        Outside,         // row: the position is not strictly inside the corridor moved in by the clearance
        AboveTurnLimit,  // the route turns more than its limit
    };
    Kind kind = Kind::Outside;
    int row = -1;  // the first row at fault, where there is one
};

// The checks every optimal answer passes before anyone sees it: one position per row,
// each finite and strictly inside left + clearance < x < right − clearance (the
// corridor as the searches narrow it), a finite sharpest turn within maxTurnDeg where
// there is a limit. On the pinch rows an answer names (a row whose walls meet in a
// point, which the row measure's routes pass through) the route is at that point.
// Nothing when the route is sound.
std::optional<RouteFlaw> routeFlaw(std::span<const double> route, const std::vector<double>& left,
                                   const std::vector<double>& right, double clearance, std::optional<double> maxTurnDeg,
                                   std::span<const int> pinchRows = {});
