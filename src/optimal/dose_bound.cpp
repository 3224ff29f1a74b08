#include "optimal/dose_bound.h"

#include "geometry/measures.h"
#include "optimal/row_positions.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr int kMostHeadingCells = 720;
constexpr int kMostPositionCells = 2000;

// The cells of the relaxation and its two moves from a row to the next: a turn, then
// a step. A total of the cells is kept as best[k·positions + b], position cell b and
// heading cell k: a heading's cells lie side by side, so the sweeps over positions
// read and write in order.
struct Cells {
    std::span<const double> GL, GR;
    double widestStep = 0.0;
    int headings = 0, positions = 0;
    int w = 0;                             // the heading cells a turn within the limit moves at most
    std::vector<double> stepsLo, stepsHi;  // the steps of each heading cell's two edges

    // The least over the headings k − w … k + w, cell by cell.
    void turn(const std::vector<double>& best, std::vector<double>& turned) const
    {
        const auto P = static_cast<std::size_t>(positions);
        for (int k = 0; k < headings; ++k) {
            double* to = turned.data() + k * P;
            const int first = std::max(0, k - w), last = std::min(headings - 1, k + w);
            std::copy_n(best.data() + first * P, P, to);
            for (int h = first + 1; h <= last; ++h) {
                const double* from = best.data() + h * P;
                for (std::size_t b = 0; b < P; ++b)
                    to[b] = from[b] < to[b] ? from[b] : to[b];
            }
        }
    }

    // The step from row i to row i + 1 along each heading cell: the least of the
    // totals `turned` of the cells of row i that reach each cell of row i + 1, plus its
    // own least |Rad|, into next. queue: room for a row's positions.
    void step(int i, const std::vector<double>& turned, const std::vector<double>& least, std::vector<double>& next,
              std::vector<int>& queue) const
    {
        const auto P = static_cast<std::size_t>(positions);
        const double lo0 = GL[i], width0 = (GR[i] - GL[i]) / positions;
        const double lo1 = GL[i + 1], width1 = (GR[i + 1] - GL[i + 1]) / positions;
        // Reaches are widened by a hair, so that rounding never narrows them.
        double hair = 1e-9 * (std::fabs(lo0) + std::fabs(lo1) + widestStep + width0 + width1);
        if (!std::isfinite(hair))  // near the largest double: the same hair, summed without overflow
            hair = 1e-9 * std::fabs(lo0) + 1e-9 * std::fabs(lo1) + 1e-9 * widestStep + 1e-9 * width0 + 1e-9 * width1;
        const auto cellAt = [&](double x) {  // the cell of row i + 1 holding x, clamped
            const double c = width1 > 0 ? std::floor((x - lo1) / width1) : 0.0;
            return static_cast<int>(std::clamp(c, -1.0, double(positions)));
        };
        for (int k = 0; k < headings; ++k) {
            // Cell b reaches the cells from[b] … to[b] of the next row, both rising with b:
            // the least over the b that reach b2 is a sliding minimum.
            const double stepLo = stepsLo[static_cast<std::size_t>(k)], stepHi = stepsHi[static_cast<std::size_t>(k)];
            const double* from = turned.data() + k * P;
            double* to = next.data() + k * P;
            int head = 0, tail = 0;
            int entered = 0;
            for (int b2 = 0; b2 < positions; ++b2) {
                for (; entered < positions; ++entered) {
                    const double x0 = lo0 + width0 * entered;
                    if (cellAt(x0 + stepLo - hair) > b2)
                        break;
                    const double v = from[entered];
                    while (tail > head && from[queue[tail - 1]] >= v)
                        --tail;
                    queue[tail++] = entered;
                }
                while (tail > head && cellAt(lo0 + width0 * (queue[head] + 1) + stepHi + hair) < b2)
                    ++head;
                to[b2] = tail == head ? kInfinity : from[queue[head]] + least[static_cast<std::size_t>(b2)];
            }
        }
    }
};

}  // namespace

double leastDoseBound(const Scene& scene, std::span<const std::vector<int>> sources, std::span<const double> GL,
                      std::span<const double> GR, double maxTurnDeg, double cellsPerRow, const Progress& progress)
{
    const int n = static_cast<int>(GL.size());
    if (n == 0)
        return 0.0;
    const double theta = maxTurnDeg / kDegreesPerRadian;
    // Every heading a step can take: |step| is at most the widest reach between rows.
    double widestStep = 0.0;
    for (int i = 0; i + 1 < n; ++i)
        widestStep = std::max({widestStep, GR[i + 1] - GL[i], GR[i] - GL[i + 1]});
    if (!std::isfinite(widestStep) || !(theta > 0))
        return 0.0;
    // A row wider than the largest double has cells of no finite width: 0 holds.
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(GR[i] - GL[i]))
            return 0.0;
    const double steepest = std::atan(widestStep);
    // Heading cells about as wide as the limit (two a limit where that fits), a turn
    // within the limit then moves w cells at most.
    const int headings =
        static_cast<int>(std::clamp(std::ceil(2 * steepest / (theta / 2)), 1.0, double(kMostHeadingCells)));
    const double delta = 2 * steepest / headings;
    const int w = static_cast<int>(std::min(std::floor(theta / delta) + 1, double(headings)));
    const int positions =
        static_cast<int>(std::clamp(std::floor(cellsPerRow / headings), 4.0, double(kMostPositionCells)));
    // The steps of each heading cell's two edges.
    std::vector<double> stepsLo(static_cast<std::size_t>(headings)), stepsHi(stepsLo.size());
    for (int k = 0; k < headings; ++k) {
        stepsLo[static_cast<std::size_t>(k)] = std::tan(-steepest + k * delta);
        stepsHi[static_cast<std::size_t>(k)] = std::tan(-steepest + (k + 1) * delta);
    }
    stepsLo.front() = -widestStep;
    stepsHi.back() = widestStep;
    const Cells cells{GL, GR, widestStep, headings, positions, w, std::move(stepsLo), std::move(stepsHi)};

    const auto cellsOf = [&](int i) {
        return leastOverCells(scene, sources[static_cast<std::size_t>(i)], i, GL[i], GR[i], positions);
    };
    // best: the least relaxed total to row i ending in each cell.
    const auto P = static_cast<std::size_t>(positions);
    std::vector<double> best(P * static_cast<std::size_t>(headings)), turned(best.size()), next(best.size());
    {
        const auto least = cellsOf(0);
        for (int k = 0; k < headings; ++k)
            std::copy(least.begin(), least.end(), best.begin() + static_cast<std::ptrdiff_t>(k * P));
    }
    std::vector<int> queue(P);
    for (int i = 0; i + 1 < n; ++i) {
        progress(i, n);
        // The first step's heading is free; later ones turn by at most w cells.
        if (i == 0)
            turned = best;
        else
            cells.turn(best, turned);
        cells.step(i, turned, cellsOf(i + 1), next, queue);
        best.swap(next);
    }
    return *std::min_element(best.begin(), best.end());
}
