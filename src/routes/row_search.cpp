#include "routes/row_search.h"

#include "geometry/corridor.h"
#include "geometry/measures.h"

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

double searchRow(const Scene& scene, RowObjective objective, int i, double xL, double xR, Rng& rng,
                 const std::function<void()>& checkpoint)
{
    const double y = -i;
    if (objective == RowObjective::MatchMeasurement) {
        const double measured = scene.WR[i];
        return evolveRow(xL, xR, [&](double x) { return std::fabs(Rad(scene, x, y) - measured); }, rng, checkpoint);
    }
    return evolveRow(xL, xR, [&](double x) { return std::fabs(Rad(scene, x, y)); }, rng, checkpoint);
}

}  // namespace

double DE(const Scene& scene, int i, double xL, double xR, Rng& rng)
{
    return searchRow(scene, RowObjective::MatchMeasurement, i, xL, xR, rng, {});
}

double DE2(const Scene& scene, int i, double xL, double xR, Rng& rng)
{
    return searchRow(scene, RowObjective::LeastRadiation, i, xL, xR, rng, {});
}

std::vector<double> searchRows(const Scene& scene, RowObjective objective, Rng& rng, const Progress& progress)
{
    const CorridorRows rows = corridorRows(scene);
    std::vector<double> route(static_cast<std::size_t>(scene.N) + 1);
    int row = 0;
    std::function<void()> checkpoint;
    if (progress)
        checkpoint = [&] { progress(row, scene.N + 1); };
    for (; row <= scene.N; ++row) {
        route[row] = searchRow(scene, objective, row, rows.left[row], rows.right[row], rng, checkpoint);
        if (progress)
            progress(row + 1, scene.N + 1);
    }
    return route;
}
