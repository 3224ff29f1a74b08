#pragma once

#include "common/progress.h"
#include "optimal/turn_preparation.h"

#include <optional>
#include <span>
#include <vector>

// On corridors of more rows than this the programme over every row grows faster than
// the rows: the refinement works in windows of rows instead.
inline constexpr int kWholeRefineRows = 3001;

// How a start of the turn-limited search is settled: by its programme again on finer
// lattices in a band about it, by sequential linear programmes (over every row, or in
// windows of rows on a long corridor), and by the heading programme near it.
struct TurnSettling : TurnPreparation {
    using TurnPreparation::TurnPreparation;

    // d|Rad|/dx at x on row i, 0 at a cone's apex and where Rad is 0.
    double slopeOf(int i, double x) const;
    // Σ |Rad| over the rows first … last − 1.
    double rowsTotal(std::span<const double> x, int first, int last) const;

    std::vector<double> bandRefine(std::vector<double> x, double startSpacing, double maxTurnDeg,
                                   const Progress& progress) const;
    TurnLimitedRoute refine(std::vector<double> x, double maxTurnDeg, const Progress& progress) const;
    TurnLimitedRoute refineInWindows(std::vector<double> x, double maxTurnDeg, const Progress& progress) const;
    std::optional<std::vector<double>> movedRows(const std::vector<double>& x, int s0, int a, int b, int s1,
                                                 double step, double limit, const Progress& progress) const;
    TurnLimitedRoute polish(TurnLimitedRoute best, double maxTurnDeg, const Progress& progress) const;
};
