#include "evolution/smooth_route.h"

#include "evolution/choose.h"
#include "geometry/measures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <utility>

namespace {
// A first route's x on a row is one of 1000 evenly spaced positions across the row.
constexpr int kStartSteps = 1000;
// A trial keeps the member's own x on a row with probability 40 %: a draw d of
// 0 … 99 keeps it when d / 100 < 0.4.
constexpr int kCrossoverSteps = 100;
constexpr double kKeepShare = 0.4;
// ... which is d < 40: d / 100.0 is correctly rounded, so 40 / 100.0 is the double
// 0.4 itself (not below it), 39 / 100.0 is far below it and 41 / 100.0 far above, and
// rounding keeps order. The compiler checks all hundred draws.
constexpr int kKeepBelow = 40;
consteval bool keepRuleIsIntegral()
{
    for (int d = 0; d < kCrossoverSteps; ++d)
        if ((d / static_cast<double>(kCrossoverSteps) < kKeepShare) != (d < kKeepBelow))
            return false;
    return true;
}
static_assert(keepRuleIsIntegral());
// The differential weight of a trial: (x_b − x_c)·F + x_a.
constexpr double kWeight = 0.6;

// Rows a trial draws and checks against the corridor before their turns are taken.
constexpr std::size_t kRowsAhead = 128;

// A trial's x on row j from the draw d. Both candidates are computed (they are pure)
// so that the coin toss needs no branch.
inline double trialX(int d, const double* xm, const double* xa, const double* xb, const double* xc, std::size_t j)
{
    return choose(d < kKeepBelow, xm[j], (xb[j] - xc[j]) * kWeight + xa[j]);
}
}  // namespace

std::vector<double> DE1(std::span<const double> GL, std::span<const double> GR, Rng& rng, const Progress& progress)
{
    const std::size_t n = GL.size();
    StageCounter generations(progress, StageCode::Generations, kSmoothGenerations);
    StageCounter startRoutes(progress, StageCode::StartRoutes, kSmoothRoutes);
    // On a long corridor the start population and a generation take a while:
    // progress also hears of every stride-th member (about every 65 536 rows' worth
    // of work), so that a stop is heard within and the share moves. It counts members:
    // the start population as one generation more.
    const int stride = static_cast<int>(std::clamp<std::size_t>(65536 / std::max<std::size_t>(n, 1), 1, kSmoothRoutes));
    constexpr int kMembers = (kSmoothGenerations + 1) * kSmoothRoutes;
    // generation −1 is the start population
    const auto memberDone = [&](int generation, int m) {
        if (progress && (m + 1) % stride == 0)
            progress((generation + 1) * kSmoothRoutes + m + 1, kMembers);
    };
    // All working storage up front: nothing is allocated inside the loops. One route
    // more than the population holds the trial; a winning trial trades places with
    // its member instead of being copied. Every row is written before it is read, so
    // nothing is zeroed first.
    const auto storage = std::make_unique_for_overwrite<double[]>((kSmoothRoutes + 1) * n);
    std::array<double*, kSmoothRoutes> member;
    for (int m = 0; m < kSmoothRoutes; ++m)
        member[m] = storage.get() + m * n;
    double* trial = storage.get() + kSmoothRoutes * n;
    std::array<double, kSmoothRoutes> fitness;
    // skip[k]: the generator's map of k draws, for the crossover draws of the rows a
    // losing trial never looked at.
    std::vector<RngJump> skip(n + 1);
    for (std::size_t k = 1; k <= n; ++k)
        skip[k] = skip[k - 1].then(RngJump::of(1));

    for (int m = 0; m < kSmoothRoutes; ++m) {
        double* x = member[m];
        for (std::size_t j = 0; j < n; ++j) {
            const double r = rng.rand() % kStartSteps;
            x[j] = ((GR[j] - GL[j]) * r) / static_cast<double>(kStartSteps) + GL[j];
        }
        fitness[m] = PR(GL, GR, std::span<const double>(x, n));
        startRoutes(m + 1);
        memberDone(-1, m);
    }

    for (int g = 0; g < kSmoothGenerations; ++g) {
        for (int m = 0; m < kSmoothRoutes; ++m) {
            const int a = rng.rand() % kSmoothRoutes;
            const int b = rng.rand() % kSmoothRoutes;
            const int c = rng.rand() % kSmoothRoutes;
            const double* xm = member[m];
            const double* xa = member[a];
            const double* xb = member[b];
            const double* xc = member[c];
            const double F = fitness[m];

            if (n >= 3 && F <= kOutsideCorridor) {
                // Lost as soon as the outcome is certain. PR gives kOutsideCorridor
                // for a trial outside the corridor on any row, which never beats
                // F ≤ kOutsideCorridor. Otherwise it gives its largest turn: the first
                // turn, replaced only by a strictly greater one. So a NaN first turn
                // stays the result (and beats nothing), a later NaN is passed over, and
                // once the largest turn so far is not below F the final one is not
                // either. Most trials leave the corridor within a few rows, so the
                // rows are drawn and checked a block ahead of the costly turns.
                std::size_t drawn = 0;
                std::size_t k = 1;  // the next turn
                double worst = 0.0;
                bool lost = false;
                while (!lost && drawn < n) {
                    const std::size_t end = std::min(n, drawn + kRowsAhead);
                    for (; !lost && drawn < end; ++drawn) {
                        const double x = trialX(rng.rand() % kCrossoverSteps, xm, xa, xb, xc, drawn);
                        trial[drawn] = x;
                        lost = (x <= GL[drawn]) | (x >= GR[drawn]);
                    }
                    for (; !lost && k + 1 < drawn; ++k) {
                        const double t = turn(trial[k - 1], trial[k], trial[k + 1]);
                        if (k == 1 || t > worst) {
                            worst = t;
                            lost = !(worst < F);
                        }
                    }
                }
                if (lost) {
                    rng.discard(skip[n - drawn]);
                } else {
                    fitness[m] = worst;
                    std::swap(member[m], trial);
                }
            } else if (std::isnan(F)) {
                // Nothing is smaller than NaN: the trial cannot win whatever it is.
                rng.discard(skip[n]);
            } else {
                // Without turns (N < 2) PR is decided by the whole route, and so would
                // be a member above the corridor penalty (PR never gives one).
                for (std::size_t j = 0; j < n; ++j)
                    trial[j] = trialX(rng.rand() % kCrossoverSteps, xm, xa, xb, xc, j);
                const double f = PR(GL, GR, std::span<const double>(trial, n));
                if (f < F) {
                    fitness[m] = f;
                    std::swap(member[m], trial);
                }
            }
            memberDone(g, m);
        }
        if (progress) {
            generations(g + 1);
            progress((g + 2) * kSmoothRoutes, kMembers);
        }
    }

    int best = 0;
    for (int m = 1; m < kSmoothRoutes; ++m)
        if (fitness[m] < fitness[best])
            best = m;
    return std::vector<double>(member[best], member[best] + n);
}
