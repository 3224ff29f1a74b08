#include "routes/row_search.h"

#include "geometry/corridor.h"
#include "geometry/measures.h"

#include <array>
#include <cmath>

namespace {

constexpr int kMembers = 100;
constexpr int kGenerations = 100;

template <class Objective>
double evolveRow(double xL, double xR, Objective objective, Rng& rng)
{
    // The objective is pure, so a position that gets the penalty need not be
    // evaluated at all: the fitness is the same double either way.
    auto f = [&](double x) { return (x <= xL || x >= xR) ? kOutsideRow : objective(x); };

    std::array<double, kMembers> pos;
    std::array<double, kMembers> fit;
    const double w = xR - xL;
    for (int k = 0; k < kMembers; ++k) {
        const double r = rng.rand() % 1000;
        pos[k] = (r * w) / 1000.0 + xL;
        fit[k] = f(pos[k]);
    }
    for (int g = 0; g < kGenerations; ++g) {
        for (int k = 0; k < kMembers; ++k) {
            const int a = rng.rand() % 100;
            const int b = rng.rand() % 100;
            const int c = rng.rand() % 100;
            const double t = (pos[b] - pos[c]) * 0.6 + pos[a];
            const double ft = f(t);
            if (ft < fit[k]) {
                fit[k] = ft;
                pos[k] = t;
            }
        }
    }
    int best = 0;
    for (int k = 1; k < kMembers; ++k)
        if (fit[k] < fit[best])
            best = k;
    return pos[best];
}

}  // namespace

double DE(const Scene& scene, int i, double xL, double xR, Rng& rng)
{
    const double y = -i;
    const double measured = scene.WR[i];
    return evolveRow(xL, xR, [&](double x) { return std::fabs(Rad(scene, x, y) - measured); }, rng);
}

double DE2(const Scene& scene, int i, double xL, double xR, Rng& rng)
{
    const double y = -i;
    return evolveRow(xL, xR, [&](double x) { return std::fabs(Rad(scene, x, y)); }, rng);
}

void searchRows(Scene& scene, RowObjective objective, Rng& rng, const Progress& progress)
{
    scene.fitRows();
    const CorridorRows rows = corridorRows(scene);
    for (int i = 0; i <= scene.N; ++i) {
        const double xL = rows.left[i];
        const double xR = rows.right[i];
        scene.WX[i] = objective == RowObjective::MatchMeasurement ? DE(scene, i, xL, xR, rng)
                                                                  : DE2(scene, i, xL, xR, rng);
        if (progress)
            progress(i + 1, scene.N + 1);
    }
}
