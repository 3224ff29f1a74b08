#pragma once

#include "common/progress.h"
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

// |Rad| where a cost is compared: NaN, which compares with nothing, counts as +∞.
inline double costOf(double rad)
{
    const double a = std::fabs(rad);
    return std::isnan(a) ? std::numeric_limits<double>::infinity() : a;
}

// Positions to choose from on every row (ascending, strictly inside the corridor),
// the cost of each (|Rad| there, +∞ for NaN), and the lattice x = origin + j·spacing
// they were taken from (spacing 0 when none).
struct Grid {
    std::vector<std::vector<double>> points;
    std::vector<std::vector<double>> cost;
    double origin = 0.0;
    double spacing = 0.0;
    // Each point's j on the lattice, or kOffLattice; empty when unknown. Between two
    // lattice points the heading atan(Δj · spacing) comes from a table.
    std::vector<std::vector<std::int64_t>> lattice;
    static constexpr std::int64_t kOffLattice = INT64_MIN;
    // Finds the lattice points among the points.
    void indexLattice();
};

// Appends the points origin + j·step of the lattice for j from first to last (at most
// most + 1 of them) that lie within lo … hi.
void appendLattice(std::vector<double>& points, double origin, double step, double first, double last, double most,
                   double lo, double hi);

// The route through one point a row whose summed cost is least among those whose
// every turn, as sharpestTurnDeg measures it, is at most maxTurnDeg; nothing when no
// route through the grid keeps the limit. Ties go to the lower points. A dynamic
// programme over pairs of points on consecutive rows, O(K²) a row, keeping two bytes a
// pair (PairTrail) while it runs. progress hears the rows done now and then and may stop it.
std::optional<std::vector<double>> leastThroughGrid(const Grid& grid, double maxTurnDeg, const Progress& progress = {});
