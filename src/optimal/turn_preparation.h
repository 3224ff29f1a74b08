#pragma once

#include "common/progress.h"
#include "geometry/corridor.h"
#include "geometry/measures.h"
#include "geometry/row_radiation.h"
#include "geometry/row_sources.h"
#include "optimal/corridor_room.h"
#include "optimal/row_positions.h"
#include "optimal/turn_grid.h"
#include "scene/scene.h"
#include "search/search_results.h"

#include <cmath>
#include <cstddef>
#include <functional>
#include <span>
#include <vector>

// Σ |Rad(x[i], −i)| in row order, with the sources that reach row i from sourcesOf(i).
template <class SourcesOf>
double absoluteSum(const Scene& scene, std::span<const double> x, SourcesOf sourcesOf)
{
    double sum = 0.0;
    for (int i = 0; i <= scene.N; ++i)
        sum = std::fabs(Rad(scene, sourcesOf(i), x[static_cast<std::size_t>(i)], -i)) + sum;
    return sum;
}

inline bool keepsLimit(std::span<const double> x, double maxTurnDeg)
{
    return sharpestTurnDeg(x) <= maxTurnDeg;
}

// What every limit of the turn-limited search on one scene shares: the corridor, each
// row's sources and grids, the least radioactive and the smoothest routes.
struct TurnPreparation {
    const Scene& scene;
    int rows = 0;
    Room room;
    Frame frame;
    std::vector<std::vector<int>> sources;  // the sources reaching each row, in index order
    std::vector<Grid> grids;                // the finest first
    double origin = 0.0;                    // the lattice's point 0
    std::vector<double> left, right;        // the corridor
    std::vector<double> least, smooth;
    double smallestDeg = 0.0;
    double finestTurnDeg = 0.0;  // a limit below it keeps only routes that turn exactly 0
    double centreHeading = 0.0;  // the smoothest route's from end to end
    double spacing = 0.0;
    double bound = 0.0;
    int effort = 1;  // the cells of the heading programmes, the polish and the bound, times

    explicit TurnPreparation(const Scene& s) : scene(s) {}

    double total(std::span<const double> x) const
    {
        return absoluteSum(scene, x, [&](int i) { return std::span<const int>(sources[static_cast<std::size_t>(i)]); });
    }
    TurnLimitedRoute result(std::vector<double> x) const
    {
        TurnLimitedRoute r;
        r.total = total(x);
        r.sharpestTurnDeg = sharpestTurnDeg(x);
        r.route = std::move(x);
        return r;
    }

    // The preparation, in the order prepareTurnSearch takes it.
    std::vector<std::vector<Span>> leastSpans(const CorridorRows& corridor, const Progress& progress);
    int latticeSize(const std::vector<std::vector<Span>>& spans, double affordable, std::size_t spansTaken,
                    int latticePoints) const;
    void addGrid(int points, double widest, const std::vector<std::vector<Span>>& spans, std::size_t spansTaken,
                 const Progress& progress);

    // |Rad| at each point, as the programme compares it.
    std::vector<double> costsOf(int i, std::vector<double>& points, RowRadiation& field) const;
};

// Fills d for its scene: the corridor (narrowed by the clearance), each row's sources,
// the least radioactive and the smoothest routes, and the grids of the lattice of
// latticePoints points (0: by the scene's size), as TurnLimitedSearch describes them.
// Throws ClosedRow and ClearanceTooWide; progress may throw to stop.
void prepareTurnSearch(TurnPreparation& d, int latticePoints, const Progress& progress, double clearance, int effort);
