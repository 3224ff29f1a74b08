#include "optimal/heading_programme.h"

#include "geometry/measures.h"
#include "geometry/row_radiation.h"
#include "optimal/turn_grid.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

constexpr double kSteepest = 89.0 / kDegreesPerRadian;  // no heading is steeper
constexpr int kMostHeadings = 20001;
// The share of the limit kept back for the rounding of the steps' doubles.
constexpr double kRoundingMargin = 1e-9;
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// For every k, the index in k − q … k + q where key is least (the first of equals),
// among those where cost is finite; −1 where there is none: a sliding minimum.
void windowLeast(std::span<const double> key, std::span<const double> cost, int q, std::vector<int>& at,
                 std::vector<int>& queue)
{
    const int n = static_cast<int>(key.size());
    at.assign(static_cast<std::size_t>(n), -1);
    queue.clear();  // indices with rising keys
    std::size_t head = 0;
    int pushed = 0;
    for (int k = 0; k < n; ++k) {
        for (; pushed < n && pushed <= k + q; ++pushed) {
            if (cost[static_cast<std::size_t>(pushed)] == kInfinity)
                continue;
            const double c = key[static_cast<std::size_t>(pushed)];
            while (queue.size() > head && key[static_cast<std::size_t>(queue.back())] > c)
                queue.pop_back();
            queue.push_back(pushed);
        }
        while (queue.size() > head && queue[head] < k - q)
            ++head;
        if (queue.size() > head)
            at[static_cast<std::size_t>(k)] = queue[head];
    }
}

}  // namespace

std::optional<std::vector<double>> leastThroughHeadings(const Scene& scene, std::span<const std::vector<int>> sources,
                                                        const Room& room, double centreHeading, double maxTurnDeg,
                                                        const HeadingSteps& steps, const std::function<void()>& check)
{
    const int n = static_cast<int>(room.lo.size());
    const int q = std::max(1, steps.perLimit);
    const double delta = maxTurnDeg / kDegreesPerRadian * (1 - kRoundingMargin) / q;
    if (n < 2 || !(delta > 0) || !std::isfinite(delta) || !std::isfinite(centreHeading))
        return std::nullopt;

    // The headings: centre + k·δ, as steep as a step between two rows can be (and no
    // steeper than kSteepest), at most kMostHeadings about the centre.
    double widestStep = 0.0;
    for (int i = 0; i + 1 < n; ++i)
        widestStep = std::max({widestStep, room.hi[i + 1] - room.lo[i], room.hi[i] - room.lo[i + 1]});
    const double steepest = std::min(kSteepest, std::atan(widestStep));
    const double centre = std::clamp(centreHeading, -steepest, steepest);
    // The cells a row holds bound the headings too (a bin at least for each).
    const double cells = steps.statesPerRow > 0 ? static_cast<double>(steps.statesPerRow) : 1e5;
    const double most = std::min(double(kMostHeadings), cells) / 2;
    const int below = static_cast<int>(std::min(std::floor((centre + steepest) / delta), std::floor(most)));
    const int above = static_cast<int>(std::min(std::floor((steepest - centre) / delta), std::floor(most)));
    const int headings = below + above + 1;
    std::vector<double> stepOf(static_cast<std::size_t>(headings));
    for (int k = 0; k < headings; ++k)
        stepOf[static_cast<std::size_t>(k)] = std::tan(centre + (k - below) * delta);

    // The bins of a row: as many as the cells allow beside the headings.
    const int mostBins = static_cast<int>(std::clamp(std::floor(cells / headings), 1.0, 1e6));
    std::vector<int> bins(static_cast<std::size_t>(n));
    std::vector<double> binWidth(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double width = room.hi[i] - room.lo[i];
        const double wanted = steps.bin > 0 && std::isfinite(width / steps.bin) ? std::ceil(width / steps.bin) : 1.0;
        bins[static_cast<std::size_t>(i)] = static_cast<int>(std::clamp(wanted, 1.0, double(mostBins)));
        binWidth[static_cast<std::size_t>(i)] = width / bins[static_cast<std::size_t>(i)];
    }

    // A row's cells, bin by bin, each holding the heading that reached it: the least
    // total, its position, and the cell of the row before it came from (all rows kept,
    // for the way back).
    RowRadiation field(scene);
    std::vector<double> total, x, nextTotal, nextX;
    std::vector<std::vector<std::int32_t>> from(static_cast<std::size_t>(n));
    const auto cellsOf = [&](int i) { return static_cast<std::size_t>(bins[static_cast<std::size_t>(i)]) * headings; };
    total.assign(cellsOf(0), kInfinity);
    x.assign(cellsOf(0), 0.0);
    field.setRow(scene, 0.0, sources[0]);
    for (int b = 0; b < bins[0]; ++b) {
        const double at = room.lo[0] + (b + 0.5) * binWidth[0];
        if (!(at >= room.lo[0] && at <= room.hi[0]))
            continue;
        const double cost = costOf(field(at));
        for (int k = 0; k < headings; ++k) {
            total[static_cast<std::size_t>(b) * headings + k] = cost;
            x[static_cast<std::size_t>(b) * headings + k] = at;
        }
    }
    from[0].assign(cellsOf(0), -1);

    // From each bin, a heading is reached from the least total within a turn, and from
    // the leftmost and the rightmost position within a turn, so that the positions a
    // bin holds still fan out.
    std::vector<int> least, leftmost, rightmost, queue;
    std::vector<double> negX;
    for (int i = 0; i + 1 < n; ++i) {
        if (check)
            check();
        const std::size_t next = static_cast<std::size_t>(i) + 1;
        const double lo = room.lo[next], hi = room.hi[next], width = binWidth[next];
        const int nb = bins[next];
        nextTotal.assign(cellsOf(static_cast<int>(next)), kInfinity);
        nextX.assign(nextTotal.size(), 0.0);
        std::vector<std::int32_t>& came = from[next];
        came.assign(nextTotal.size(), -1);
        field.setRow(scene, -static_cast<double>(next), sources[next]);
        const auto relax = [&](std::size_t source, int k) {
            const double to = x[source] + stepOf[static_cast<std::size_t>(k)];
            if (!(to >= lo && to <= hi))
                return;
            const double place = width > 0 ? std::floor((to - lo) / width) : 0.0;  // a row of one point: one bin
            const int b2 = static_cast<int>(std::clamp(place, 0.0, double(nb - 1)));
            const std::size_t target = static_cast<std::size_t>(b2) * headings + k;
            const double sum = costOf(field(to)) + total[source];
            if (sum < nextTotal[target]) {
                nextTotal[target] = sum;
                nextX[target] = to;
                came[target] = static_cast<std::int32_t>(source);
            }
        };
        // Row 0 has no heading to keep: its cells leave along their own heading.
        const int window = i == 0 ? 0 : q;
        for (int b = 0; b < bins[static_cast<std::size_t>(i)]; ++b) {
            const std::size_t row = static_cast<std::size_t>(b) * headings;
            const auto costs = std::span<const double>(total).subspan(row, static_cast<std::size_t>(headings));
            const auto xs = std::span<const double>(x).subspan(row, static_cast<std::size_t>(headings));
            negX.resize(static_cast<std::size_t>(headings));
            for (int k = 0; k < headings; ++k)
                negX[static_cast<std::size_t>(k)] = -xs[static_cast<std::size_t>(k)];
            windowLeast(costs, costs, window, least, queue);
            windowLeast(xs, costs, window, leftmost, queue);
            windowLeast(negX, costs, window, rightmost, queue);
            for (int k = 0; k < headings; ++k) {
                const int j = least[static_cast<std::size_t>(k)];
                if (j < 0)
                    continue;
                relax(row + static_cast<std::size_t>(j), k);
                const int l = leftmost[static_cast<std::size_t>(k)], r = rightmost[static_cast<std::size_t>(k)];
                if (l != j)
                    relax(row + static_cast<std::size_t>(l), k);
                if (r != j && r != l)
                    relax(row + static_cast<std::size_t>(r), k);
            }
        }
        total.swap(nextTotal);
        x.swap(nextX);
        if (std::none_of(total.begin(), total.end(), [](double t) { return t < kInfinity; }))
            return std::nullopt;
    }

    std::size_t end = 0;
    for (std::size_t c = 1; c < total.size(); ++c)
        if (total[c] < total[end])
            end = c;
    // The way back gives the cells; the positions are followed forward again from row
    // 0 along the same headings, as the same sums.
    std::vector<std::int32_t> path(static_cast<std::size_t>(n));
    std::int32_t at = static_cast<std::int32_t>(end);
    for (int i = n - 1; i >= 0; --i) {
        path[static_cast<std::size_t>(i)] = at;
        at = from[static_cast<std::size_t>(i)][static_cast<std::size_t>(at)];
    }
    std::vector<double> route(static_cast<std::size_t>(n));
    route[0] = room.lo[0] + (path[0] / headings + 0.5) * binWidth[0];
    for (int i = 1; i < n; ++i)
        route[static_cast<std::size_t>(i)] =
            route[static_cast<std::size_t>(i) - 1] +
            stepOf[static_cast<std::size_t>(path[static_cast<std::size_t>(i)] % headings)];
    return route;
}
