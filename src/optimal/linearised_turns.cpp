/*
 * Works out a route's headings and scaled slopes once, on construction; each row added later reads
 * only the stored slopes.
 */
#include "optimal/linearised_turns.h"

#include <cmath>

namespace {
constexpr double kNegligibleCoefficient = 1e-18;
}  // namespace

double usableCoefficient(double v)
{
    return std::fabs(v) < kNegligibleCoefficient ? 0.0 : v;
}

LinearisedTurns::LinearisedTurns(std::span<const double> x, double scale)
{
    // An empty route has no steps: size() - 1 would wrap round to a huge count.
    const std::size_t steps = x.empty() ? 0 : x.size() - 1;
    m_heading.resize(steps);
    m_slope.resize(steps);
    for (std::size_t j = 0; j < steps; ++j) {
        const double d = x[j + 1] - x[j];
        m_heading[j] = std::atan(d);
        m_slope[j] = usableCoefficient(scale / (1 + d * d));  // d atan(d) / dδ
    }
}

int LinearisedTurns::addRow(LinearProgramme& lp, int k, double lower, double upper) const
{
    const int row = lp.addRow(lower, upper);
    lp.set(row, k + 1, m_slope[k]);
    // δ[k] ends step k − 1 and starts step k, so it takes both slopes: 0.5 and 0.2 give −0.7.
    lp.set(row, k, usableCoefficient(-m_slope[k] - m_slope[k - 1]));
    lp.set(row, k - 1, m_slope[k - 1]);
    return row;
}
