#include "routes/smooth_route.h"

#include "geometry/measures.h"

#include <algorithm>

namespace {
// A first route's x on a row is one of 1000 evenly spaced positions across the row.
constexpr int kStartSteps = 1000;
// A trial keeps the member's own x on a row with probability 40 %: a draw d of
// 0 … 99 keeps it when d / 100 < 0.4.
constexpr int kCrossoverSteps = 100;
constexpr double kKeepShare = 0.4;
// The differential weight of a trial: (x_b − x_c)·F + x_a.
constexpr double kWeight = 0.6;
}  // namespace

std::vector<double> DE1(std::span<const double> GL, std::span<const double> GR, Rng& rng, const Progress& progress)
{
    const std::size_t n = GL.size();
    // All working storage up front: nothing is allocated inside the loops.
    std::vector<double> population(kSmoothRoutes * n);
    std::vector<double> fitness(kSmoothRoutes);
    std::vector<double> trial(n);
    auto route = [&](int m) { return std::span<double>(population.data() + m * n, n); };

    for (int m = 0; m < kSmoothRoutes; ++m) {
        const auto x = route(m);
        for (std::size_t j = 0; j < n; ++j) {
            const double r = rng.rand() % kStartSteps;
            x[j] = ((GR[j] - GL[j]) * r) / static_cast<double>(kStartSteps) + GL[j];
        }
        fitness[m] = PR(GL, GR, x);
    }

    for (int g = 0; g < kSmoothGenerations; ++g) {
        for (int m = 0; m < kSmoothRoutes; ++m) {
            const int a = rng.rand() % kSmoothRoutes;
            const int b = rng.rand() % kSmoothRoutes;
            const int c = rng.rand() % kSmoothRoutes;
            const double* xm = population.data() + m * n;
            const double* xa = population.data() + a * n;
            const double* xb = population.data() + b * n;
            const double* xc = population.data() + c * n;
            for (std::size_t j = 0; j < n; ++j) {
                const int d = rng.rand() % kCrossoverSteps;
                if (d / static_cast<double>(kCrossoverSteps) < kKeepShare)
                    trial[j] = xm[j];
                else
                    trial[j] = (xb[j] - xc[j]) * kWeight + xa[j];
            }
            const double f = PR(GL, GR, trial);
            if (f < fitness[m]) {
                fitness[m] = f;
                std::copy(trial.begin(), trial.end(), route(m).begin());
            }
        }
        if (progress)
            progress(g + 1, kSmoothGenerations);
    }

    int best = 0;
    for (int m = 1; m < kSmoothRoutes; ++m)
        if (fitness[m] < fitness[best])
            best = m;
    const auto winner = route(best);
    return std::vector<double>(winner.begin(), winner.end());
}
