#include "optimal/turn_preparation.h"

#include "geometry/clearance.h"
#include "optimal/least_steps.h"
#include "optimal/optimal_smooth.h"
#include "optimal/pair_programme.h"

#include <algorithm>
#include <limits>
#include <string>

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
// The lattice holds at most this many points across the widest row, and fewer when
// the pairs of all rows would pass kMostPairs on an average row.
constexpr int kMostLattice = 256;
constexpr int kLeastLattice = 8;
// A row's grid takes at most this many spans of least radiation (their ends and
// middles), fewer on scenes with very many rows.
constexpr std::size_t kMostLeastSpans = 32;
// A grid's row holds at most this many points: the programme's predecessors are two bytes.
constexpr std::size_t kMostGridPoints = PairTrail::kUnreached;
// Grids of the lattice asked for, and of half and a quarter as many points.
constexpr int kGridLevels = 3;

// The least turn other than 0, in radians, that a route with every position in the
// room can make as headingChange measures it. Doubles of magnitude at least 2^e are
// whole multiples of 2^(e − 52), so a step between two rows is 0 or at least the
// quantum q of the row position nearest 0; a heading atan(step) is then 0 or at least
// about atan(q), and two headings that differ differ at least by the spacing of the
// doubles there. A limit below this keeps only routes whose turns are exactly 0.
double finestTurn(const Room& room)
{
    constexpr double kTiniest = std::numeric_limits<double>::denorm_min();
    double nearest = kInfinity;  // the least |x| a position can take
    for (std::size_t i = 0; i < room.lo.size(); ++i) {
        const double lo = room.lo[i], hi = room.hi[i];
        nearest = std::min(nearest, lo <= 0 && hi >= 0 ? 0.0 : std::min(std::fabs(lo), std::fabs(hi)));
    }
    if (!(nearest >= std::numeric_limits<double>::min()) || !std::isfinite(nearest))
        return kTiniest;
    const double quantum = std::ldexp(1.0, std::ilogb(nearest) - 52);
    // Half of atan(q): room for atan's own rounding.
    const double heading = std::atan(quantum) / 2;
    if (!(heading >= std::numeric_limits<double>::min()))
        return kTiniest;
    return std::max(kTiniest, std::ldexp(1.0, std::ilogb(heading) - 52));
}

}  // namespace

// Sorts the points, keeps those strictly inside the corridor once each, and gives
// their costs.
std::vector<double> TurnPreparation::costsOf(int i, std::vector<double>& points, RowRadiation& field) const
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

// The least radioactive route without a limit comes from each row's positions of
// least radiation; the sources reaching each row are kept for the searches.
std::vector<std::vector<Span>> TurnPreparation::leastSpans(const CorridorRows& corridor, const Progress& progress)
{
    const int n = rows;
    std::vector<std::vector<Span>> spans(static_cast<std::size_t>(n));
    RowSources near(scene);
    StageCounter rowsDone(progress, StageCode::PreparingRows, n);
    sources.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const auto s = near.at(i);
        sources[static_cast<std::size_t>(i)].assign(s.begin(), s.end());
        spans[static_cast<std::size_t>(i)] = rowPositions(scene, s, i, corridor.left[i], corridor.right[i], 0.0, 0.0);
        if (progress) {
            rowsDone(i + 1L);
            progress(i + 1, n);
        }
    }
    return spans;
}

// The lattice size: as many points as a row can afford beside its spans of least
// radiation (three points each), its ends and the smoothest route's point, on an
// average row, within kLeastLattice … kMostLattice; or the size asked for.
int TurnPreparation::latticeSize(const std::vector<std::vector<Span>>& spans, double affordable, std::size_t spansTaken,
                                 int latticePoints) const
{
    double extras = 0.0;  // on an average row
    for (const auto& row : spans)
        extras += 3.0 * static_cast<double>(std::min(row.size(), spansTaken)) + 3.0;
    extras /= rows;
    int lattice = latticePoints;
    if (lattice <= 0)
        lattice =
            static_cast<int>(std::clamp(std::floor(affordable - extras), double(kLeastLattice), double(kMostLattice)));
    return std::max(lattice, 2);
}

// A grid of `points` lattice points across the widest row: on every row the ends, the
// lattice points inside, the spans of least radiation and the smoothest route's point.
void TurnPreparation::addGrid(int points, double widest, const std::vector<std::vector<Span>>& spans,
                              std::size_t spansTaken, const Progress& progress)
{
    const int n = rows;
    const double step = widest / (points - 1);
    const bool on = std::isfinite(step) && step > 0;
    RowRadiation field(scene);
    StageCounter rowsDone(progress, StageCode::PreparingGrid, n, points);
    Grid& grid = grids.emplace_back();
    grid.spacing = step;
    grid.origin = origin;
    grid.points.resize(static_cast<std::size_t>(n));
    grid.cost.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double lo = room.lo[i], hi = room.hi[i];
        auto& g = grid.points[static_cast<std::size_t>(i)];
        g.push_back(lo);
        g.push_back(hi);
        if (on)
            appendLattice(g, origin, step, std::ceil((lo - origin) / step), std::floor((hi - origin) / step), points,
                          lo, hi);
        const auto& row = spans[static_cast<std::size_t>(i)];
        for (std::size_t s = 0; s < row.size() && s < spansTaken; ++s) {
            g.push_back(row[s].lo);
            g.push_back(row[s].hi);
            g.push_back(middle(row[s].lo, row[s].hi));
        }
        g.push_back(smooth[static_cast<std::size_t>(i)]);
        grid.cost[static_cast<std::size_t>(i)] = costsOf(i, g, field);
        if (progress) {
            rowsDone(i + 1L);
            progress(i + 1, n);
        }
    }
    grid.indexLattice();
}

void prepareTurnSearch(TurnPreparation& d, int latticePoints, const Progress& progress, double clearance, int effort)
{
    const Scene& scene = d.scene;
    d.effort = std::clamp(effort, 1, kMostSearchEffort);
    CorridorRows corridor = corridorRows(scene);
    narrowBy(corridor, clearance);
    d.rows = scene.N + 1;
    const int n = d.rows;
    d.left = corridor.left;
    d.right = corridor.right;
    d.room = roomOf(corridor.left, corridor.right);
    d.frame = frameOf(corridor.left, corridor.right);

    // The shares of the preparation's stages, about as long as each takes on a long
    // corridor of wide rows (100 000 rows: the route of least steps most of it);
    // each hears the progress and may be stopped by it.
    const std::vector<std::vector<Span>> spans = d.leastSpans(corridor, progressPart(progress, 0, 5));
    d.least = leastSquaredSteps(spans, progressPart(progress, 5, 75));
    d.smooth = optimalSmoothRoute(corridor.left, corridor.right, progressPart(progress, 75, 80)).route;
    // The smallest limit known to work: the smoothest route's sharpest turn, or the
    // least route's where that one turns less (a search's answer is never above a
    // route it holds).
    d.smallestDeg = std::min(sharpestTurnDeg(d.smooth), sharpestTurnDeg(d.least));
    // Half of it: room for the rounding of the product, which sharpestTurnDeg takes too.
    d.finestTurnDeg = finestTurn(d.room) * kDegreesPerRadian / 2;
    if (n > 1)
        d.centreHeading = std::atan((d.smooth.back() - d.smooth.front()) / (n - 1));

    // The lattice: spacing from the widest row, shared by every row so that straight
    // runs of the same step stay on it.
    double widest = 0.0;
    d.origin = d.room.lo[0];
    for (int i = 0; i < n; ++i) {
        widest = std::max(widest, d.room.hi[i] - d.room.lo[i]);
        d.origin = std::min(d.origin, d.room.lo[i]);
    }
    // The points a row can afford within kMostPairs.
    const double affordable = std::sqrt(kMostPairs / std::max(1, n - 1));
    const std::size_t spansTaken =
        std::clamp(static_cast<std::size_t>(affordable / 8), std::size_t{1}, kMostLeastSpans);
    const int lattice = d.latticeSize(spans, affordable, spansTaken, latticePoints);
    d.spacing = widest / (lattice - 1);
    const bool useLattice = std::isfinite(d.spacing) && d.spacing > 0;

    // The grids: the lattice asked for, and coarser ones for other starts (a coarse
    // lattice can take shapes a finer one misses once the refinements settle them).
    // The finest grid has about as many points as the two coarser ones together.
    for (int level = 0; level < kGridLevels; ++level)
        d.addGrid(std::max(2, (lattice - 1) / (1 << level) + 1), widest, spans, spansTaken,
                  level == 0 ? progressPart(progress, 80, 92)
                             : progressPart(progress, 92 + 4 * (level - 1), 96 + 4 * (level - 1)));
    if (progress)
        progress(100, 100);
    double reaching = 0.0;
    for (const auto& list : d.sources)
        reaching += static_cast<double>(list.size());
    d.bound = useLattice ? d.spacing / 2 * reaching : kInfinity;
}
