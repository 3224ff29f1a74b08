#pragma once

#include "common/progress.h"

#include <cstddef>
#include <span>
#include <vector>

// The refinement's steps at most; progress is heard in as many equal stages, and moves
// within each while its linear programme is solved.
inline constexpr int kSmoothRefinements = 60;

struct OptimalSmooth {
    std::vector<double> route;
    // A straight line fits: no route turns less, so the value is proven.
    bool provenOptimal = false;
};

// The route strictly inside the corridor GL/GR whose sharpest turn is least, found
// without random draws:
// - a straight line when one fits strictly inside (the one with the widest margin,
//   placed so that PR is exactly 0);
// - otherwise the route whose largest second difference is least (a linear
//   programme), refined by sequential linear programmes on the true turning angles
//   within a shrinking trust region, keeping a small margin from the walls;
//   on corridors of more rows than kSweptSmoothRows, where the programmes would take
//   minutes, a sweep of the rows instead (sweptSmoothRoute).
// Throws ClosedRow when a row's corridor is empty.
OptimalSmooth optimalSmoothRoute(std::span<const double> GL, std::span<const double> GR, const Progress& progress = {});

inline constexpr std::size_t kSweptSmoothRows = 3001;

// The same route as long corridors find it, on any corridor: a straight line when one
// fits, as above; otherwise the least largest bend of the steps, found by a sweep
// over the rows for each bound tried, the bends weighed by the slopes so that they
// stand for the true turns, weighed again a few times by the route found.
OptimalSmooth sweptSmoothRoute(std::span<const double> GL, std::span<const double> GR, const Progress& progress = {});
