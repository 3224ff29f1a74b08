#include "optimal/turn_limited.h"

#include "geometry/corridor.h"
#include "geometry/measures.h"
#include "geometry/row_radiation.h"
#include "geometry/row_sources.h"
#include "optimal/corridor_room.h"
#include "optimal/least_steps.h"
#include "optimal/linear_programme.h"
#include "optimal/optimal_smooth.h"
#include "optimal/row_positions.h"
#include "optimal/turn_grid.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
// The lattice holds at most this many points across the widest row, and fewer when
// the pairs of all rows would pass kMostPairs (memory: two bytes a pair).
constexpr int kMostLattice = 256;
constexpr int kLeastLattice = 8;
constexpr double kMostPairs = 2.0e7;
// A row's grid takes at most this many spans of least radiation (their ends and
// middles), fewer on scenes with very many rows.
constexpr std::size_t kMostLeastSpans = 32;
// Predecessors are indexed by 16 bits; this one marks a pair no route reaches.
constexpr std::uint16_t kUnreached = 0xFFFF;
constexpr std::size_t kMostGridPoints = kUnreached;
// The refinement: steps at most, and the trust region's start and end in lattice spacings.
constexpr int kRefinements = 40;
constexpr double kFirstStep = 4.0;
constexpr double kLastStep = 1e-6;
// Linearised turns are held this share inside the limit, so that the true turns,
// which bend away from their linearisation, still keep it after a short move.
constexpr double kTurnSlack = 1e-7;
// Knot programmes: straight runs of this many rows, knots on a lattice of this share
// of the grid's spacing, at most this many points a knot.
constexpr int kKnotBlocks[] = {4, 16, 64};
constexpr double kKnotSpacingShare = 1.0;
constexpr double kMostKnotPoints = 399;
// Grids of the lattice asked for, and of half and a quarter as many points.
constexpr int kGridLevels = 3;
// The banded refinement: each level's lattice is this many times finer, its band
// reaches this many of its points either side of the route, with a few passes a level.
constexpr int kBandLevels = 3;
constexpr double kBandRatio = 8.0;
constexpr int kBandHalfWidth = 24;
constexpr int kBandPasses = 2;
// Rows between two looks at progress in the programme.
constexpr int kRowsPerReport = 8;

// |Rad| where a cost is compared: NaN, which compares with nothing, counts as +∞.
double costOf(double rad)
{
    const double a = std::fabs(rad);
    return std::isnan(a) ? kInfinity : a;
}

bool keepsLimit(std::span<const double> x, double maxTurnDeg)
{
    return sharpestTurnDeg(x) <= maxTurnDeg;
}

// Appends the points origin + j·step of the lattice for j from first to last (at most
// most + 1 of them) that lie within lo … hi.
void appendLattice(std::vector<double>& points, double origin, double step, double first, double last, double most,
                   double lo, double hi)
{
    for (double t = 0; t <= most && first + t <= last; ++t) {
        const double x = origin + (first + t) * step;
        if (x >= lo && x <= hi)
            points.push_back(x);
    }
}

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// The turn at one row, for one point of it: in[p] is the heading from the point p of
// the row before (falling as p rises), out[r] the heading to the point r of the row
// after (rising with r). For every r, take(r, p) hears the p of least value v[p] among
// those usable(p) whose turn out[r] − in[p] keeps the limit (degrees), or kNone. Those p
// form a run whose ends rise as r falls, so a sliding minimum over p answers every r
// at once: O(kp + kr) instead of O(kp · kr). Ties go to the lower p.
template <class Usable, class Take>
void leastAllowed(const double* in, std::size_t kp, const double* out, std::size_t kr, const double* v, double limit,
                  std::vector<std::size_t>& window, Usable usable, Take take)
{
    window.resize(kp);
    std::size_t head = 0, tail = 0, next = 0;  // window[head … tail): candidates whose values rise
    for (std::size_t r = kr; r-- > 0;) {
        for (; next < kp && (out[r] - in[next]) * kDegreesPerRadian <= limit; ++next) {
            if (!usable(next))
                continue;
            while (tail > head && v[window[tail - 1]] > v[next])
                --tail;
            window[tail++] = next;
        }
        while (tail > head && (out[r] - in[window[head]]) * kDegreesPerRadian < -limit)
            ++head;
        take(r, tail > head ? window[head] : kNone);
    }
}


}  // namespace

using Check = std::function<void()>;

struct TurnLimitedSearch::Data {
    const Scene& scene;
    int rows = 0;
    Room room;
    Frame frame;
    std::vector<std::vector<int>> sources;   // the sources reaching each row, in index order
    std::vector<Grid> grids;  // the finest first
    double origin = 0.0;  // the lattice's point 0
    std::vector<double> left, right;  // the corridor
    std::vector<double> least, smooth;
    double smallestDeg = 0.0;
    double spacing = 0.0;
    double bound = 0.0;

    explicit Data(const Scene& s) : scene(s) {}

    double rowAbsolute(int i, double x) const
    {
        return std::fabs(Rad(scene, sources[static_cast<std::size_t>(i)], x, -i));
    }
    double total(std::span<const double> x) const
    {
        double sum = 0.0;
        for (int i = 0; i < rows; ++i)
            sum = rowAbsolute(i, x[static_cast<std::size_t>(i)]) + sum;
        return sum;
    }
    // d|Rad|/dx at x on row i, 0 at a cone's apex and where Rad is 0.
    double slopeOf(int i, double x) const
    {
        double rad = 0.0, slope = 0.0;
        const double y = -i;
        for (const int s : sources[static_cast<std::size_t>(i)]) {
            const double dy = scene.YR[s] + y;
            const double dx = x - scene.XR[s];
            const double d = std::sqrt(dy * dy + dx * dx);
            if (d < scene.RR[s]) {
                rad += scene.RR[s] - d;
                if (d > 0)
                    slope -= dx / d;
            }
        }
        if (rad == 0 || !std::isfinite(slope))
            return 0.0;
        return rad > 0 ? slope : -slope;
    }

    // |Rad| at each point, as the programme compares it.
    std::vector<double> costsOf(int i, std::vector<double>& points, RowRadiation& field) const;
    std::vector<double> bandRefine(std::vector<double> x, double spacing, double maxTurnDeg, const Check& check) const;
    TurnLimitedRoute refine(std::vector<double> x, double maxTurnDeg, const Check& check) const;
    std::optional<TurnLimitedRoute> solveAlone(double maxTurnDeg, const Check& check) const;
    std::optional<std::vector<double>> leastThroughKnots(int blockRows, double maxTurnDeg, const Check& check) const;
    TurnLimitedRoute result(std::vector<double> x) const
    {
        TurnLimitedRoute r;
        r.total = total(x);
        r.sharpestTurnDeg = sharpestTurnDeg(x);
        r.route = std::move(x);
        return r;
    }
};

void Grid::indexLattice()
{
    lattice.assign(points.size(), {});
    if (!(spacing > 0) || !std::isfinite(spacing))
        return;
    for (std::size_t i = 0; i < points.size(); ++i)
        for (const double x : points[i]) {
            const double j = std::round((x - origin) / spacing);
            const bool on = std::fabs(j) < 1e15 && origin + j * spacing == x;
            lattice[i].push_back(on ? static_cast<std::int64_t>(j) : kOffLattice);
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
        std::int64_t widest = 0;
        std::int64_t lo0 = 0, hi0 = -1;
        for (std::size_t i = 0; i < lat.size(); ++i) {
            std::int64_t lo = 0, hi = -1;
            for (const std::int64_t j : lat[i])
                if (j != Grid::kOffLattice) {
                    lo = hi < lo ? j : std::min(lo, j);
                    hi = std::max(hi, j);
                }
            if (i > 0 && hi >= lo && hi0 >= lo0)
                widest = std::max({widest, hi - lo0, hi0 - lo});
            if (widest > kMostSteps)
                return;
            lo0 = lo;
            hi0 = hi;
        }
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

// The least total through the grid: the state is a pair of grid points on rows i − 1
// and i; a pair (p, q) goes on to (q, r) when the turn at row i keeps the limit.
// For a fixed q the heading into row i falls as p rises, so the p a given r allows
// form a run, and both ends of the run rise as r falls: a sliding minimum over p
// answers every r of a q at once, O(K²) per row instead of O(K³).
std::optional<std::vector<double>> leastThroughGrid(const Grid& g, double maxTurnDeg, const std::function<void()>& check)
{
    const auto& grid = g.points;
    const auto& cost = g.cost;
    const int n = static_cast<int>(grid.size());
    if (n < 3)
        return std::nullopt;
    const HeadingTable table(g);
    // Table headings may differ from the route's own by rounding (a few units in the
    // last place of x): the programme keeps a hair inside the limit, and the route
    // found is checked with its own headings.
    const double limit = table.used() ? maxTurnDeg * (1 - 1e-12) : maxTurnDeg;
    // The predecessors of every row's pairs, in one buffer per thread that is kept
    // between calls: fresh memory for each would be most of the work.
    std::vector<std::size_t> offset(static_cast<std::size_t>(n) + 1, 0);
    for (int i = 1; i < n; ++i)
        offset[static_cast<std::size_t>(i) + 1] =
            offset[static_cast<std::size_t>(i)] + grid[static_cast<std::size_t>(i - 1)].size() * grid[static_cast<std::size_t>(i)].size();
    thread_local std::vector<std::uint16_t> buffer;
    if (buffer.size() < offset.back())
        buffer.resize(offset.back());
    const auto from = [&](int i) { return buffer.data() + offset[static_cast<std::size_t>(i)]; };
    // Pair values and headings, indexed [q · K(i−1) + p].
    std::vector<double> value, nextValue, heading, nextHeading, out;
    std::vector<std::size_t> window;
    {
        const auto& g0 = grid[0];
        const auto& g1 = grid[1];
        value.resize(g0.size() * g1.size());
        heading.resize(value.size());
        for (std::size_t q = 0; q < g1.size(); ++q)
            for (std::size_t p = 0; p < g0.size(); ++p) {
                value[q * g0.size() + p] = cost[0][p] + cost[1][q];
                heading[q * g0.size() + p] = table(0, p, 1, q);
            }
    }
    for (int i = 1; i + 1 < n; ++i) {
        const auto& gp = grid[static_cast<std::size_t>(i - 1)];
        const auto& gq = grid[static_cast<std::size_t>(i)];
        const auto& gr = grid[static_cast<std::size_t>(i + 1)];
        const auto& cr = cost[static_cast<std::size_t>(i + 1)];
        const std::size_t kp = gp.size(), kq = gq.size(), kr = gr.size();
        // Every entry is written below: no clearing first.
        nextValue.resize(kr * kq);
        nextHeading.resize(kr * kq);
        out.resize(kr);
        std::uint16_t* back = from(i + 1);
        const std::uint16_t* reached = i >= 2 ? from(i) : nullptr;
        for (std::size_t q = 0; q < kq; ++q) {
            const double* v = &value[q * kp];
            const std::uint16_t* via = reached ? reached + q * kp : nullptr;
            for (std::size_t r = 0; r < kr; ++r) {
                out[r] = table(i, q, i + 1, r);
                nextHeading[r * kq + q] = out[r];
            }
            leastAllowed(
                &heading[q * kp], kp, out.data(), kr, v, limit, window,
                [&](std::size_t p) { return !via || via[p] != kUnreached; },
                [&](std::size_t r, std::size_t p) {
                    nextValue[r * kq + q] = p == kNone ? kInfinity : v[p] + cr[r];
                    back[r * kq + q] = p == kNone ? kUnreached : static_cast<std::uint16_t>(p);
                });
        }
        value.swap(nextValue);
        heading.swap(nextHeading);
        if (check && i % kRowsPerReport == 0)
            check();
    }

    // The best last pair that a route reaches.
    const std::size_t kp = grid[static_cast<std::size_t>(n - 2)].size();
    const std::uint16_t* last = from(n - 1);
    std::size_t bestPair = value.size();
    for (std::size_t s = 0; s < value.size(); ++s) {
        if (n > 2 && last[s] == kUnreached)
            continue;
        if (bestPair == value.size() || value[s] < value[bestPair])
            bestPair = s;
    }
    if (bestPair == value.size())
        return std::nullopt;
    std::vector<double> x(static_cast<std::size_t>(n));
    std::size_t q = bestPair / kp, p = bestPair % kp;
    for (int i = n - 1; i >= 2; --i) {
        x[static_cast<std::size_t>(i)] = grid[static_cast<std::size_t>(i)][q];
        const std::size_t kBefore = grid[static_cast<std::size_t>(i - 1)].size();
        const std::size_t pp = from(i)[q * kBefore + p];
        q = p;
        p = pp;
    }
    x[1] = grid[1][q];
    x[0] = grid[0][p];
    return x;
}

// Sorts the points, keeps those strictly inside the corridor once each, and gives
// their costs.
std::vector<double> TurnLimitedSearch::Data::costsOf(int i, std::vector<double>& points, RowRadiation& field) const
{
    const double lo = left[static_cast<std::size_t>(i)], hi = right[static_cast<std::size_t>(i)];
    std::erase_if(points, [&](double x) { return !(x > lo && x < hi); });  // NaN goes too
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());
    if (points.empty())
        points.push_back(middle(room.lo[i], room.hi[i]));
    if (points.size() > kMostGridPoints)  // cannot happen with the callers' caps; kept for the index width
        points.resize(kMostGridPoints);
    field.setRow(scene, -i, sources[static_cast<std::size_t>(i)]);
    std::vector<double> c;
    c.reserve(points.size());
    for (const double x : points)
        c.push_back(costOf(field(x)));
    return c;
}

// The programme again on finer lattices in a band about the route: every row's own
// position is in its band, so a route is always found and the total never rises,
// while the finer spacing lets the route bend where the coarse grid could not.
std::vector<double> TurnLimitedSearch::Data::bandRefine(std::vector<double> x, double spacing, double maxTurnDeg,
                                                        const Check& check) const
{
    if (rows < 3 || !(spacing > 0) || !std::isfinite(spacing))
        return x;
    RowRadiation field(scene);
    double best = total(x);
    double step = spacing;
    for (int level = 0; level < kBandLevels; ++level) {
        step /= kBandRatio;
        for (int pass = 0; pass < kBandPasses; ++pass) {
            Grid band;
            band.origin = origin;
            band.spacing = step;
            band.points.resize(static_cast<std::size_t>(rows));
            band.cost.resize(static_cast<std::size_t>(rows));
            for (int i = 0; i < rows; ++i) {
                auto& g = band.points[static_cast<std::size_t>(i)];
                g.push_back(x[static_cast<std::size_t>(i)]);
                const double centre = std::round((x[static_cast<std::size_t>(i)] - origin) / step);
                appendLattice(g, origin, step, centre - kBandHalfWidth, centre + kBandHalfWidth, 2 * kBandHalfWidth,
                              room.lo[i], room.hi[i]);
                band.cost[static_cast<std::size_t>(i)] = costsOf(i, g, field);
            }
            band.indexLattice();
            auto found = leastThroughGrid(band, maxTurnDeg, check);
            if (!found || !keepsLimit(*found, maxTurnDeg))
                break;
            const double t = total(*found);
            if (!(t < best))
                break;
            best = t;
            x = std::move(*found);
        }
    }
    return x;
}

// Sequential linear programmes: within a trust region, the move that most lowers the
// linearised total while the linearised turns keep the limit; taken only when the
// true total falls and the true turns keep the limit.
TurnLimitedRoute TurnLimitedSearch::Data::refine(std::vector<double> x, double maxTurnDeg, const Check& check) const
{
    const int n = rows;
    double best = total(x);
    if (n < 3 || !std::isfinite(best) || !(spacing > 0) || !std::isfinite(spacing))
        return result(std::move(x));
    const double limit = maxTurnDeg / kDegreesPerRadian * (1 - kTurnSlack);
    const double smallest = spacing * kLastStep;
    double step = spacing * kFirstStep;
    // Tiny coefficients are dropped rather than handed to the solver.
    auto usable = [](double v) { return std::fabs(v) < 1e-18 ? 0.0 : v; };
    std::vector<double> slope(static_cast<std::size_t>(n) - 1), head(slope.size());
    for (int k = 0; k < kRefinements && step > smallest; ++k) {
        if (check)
            check();
        LinearProgramme lp;
        for (int i = 0; i < n; ++i) {
            const double lo = std::max(std::min(room.lo[i], x[i]) - x[i], -step) / frame.scale;
            const double hi = std::min(std::max(room.hi[i], x[i]) - x[i], step) / frame.scale;
            lp.addColumn(lo, hi, usable(slopeOf(i, x[i]) * frame.scale));
        }
        for (int j = 0; j + 1 < n; ++j) {
            const double d = x[j + 1] - x[j];
            head[j] = std::atan(d);
            slope[j] = usable(frame.scale / (1 + d * d));
        }
        for (int i = 1; i + 1 < n; ++i) {
            // turn + slope[i]·(δ[i+1] − δ[i]) − slope[i−1]·(δ[i] − δ[i−1]) within ±limit
            const double turn = head[i] - head[i - 1];
            const int row = lp.addRow(-limit - turn, limit - turn);
            lp.set(row, i + 1, slope[i]);
            lp.set(row, i, usable(-slope[i] - slope[i - 1]));
            lp.set(row, i - 1, slope[i - 1]);
        }
        const auto solution = lp.minimise();
        bool taken = false;
        if (solution) {
            std::vector<double> moved(x);
            for (int i = 0; i < n; ++i)
                moved[i] += (*solution)[i] * frame.scale;
            for (int i = 0; i < n; ++i)  // never outside the room, nor further out than it was
                moved[i] = std::clamp(moved[i], std::min(room.lo[i], x[i]), std::max(room.hi[i], x[i]));
            const double movedTotal = total(moved);
            if (movedTotal < best && keepsLimit(moved, maxTurnDeg)) {
                x = std::move(moved);
                best = movedTotal;
                taken = true;
            }
        }
        step = taken ? step * 2 : step / 4;
    }
    return result(std::move(x));
}

TurnLimitedSearch::TurnLimitedSearch(const Scene& scene, int latticePoints, const Progress& progress)
{
    auto data = std::make_unique<Data>(scene);
    Data& d = *data;
    const CorridorRows corridor = corridorRows(scene);
    d.rows = scene.N + 1;
    const int n = d.rows;
    d.left = corridor.left;
    d.right = corridor.right;
    d.room = roomOf(corridor.left, corridor.right);
    d.frame = frameOf(corridor.left, corridor.right);

    // The least radioactive route without a limit, from each row's positions of least radiation.
    std::vector<std::vector<Span>> spans(static_cast<std::size_t>(n));
    {
        RowSources near(scene);
        d.sources.resize(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            const auto s = near.at(i);
            d.sources[static_cast<std::size_t>(i)].assign(s.begin(), s.end());
            spans[static_cast<std::size_t>(i)] =
                rowPositions(scene, s, i, corridor.left[i], corridor.right[i], 0.0, 0.0);
            if (progress)
                progress(i + 1, 2 * n);
        }
    }
    d.least = leastSquaredSteps(spans);
    d.smooth = optimalSmoothRoute(corridor.left, corridor.right).route;
    d.smallestDeg = sharpestTurnDeg(d.smooth);

    // The lattice: spacing from the widest row, shared by every row so that straight
    // runs of the same step stay on it.
    double widest = 0.0, origin = d.room.lo[0];
    for (int i = 0; i < n; ++i) {
        widest = std::max(widest, d.room.hi[i] - d.room.lo[i]);
        origin = std::min(origin, d.room.lo[i]);
    }
    // The points a row can afford, the spans of least radiation (three points each),
    // the ends and the smoothest route's point included.
    const double affordable = std::sqrt(kMostPairs / std::max(1, n - 1));
    const std::size_t spansTaken =
        std::clamp(static_cast<std::size_t>(affordable / 8), std::size_t{1}, kMostLeastSpans);
    double extras = 0.0;  // on an average row
    for (const auto& row : spans)
        extras += 3.0 * static_cast<double>(std::min(row.size(), spansTaken)) + 3.0;
    extras /= n;
    int lattice = latticePoints;
    if (lattice <= 0)
        lattice = static_cast<int>(
            std::clamp(std::floor(affordable - extras), double(kLeastLattice), double(kMostLattice)));
    lattice = std::max(lattice, 2);
    d.spacing = widest / (lattice - 1);
    const bool useLattice = std::isfinite(d.spacing) && d.spacing > 0;

    d.origin = origin;
    // The grids: the lattice asked for, and coarser ones for other starts (a coarse
    // lattice can take shapes a finer one misses once the refinements settle them).
    RowRadiation field(scene);
    for (int level = 0; level < kGridLevels; ++level) {
        const int points = std::max(2, (lattice - 1) / (1 << level) + 1);
        const double spacing = widest / (points - 1);
        const bool on = std::isfinite(spacing) && spacing > 0;
        Grid& grid = d.grids.emplace_back();
        grid.spacing = spacing;
        grid.origin = origin;
        grid.points.resize(static_cast<std::size_t>(n));
        grid.cost.resize(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            const double lo = d.room.lo[i], hi = d.room.hi[i];
            auto& g = grid.points[static_cast<std::size_t>(i)];
            g.push_back(lo);
            g.push_back(hi);
            if (on)
                appendLattice(g, origin, spacing, std::ceil((lo - origin) / spacing),
                              std::floor((hi - origin) / spacing), points, lo, hi);
            const auto& row = spans[static_cast<std::size_t>(i)];
            for (std::size_t s = 0; s < row.size() && s < spansTaken; ++s) {
                g.push_back(row[s].lo);
                g.push_back(row[s].hi);
                g.push_back(middle(row[s].lo, row[s].hi));
            }
            g.push_back(d.smooth[static_cast<std::size_t>(i)]);
            grid.cost[static_cast<std::size_t>(i)] = d.costsOf(i, g, field);
            if (progress && level == 0)
                progress(n + i + 1, 2 * n);
        }
        grid.indexLattice();
    }
    double reaching = 0.0;
    for (const auto& list : d.sources)
        reaching += static_cast<double>(list.size());
    d.bound = useLattice ? d.spacing / 2 * reaching : kInfinity;
    m = std::move(data);
}

TurnLimitedSearch::~TurnLimitedSearch() = default;

double TurnLimitedSearch::smallestFeasibleDeg() const { return m->smallestDeg; }
double TurnLimitedSearch::latticeSpacing() const { return m->spacing; }
double TurnLimitedSearch::totalBound() const { return m->bound; }
const std::vector<double>& TurnLimitedSearch::leastRoute() const { return m->least; }
const std::vector<double>& TurnLimitedSearch::smoothRoute() const { return m->smooth; }

// Routes straight between knot rows every blockRows rows: a turn happens at a knot
// only, and the heading between two knots is their x difference over the rows between
// them, so headings are blockRows times finer than the lattice's spacing per row.
// That is what small limits need. The state is a pair of knot positions; a run's cost
// (Σ |Rad| along it) depends on both its ends, which the programme takes as it comes.
std::optional<std::vector<double>> TurnLimitedSearch::Data::leastThroughKnots(int blockRows, double maxTurnDeg,
                                                                               const Check& check) const
{
    if (rows < 3 || !(spacing > 0) || !std::isfinite(spacing))
        return std::nullopt;
    std::vector<int> knots;
    for (int r = 0; r < rows - 1; r += blockRows)
        knots.push_back(r);
    knots.push_back(rows - 1);
    const std::size_t count = knots.size();
    if (count < 3)
        return std::nullopt;
    const double step = spacing * kKnotSpacingShare;
    std::vector<std::vector<double>> at(count);
    for (std::size_t b = 0; b < count; ++b) {
        const int r = knots[b];
        const double first = std::ceil((room.lo[r] - origin) / step), last = std::floor((room.hi[r] - origin) / step);
        auto& g = at[b];
        g.push_back(room.lo[r]);
        appendLattice(g, origin, step, first, last, kMostKnotPoints, room.lo[r], room.hi[r]);
        g.push_back(room.hi[r]);
        std::sort(g.begin(), g.end());
        g.erase(std::unique(g.begin(), g.end()), g.end());
    }
    // x on row knots[b] + t of the run from a to c.
    const auto along = [&](std::size_t b, double a, double c, int t) {
        const int length = knots[b + 1] - knots[b];
        return t == length ? c : a + (c - a) * t / length;
    };
    RowRadiation field(scene);
    // Σ |Rad| of the run from each a to each c, the start row left out; +∞ where it leaves the room.
    std::vector<double> run;
    const auto runCosts = [&](std::size_t b) {
        const auto& ga = at[b];
        const auto& gc = at[b + 1];
        run.assign(ga.size() * gc.size(), 0.0);
        for (int r = knots[b] + 1; r <= knots[b + 1]; ++r) {
            field.setRow(scene, -r, sources[static_cast<std::size_t>(r)]);
            for (std::size_t a = 0; a < ga.size(); ++a)
                for (std::size_t c = 0; c < gc.size(); ++c) {
                    double& sum = run[a * gc.size() + c];
                    const double x = along(b, ga[a], gc[c], r - knots[b]);
                    sum = x >= room.lo[r] && x <= room.hi[r] ? costOf(field(x)) + sum : kInfinity;
                }
        }
    };
    const double limit = maxTurnDeg * (1 - 1e-9);  // headings from run slopes, not the rows' own
    const auto slope = [&](std::size_t b, double a, double c) {
        return std::atan((c - a) / (knots[b + 1] - knots[b]));
    };
    // value[q · K(b−1) + p]: the least cost up to knot b through p at knot b − 1 and q at b.
    std::vector<double> value, nextValue, in, out;
    std::vector<std::vector<std::uint32_t>> back(count);
    std::vector<std::size_t> window;
    {
        const auto& g0 = at[0];
        const auto& g1 = at[1];
        field.setRow(scene, -knots[0], sources[static_cast<std::size_t>(knots[0])]);
        std::vector<double> first;
        for (const double x : g0)
            first.push_back(costOf(field(x)));
        runCosts(0);
        value.resize(g0.size() * g1.size());
        for (std::size_t q = 0; q < g1.size(); ++q)
            for (std::size_t p = 0; p < g0.size(); ++p)
                value[q * g0.size() + p] = first[p] + run[p * g1.size() + q];
    }
    for (std::size_t b = 1; b + 1 < count; ++b) {
        const auto& gp = at[b - 1];
        const auto& gq = at[b];
        const auto& gr = at[b + 1];
        runCosts(b);
        const std::size_t kp = gp.size(), kq = gq.size(), kr = gr.size();
        nextValue.assign(kr * kq, kInfinity);
        back[b + 1].assign(kr * kq, UINT32_MAX);
        in.resize(kp);
        out.resize(kr);
        for (std::size_t q = 0; q < kq; ++q) {
            for (std::size_t p = 0; p < kp; ++p)
                in[p] = slope(b - 1, gp[p], gq[q]);
            for (std::size_t r = 0; r < kr; ++r)
                out[r] = slope(b, gq[q], gr[r]);
            const double* v = &value[q * kp];
            leastAllowed(
                in.data(), kp, out.data(), kr, v, limit, window, [&](std::size_t p) { return v[p] < kInfinity; },
                [&](std::size_t r, std::size_t p) {
                    const double c = run[q * kr + r];
                    if (p != kNone && c < kInfinity) {
                        nextValue[r * kq + q] = v[p] + c;
                        back[b + 1][r * kq + q] = static_cast<std::uint32_t>(p);
                    }
                });
        }
        value.swap(nextValue);
        if (check)
            check();
    }
    const std::size_t kp = at[count - 2].size();
    std::size_t bestPair = value.size();
    for (std::size_t s = 0; s < value.size(); ++s)
        if (value[s] < kInfinity && (bestPair == value.size() || value[s] < value[bestPair]))
            bestPair = s;
    if (bestPair == value.size())
        return std::nullopt;
    std::vector<std::size_t> pick(count);
    pick[count - 1] = bestPair / kp;
    pick[count - 2] = bestPair % kp;
    for (std::size_t b = count - 1; b >= 2; --b)
        pick[b - 2] = back[b][pick[b] * at[b - 1].size() + pick[b - 1]];
    std::vector<double> x(static_cast<std::size_t>(rows));
    for (std::size_t b = 0; b + 1 < count; ++b)
        for (int r = knots[b]; r <= knots[b + 1]; ++r)
            x[static_cast<std::size_t>(r)] = along(b, at[b][pick[b]], at[b + 1][pick[b + 1]], r - knots[b]);
    return x;
}

// One limit on its own: the routes of each grid, of each knot programme and the
// smoothest route (where they keep the limit), each settled by the finer bands and
// the linear programmes; the least total of them. check() is called now and then and
// may throw Cancelled.
std::optional<TurnLimitedRoute> TurnLimitedSearch::Data::solveAlone(double maxTurnDeg, const Check& check) const
{
    if (keepsLimit(least, maxTurnDeg))
        return result(least);
    std::vector<std::pair<std::vector<double>, double>> starts;  // a route and its grid's spacing
    for (const Grid& grid : grids) {
        auto found = leastThroughGrid(grid, maxTurnDeg, check);
        // The programme's turns are the very doubles sharpestTurnDeg takes; should the
        // run of allowed positions ever be broken by rounding, this check still holds.
        if (found && keepsLimit(*found, maxTurnDeg))
            starts.emplace_back(std::move(*found), grid.spacing);
    }
    for (const int blockRows : kKnotBlocks)
        if (auto found = leastThroughKnots(blockRows, maxTurnDeg, check); found && keepsLimit(*found, maxTurnDeg))
            starts.emplace_back(std::move(*found), spacing);
    if (keepsLimit(smooth, maxTurnDeg))
        starts.emplace_back(smooth, spacing);
    if (starts.empty())
        return std::nullopt;
    std::optional<TurnLimitedRoute> best;
    // Settled both ways: the local moves of each end in different places on a field
    // of many cones.
    for (auto& [start, step] : starts) {
        for (TurnLimitedRoute r : {refine(bandRefine(start, step, maxTurnDeg, check), maxTurnDeg, check),
                                   refine(start, maxTurnDeg, check)})
            if (!best || r.total < best->total)
                best = std::move(r);
    }
    return best;
}

TurnLimitedRoute TurnLimitedSearch::solve(double maxTurnDeg, const Progress& progress) const
{
    const double limits[] = {maxTurnDeg};
    auto points = curve(limits, progress);
    if (!points.front().found)
        throw TurnLimitUnreachable(maxTurnDeg, m->smallestDeg);
    return std::move(*points.front().found);
}

std::vector<TradeoffPoint> TurnLimitedSearch::curve(std::span<const double> limitsDeg, const Progress& progress) const
{
    for (const double limit : limitsDeg)
        checkTurnLimit(limit);
    if (limitsDeg.empty())
        return {};
    std::vector<double> limits(limitsDeg.begin(), limitsDeg.end());
    std::sort(limits.begin(), limits.end());
    limits.erase(std::unique(limits.begin(), limits.end()), limits.end());
    const std::size_t count = limits.size();
    std::vector<TradeoffPoint> points(count);
    std::atomic<std::size_t> next{0}, done{0};
    std::atomic<bool> stop{false};
    std::exception_ptr stopped;  // what the progress threw
    std::mutex failed;
    std::exception_ptr failure;  // the first failure of a search

    // Each thread takes the next limit. Only the calling thread reports progress; when
    // the report throws (the user cancels), every thread stops and that is rethrown.
    const auto report = [&](int finished) {
        if (!progress)
            return;
        try {
            progress(finished, static_cast<int>(count));
        } catch (...) {
            stopped = std::current_exception();
            stop = true;
            throw Cancelled();
        }
    };
    auto work = [&](bool reporting) {
        const Check check = [&] {
            if (stop)
                throw Cancelled();
            if (reporting)
                report(static_cast<int>(done));
        };
        try {
            for (std::size_t k; !stop && (k = next++) < count;) {
                points[k] = {limits[k], m->solveAlone(limits[k], check)};
                ++done;
                if (reporting)
                    report(static_cast<int>(done));
            }
        } catch (const Cancelled&) {
            stop = true;
        } catch (...) {
            const std::lock_guard lock(failed);
            if (!failure)
                failure = std::current_exception();
            stop = true;
        }
    };
    const long cores = std::max(1L, static_cast<long>(std::thread::hardware_concurrency()));
    const long helpers = std::min(static_cast<long>(count), cores) - 1;
    std::vector<std::thread> threads;
    for (long t = 0; t < helpers; ++t) {
        try {
            threads.emplace_back(work, false);
        } catch (...) {
            break;  // no thread to be had: fewer do the work
        }
    }
    work(true);
    try {
        while (done < count && !stop) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            report(static_cast<int>(done));
        }
    } catch (const Cancelled&) {
    }
    for (auto& t : threads)
        t.join();
    if (stopped)
        std::rethrow_exception(stopped);
    if (failure)
        std::rethrow_exception(failure);

    // A larger limit never gets a higher total than a smaller one: it keeps the
    // smaller one's route too.
    const TurnLimitedRoute* best = nullptr;
    for (TradeoffPoint& p : points) {
        if (best && (!p.found || best->total < p.found->total))
            p.found = *best;
        if (p.found)
            best = &*p.found;
    }
    return points;
}

std::vector<double> leastUnderTurnLimit(const Scene& scene, double maxTurnDeg, const Progress& progress)
{
    checkTurnLimit(maxTurnDeg);
    // The preparation and the search take about as long as each other.
    const TurnLimitedSearch search(scene, 0, progressPart(progress, 0, 50));
    return search.solve(maxTurnDeg, progressPart(progress, 50, 100)).route;
}

double absoluteTotal(const Scene& scene, std::span<const double> route)
{
    RowSources near(scene);
    double sum = 0.0;
    for (int i = 0; i <= scene.N; ++i)
        sum = std::fabs(Rad(scene, near.at(i), route[static_cast<std::size_t>(i)], -i)) + sum;
    return sum;
}
