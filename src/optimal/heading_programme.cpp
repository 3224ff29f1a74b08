#include "optimal/heading_programme.h"

#include "geometry/measures.h"
#include "geometry/row_radiation.h"
#include "optimal/turn_grid.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>

namespace {

constexpr double kSteepest = 89.0 / kDegreesPerRadian;  // no heading is steeper
constexpr int kMostHeadings = 20001;
// The share of the limit kept back for the rounding of the steps' doubles.
constexpr double kRoundingMargin = 1e-9;
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// For every k of the outputs, the indices in k + shift − q … k + shift + q, among those
// where cost is finite, of the least cost, the least x and the greatest x (the first of
// equals each); −1 where there is none: three sliding minima in one pass, their queues
// in `queues`.
void windowLeast(std::span<const double> cost, std::span<const double> x, int q, int shift, std::span<int> least,
                 std::span<int> leftmost, std::span<int> rightmost, std::span<int> queues)
{
    const int n = static_cast<int>(cost.size());
    const int outputs = static_cast<int>(least.size());
    int* const byCost = queues.data();
    int* const byLeft = byCost + n;
    int* const byRight = byLeft + n;
    int costHead = 0, costTail = 0, leftHead = 0, leftTail = 0, rightHead = 0, rightTail = 0;
    int pushed = 0;
    for (int k = 0; k < outputs; ++k) {
        for (; pushed < n && pushed <= k + shift + q; ++pushed) {
            const double c = cost[static_cast<std::size_t>(pushed)];
            if (c == kInfinity)
                continue;
            const double at = x[static_cast<std::size_t>(pushed)];
            while (costTail > costHead && cost[static_cast<std::size_t>(byCost[costTail - 1])] > c)
                --costTail;
            byCost[costTail++] = pushed;
            while (leftTail > leftHead && x[static_cast<std::size_t>(byLeft[leftTail - 1])] > at)
                --leftTail;
            byLeft[leftTail++] = pushed;
            while (rightTail > rightHead && -x[static_cast<std::size_t>(byRight[rightTail - 1])] > -at)
                --rightTail;
            byRight[rightTail++] = pushed;
        }
        const int first = k + shift - q;
        while (costTail > costHead && byCost[costHead] < first)
            ++costHead;
        while (leftTail > leftHead && byLeft[leftHead] < first)
            ++leftHead;
        while (rightTail > rightHead && byRight[rightHead] < first)
            ++rightHead;
        least[static_cast<std::size_t>(k)] = costTail > costHead ? byCost[costHead] : -1;
        leftmost[static_cast<std::size_t>(k)] = leftTail > leftHead ? byLeft[leftHead] : -1;
        rightmost[static_cast<std::size_t>(k)] = rightTail > rightHead ? byRight[rightHead] : -1;
    }
}

// The headings centre + k·δ (k = −below … above) and their steps.
struct HeadingGrid {
    int below = 0;
    std::vector<double> stepOf;  // by k + below
};

HeadingGrid headingGrid(double centre, double delta, int below, int above)
{
    HeadingGrid grid;
    grid.below = below;
    grid.stepOf.resize(static_cast<std::size_t>(below + above + 1));
    for (int k = 0; k < below + above + 1; ++k)
        grid.stepOf[static_cast<std::size_t>(k)] = std::tan(centre + (k - below) * delta);
    return grid;
}

// What each row holds: its positions lo … hi cut into bins, and the headings
// kLo … kLo + kCount − 1 of the grid.
struct RowCells {
    std::vector<double> lo, hi, binWidth;
    std::vector<int> bins, kLo, kCount;
};

// The route that ends in the least of the last row's cells (the first of equals):
// the way back from it gives each row's cell, and the positions are followed forward
// again from row 0 along the same headings, as the same sums.
std::vector<double> wayBack(const HeadingGrid& grid, const RowCells& rows, std::span<const double> lastTotals,
                            std::span<const double> lastLengths,
                            const std::vector<std::unique_ptr<std::int32_t[]>>& from)
{
    const int n = static_cast<int>(rows.lo.size());
    const auto& stepOf = grid.stepOf;
    const auto& kLo = rows.kLo;
    const auto& kCount = rows.kCount;
    std::size_t end = 0;
    for (std::size_t c = 1; c < lastTotals.size(); ++c)
        if (lastTotals[c] < lastTotals[end] ||
            (!lastLengths.empty() && lastTotals[c] == lastTotals[end] && lastLengths[c] < lastLengths[end]))
            end = c;
    std::vector<std::int32_t> path(static_cast<std::size_t>(n));
    std::int32_t at = static_cast<std::int32_t>(end);
    for (int i = n - 1; i >= 0; --i) {
        path[static_cast<std::size_t>(i)] = at;
        at = i > 0 ? from[static_cast<std::size_t>(i)][static_cast<std::size_t>(at)] : -1;
    }
    std::vector<double> route(static_cast<std::size_t>(n));
    route[0] = rows.lo[0] + (path[0] / kCount[0] + 0.5) * rows.binWidth[0];
    for (std::size_t i = 1; i < static_cast<std::size_t>(n); ++i)
        route[i] = route[i - 1] + stepOf[static_cast<std::size_t>(kLo[i] + path[i] % kCount[i])];
    return route;
}

// What the row measure pays: |Rad| at each row's position.
class RowCosts {
public:
    RowCosts(const Scene& scene, std::span<const std::vector<int>> sources)
        : scene_(scene)
        , sources_(sources)
        , field_(scene)
    {
    }
    void enterRow(int i)
    {
        field_.setRow(scene_, i == 0 ? 0.0 : -static_cast<double>(i), sources_[static_cast<std::size_t>(i)]);
    }
    double atStart(double at) { return costOf(field_(at)); }
    double step(int, double, double to) { return costOf(field_(to)); }
    bool neverNegative() const { return true; }
    static constexpr bool kShorterAmongEqual = false;  // the row measure's answers stay as they were

private:
    const Scene& scene_;
    std::span<const std::vector<int>> sources_;
    RowRadiation field_;
};

// What the path measure pays: the dose along each step, nothing at row 0.
class StepCosts {
public:
    explicit StepCosts(const PathCosts& costs) : costs_(costs) {}
    void enterRow(int) {}
    double atStart(double) { return 0.0; }
    double step(int i, double from, double to) { return costs_.dose(i, from, to); }
    bool neverNegative() const { return costs_.neverNegative; }
    static constexpr bool kShorterAmongEqual = true;

private:
    const PathCosts& costs_;
};

// The programme over the cells: a turn moves at most q headings.
template <class Costs>
std::optional<std::vector<double>> programme(Costs& costs, const HeadingGrid& grid, const RowCells& rows, int q,
                                             const Progress& progress)
{
    const int n = static_cast<int>(rows.lo.size());
    const auto& stepOf = grid.stepOf;
    const auto& bins = rows.bins;
    const auto& kLo = rows.kLo;
    const auto& kCount = rows.kCount;
    // A row's cells, bin by bin, each holding the heading that reached it: the least
    // total, its position, and the cell of the row before it came from (all rows kept,
    // for the way back). A cell's position and way back are read only where its total
    // is finite, and a bin none of whose cells is reached is passed over.
    const auto cellsOf = [&](std::size_t i) { return static_cast<std::size_t>(bins[i]) * kCount[i]; };
    std::size_t widestRow = 0;
    int mostHeadings = 0;
    for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) {
        widestRow = std::max(widestRow, cellsOf(i));
        mostHeadings = std::max(mostHeadings, kCount[i]);
    }
    std::vector<double> total(widestRow, kInfinity), nextTotal(widestRow, kInfinity);
    // Where the costs ask for it, the length so far too: among equal totals the shorter way.
    constexpr bool byLength = Costs::kShorterAmongEqual;
    std::vector<double> length(byLength ? widestRow : 0, 0.0), nextLength(byLength ? widestRow : 0, 0.0);
    auto x = std::make_unique_for_overwrite<double[]>(widestRow);
    auto nextX = std::make_unique_for_overwrite<double[]>(widestRow);
    std::vector<char> live(static_cast<std::size_t>(bins[0]), 0), nextLive;
    std::vector<std::unique_ptr<std::int32_t[]>> from(static_cast<std::size_t>(n));
    costs.enterRow(0);
    for (int b = 0; b < bins[0]; ++b) {
        const double at = rows.lo[0] + (b + 0.5) * rows.binWidth[0];
        if (!(at >= rows.lo[0] && at <= rows.hi[0]))
            continue;
        const double cost = costs.atStart(at);
        live[static_cast<std::size_t>(b)] = 1;
        for (int k = 0; k < kCount[0]; ++k) {
            total[static_cast<std::size_t>(b) * kCount[0] + k] = cost;
            x[static_cast<std::size_t>(b) * kCount[0] + k] = at;
        }
    }

    // From each bin, a heading is reached from the least total within a turn, and from
    // the leftmost and the rightmost position within a turn, so that the positions a
    // bin holds still fan out.
    std::vector<int> least, leftmost, rightmost, queues(3 * static_cast<std::size_t>(mostHeadings));
    for (int i = 0; i + 1 < n; ++i) {
        progress(i, n);
        const std::size_t now = static_cast<std::size_t>(i), next = now + 1;
        const double lo = rows.lo[next], hi = rows.hi[next], width = rows.binWidth[next];
        const int nb = bins[next], headings = kCount[now], nextHeadings = kCount[next];
        std::fill_n(nextTotal.begin(), cellsOf(next), kInfinity);
        if constexpr (byLength)
            std::fill_n(nextLength.begin(), cellsOf(next), kInfinity);
        nextLive.assign(static_cast<std::size_t>(nb), 0);
        from[next] = std::make_unique_for_overwrite<std::int32_t[]>(cellsOf(next));
        std::int32_t* const came = from[next].get();
        costs.enterRow(static_cast<int>(next));
        const bool neverNegative = costs.neverNegative();
        const auto relax = [&](std::size_t source, int t) {
            const double to = x[source] + stepOf[static_cast<std::size_t>(kLo[next] + t)];
            if (!(to >= lo && to <= hi))
                return;
            const double place = width > 0 ? std::floor((to - lo) / width) : 0.0;  // a row of one point: one bin
            const int b2 = static_cast<int>(std::clamp(place, 0.0, double(nb - 1)));
            const std::size_t target = static_cast<std::size_t>(b2) * nextHeadings + t;
            // Where a cost is never below 0, a total already as high cannot win.
            if constexpr (byLength) {
                if (neverNegative && (total[source] > nextTotal[target] ||
                                      (total[source] == nextTotal[target] && !(length[source] < nextLength[target]))))
                    return;
            } else if (neverNegative && !(total[source] < nextTotal[target])) {
                return;
            }
            const double sum = costs.step(i, x[source], to) + total[source];
            double way = 0.0;
            if constexpr (byLength) {
                const double step = to - x[source];
                way = length[source] + std::sqrt(step * step + 1.0);  // a tie-break: sqrt is enough
            }
            if (sum < nextTotal[target] || (byLength && sum == nextTotal[target] && way < nextLength[target])) {
                nextTotal[target] = sum;
                if constexpr (byLength)
                    nextLength[target] = way;
                nextX[target] = to;
                came[target] = static_cast<std::int32_t>(source);
                nextLive[static_cast<std::size_t>(b2)] = 1;
            }
        };
        // Row 0 has no heading to keep: its cells leave along their own heading.
        const int window = i == 0 ? 0 : q;
        least.resize(static_cast<std::size_t>(nextHeadings));
        leftmost.resize(least.size());
        rightmost.resize(least.size());
        for (int b = 0; b < bins[now]; ++b) {
            if (!live[static_cast<std::size_t>(b)])
                continue;
            const std::size_t row = static_cast<std::size_t>(b) * headings;
            const auto rowTotals = std::span<const double>(total).subspan(row, static_cast<std::size_t>(headings));
            const auto xs = std::span<const double>(x.get() + row, static_cast<std::size_t>(headings));
            windowLeast(rowTotals, xs, window, kLo[next] - kLo[now], least, leftmost, rightmost, queues);
            for (int t = 0; t < nextHeadings; ++t) {
                const int j = least[static_cast<std::size_t>(t)];
                if (j < 0)
                    continue;
                relax(row + static_cast<std::size_t>(j), t);
                const int l = leftmost[static_cast<std::size_t>(t)], r = rightmost[static_cast<std::size_t>(t)];
                if (l != j)
                    relax(row + static_cast<std::size_t>(l), t);
                if (r != j && r != l)
                    relax(row + static_cast<std::size_t>(r), t);
            }
        }
        total.swap(nextTotal);
        length.swap(nextLength);
        x.swap(nextX);
        live.swap(nextLive);
        if (std::none_of(live.begin(), live.end(), [](char reached) { return reached != 0; }))
            return std::nullopt;
    }

    const std::size_t last = static_cast<std::size_t>(n) - 1;
    return wayBack(grid, rows, std::span<const double>(total).first(cellsOf(last)),
                   byLength ? std::span<const double>(length).first(cellsOf(last)) : std::span<const double>(), from);
}

}  // namespace

namespace {

// The grid and cells a programme runs on, and how many headings a turn may move.
struct Cells {
    HeadingGrid grid;
    RowCells rows;
    int q = 1;
};

std::optional<Cells> wholeCorridor(const Room& room, double centreHeading, double maxTurnDeg, const HeadingSteps& steps)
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
    const double cellCap = steps.statesPerRow > 0 ? static_cast<double>(steps.statesPerRow) : 1e5;
    const double most = std::min(double(kMostHeadings), cellCap) / 2;
    const int below = static_cast<int>(std::min(std::floor((centre + steepest) / delta), std::floor(most)));
    const int above = static_cast<int>(std::min(std::floor((steepest - centre) / delta), std::floor(most)));
    const int headings = below + above + 1;

    // The bins of a row: as many as the widest row takes, within what the cells allow
    // beside the headings.
    const int mostBins = static_cast<int>(std::clamp(std::floor(cellCap / headings), 1.0, 1e6));
    double widest = 0.0;
    for (int i = 0; i < n; ++i)
        widest = std::max(widest, room.hi[i] - room.lo[i]);
    const double wanted = steps.bin > 0 && std::isfinite(widest / steps.bin) ? std::ceil(widest / steps.bin) : 1.0;
    const int rowBins = static_cast<int>(std::clamp(wanted, 1.0, double(mostBins)));
    std::vector<int> bins(static_cast<std::size_t>(n), rowBins);
    std::vector<double> binWidth(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        binWidth[static_cast<std::size_t>(i)] = (room.hi[i] - room.lo[i]) / rowBins;

    RowCells cells{room.lo,
                   room.hi,
                   std::move(binWidth),
                   std::move(bins),
                   std::vector<int>(static_cast<std::size_t>(n), 0),
                   std::vector<int>(static_cast<std::size_t>(n), headings)};
    return Cells{headingGrid(centre, delta, below, above), std::move(cells), q};
}

std::optional<Cells> nearRoute(const Room& room, std::span<const double> route, double maxTurnDeg, int perLimit,
                               double bin, double reach, int headingReach, int effort)
{
    const int n = static_cast<int>(room.lo.size());
    const int q = std::max(1, perLimit);
    const int band = std::max(0, headingReach);
    const double delta = maxTurnDeg / kDegreesPerRadian * (1 - kRoundingMargin) / q;
    if (n < 2 || route.size() != static_cast<std::size_t>(n) || !(delta > 0) || !std::isfinite(delta) || !(bin > 0) ||
        !(reach >= 0) || !std::isfinite(reach))
        return std::nullopt;
    // Each row's heading on the grid about the first one, and the grid's extent.
    std::vector<double> heading(static_cast<std::size_t>(n));
    for (std::size_t i = 1; i < heading.size(); ++i)
        heading[i] = std::atan(route[i] - route[i - 1]);
    heading[0] = heading[1];
    if (!std::all_of(heading.begin(), heading.end(), [](double h) { return std::isfinite(h); }))
        return std::nullopt;
    const double centre = heading[0];
    const double steepest = kSteepest;
    // Tiny limits have very many grid steps to the steepest heading: they count only
    // as far as a band can reach.
    const double farthest = double(kMostHeadings) * 100;
    const double floorK = std::max(std::ceil((-steepest - centre) / delta), -farthest);
    const double ceilK = std::min(std::floor((steepest - centre) / delta), farthest);
    RowCells cells;
    cells.kLo.resize(static_cast<std::size_t>(n));
    cells.kCount.resize(static_cast<std::size_t>(n));
    int lowest = 0, highest = 0;
    for (std::size_t i = 0; i < heading.size(); ++i) {
        const double k = std::round((heading[i] - centre) / delta);
        if (!(std::fabs(k) <= farthest) || !(floorK <= ceilK))
            return std::nullopt;  // a heading beyond the grid's reach: no band to follow it in
        const int lo = static_cast<int>(std::clamp(k - band, floorK, ceilK));
        const int hi = static_cast<int>(std::clamp(k + band, floorK, ceilK));
        cells.kLo[i] = lo;
        cells.kCount[i] = hi - lo + 1;
        lowest = std::min(lowest, lo);
        highest = std::max(highest, hi);
    }
    if (highest - lowest >= kMostHeadings)
        return std::nullopt;  // headings too far apart for one grid
    for (int& k : cells.kLo)
        k -= lowest;  // the grid's index starts at its lowest heading
    // As the programme over the whole corridor: the way back keeps 4 bytes a cell.
    const double mostCells = std::clamp(std::max(1, effort) * 3e7 / n, 1.0, 1e6);
    for (std::size_t i = 0; i < heading.size(); ++i) {
        const double lo = std::max(room.lo[i], route[i] - reach), hi = std::min(room.hi[i], route[i] + reach);
        if (!(lo <= hi))
            return std::nullopt;
        const double wanted = std::isfinite((hi - lo) / bin) ? std::ceil((hi - lo) / bin) : 1.0;
        const double most = std::floor(mostCells / cells.kCount[i]);
        const int bins = static_cast<int>(std::clamp(wanted, 1.0, std::max(1.0, most)));
        cells.lo.push_back(lo);
        cells.hi.push_back(hi);
        cells.bins.push_back(bins);
        cells.binWidth.push_back((hi - lo) / bins);
    }
    return Cells{headingGrid(centre, delta, -lowest, highest), std::move(cells), q};
}

template <class Costs>
std::optional<std::vector<double>> run(Costs& costs, const std::optional<Cells>& cells, const Progress& progress)
{
    if (!cells)
        return std::nullopt;
    return programme(costs, cells->grid, cells->rows, cells->q, progress);
}

}  // namespace

std::optional<std::vector<double>> leastThroughHeadings(const Scene& scene, std::span<const std::vector<int>> sources,
                                                        const Room& room, double centreHeading, double maxTurnDeg,
                                                        const HeadingSteps& steps, const Progress& progress)
{
    RowCosts costs(scene, sources);
    return run(costs, wholeCorridor(room, centreHeading, maxTurnDeg, steps), progress);
}

std::optional<std::vector<double>> leastThroughHeadings(const PathCosts& path, const Room& room, double centreHeading,
                                                        double maxTurnDeg, const HeadingSteps& steps,
                                                        const Progress& progress)
{
    StepCosts costs(path);
    return run(costs, wholeCorridor(room, centreHeading, maxTurnDeg, steps), progress);
}

std::optional<std::vector<double>> leastNearRoute(const Scene& scene, std::span<const std::vector<int>> sources,
                                                  const Room& room, std::span<const double> route, double maxTurnDeg,
                                                  int perLimit, double bin, double reach, int headingReach, int effort,
                                                  const Progress& progress)
{
    RowCosts costs(scene, sources);
    return run(costs, nearRoute(room, route, maxTurnDeg, perLimit, bin, reach, headingReach, effort), progress);
}

std::optional<std::vector<double>> leastNearRoute(const PathCosts& path, const Room& room,
                                                  std::span<const double> route, double maxTurnDeg, int perLimit,
                                                  double bin, double reach, int headingReach, int effort,
                                                  const Progress& progress)
{
    StepCosts costs(path);
    return run(costs, nearRoute(room, route, maxTurnDeg, perLimit, bin, reach, headingReach, effort), progress);
}
