/*
 * Finds corridor routes by differential evolution, drawing every random number from the caller's
 * Rng. searchRows first turns the wall polylines into one x per row, then evolves a separate
 * population for each row, scoring points by the summed field of the sources. DE1 takes wall
 * arrays ready made and evolves whole routes, scored by their sharpest turn. In both, a trial
 * replaces its member only when strictly better, and one touching a wall is given a penalty score
 * instead of being clipped. Results depend on the number and order of the draws, so reordering a
 * loop changes the route a seed gives.
 */
#include "yardstick.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace yardstick {

namespace {

// PR's score for a route touching a wall. Turn scores are |cosine + 1|, about 2 at most, so any
// route inside the corridor beats it.
constexpr double kOutsideCorridor = 1000000.0;

// The x where the polyline meets row r, by the first match in point order. Only segments whose Y
// increases are interpolated: from (2, 0) to (6, 4), row 1 gives (4 · 1) / 4 + 2 = 3. Nothing is
// returned for a row the line does not reach.
std::optional<double> corridorRowX(std::span<const double> X, std::span<const double> Y, int r)
{
    const double y = r;
    const std::size_t n = X.size() < Y.size() ? X.size() : Y.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (Y[i] == y)
            return X[i];
        if (i + 1 < n && Y[i] < y && Y[i + 1] > y)
            return ((X[i + 1] - X[i]) * (y - Y[i])) / (Y[i + 1] - Y[i]) + X[i];
    }
    return std::nullopt;
}

// One wall x for each row 0 … N, with gaps filled from neighbours. If only rows 2 … 4 of 0 … 6 are
// covered, rows 0 and 1 take row 2's x, and rows 5 and 6 keep row 4's.
std::vector<double> boundaryRows(std::span<const double> X, std::span<const double> Y, int N)
{
    std::vector<double> rows(static_cast<std::size_t>(N) + 1);
    int firstCovered = -1;
    double current = 0.0;
    for (int r = 0; r <= N; ++r) {
        if (const auto x = corridorRowX(X, Y, r)) {
            current = *x;
            if (firstCovered < 0)
                firstCovered = r;
        }
        rows[r] = current;
    }
    // With no row covered, uncovered is N + 1, so the loop gives every row the first point's x, or
    // 0 for an empty line.
    const double below = firstCovered >= 0 ? rows[firstCovered] : (X.empty() ? 0.0 : X[0]);
    const int uncovered = firstCovered >= 0 ? firstCovered : N + 1;
    for (int r = 0; r < uncovered; ++r)
        rows[r] = below;
    return rows;
}

// Rad lived in another source file than the searches that called it: out of line.
[[gnu::noinline]] double Rad(const Scene& scene, double x, double y)
{
    double sum = 0.0;
    const std::size_t m = scene.XR.size();
    for (std::size_t i = 0; i < m; ++i) {
        // y is minus the row, so this sum is the source's row distance. A source 3 across and 4
        // rows away with radius 10 adds 10 − 5 = 5.
        const double dy = scene.YR[i] + y;
        const double dx = x - scene.XR[i];
        const double d2 = dy * dy + dx * dx;
        const double r = scene.RR[i];
        if (d2 < r * r)
            sum = (r - std::sqrt(d2)) + sum;
    }
    return sum;
}

// The cosine of the angle between two vectors. Neither may be zero, which PR ensures by passing y
// parts of −1 and 1.
double U(double x1, double y1, double x2, double y2)
{
    return (x1 * x2 + y1 * y2) / (std::sqrt(x1 * x1 + y1 * y1) * std::sqrt(x2 * x2 + y2 * y2));
}

// The worst turn over the inner rows, 0 for a straight route. For x = 0, 0, 1 the cosine is −1/√2,
// so the score is about 0.293. Both wall spans must reach as far as x.
double PR(std::span<const double> GL, std::span<const double> GR, std::span<const double> x)
{
    const int N = static_cast<int>(x.size()) - 1;
    for (int i = 0; i <= N; ++i)
        if (x[i] <= GL[i] || x[i] >= GR[i])
            return kOutsideCorridor;
    if (N < 2)
        return 0.0;
    auto turn = [&](int k) { return std::fabs(U(x[k - 1] - x[k], -1.0, x[k + 1] - x[k], 1.0) + 1.0); };
    double worst = turn(1);
    for (int k = 2; k <= N - 1; ++k) {
        const double t = turn(k);
        if (t > worst)
            worst = t;
    }
    return worst;
}

constexpr int kStartSteps = 1000;
constexpr double kWeight = 0.6;

template <class Objective>
double evolveRow(double xL, double xR, Objective objective, Rng& rng)
{
    // The objective is never evaluated on or beyond a wall.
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
            // The three picks may coincide with each other or with k; when b equals c the trial is
            // just a's position.
            const int a = rng.rand() % kRowMembers;
            const int b = rng.rand() % kRowMembers;
            const int c = rng.rand() % kRowMembers;
            const double t = (pos[b] - pos[c]) * kWeight + pos[a];
            const double ft = f(t);
            // Replacement is immediate, so later members of the same generation already build on
            // the new position.
            if (ft < fit[k]) {
                fit[k] = ft;
                pos[k] = t;
            }
        }
    }
    // Ties go to the lowest index. When both walls share one x, no trial is accepted and that x is
    // returned.
    int best = 0;
    for (int k = 1; k < kRowMembers; ++k)
        if (fit[k] < fit[best])
            best = k;
    return pos[best];
}

double rowDE(const Scene& scene, int i, double xL, double xR, Rng& rng)
{
    const double y = -i;
    const double measured = scene.WR[i];
    const auto miss = [&](double x) { return std::fabs(Rad(scene, x, y) - measured); };
    return evolveRow(xL, xR, miss, rng);
}

double rowDE2(const Scene& scene, int i, double xL, double xR, Rng& rng)
{
    const double y = -i;
    const auto miss = [&](double x) { return std::fabs(Rad(scene, x, y)); };
    return evolveRow(xL, xR, miss, rng);
}

constexpr int kSmoothStartSteps = 1000;
constexpr int kCrossoverSteps = 100;
constexpr double kKeepShare = 0.4;

}  // namespace

std::vector<double> searchRows(const Scene& scene, RowObjective objective, Rng& rng)
{
    const std::vector<double> left = boundaryRows(scene.XTL, scene.YTL, scene.N);
    const std::vector<double> right = boundaryRows(scene.XTR, scene.YTR, scene.N);
    std::vector<double> route(static_cast<std::size_t>(scene.N) + 1);
    for (int i = 0; i <= scene.N; ++i) {
        const double xL = left[i];
        const double xR = right[i];
        route[i] =
            objective == RowObjective::MatchMeasurement ? rowDE(scene, i, xL, xR, rng) : rowDE2(scene, i, xL, xR, rng);
    }
    return route;
}

std::vector<double> DE1(std::span<const double> GL, std::span<const double> GR, Rng& rng)
{
    const std::size_t n = GL.size();
    std::vector<double> population(kSmoothRoutes * n);
    std::vector<double> fitness(kSmoothRoutes);
    std::vector<double> trial(n);
    auto route = [&](int m) { return std::span<double>(population.data() + m * n, n); };

    for (int m = 0; m < kSmoothRoutes; ++m) {
        const auto x = route(m);
        for (std::size_t j = 0; j < n; ++j) {
            const double r = rng.rand() % kSmoothStartSteps;
            x[j] = ((GR[j] - GL[j]) * r) / static_cast<double>(kSmoothStartSteps) + GL[j];
        }
        fitness[m] = PR(GL, GR, x);
    }

    for (int g = 0; g < kSmoothGenerations; ++g) {
        for (int m = 0; m < kSmoothRoutes; ++m) {
            const int a = rng.rand() % kSmoothRoutes;
            const int b = rng.rand() % kSmoothRoutes;
            const int c = rng.rand() % kSmoothRoutes;
            // These may point at the same route, which is harmless to the mixing because the trial
            // is built in its own buffer.
            const double* xm = population.data() + m * n;
            const double* xa = population.data() + a * n;
            const double* xb = population.data() + b * n;
            const double* xc = population.data() + c * n;
            for (std::size_t j = 0; j < n; ++j) {
                // One draw per coordinate, made even when the old value is kept: 0 … 39 keep it,
                // 40 … 99 take the mutated one.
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
    }

    int best = 0;
    for (int m = 1; m < kSmoothRoutes; ++m)
        if (fitness[m] < fitness[best])
            best = m;
    const auto winner = route(best);
    return std::vector<double>(winner.begin(), winner.end());
}

}  // namespace yardstick
