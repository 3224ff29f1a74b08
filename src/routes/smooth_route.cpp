#include "routes/smooth_route.h"

#include "geometry/measures.h"

#include <algorithm>
#include <span>

namespace {
constexpr int kRoutes = 400;
constexpr int kGenerations = 400;
}  // namespace

std::vector<double> DE1(const Scene& scene, Rng& rng, const Progress& progress)
{
    const std::size_t n = static_cast<std::size_t>(scene.N) + 1;
    // All working storage up front: nothing is allocated inside the loops.
    std::vector<double> population(kRoutes * n);
    std::vector<double> fitness(kRoutes);
    std::vector<double> trial(n);
    auto route = [&](int m) { return std::span<double>(population.data() + m * n, n); };

    for (int m = 0; m < kRoutes; ++m) {
        const auto x = route(m);
        for (std::size_t j = 0; j < n; ++j) {
            const double r = rng.rand() % 1000;
            x[j] = ((scene.GR[j] - scene.GL[j]) * r) / 1000.0 + scene.GL[j];
        }
        fitness[m] = PR(scene, x);
    }

    for (int g = 0; g < kGenerations; ++g) {
        for (int m = 0; m < kRoutes; ++m) {
            const int a = rng.rand() % 400;
            const int b = rng.rand() % 400;
            const int c = rng.rand() % 400;
            const double* xm = population.data() + m * n;
            const double* xa = population.data() + a * n;
            const double* xb = population.data() + b * n;
            const double* xc = population.data() + c * n;
            for (std::size_t j = 0; j < n; ++j) {
                const int d = rng.rand() % 100;
                if (d / 100.0 < 0.4)
                    trial[j] = xm[j];
                else
                    trial[j] = (xb[j] - xc[j]) * 0.6 + xa[j];
            }
            const double f = PR(scene, trial);
            if (f < fitness[m]) {
                fitness[m] = f;
                std::copy(trial.begin(), trial.end(), route(m).begin());
            }
        }
        if (progress)
            progress(g + 1, kGenerations);
    }

    int best = 0;
    for (int m = 1; m < kRoutes; ++m)
        if (fitness[m] < fitness[best])
            best = m;
    const auto winner = route(best);
    return std::vector<double>(winner.begin(), winner.end());
}
