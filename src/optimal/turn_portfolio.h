#pragma once

#include "common/progress.h"
#include "optimal/heading_programme.h"
#include "optimal/tradeoff_curve.h"
#include "optimal/turn_settling.h"

#include <cstddef>
#include <optional>
#include <vector>

// One limit of the turn-limited search: the programmes that find its starts and the
// lower bound, shared out between the cores, the settling of the starts, the polish
// of the least few, and the answer they come to (TurnLimitedSearch describes it).
struct TurnPortfolio : TurnSettling {
    using TurnSettling::TurnSettling;

    // The route and the bound of one limit; full false leaves out the heading
    // programmes and the bound (0).
    TradeoffPoint point(double maxTurnDeg, const Progress& progress, const LimitSteps& steps, bool full = true) const;

    // A programme of one limit, or its bound; the programmes' routes are compared
    // grids first, then knots, the smoothest route and the headings.
    enum class Kind { Heading, Bound, Grid, Knot, Smooth };
    struct Task {
        Kind kind;
        std::size_t which;
        StageCode stage;
        std::optional<std::vector<double>> start;
        double spacing;         // of its grid, for the bands
        double startTotal = 0;  // the start's total, where there is one
        int rank = 0;           // its place in the order the routes are compared
    };
    std::vector<HeadingSteps> headingSteps(double maxTurnDeg) const;
    std::vector<Task> programmeTasks(const std::vector<HeadingSteps>& headings, bool full) const;
    double doseBound(double maxTurnDeg, const Progress& progress) const;
    int runProgrammes(std::vector<Task>& tasks, const std::vector<HeadingSteps>& headings, double maxTurnDeg,
                      const Progress& progress, const LimitSteps& steps, double& lowerBound) const;
    std::vector<TurnLimitedRoute> settleStarts(const std::vector<Task>& tasks, double maxTurnDeg,
                                               const Progress& progress, const LimitSteps& steps) const;
    std::optional<TurnLimitedRoute> straightOnly(double maxTurnDeg, const Progress& progress,
                                                 const LimitSteps& steps) const;
};
