#include "optimal/path_bound.h"

#include "common/worker_pool.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
// Slices of each strip between two rows, at least and at most.
constexpr int kSlices = 4;
constexpr int kMostSlices = 64;
// A row is cut into cells no narrower than its widest row over this many.
constexpr double kMostCellsPerRow = 256;
// What the rounding of the sums may take: positive parts are shrunk, negative ones
// grown by this share.
constexpr double kRoundingShare = 1e-12;

struct Source {
    double cx, cy, r, R;
};

// The sources that may reach the strip between heights top and top + 1.
std::vector<Source> stripSources(const Scene& scene, double top)
{
    std::vector<Source> out;
    for (std::size_t s = 0; s < scene.XR.size(); ++s) {
        const double R = std::fabs(scene.RR[s]);
        if (R > 0 && scene.YR[s] - R < top + 1 && scene.YR[s] + R > top)
            out.push_back({scene.XR[s], scene.YR[s], scene.RR[s], R});
    }
    return out;
}

// The least dose of any segment from x in [a0, a1] at height y to x in [b0, b1] at
// height y + 1. On each slice of the strip every such segment lies in a trapezoid. A
// source's r − d is concave, and never above what it adds to Rad, so for any set of
// positive sources Σ (r − d) over them is at most Rad there and least at one of the
// trapezoid's corners: the sets taken are those reaching every corner and those
// reaching any, the better of the two counted.
double pairBound(const std::vector<Source>& sources, double y, double a0, double a1, double b0, double b1)
{
    const double dxLo = b0 - a1, dxHi = b1 - a0;
    const double shortest = std::hypot(dxLo <= 0 && dxHi >= 0 ? 0.0 : std::min(std::fabs(dxLo), std::fabs(dxHi)), 1.0);
    const double longest = std::hypot(std::max(std::fabs(dxLo), std::fabs(dxHi)), 1.0);
    // Slices enough that each trapezoid is about twice as wide as the narrower cell.
    const double cell = std::min(a1 - a0, b1 - b0);
    const double spread = std::max({std::fabs(dxLo), std::fabs(dxHi), a1 - a0, b1 - b0});
    const double wanted = cell > 0 ? std::ceil(spread / cell) : kMostSlices;
    const int slices = static_cast<int>(std::clamp(wanted, double(kSlices), double(kMostSlices)));
    double sum = 0.0;
    for (int j = 0; j < slices; ++j) {
        const double t0 = static_cast<double>(j) / slices, t1 = static_cast<double>(j + 1) / slices;
        const double cornerX[4] = {a0 + t0 * (b0 - a0), a1 + t0 * (b1 - a1), a0 + t1 * (b0 - a0), a1 + t1 * (b1 - a1)};
        const double cornerY[4] = {y + t0, y + t0, y + t1, y + t1};
        double every[4] = {0, 0, 0, 0}, any[4] = {0, 0, 0, 0};
        double negative = 0.0;
        const double sliceLeft = std::min(cornerX[0], cornerX[2]), sliceRight = std::max(cornerX[1], cornerX[3]);
        for (const Source& s : sources) {
            if (!(s.cx + s.R > sliceLeft && s.cx - s.R < sliceRight))
                continue;
            if (s.r > 0) {
                double part[4];
                int inside = 0;
                for (int c = 0; c < 4; ++c) {
                    const double dx = cornerX[c] - s.cx, dy = cornerY[c] - s.cy;
                    part[c] = s.r - std::sqrt(dx * dx + dy * dy);  // far corners overflow to −∞: no help, no harm
                    inside += part[c] > 0 ? 1 : 0;
                }
                for (int c = 0; c < 4 && inside > 0; ++c) {
                    any[c] += part[c];
                    if (inside == 4)
                        every[c] += part[c];
                }
            } else {
                // The trapezoid's box within R of the centre: at least −2R there.
                const double xlo = std::min(cornerX[0], cornerX[2]), xhi = std::max(cornerX[1], cornerX[3]);
                const double gx = std::max({0.0, xlo - s.cx, s.cx - xhi});
                const double gy = std::max({0.0, cornerY[0] - s.cy, s.cy - cornerY[2]});
                if (std::hypot(gx, gy) < s.R)
                    negative += -2 * s.R;
            }
        }
        const double positive = std::max({0.0, *std::min_element(every, every + 4), *std::min_element(any, any + 4)});
        sum += (t1 - t0) * (positive * shortest * (1 - kRoundingShare) + negative * longest * (1 + kRoundingShare));
    }
    return sum;
}

// The cells of row i: the corridor cut every `step` where a source may reach the
// strip above or below the row, and left whole between such stretches (no source
// there: the cells' bounds are 0 anyway). Their ends, left to right.
std::vector<double> cellEnds(double left, double right, const std::vector<Source>& above,
                             const std::vector<Source>& below, double step)
{
    std::vector<std::pair<double, double>> reach;
    for (const auto* list : {&above, &below})
        for (const Source& s : *list)
            if (s.cx + s.R > left && s.cx - s.R < right)
                reach.emplace_back(std::max(left, s.cx - s.R), std::min(right, s.cx + s.R));
    std::sort(reach.begin(), reach.end());
    std::vector<double> ends{left};
    for (std::size_t k = 0; k < reach.size();) {
        double a = reach[k].first, b = reach[k].second;
        for (++k; k < reach.size() && reach[k].first <= b; ++k)
            b = std::max(b, reach[k].second);
        if (a > ends.back())
            ends.push_back(a);
        const double cuts = std::ceil((b - a) / step);
        for (double c = 1; c < cuts; ++c)
            ends.push_back(a + (b - a) * c / cuts);
        if (b > ends.back())
            ends.push_back(b);
    }
    if (right > ends.back())
        ends.push_back(right);
    if (ends.size() == 1)
        ends.push_back(right);  // a row of one point: one cell
    return ends;
}

}  // namespace

double leastPathDoseBound(const Scene& scene, std::span<const double> left, std::span<const double> right, double cells,
                          const Progress& progress)
{
    const int n = static_cast<int>(left.size());
    if (n < 2)
        return 0.0;  // no segment, no dose
    double widest = 0.0;
    for (int i = 0; i < n; ++i) {
        if (!std::isfinite(left[i]) || !std::isfinite(right[i]) || !std::isfinite(right[i] - left[i]) ||
            left[i] > right[i])
            return std::numeric_limits<double>::quiet_NaN();
        widest = std::max(widest, right[i] - left[i]);
    }
    const auto rows = static_cast<std::size_t>(n);
    std::vector<std::vector<Source>> sources(rows - 1);
    for (std::size_t i = 0; i + 1 < rows; ++i)
        sources[i] = stripSources(scene, static_cast<double>(i));
    const std::vector<Source> none;
    const auto endsAt = [&](std::size_t i, double step) {
        return cellEnds(left[i], right[i], i > 0 ? sources[i - 1] : none, i + 1 < rows ? sources[i] : none, step);
    };
    // The finest step whose pairs stay within the budget, halving from a sixteenth of the
    // widest row.
    double step = widest > 0 ? widest / 16 : 1.0;
    for (int k = 0; k < 40; ++k) {
        const double finer = step / 2;
        if (!(finer * kMostCellsPerRow >= widest))
            break;
        double pairs = 0.0;
        std::size_t before = endsAt(0, finer).size() - 1;
        for (std::size_t i = 1; i < rows && pairs <= cells; ++i) {
            const std::size_t here = endsAt(i, finer).size() - 1;
            pairs += static_cast<double>(before) * static_cast<double>(here);
            before = here;
        }
        if (pairs > cells)
            break;
        step = finer;
    }
    // The least sum to each cell, strip by strip. Where no bound is below 0 (no source
    // of negative radius) a cell of the row below takes the cells above in the order of
    // their sums, and stops at the first whose sum alone is no less than its best: most
    // pairs are never worked out. The cells below are shared out between the cores.
    const bool neverNegative = std::none_of(scene.RR.begin(), scene.RR.end(), [](double r) { return r < 0; });
    std::vector<double> above = endsAt(0, step);
    std::vector<double> least(above.size() - 1, 0.0), next;
    std::vector<std::size_t> order;
    constexpr int kChunk = 16;
    for (std::size_t i = 0; i + 1 < rows; ++i) {
        if (i % 16 == 0)
            progress(static_cast<int>(i), n - 1);
        const std::vector<double> below = endsAt(i + 1, step);
        const std::size_t ka = above.size() - 1, kb = below.size() - 1;
        next.assign(kb, sources[i].empty() ? *std::min_element(least.begin(), least.end()) : kInfinity);
        if (!sources[i].empty()) {
            order.resize(ka);
            for (std::size_t p = 0; p < ka; ++p)
                order[p] = p;
            std::stable_sort(order.begin(), order.end(),
                             [&](std::size_t x, std::size_t y) { return least[x] < least[y]; });
            const int chunks = static_cast<int>((kb + kChunk - 1) / kChunk);
            WorkerPool::shared().run(
                chunks,
                [&](int c, const StopToken& stop) {
                    stop.throwIfStopped();
                    const std::size_t q0 = static_cast<std::size_t>(c) * kChunk, q1 = std::min(kb, q0 + kChunk);
                    for (std::size_t q = q0; q < q1; ++q) {
                        double best = kInfinity;
                        for (const std::size_t p : order) {
                            if (neverNegative && !(least[p] < best))
                                break;
                            best = std::min(best, least[p] + pairBound(sources[i], static_cast<double>(i), above[p],
                                                                       above[p + 1], below[q], below[q + 1]));
                        }
                        next[q] = best;
                    }
                },
                progress.stop());
        }
        least.swap(next);
        above = below;
    }
    return *std::min_element(least.begin(), least.end());
}
