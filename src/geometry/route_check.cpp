/*
 * Tests a finished route in a fixed order and returns the first flaw met, so each test can rely on
 * those before it. Equal sizes make the indexing by row valid, and positions are known to be
 * finite before walls and turn are judged. Narrowing works on copies, so the caller's walls stay
 * as they were.
 */
#include "geometry/route_check.h"

#include "geometry/clearance.h"
#include "geometry/measures.h"

#include <cmath>

std::optional<RouteFlaw> routeFlaw(std::span<const double> route, const std::vector<double>& left,
                                   const std::vector<double>& right, double clearance, std::optional<double> maxTurnDeg,
                                   std::span<const int> pinchRows)
{
    using Kind = RouteFlaw::Kind;
    if (route.size() != left.size() || route.size() != right.size())
        return RouteFlaw{Kind::WrongSize};
    for (std::size_t i = 0; i < route.size(); ++i)
        if (!std::isfinite(route[i]))
            return RouteFlaw{Kind::NotFinite, static_cast<int>(i)};
    // The same rows the searches keep inside: moved in by the clearance as they move them.
    std::vector<double> l = left, r = right;
    if (clearance > 0) {
        try {
            narrowBy(l, r, clearance);
        } catch (const std::exception&) {
            return RouteFlaw{Kind::Outside, 0};  // no route keeps that clearance
        }
    }
    // Flags by row: a repeated pinch row changes nothing, one outside the route is ignored.
    std::vector<bool> pinch(route.size());
    for (const int row : pinchRows)
        if (row >= 0 && static_cast<std::size_t>(row) < route.size())
            pinch[static_cast<std::size_t>(row)] = true;
    for (std::size_t i = 0; i < route.size(); ++i) {
        // With l = r = 2 no x is strictly between, so a listed row passes at exactly 2, without
        // tolerance.
        const bool atPinch = pinch[i] && route[i] == l[i] && route[i] == r[i];
        if (!(route[i] > l[i] && route[i] < r[i]) && !atPinch)
            return RouteFlaw{Kind::Outside, static_cast<int>(i)};
    }
    const double turn = sharpestTurnDeg(route);
    if (!std::isfinite(turn))
        return RouteFlaw{Kind::NotFinite};
    // A turn equal to the limit passes; the negated comparison makes a NaN limit fail.
    if (maxTurnDeg && !(turn <= *maxTurnDeg))
        return RouteFlaw{Kind::AboveTurnLimit};
    return std::nullopt;
}
