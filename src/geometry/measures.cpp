/*
 * Sums source radiation at a point and scans a route's inner rows for its largest turn, through
 * the header's inline helpers.
 */
#include "geometry/measures.h"

#include <cmath>

double Rad(const Scene& scene, double x, double y)
{
    double sum = 0.0;
    const std::size_t m = scene.XR.size();
    for (std::size_t i = 0; i < m; ++i)
        sum = addSource(scene, i, x, y, sum);
    return sum;
}

double PR(std::span<const double> GL, std::span<const double> GR, std::span<const double> x)
{
    const int N = static_cast<int>(x.size()) - 1;
    // A NaN x fails both comparisons and so counts as inside.
    for (int i = 0; i <= N; ++i)
        if (x[i] <= GL[i] || x[i] >= GR[i])
            return kOutsideCorridor;
    if (N < 2)
        return 0.0;
    // Starting from the first turn, not 0, keeps a NaN there as the result; DE1 follows the same
    // rule.
    double worst = turn(x[0], x[1], x[2]);
    for (int k = 2; k <= N - 1; ++k) {
        const double t = turn(x[k - 1], x[k], x[k + 1]);
        if (t > worst)
            worst = t;
    }
    return worst;
}

double sharpestTurnDeg(std::span<const double> x)
{
    double worst = 0.0;
    for (std::size_t k = 1; k + 1 < x.size(); ++k) {
        // Headings from atan keep small turns exact where acos(1 − t) would round them away.
        const double change = headingChange(x[k - 1], x[k], x[k + 1]);
        // A NaN would fail the comparison below and be lost.
        if (std::isnan(change))
            return change;
        if (change > worst)
            worst = change;
    }
    // The route 0, 0, 1 gives atan 1 − atan 0, so 45.
    return worst * kDegreesPerRadian;
}
