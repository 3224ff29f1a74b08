#include "optimal/turn_limited.h"

#include "geometry/clearance.h"
#include "geometry/corridor.h"
#include "geometry/measures.h"
#include "geometry/row_radiation.h"
#include "geometry/row_sources.h"
#include "optimal/corridor_room.h"
#include "optimal/dose_bound.h"
#include "optimal/heading_programme.h"
#include "optimal/knot_programme.h"
#include "optimal/least_steps.h"
#include "optimal/linear_programme.h"
#include "optimal/linearised_turns.h"
#include "optimal/optimal_smooth.h"
#include "optimal/pair_programme.h"
#include "optimal/row_positions.h"
#include "optimal/shared_tasks.h"
#include "optimal/tradeoff_curve.h"
#include "optimal/turn_grid.h"
#include "optimal/turn_slack.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>

#ifdef __GLIBC__
#include <malloc.h>
#endif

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
// The refinement: steps at most, and the trust region's start and end in lattice spacings.
constexpr int kRefinements = 40;
// On corridors of more rows than this the programme over every row grows faster than
// the rows: the refinement works in windows of kRefineWindow rows instead.
constexpr int kWholeRefineRows = 3001;
constexpr int kRefineWindow = 1000;
// There the windows' trust regions end at this share of the lattice's spacing (moves
// far smaller change the total by next to nothing, and every window takes its time
// to get there), and only the starts of at most kLongStartShare times the least
// start's total are settled.
constexpr double kLongLastStep = 1e-4;
constexpr double kLongStartShare = 1.25;
constexpr double kFirstStep = 4.0;
constexpr double kLastStep = 1e-6;
// Knot programmes: straight runs of this many rows, knots on a lattice of this share
// of the grid's spacing.
constexpr int kKnotBlocks[] = {4, 16, 64};
constexpr double kKnotSpacingShare = 1.0;
// Grids of the lattice asked for, and of half and a quarter as many points.
constexpr int kGridLevels = 3;
// The banded refinement: each level's lattice is this many times finer, its band
// reaches this many of its points either side of the route (fewer where the pairs of
// all rows would pass kMostPairs), with a few passes a level.
constexpr int kBandLevels = 3;
constexpr double kBandRatio = 8.0;
constexpr int kBandHalfWidth = 24;
constexpr int kBandPasses = 2;
// The heading programmes: the finer one's heading step, and the cells a row (and all
// rows together) may hold: the way back keeps 4 bytes a cell of every row.
constexpr double kHeadingStepDeg = 0.15;
constexpr double kHeadingCellsPerRow = 1e5;
constexpr double kHeadingCells = 3e7;
constexpr double kWideLimitDeg = 10.0;
constexpr double kTwoHeadingsShare = 0.6;
// The polish: the heading programme in a band about the route, positions within
// kPolishReach lattice spacings of its own in bins of kPolishBin spacings, headings
// θ/kPolishPerLimit apart within kPolishHeadingReach of its own; at most kPolishPasses.
constexpr int kPolishPerLimit = 8;
constexpr double kPolishBin = 1.0 / 32;
constexpr double kPolishReach = 2.0;
constexpr int kPolishHeadingReach = 16;
constexpr int kPolishPasses = 4;
constexpr std::size_t kPolishStarts = 3;      // the routes of least totals polished
constexpr std::size_t kLongPolishStarts = 2;  // on corridors of more than kWholeRefineRows rows
// The bound's position × heading cells of a row, and of all rows together (its time).
constexpr double kBoundCellsPerRow = 2e5;
constexpr double kBoundCells = 6e7;

// The very same doubles, bit for bit.
bool sameDoubles(std::span<const double> a, std::span<const double> b)
{
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

bool keepsLimit(std::span<const double> x, double maxTurnDeg)
{
    return sharpestTurnDeg(x) <= maxTurnDeg;
}

// Σ |Rad(x[i], −i)| in row order, with the sources that reach row i from sourcesOf(i).
template <class SourcesOf>
double absoluteSum(const Scene& scene, std::span<const double> x, SourcesOf sourcesOf)
{
    double sum = 0.0;
    for (int i = 0; i <= scene.N; ++i)
        sum = std::fabs(Rad(scene, sourcesOf(i), x[static_cast<std::size_t>(i)], -i)) + sum;
    return sum;
}

// How many lattice points a band reaches either side of the route on a scene of these
// many rows: its rows of 2w + 2 points keep the programme within kMostPairs.
int bandHalfWidth(int rows)
{
    const double fits = (std::sqrt(kMostPairs / std::max(1, rows)) - 2) / 2;
    return static_cast<int>(std::clamp(std::floor(fits), 1.0, double(kBandHalfWidth)));
}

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

using Check = std::function<void()>;

struct TurnLimitedSearch::Data {
    const Scene& scene;
    int rows = 0;
    Room room;
    Frame frame;
    std::vector<std::vector<int>> sources;  // the sources reaching each row, in index order
    std::vector<Grid> grids;                // the finest first
    double origin = 0.0;                    // the lattice's point 0
    std::vector<double> left, right;        // the corridor
    std::vector<double> least, smooth;
    double smallestDeg = 0.0;
    double finestTurnDeg = 0.0;  // a limit below it keeps only routes that turn exactly 0
    double centreHeading = 0.0;  // the smoothest route's from end to end
    double spacing = 0.0;
    double bound = 0.0;
    int effort = 1;  // the cells of the heading programmes, the polish and the bound, times

    explicit Data(const Scene& s) : scene(s) {}

    double total(std::span<const double> x) const
    {
        return absoluteSum(scene, x, [&](int i) { return std::span<const int>(sources[static_cast<std::size_t>(i)]); });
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

    // The heading programmes for a limit: one whose headings are fine (about 0.15°
    // apart, so a large limit can bend through narrow gaps) on bins of two lattice
    // spacings, and one of two headings a limit on bins of half a spacing (small
    // limits gain more from the positions); narrower rows take as many bins as the
    // widest. Their cells stay within kHeadingCells.
    std::vector<HeadingSteps> headingSteps(double maxTurnDeg) const
    {
        if (rows < 3)
            return {};
        const double h = std::isfinite(spacing) && spacing > 0 ? spacing : kInfinity;
        const auto cells = static_cast<std::size_t>(std::min(kHeadingCellsPerRow, kHeadingCells / rows));
        const int fine = static_cast<int>(std::clamp(std::ceil(maxTurnDeg / kHeadingStepDeg), 2.0, 128.0));
        // From kWideLimitDeg on the fine run holds so many headings that its bins are
        // coarse: it takes twice the cells (its routes, which cross gaps
        // steeply, are beyond the polish). The run of two headings a limit leaves its
        // last share to the polish.
        const auto fineCells = static_cast<std::size_t>(maxTurnDeg >= kWideLimitDeg ? 2 * cells : cells);
        const auto twoCells = static_cast<std::size_t>(kTwoHeadingsShare * cells);
        std::vector<HeadingSteps> runs{{fine, 2 * h, fineCells}, {2, h / 2, twoCells}};
        // More effort: the same two with that many times the cells as well, so
        // that the starts of the usual search are among them.
        if (effort > 1)
            for (std::size_t r = 0; r < 2; ++r)
                runs.push_back(
                    {runs[r].perLimit, runs[r].bin / std::sqrt(double(effort)), runs[r].statesPerRow * effort});
        return runs;
    }

    // The preparation, in the order the constructor takes it.
    std::vector<std::vector<Span>> leastSpans(const CorridorRows& corridor, const Progress& progress);
    int latticeSize(const std::vector<std::vector<Span>>& spans, double affordable, std::size_t spansTaken,
                    int latticePoints) const;
    void addGrid(int points, double widest, const std::vector<std::vector<Span>>& spans, std::size_t spansTaken,
                 const Progress& progress);

    // |Rad| at each point, as the programme compares it.
    std::vector<double> costsOf(int i, std::vector<double>& points, RowRadiation& field) const;
    std::vector<double> bandRefine(std::vector<double> x, double startSpacing, double maxTurnDeg,
                                   const Check& check) const;
    TurnLimitedRoute refine(std::vector<double> x, double maxTurnDeg, const Check& check) const;
    TurnLimitedRoute refineInWindows(std::vector<double> x, double maxTurnDeg, const Check& check) const;
    std::optional<std::vector<double>> movedRows(const std::vector<double>& x, int s0, int a, int b, int s1,
                                                 double step, double limit, const Check& check) const;
    // Σ |Rad| over the rows first … last − 1.
    double rowsTotal(std::span<const double> x, int first, int last) const
    {
        double sum = 0.0;
        for (int i = first; i < last; ++i)
            sum = std::fabs(Rad(scene, sources[static_cast<std::size_t>(i)], x[static_cast<std::size_t>(i)], -i)) + sum;
        return sum;
    }
    // The route and the bound of one limit; full false leaves out the heading
    // programmes and the bound (0).
    TradeoffPoint point(double maxTurnDeg, const Check& check, const LimitSteps& steps, bool full = true) const;
    TurnLimitedRoute polish(TurnLimitedRoute best, double maxTurnDeg, const Check& check) const;
    std::optional<TurnLimitedRoute> straightOnly(double maxTurnDeg, const Check& check, const LimitSteps& steps) const;
    TurnLimitedRoute result(std::vector<double> x) const
    {
        TurnLimitedRoute r;
        r.total = total(x);
        r.sharpestTurnDeg = sharpestTurnDeg(x);
        r.route = std::move(x);
        return r;
    }
};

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
std::vector<double> TurnLimitedSearch::Data::bandRefine(std::vector<double> x, double startSpacing, double maxTurnDeg,
                                                        const Check& check) const
{
    if (rows < 3 || !(startSpacing > 0) || !std::isfinite(startSpacing))
        return x;
    RowRadiation field(scene);
    const int halfWidth = bandHalfWidth(rows);
    double best = total(x);
    double step = startSpacing;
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
                appendLattice(g, origin, step, centre - halfWidth, centre + halfWidth, 2 * halfWidth, room.lo[i],
                              room.hi[i]);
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
    if (n > kWholeRefineRows)
        return refineInWindows(std::move(x), maxTurnDeg, check);
    double best = total(x);
    if (n < 3 || !std::isfinite(best) || !(spacing > 0) || !std::isfinite(spacing))
        return result(std::move(x));
    const double limit = maxTurnDeg / kDegreesPerRadian * (1 - kLinearisedTurnSlack);
    const double smallest = spacing * kLastStep;
    double step = spacing * kFirstStep;
    for (int k = 0; k < kRefinements && step > smallest; ++k) {
        if (check)
            check();
        bool taken = false;
        if (auto moved = movedRows(x, 0, 0, n, n, step, limit, check)) {
            const double movedTotal = total(*moved);
            if (movedTotal < best && keepsLimit(*moved, maxTurnDeg)) {
                x = std::move(*moved);
                best = movedTotal;
                taken = true;
            }
        }
        step = taken ? step * 2 : step / 4;
    }
    return result(std::move(x));
}

// One step of the linear programmes: the moves of rows a … b − 1 within ±step that
// most lower the linearised total while the linearised turns of rows s0 + 1 … s1 − 2
// keep the limit, the rows s0 … a − 1 and b … s1 − 1 held. The moved positions of rows
// a … b − 1, never outside the room nor further out than they were; none when the
// programme has no answer.
std::optional<std::vector<double>> TurnLimitedSearch::Data::movedRows(const std::vector<double>& x, int s0, int a,
                                                                      int b, int s1, double step, double limit,
                                                                      const Check& check) const
{
    LinearProgramme lp;
    for (int i = s0; i < s1; ++i) {
        if (i < a || i >= b) {
            lp.addColumn(0.0, 0.0, 0.0);
            continue;
        }
        const double lo = std::max(std::min(room.lo[i], x[i]) - x[i], -step) / frame.scale;
        const double hi = std::min(std::max(room.hi[i], x[i]) - x[i], step) / frame.scale;
        lp.addColumn(lo, hi, usableCoefficient(slopeOf(i, x[i]) * frame.scale));
    }
    const LinearisedTurns turns(std::span<const double>(x).subspan(s0, s1 - s0), frame.scale);
    for (int i = 1; i + 1 < s1 - s0; ++i)
        turns.addRow(lp, i, -limit - turns.turn(i), limit - turns.turn(i));
    const LpSolution solution = lp.minimise(check ? LinearProgramme::Check([&](long) { check(); }) : nullptr);
    if (!solution.optimal())
        return std::nullopt;
    std::vector<double> moved(static_cast<std::size_t>(b - a));
    for (int i = a; i < b; ++i)
        moved[static_cast<std::size_t>(i - a)] =
            std::clamp(x[i] + solution.values[static_cast<std::size_t>(i - s0)] * frame.scale,
                       std::min(room.lo[i], x[i]), std::max(room.hi[i], x[i]));
    return moved;
}

// The same moves on a long corridor, a window of rows at a time: each window's
// programme moves its own rows with the two rows either side held (so every turn its
// moves change is in it), in a trust region of its own, and its move is taken when the
// window's rows' total falls and every turn still keeps the limit. Alternate passes
// put the windows' edges half a window apart, so no edge stays where it was.
TurnLimitedRoute TurnLimitedSearch::Data::refineInWindows(std::vector<double> x, double maxTurnDeg,
                                                          const Check& check) const
{
    const int n = rows;
    if (!std::isfinite(total(x)) || !(spacing > 0) || !std::isfinite(spacing))
        return result(std::move(x));
    const double limit = maxTurnDeg / kDegreesPerRadian * (1 - kLinearisedTurnSlack);
    const double smallest = spacing * kLongLastStep;
    const int half = kRefineWindow / 2;
    // The trust region of each window of either placing.
    std::vector<double> steps[2];
    for (int p = 0; p < 2; ++p)
        steps[p].assign(static_cast<std::size_t>((n + p * half) / kRefineWindow + 1), spacing * kFirstStep);
    for (int k = 0; k < kRefinements; ++k) {
        const int p = k % 2;
        bool open = false;
        for (std::size_t w = 0; w < steps[p].size(); ++w) {
            const int a = std::max(0, static_cast<int>(w) * kRefineWindow - p * half);
            const int b = std::min(n, static_cast<int>(w + 1) * kRefineWindow - p * half);
            double& step = steps[p][w];
            if (a >= b || !(step > smallest))
                continue;
            open = true;
            if (check)
                check();
            const int s0 = std::max(0, a - 2), s1 = std::min(n, b + 2);
            bool taken = false;
            if (auto moved = movedRows(x, s0, a, b, s1, step, limit, check)) {
                const double before = rowsTotal(x, a, b);
                std::swap_ranges(moved->begin(), moved->end(), x.begin() + a);
                taken = rowsTotal(x, a, b) < before &&
                        keepsLimit(std::span<const double>(x).subspan(s0, s1 - s0), maxTurnDeg);
                if (!taken)  // the window as it was
                    std::swap_ranges(moved->begin(), moved->end(), x.begin() + a);
            }
            step = taken ? step * 2 : step / 4;
        }
        if (!open)
            break;
    }
    return result(std::move(x));
}

// The least radioactive route without a limit comes from each row's positions of
// least radiation; the sources reaching each row are kept for the searches.
std::vector<std::vector<Span>> TurnLimitedSearch::Data::leastSpans(const CorridorRows& corridor,
                                                                   const Progress& progress)
{
    const int n = rows;
    std::vector<std::vector<Span>> spans(static_cast<std::size_t>(n));
    RowSources near(scene);
    StageCounter rowsDone(progress, "Подготовка: строки", n);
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
int TurnLimitedSearch::Data::latticeSize(const std::vector<std::vector<Span>>& spans, double affordable,
                                         std::size_t spansTaken, int latticePoints) const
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
void TurnLimitedSearch::Data::addGrid(int points, double widest, const std::vector<std::vector<Span>>& spans,
                                      std::size_t spansTaken, const Progress& progress)
{
    const int n = rows;
    const double step = widest / (points - 1);
    const bool on = std::isfinite(step) && step > 0;
    RowRadiation field(scene);
    StageCounter rowsDone(progress, "Подготовка: сетка по " + std::to_string(points) + " точек, строки", n);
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

TurnLimitedSearch::TurnLimitedSearch(const Scene& scene, int latticePoints, const Progress& progress, double clearance,
                                     int effort)
{
    auto data = std::make_unique<Data>(scene);
    Data& d = *data;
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
    m = std::move(data);
}

TurnLimitedSearch::~TurnLimitedSearch()
{
    // The grids are many small blocks that the allocator would keep for the next
    // search: a long scene's hundreds of MB would stay with the program until it ends.
    m.reset();
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

double TurnLimitedSearch::smallestFeasibleDeg() const
{
    return m->smallestDeg;
}
double TurnLimitedSearch::latticeSpacing() const
{
    return m->spacing;
}
double TurnLimitedSearch::totalBound() const
{
    return m->bound;
}
const std::vector<double>& TurnLimitedSearch::leastRoute() const
{
    return m->least;
}
const std::vector<double>& TurnLimitedSearch::smoothRoute() const
{
    return m->smooth;
}

// One limit on its own: the routes of each grid, of each knot programme, of each
// heading programme and the smoothest route (where they keep the limit), each settled
// by the finer bands and the linear programmes; the least total of them, and with
// `bound` the lower bound too. The programmes, each with its settling, and the bound
// are shared out between the cores; each keeps its answer in its own place and they
// are compared in one order, so the answer is the same however they were shared.
// check() is called now and then and may throw Cancelled.
TradeoffPoint TurnLimitedSearch::Data::point(double maxTurnDeg, const Check& check, const LimitSteps& steps,
                                             bool full) const
{
    TradeoffPoint p{maxTurnDeg, std::nullopt};
    if (keepsLimit(least, maxTurnDeg)) {
        // The least radioactive route keeps the limit: its total is the least there
        // is, and its own bound.
        p.found = result(least);
        p.lowerBound = full ? p.found->total : 0.0;
        p.found->lowerBound = p.lowerBound;
        return p;
    }
    const auto boundOf = [&](const Check& c) {
        return leastDoseBound(scene, sources, left, right, maxTurnDeg,
                              effort * std::min(kBoundCellsPerRow, kBoundCells / rows), c);
    };
    if (maxTurnDeg < finestTurnDeg) {
        p.found = straightOnly(maxTurnDeg, check, steps);
        p.lowerBound = full ? boundOf(check) : 0.0;
        if (p.found)
            p.found->lowerBound = p.lowerBound;
        return p;
    }
    const std::vector<HeadingSteps> headings = full ? headingSteps(maxTurnDeg) : std::vector<HeadingSteps>{};
    // The programmes, the longest first; their routes are compared grids first, then
    // knots, the smoothest route and the headings.
    enum class Kind { Heading, Bound, Grid, Knot, Smooth };
    struct Task {
        Kind kind;
        std::size_t which;
        const char* words;
        std::optional<std::vector<double>> start;
        double spacing;         // of its grid, for the bands
        double startTotal = 0;  // the start's total, where there is one
        int rank = 0;           // its place in the order the routes are compared
    };
    std::vector<Task> tasks;
    for (std::size_t h = 0; h < headings.size(); ++h)
        tasks.push_back({Kind::Heading, h, "программа по курсам", {}, spacing});
    if (full)
        tasks.push_back({Kind::Bound, 0, "нижняя граница", {}, spacing});
    for (std::size_t g = 0; g < grids.size(); ++g)
        tasks.push_back({Kind::Grid, g, "программа по сетке", {}, grids[g].spacing});
    for (std::size_t b = 0; b < std::size(kKnotBlocks); ++b)
        tasks.push_back({Kind::Knot, b, "программа по узлам", {}, spacing});
    tasks.push_back({Kind::Smooth, 0, "самый плавный маршрут", {}, spacing});

    // The work comes in three rounds, each shared out between the cores: the
    // programmes and the bound, the settling of their starts, the polish.
    const int programmes = static_cast<int>(tasks.size());
    const int rounds = 3 * programmes;
    // A route of total 0 is the least there is (no row's |Rad| is below 0), and 0 is
    // then its bound too: the first such start in the order of comparison is the
    // answer. Once one is found, the tasks after it in that order, and the bound, are
    // left: those before it always end, so the answer does not hang on the timing.
    {
        int rank = 0;
        for (const Kind kind : {Kind::Grid, Kind::Knot, Kind::Smooth, Kind::Heading})
            for (Task& task : tasks)
                if (task.kind == kind)
                    task.rank = rank++;
        for (Task& task : tasks)  // the bound: after every programme
            if (task.kind == Kind::Bound)
                task.rank = rank;
    }
    std::atomic<int> firstZero{programmes};
    struct Left {};
    // The bound takes longest at small limits, the finer heading programme at large
    // ones: those begin first.
    std::vector<std::size_t> order;
    for (std::size_t t = 0; t < tasks.size(); ++t)
        if (tasks[t].kind == Kind::Bound)
            order.push_back(t);
    for (std::size_t t = 0; t < tasks.size(); ++t)
        if (tasks[t].kind != Kind::Bound)
            order.push_back(t);
    std::atomic<int> finished{0};
    double lowerBound = 0.0;
    runSharedTasks(
        programmes,
        [&](int k, const Check& shared) {
            Task& task = tasks[order[static_cast<std::size_t>(k)]];
            const Check c = [&] {
                shared();
                if (firstZero.load() < task.rank)
                    throw Left{};
            };
            try {
                c();
                steps(finished, rounds, task.words);
                switch (task.kind) {
                case Kind::Bound: lowerBound = boundOf(c); break;
                case Kind::Grid: task.start = leastThroughGrid(grids[task.which], maxTurnDeg, c); break;
                case Kind::Knot:
                    task.start = leastThroughKnots(scene, sources, room, origin, spacing * kKnotSpacingShare,
                                                   kKnotBlocks[task.which], maxTurnDeg, c);
                    break;
                case Kind::Smooth: task.start = smooth; break;
                case Kind::Heading:
                    task.start =
                        leastThroughHeadings(scene, sources, room, centreHeading, maxTurnDeg, headings[task.which], c);
                    break;
                }
                // The programmes' turns are the very doubles sharpestTurnDeg takes; should
                // the run of allowed positions ever be broken by rounding, this check still
                // holds.
                if (task.start && !keepsLimit(*task.start, maxTurnDeg))
                    task.start.reset();
                if (task.start)
                    task.startTotal = total(*task.start);
                if (task.start && task.startTotal == 0) {
                    int first = firstZero.load();
                    while (task.rank < first && !firstZero.compare_exchange_weak(first, task.rank)) {
                    }
                }
            } catch (const Left&) {
                task.start.reset();
            }
            steps(++finished, rounds, task.words);
        },
        check);

    if (const int zero = firstZero.load(); zero < programmes) {
        for (const Task& task : tasks)
            if (task.kind != Kind::Bound && task.rank == zero) {
                p.found = result(*task.start);
                p.lowerBound = 0.0;
                p.found->lowerBound = 0.0;
            }
        steps(rounds, rounds, "готово");
        return p;
    }

    // Each start is settled both ways, in its grid's bands and on its own: the local
    // moves of each end in different places on a field of many cones. The programmes
    // often find the same route: a route settles the same way each time, so each is
    // settled once.
    struct Settling {
        const std::vector<double>* start;
        double band;  // the band's spacing, 0 for none
        TurnLimitedRoute settled;
    };
    std::vector<Settling> settlings;
    const auto seen = [&](const std::vector<double>& start, double band) {
        return std::any_of(settlings.begin(), settlings.end(), [&](const Settling& other) {
            return other.band == band && sameDoubles(*other.start, start);
        });
    };
    // On a long corridor settling takes seconds a start: those far above the least
    // are left.
    double settledAbove = kInfinity;
    if (rows > kWholeRefineRows)
        for (const Task& task : tasks)
            if (task.start)
                settledAbove = std::min(settledAbove, kLongStartShare * task.startTotal);
    for (const Kind kind : {Kind::Grid, Kind::Knot, Kind::Smooth, Kind::Heading})
        for (const Task& task : tasks)
            if (task.kind == kind && task.start && !(task.startTotal > settledAbove))
                for (const double band : {task.spacing, 0.0})
                    if (!seen(*task.start, band))
                        settlings.push_back({&*task.start, band, {}});
    runSharedTasks(
        static_cast<int>(settlings.size()),
        [&](int k, const Check& c) {
            Settling& s = settlings[static_cast<std::size_t>(k)];
            steps(programmes + (programmes * k) / std::max<int>(1, static_cast<int>(settlings.size())), rounds,
                  "уточнение: линейные программы");
            s.settled = refine(s.band > 0 ? bandRefine(*s.start, s.band, maxTurnDeg, c) : *s.start, maxTurnDeg, c);
        },
        check);

    std::vector<TurnLimitedRoute> settled;  // in the order they are compared
    for (Settling& s : settlings)
        settled.push_back(std::move(s.settled));
    // The least few of different totals are polished (on both cores), the first of
    // the least totals wins.
    std::stable_sort(settled.begin(), settled.end(),
                     [](const TurnLimitedRoute& a, const TurnLimitedRoute& b) { return a.total < b.total; });
    settled.erase(std::unique(settled.begin(), settled.end(),
                              [](const TurnLimitedRoute& a, const TurnLimitedRoute& b) { return a.total == b.total; }),
                  settled.end());
    const std::size_t polished = !full ? 1 : rows > kWholeRefineRows ? kLongPolishStarts : kPolishStarts;
    if (settled.size() > polished)
        settled.resize(polished);
    if (full) {
        steps(2 * programmes, rounds, "уточнение: курсы около маршрута");
        runSharedTasks(
            static_cast<int>(settled.size()),
            [&](int k, const Check& c) {
                auto& r = settled[static_cast<std::size_t>(k)];
                r = polish(std::move(r), maxTurnDeg, c);
            },
            check);
    }
    for (TurnLimitedRoute& r : settled)
        if (!p.found || r.total < p.found->total)
            p.found = std::move(r);
    p.lowerBound = lowerBound;
    if (p.found)
        p.found->lowerBound = p.lowerBound;
    steps(rounds, rounds, "готово");
    return p;
}

// The heading programme again in a narrow band about the route, far finer than over the
// whole corridor, each answer settled by the linear programmes; taken while the total
// falls.
TurnLimitedRoute TurnLimitedSearch::Data::polish(TurnLimitedRoute best, double maxTurnDeg, const Check& check) const
{
    if (rows < 3 || !(spacing > 0) || !std::isfinite(spacing))
        return best;
    for (int pass = 0; pass < kPolishPasses; ++pass) {
        // More effort: headings and bins finer by its square root each.
        const double finer = std::sqrt(double(effort));
        auto near = leastNearRoute(scene, sources, room, best.route, maxTurnDeg,
                                   static_cast<int>(std::lround(kPolishPerLimit * finer)), spacing * kPolishBin / finer,
                                   spacing * kPolishReach, static_cast<int>(std::lround(kPolishHeadingReach * finer)),
                                   effort, check);
        if (!near || !keepsLimit(*near, maxTurnDeg))
            break;
        TurnLimitedRoute r = refine(std::move(*near), maxTurnDeg, check);
        if (!(r.total < best.total))
            break;
        best = std::move(r);
    }
    return best;
}

// A limit finer than any turn the corridor's doubles can make: only routes that turn
// exactly 0 keep it, and a linear programme's moves or a heading programme's sums
// (whose rounding turns) find none. The grids' straight lattice lines, settled in the
// finer bands (whose lattice headings are exact), and the smoothest route where it is
// straight; the least total of them.
std::optional<TurnLimitedRoute> TurnLimitedSearch::Data::straightOnly(double maxTurnDeg, const Check& check,
                                                                      const LimitSteps& steps) const
{
    const int programmes = static_cast<int>(grids.size());
    std::optional<TurnLimitedRoute> best;
    const auto take = [&](std::vector<double> x) {
        if (!keepsLimit(x, maxTurnDeg))
            return;
        TurnLimitedRoute r = result(std::move(x));
        if (!best || r.total < best->total)
            best = std::move(r);
    };
    int programme = 0;
    for (const Grid& grid : grids) {
        steps(programme++, programmes + 1, "программа по сетке");
        if (auto found = leastThroughGrid(grid, maxTurnDeg, check); found && keepsLimit(*found, maxTurnDeg))
            take(bandRefine(std::move(*found), grid.spacing, maxTurnDeg, check));
    }
    steps(programmes, programmes + 1, "прямая");
    take(smooth);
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

std::vector<TradeoffPoint> TurnLimitedSearch::curve(std::span<const double> limitsDeg, const Progress& progress,
                                                    bool full) const
{
    return tradeoffCurve(
        limitsDeg,
        [this, full](double limit, const Check& check, const LimitSteps& steps) {
            return m->point(limit, check, steps, full);
        },
        progress);
}

TurnLimitedRoute leastUnderTurnLimit(const Scene& scene, double maxTurnDeg, const Progress& progress, double clearance,
                                     int effort)
{
    checkTurnLimit(maxTurnDeg);
    // The preparation and the search take about as long as each other.
    const TurnLimitedSearch search(scene, 0, progressPart(progress, 0, 50), clearance, effort);
    return search.solve(maxTurnDeg, progressPart(progress, 50, 100));
}

double absoluteTotal(const Scene& scene, std::span<const double> route)
{
    RowSources near(scene);
    return absoluteSum(scene, route, [&](int i) { return near.at(i); });
}
