#include "optimal/turn_grid.h"

#include "optimal/pair_programme.h"
#include "optimal/turn_slack.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
// Rows between two looks at progress in the programme.
constexpr int kRowsPerReport = 8;

}  // namespace

void Grid::indexLattice()
{
    lattice.assign(points.size(), {});
    if (!(spacing > 0) || !std::isfinite(spacing)) {  // no lattice: every point is off it
        for (std::size_t i = 0; i < points.size(); ++i)
            lattice[i].assign(points[i].size(), kOffLattice);
        return;
    }
    for (std::size_t i = 0; i < points.size(); ++i)
        for (const double x : points[i]) {
            const double j = std::round((x - origin) / spacing);
            const bool on = std::fabs(j) < 1e15 && origin + j * spacing == x;
            lattice[i].push_back(on ? static_cast<std::int64_t>(j) : kOffLattice);
        }
}

void appendLattice(std::vector<double>& points, double origin, double step, double first, double last, double most,
                   double lo, double hi)
{
    for (double t = 0; t <= most && first + t <= last; ++t) {
        const double x = origin + (first + t) * step;
        if (x >= lo && x <= hi)
            points.push_back(x);
    }
}

namespace {

// The heading from a point of one row to a point of the next: atan of the step, from
// a table where both lie on the grid's lattice and the steps are few.
class HeadingTable {
public:
    explicit HeadingTable(const Grid& g) : m_grid(g)
    {
        const auto& lat = g.lattice;
        if (lat.size() != g.points.size() || lat.empty())
            return;
        constexpr std::int64_t kMostSteps = 1 << 16;
        std::int64_t widest = -1;  // none until two rows hold lattice points
        std::int64_t lo0 = 0, hi0 = -1;
        for (std::size_t i = 0; i < lat.size(); ++i) {
            std::int64_t lo = 0, hi = -1;
            for (const std::int64_t j : lat[i])
                if (j != Grid::kOffLattice) {
                    lo = hi < lo ? j : std::min(lo, j);
                    hi = std::max(hi, j);
                }
            if (lat[i].size() != g.points[i].size())
                return;
            if (i > 0 && hi >= lo && hi0 >= lo0)
                widest = std::max({widest, hi - lo0, hi0 - lo});
            if (widest > kMostSteps)
                return;
            lo0 = lo;
            hi0 = hi;
        }
        if (widest < 0)
            return;
        m_reach = widest;
        m_atan.resize(static_cast<std::size_t>(2 * widest + 1));
        for (std::int64_t k = -widest; k <= widest; ++k)
            m_atan[static_cast<std::size_t>(k + widest)] = std::atan(static_cast<double>(k) * g.spacing);
    }
    bool used() const { return !m_atan.empty(); }
    // From point p of row a to point q of row b = a + 1.
    double operator()(int a, std::size_t p, int b, std::size_t q) const
    {
        if (used()) {
            const std::int64_t jp = m_grid.lattice[static_cast<std::size_t>(a)][p];
            const std::int64_t jq = m_grid.lattice[static_cast<std::size_t>(b)][q];
            if (jp != Grid::kOffLattice && jq != Grid::kOffLattice)
                return m_atan[static_cast<std::size_t>(jq - jp + m_reach)];
        }
        return std::atan(m_grid.points[static_cast<std::size_t>(b)][q] - m_grid.points[static_cast<std::size_t>(a)][p]);
    }

private:
    const Grid& m_grid;
    std::int64_t m_reach = 0;
    std::vector<double> m_atan;
};

}  // namespace

namespace {

// The pairs of rows 0 and 1, at [q · K(0) + p]: their cost and heading.
void firstPairs(const Grid& g, const HeadingTable& table, std::vector<double>& value, std::vector<double>& heading)
{
    const auto& g0 = g.points[0];
    const auto& g1 = g.points[1];
    value.resize(g0.size() * g1.size());
    heading.resize(value.size());
    for (std::size_t q = 0; q < g1.size(); ++q)
        for (std::size_t p = 0; p < g0.size(); ++p) {
            value[q * g0.size() + p] = g.cost[0][p] + g.cost[1][q];
            heading[q * g0.size() + p] = table(0, p, 1, q);
        }
}

}  // namespace

// The least total through the grid: the state is a pair of grid points on rows i − 1
// and i; a pair (p, q) goes on to (q, r) when the turn at row i keeps the limit.
// For a fixed q the heading into row i falls as p rises, so the p a given r allows
// form a run, and both ends of the run rise as r falls: a sliding minimum over p
// answers every r of a q at once, O(K²) per row instead of O(K³).
std::optional<std::vector<double>> leastThroughGrid(const Grid& g, double maxTurnDeg, const Progress& progress)
{
    const auto& grid = g.points;
    const auto& cost = g.cost;
    const int n = static_cast<int>(grid.size());
    if (n < 3)
        return std::nullopt;
    const HeadingTable table(g);
    // Table headings may differ from the route's own by rounding: the programme keeps a
    // hair inside the limit, and the route found is checked with its own headings.
    const double limit = table.used() ? maxTurnDeg * (1 - kTableTurnSlack) : maxTurnDeg;
    std::vector<std::size_t> sizes;
    for (const auto& row : grid)
        sizes.push_back(row.size());
    PairTrail trail(sizes);
    // Pair values and headings, indexed [q · K(i−1) + p].
    std::vector<double> value, nextValue, heading, nextHeading, out;
    std::vector<std::size_t> window;
    firstPairs(g, table, value, heading);
    for (int i = 1; i + 1 < n; ++i) {
        const std::size_t kp = sizes[i - 1], kq = sizes[i], kr = sizes[i + 1];
        const auto& cr = cost[static_cast<std::size_t>(i + 1)];
        // Every entry is written below: no clearing first.
        nextValue.resize(kr * kq);
        nextHeading.resize(kr * kq);
        out.resize(kr);
        PairTrail::Index* back = trail.stage(i + 1);
        const PairTrail::Index* reached = i >= 2 ? trail.stage(i) : nullptr;
        for (std::size_t q = 0; q < kq; ++q) {
            const double* v = &value[q * kp];
            const PairTrail::Index* via = reached ? reached + q * kp : nullptr;
            for (std::size_t r = 0; r < kr; ++r) {
                out[r] = table(i, q, i + 1, r);
                nextHeading[r * kq + q] = out[r];
            }
            leastAllowed(
                &heading[q * kp], kp, out.data(), kr, v, limit, window,
                [&](std::size_t p) { return !via || via[p] != PairTrail::kUnreached; },
                [&](std::size_t r, std::size_t p) {
                    nextValue[r * kq + q] = p == kNone ? kInfinity : v[p] + cr[r];
                    back[r * kq + q] = p == kNone ? PairTrail::kUnreached : static_cast<PairTrail::Index>(p);
                });
        }
        value.swap(nextValue);
        heading.swap(nextHeading);
        if (i % kRowsPerReport == 0)
            progress(i, n);
    }

    // The best last pair that a route reaches.
    const PairTrail::Index* last = trail.stage(static_cast<std::size_t>(n - 1));
    const std::size_t bestPair = leastPair(value, [&](std::size_t s) { return last[s] != PairTrail::kUnreached; });
    if (bestPair == kNone)
        return std::nullopt;
    const std::vector<std::size_t> pick = trail.trace(bestPair);
    std::vector<double> x(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        x[static_cast<std::size_t>(i)] = grid[static_cast<std::size_t>(i)][pick[static_cast<std::size_t>(i)]];
    return x;
}
