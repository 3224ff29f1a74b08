#include "routes/row_search.h"

#include "geometry/corridor.h"
#include "geometry/measures.h"
#include "geometry/row_sources.h"

#include <array>
#include <cmath>
#include <functional>

namespace {

// The start of a member is one of 1000 evenly spaced positions across the row.
constexpr int kStartSteps = 1000;
// The differential weight of a trial: (x_b − x_c)·F + x_a.
constexpr double kWeight = 0.6;

// checkpoint, if any, runs after every generation: a row of a scene with a million
// sources takes seconds, and the search must be stoppable within it.
template <class Objective>
double evolveRow(double xL, double xR, Objective objective, Rng& rng, const std::function<void()>& checkpoint = {})
{
    // The objective is pure, so a position that gets the penalty need not be
    // evaluated at all: the fitness is the same double either way.
    auto f = [&](double x) { return (x <= xL || x >= xR) ? kOutsideRow : objective(x); };

    std::array<double, kRowMembers> pos;
    std::array<double, kRowMembers> fit;
    const double w = xR - xL;
    for (int k = 0; k < kRowMembers; ++k) {
        const double r = rng.rand() % kStartSteps;
        pos[k] = (r * w) / static_cast<double>(kStartSteps) + xL;
        fit[k] = f(pos[k]);
    }
    for (int g = 0; g < kRowGenerations; ++g) {
        for (int k = 0; k < kRowMembers; ++k) {
            const int a = rng.rand() % kRowMembers;
            const int b = rng.rand() % kRowMembers;
            const int c = rng.rand() % kRowMembers;
            const double t = (pos[b] - pos[c]) * kWeight + pos[a];
            const double ft = f(t);
            if (ft < fit[k]) {
                fit[k] = ft;
                pos[k] = t;
            }
        }
        if (checkpoint)
            checkpoint();
    }
    int best = 0;
    for (int k = 1; k < kRowMembers; ++k)
        if (fit[k] < fit[best])
            best = k;
    return pos[best];
}

// rad(x) is the radiation on row i at x.
template <class Radiation>
double searchRow(const Scene& scene, RowObjective objective, int i, double xL, double xR, Rng& rng, Radiation rad,
                 const std::function<void()>& checkpoint)
{
    if (objective == RowObjective::MatchMeasurement) {
        const double measured = scene.WR[i];
        return evolveRow(xL, xR, [&](double x) { return std::fabs(rad(x) - measured); }, rng, checkpoint);
    }
    return evolveRow(xL, xR, [&](double x) { return std::fabs(rad(x)); }, rng, checkpoint);
}

}  // namespace

double DE(const Scene& scene, int i, double xL, double xR, Rng& rng)
{
    const double y = -i;
    return searchRow(scene, RowObjective::MatchMeasurement, i, xL, xR, rng,
                     [&](double x) { return Rad(scene, x, y); }, {});
}

double DE2(const Scene& scene, int i, double xL, double xR, Rng& rng)
{
    const double y = -i;
    return searchRow(scene, RowObjective::LeastRadiation, i, xL, xR, rng, [&](double x) { return Rad(scene, x, y); },
                     {});
}

std::vector<double> searchRows(const Scene& scene, RowObjective objective, Rng& rng, const Progress& progress)
{
    const CorridorRows rows = corridorRows(scene);
    std::vector<double> route(static_cast<std::size_t>(scene.N) + 1);
    // Each row sums only the sources that reach it: the same doubles, in time by
    // the sources near the row rather than all of them.
    RowSources near(scene);
    int row = 0;
    std::function<void()> checkpoint;
    if (progress)
        checkpoint = [&] { progress(row, scene.N + 1); };
    for (; row <= scene.N; ++row) {
        const std::span<const int> sources = near.at(row);
        const double y = -row;
        route[row] = searchRow(scene, objective, row, rows.left[row], rows.right[row], rng,
                               [&](double x) { return Rad(scene, sources, x, y); }, checkpoint);
        if (progress)
            progress(row + 1, scene.N + 1);
    }
    return route;
}
