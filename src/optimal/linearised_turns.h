#pragma once

#include "optimal/linear_programme.h"

#include <span>
#include <vector>

// A coefficient as the programmes hand it to the solver: one so small that it changes
// a row by far less than the row's rounding (the moves are a few units of the frame at
// most) goes as 0, rather than as a number the solver would have to scale.
double usableCoefficient(double v);

// The turns of a route x, linear in small moves of its positions, for the sequential
// linear programmes of the smoothest route and of the turn limit. The moves δ are the
// programme's columns 0 … n − 1, in a frame of the given scale (x[i] moves by
// scale · δ[i]); the turn at inner row k is then about
//     turn(k) + slope[k] · (δ[k+1] − δ[k]) − slope[k−1] · (δ[k] − δ[k−1]),
// with heading[j] = atan(x[j+1] − x[j]) and slope[j] its derivative times the scale.
class LinearisedTurns {
public:
    LinearisedTurns(std::span<const double> x, double scale);

    // The change of heading at inner row k (1 ≤ k ≤ n − 2), in radians.
    double turn(int k) const { return m_heading[k] - m_heading[k - 1]; }

    // A row lower ≤ slope[k] · (δ[k+1] − δ[k]) − slope[k−1] · (δ[k] − δ[k−1]) ≤ upper;
    // the caller may add further columns to it. Returns the row.
    int addRow(LinearProgramme& lp, int k, double lower, double upper) const;

private:
    std::vector<double> m_heading, m_slope;
};
