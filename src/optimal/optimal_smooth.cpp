#include "optimal/optimal_smooth.h"

#include "geometry/measures.h"
#include "optimal/bend_sweep.h"
#include "optimal/corridor_room.h"
#include "optimal/linear_programme.h"
#include "optimal/linearised_turns.h"
#include "optimal/row_positions.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

constexpr double kUnbounded = LinearProgramme::kUnbounded;
// Refinement steps at most, and the smallest trust region relative to the widest row.
constexpr int kRefinements = kSmoothRefinements;
constexpr double kSmallestStep = 1e-7;
// Progress counts this many units a refinement step, so that it moves within a step.
constexpr long kStepUnits = 100;
// The weighing stops when the least bound moves by less than this share.
constexpr double kSettledShare = 1e-6;
// A bend's weight at least and at most: 1 + d·d' falls to 0 only at a turn of a right
// angle, and grows past any double on rows of steep steps far apart.
constexpr double kLeastWeight = 1e-3, kMostWeight = 1e6;

// The largest change of heading, in radians, between the step into a row and the
// step out of it.
double sharpestTurn(const std::vector<double>& x)
{
    double worst = 0;
    for (std::size_t k = 1; k + 1 < x.size(); ++k)
        worst = std::max(worst, headingChange(x[k - 1], x[k], x[k + 1]));
    return worst;
}

// A line x = a + slope·(i − pivot) through the rows, before it is put on doubles.
struct Line {
    long double at = 0;     // its x on the pivot row
    long double slope = 0;  // per row
    int pivot = 0;
};

// The line with the widest margin inside the corridor, found without a solver's
// tolerances, so that a row however narrow still counts: for a slope b the room left
// for a line is F(b) = min(GR[i] − b·i) − max(GL[i] − b·i), concave in b, and its
// largest is found by halving the slopes on the sign of its slope (which row binds on
// either side tells). None when no line fits strictly inside.
std::optional<Line> widestLine(std::span<const double> GL, std::span<const double> GR)
{
    using Real = long double;
    const int n = static_cast<int>(GL.size());
    struct Fit {
        Real width;
        int left, right;  // the rows that bind
    };
    const auto roomAt = [&](Real b) {
        Fit r{0, 0, 0};
        Real lowest = GR[0], highest = GL[0];
        for (int i = 1; i < n; ++i) {
            if (const Real v = GR[i] - b * i; v < lowest) {
                lowest = v;
                r.right = i;
            }
            if (const Real v = GL[i] - b * i; v > highest) {
                highest = v;
                r.left = i;
            }
        }
        r.width = lowest - highest;
        return r;
    };
    Real lo = 0, hi = 0;  // every line that fits has a slope between
    {
        Real least = GL[0], most = GR[0];
        for (int i = 0; i < n; ++i) {
            least = std::min<Real>(least, GL[i]);
            most = std::max<Real>(most, GR[i]);
        }
        hi = most - least;
        lo = -hi;
    }
    for (int k = 0; k < 400 && lo < hi; ++k) {
        const Real b = lo + (hi - lo) / 2;
        if (b <= lo || b >= hi)
            break;
        const Fit r = roomAt(b);
        // F rises with b where the binding left row lies after the binding right one.
        if (r.left > r.right)
            lo = b;
        else if (r.left < r.right)
            hi = b;
        else
            lo = hi = b;
    }
    const Real b = lo + (hi - lo) / 2;
    const Fit r = roomAt(b);
    if (!(r.width > 0) || !std::isfinite(static_cast<double>(r.width)))
        return std::nullopt;
    // Pivot on the narrowest row, where placing the line on doubles must be most exact.
    int pivot = 0;
    for (int i = 1; i < n; ++i)
        if (GR[i] - GL[i] < GR[pivot] - GL[pivot])
            pivot = i;
    Real lowest = GR[0], highest = GL[0];
    for (int i = 0; i < n; ++i) {
        lowest = std::min<Real>(lowest, GR[i] - b * i);
        highest = std::max<Real>(highest, GL[i] - b * i);
    }
    return Line{(lowest + highest) / 2 + b * pivot, b, pivot};
}

// The line put on doubles so that every step is the very same double (then the route
// has no turn at all), strictly inside every row: its x on the pivot row and its slope
// on a grid of 2^e, so that x = X + s·(i − pivot) is computed exactly. The grids go
// from coarse to as fine as the doubles of the corridor allow.
std::optional<std::vector<double>> placeExactly(std::span<const double> GL, std::span<const double> GR,
                                                const Line& line, double scale)
{
    const int n = static_cast<int>(GL.size());
    std::vector<double> x(n);
    const int top = std::ilogb(scale);
    std::optional<std::vector<double>> inside;  // equal steps, though PR's rounding sees a turn
    // Every x and every slope·(i − pivot) is at most 2·scale inside the corridor, so
    // below 2^53 steps of the finest grid: the products and sums are exact.
    for (int e = top - 40; e >= top - 50; --e) {
        const double grid = std::ldexp(1.0, e);
        const double X = static_cast<double>(std::round(line.at / grid)) * grid;
        const double s = static_cast<double>(std::round(line.slope / grid)) * grid;
        for (int k = 0; k < 9; ++k) {
            const double slope = s + ((k % 3) - 1) * grid;
            const double at = X + ((k / 3) - 1) * grid;
            for (int i = 0; i < n; ++i)
                x[i] = at + slope * (i - line.pivot);
            const double pr = PR(GL, GR, x);
            if (pr == 0.0)
                return x;
            if (pr < kOutsideCorridor && !inside)
                inside = x;
        }
    }
    return inside;
}

// The line x = a + b·i with the widest margin inside the corridor, if one fits
// strictly inside. Its points are placed on a grid fine enough to follow the line
// and coarse enough that every step is the very same double, so that PR, which
// measures the turn from those steps, finds none.
std::optional<std::vector<double>> straightLine(std::span<const double> GL, std::span<const double> GR,
                                                const Progress& progress)
{
    const int n = static_cast<int>(GL.size());
    const double centre = (n - 1) / 2.0;
    const Frame frame = frameOf(GL, GR);
    LinearProgramme lp;
    const int a = lp.addColumn(-kUnbounded, kUnbounded, 0);
    const int b = lp.addColumn(-kUnbounded, kUnbounded, 0);
    double scale = 1;
    for (int i = 0; i < n; ++i)
        scale = std::max({scale, std::fabs(GL[i]), std::fabs(GR[i])});
    const int m = lp.addColumn(-kUnbounded, 1, -1);  // maximise the margin (the widest row is 1 wide)
    for (int i = 0; i < n; ++i) {
        const int below = lp.addRow(frame.in(GL[i]), kUnbounded);  // a + b·(i − c) − m ≥ GL
        lp.set(below, a, 1);
        lp.set(below, b, i - centre);
        lp.set(below, m, -1);
        const int above = lp.addRow(-kUnbounded, frame.in(GR[i]));  // a + b·(i − c) + m ≤ GR
        lp.set(above, a, 1);
        lp.set(above, b, i - centre);
        lp.set(above, m, 1);
    }
    const LpSolution solution = lp.minimise(progress);
    std::vector<double> x(n);
    if (solution.optimal() && solution.values[m] > 0) {
        const double A = frame.out(solution.values[a]), B = solution.values[b] * frame.scale;
        const double grid = std::ldexp(1.0, std::ilogb(scale) - 40);
        for (int k = 0; k < 32; ++k) {
            const int nudge = (k + 1) / 2 * (k % 2 ? 1 : -1);  // 0, +1, −1, +2, …
            const double slope = (std::round(B / grid) + nudge) * grid;
            const double start = std::round((A - slope * centre) / grid) * grid;
            for (int i = 0; i < n; ++i)
                x[i] = start + slope * i;
            if (PR(GL, GR, x) == 0.0)
                return x;
        }
    }
    // A row narrower than the solver's tolerances or than that grid: the widest line
    // found on the rows' own doubles, placed on the finest grids.
    const auto line = widestLine(GL, GR);
    if (!line)
        return std::nullopt;
    if (auto placed = placeExactly(GL, GR, *line, scale))
        return placed;
    // Too thin to place exactly: the line itself, whose turns are rounding.
    for (int i = 0; i < n; ++i)
        x[i] = static_cast<double>(line->at + line->slope * (i - line->pivot));
    if (PR(GL, GR, x) < kOutsideCorridor)
        return x;
    return std::nullopt;
}

// The route whose largest second difference is least: a convex start.
std::vector<double> leastSecondDifference(const Room& room, const Frame& frame, const Progress& progress)
{
    const int n = static_cast<int>(room.lo.size());
    LinearProgramme lp;
    for (int i = 0; i < n; ++i)
        lp.addColumn(frame.in(room.lo[i]), frame.in(room.hi[i]), 0);
    const int z = lp.addColumn(0, kUnbounded, 1);
    for (int k = 1; k + 1 < n; ++k) {
        for (const double side : {-1.0, 1.0}) {
            // side = −1: Δ² − z ≤ 0; side = 1: Δ² + z ≥ 0.
            const int row = side < 0 ? lp.addRow(-kUnbounded, 0) : lp.addRow(0, kUnbounded);
            lp.set(row, k - 1, 1);
            lp.set(row, k, -2);
            lp.set(row, k + 1, 1);
            lp.set(row, z, side);
        }
    }
    std::vector<double> x(n);
    if (const LpSolution solution = lp.minimise(progress); solution.optimal())
        for (int i = 0; i < n; ++i)
            x[i] = frame.out(solution.values[i]);
    else
        for (int i = 0; i < n; ++i)
            x[i] = middle(room.lo[i], room.hi[i]);
    clampInto(x, room);
    return x;
}

// One step of sequential linear programming: the move within ±step that least
// raises the largest linearised turn.
std::optional<std::vector<double>> refineStep(const std::vector<double>& x, const Room& room, double step,
                                              const Frame& frame, const Progress& progress)
{
    const int n = static_cast<int>(x.size());
    // The moves δ are measured in the frame's units: δ = scale·δ'.
    LinearProgramme lp;
    for (int i = 0; i < n; ++i)
        lp.addColumn(std::max(room.lo[i] - x[i], -step) / frame.scale, std::min(room.hi[i] - x[i], step) / frame.scale,
                     0);
    const int z = lp.addColumn(0, kUnbounded, 1);
    const LinearisedTurns turns(x, frame.scale);
    for (int k = 1; k + 1 < n; ++k) {
        // The linearised turn kept within ±z.
        const double turn = turns.turn(k);
        const int up = turns.addRow(lp, k, -kUnbounded, -turn);
        lp.set(up, z, -1);
        const int down = turns.addRow(lp, k, -turn, kUnbounded);
        lp.set(down, z, 1);
    }
    const LpSolution solution = lp.minimise(progress);
    if (!solution.optimal())
        return std::nullopt;
    std::vector<double> moved(x);
    for (int i = 0; i < n; ++i)
        moved[i] += solution.values[i] * frame.scale;
    clampInto(moved, room);
    return moved;
}

// How often the sweep's bends are weighed again by the route it found.
constexpr int kReweighings = 8;

// The smoothest route of a long corridor, without linear programmes: the least
// largest bend by the sweep, weighed so that a bend stands for the true turn. At a
// row whose steps are d and d', tan(turn) = |d' − d| / (1 + d·d'), so a turn within θ
// is a bend within tan θ · (1 + d·d'); the weights 1 + d·d' are taken from the route
// before (1 at first), and the sweep is run again on the route it gave, keeping the
// route of the least true turn.
std::vector<double> sweptBends(const Room& room, const Frame& frame, const Progress& progress)
{
    const std::size_t n = room.lo.size();
    std::vector<double> lo(n), hi(n), weight(n, 1.0);
    for (std::size_t i = 0; i < n; ++i) {
        lo[i] = frame.in(room.lo[i]);
        hi[i] = frame.in(room.hi[i]);
    }
    std::vector<double> best;
    double bestTurn = INFINITY, bound = 0;
    for (int pass = 0; pass < kReweighings; ++pass) {
        if (progress.saysStages())
            progress.stage(StageCode::BendSweepPass, pass + 1, kReweighings);
        const Progress part =
            progress
                ? progress.withTick([&](int done, int total) { progress(pass * total + done, kReweighings * total); })
                : Progress();
        const auto swept = leastWeightedBend(lo, hi, weight, bound, part);
        if (!swept)
            break;
        const bool settled = pass > 0 && std::fabs(swept->bound - bound) <= bound * kSettledShare;
        bound = swept->bound;
        std::vector<double> x(n);
        bool finite = true;
        for (std::size_t i = 0; i < n; ++i) {
            x[i] = frame.out(swept->route[i]);
            finite = finite && std::isfinite(x[i]);
        }
        if (!finite)
            break;
        clampInto(x, room);
        const double turn = sharpestTurn(x);
        if (turn < bestTurn) {
            best = x;
            bestTurn = turn;
        }
        if (settled)
            break;
        for (std::size_t k = 1; k + 1 < n; ++k) {
            const double w = 1 + (x[k] - x[k - 1]) * (x[k + 1] - x[k]);
            weight[k] = std::isnan(w) ? 1.0 : std::clamp(w, kLeastWeight, kMostWeight);
        }
    }
    if (best.empty()) {
        best.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            best[i] = middle(room.lo[i], room.hi[i]);
    }
    if (progress)
        progress(kReweighings * kBendSweepTries, kReweighings * kBendSweepTries);  // done, perhaps early
    return best;
}

// The smoothest route: the search that ends in the sweep, or the one that ends in
// the linear programmes.
OptimalSmooth smoothRoute(std::span<const double> GL, std::span<const double> GR, const Progress& progress, bool swept)
{
    // A row is closed when no double lies strictly between its walls.
    for (std::size_t i = 0; i < GL.size(); ++i)
        if (!(GL[i] < GR[i]) || !(std::nextafter(GL[i], GR[i]) < GR[i]))
            throw ClosedRow(static_cast<int>(i));
    if (GL.empty())
        return {};
    // The linear programmes of a long corridor can take minutes: they report progress,
    // which may stop them, while they work. Within a step the share done grows with
    // the solver's iterations (half at as many as there are rows), short of the step.
    int k = 0;
    const long rows = static_cast<long>(GL.size());
    const Progress solver = progress ? progress.withTick([&](int told, int) {
        const long iterations = told;
        const long within = kStepUnits * iterations / (iterations + rows);
        progress(static_cast<int>(k * kStepUnits + std::min(within, kStepUnits - 1)),
                 static_cast<int>(kRefinements * kStepUnits));
    })
                                     : Progress();
    progress.stage(StageCode::StraightLine);
    // A long corridor asks the solver only when a line fits at all: its programme of
    // the line alone takes seconds there.
    if (auto line = swept && !widestLine(GL, GR) ? std::nullopt : straightLine(GL, GR, solver)) {
        if (progress)
            progress(1, 1);
        // Proven where the line has no turn at all; a line only rounding bends is not.
        const bool proven = sharpestTurn(*line) == 0;
        return {std::move(*line), proven};
    }

    const Room room = roomOf(GL, GR);
    const Frame frame = frameOf(GL, GR);
    if (swept)
        return {sweptBends(room, frame, progress), false};
    progress.stage(StageCode::SecondDifferenceProgramme);
    std::vector<double> x = leastSecondDifference(room, frame, solver);
    double turn = sharpestTurn(x);
    double widest = 0;
    for (std::size_t i = 0; i < GL.size(); ++i)
        widest = std::max(widest, room.hi[i] - room.lo[i]);
    double step = widest / 4;
    for (; k < kRefinements && step > widest * kSmallestStep; ++k) {
        if (progress.saysStages())
            progress.stage(StageCode::RefiningProgrammes, k + 1, kRefinements);
        const auto moved = refineStep(x, room, step, frame, solver);
        const double movedTurn = moved ? sharpestTurn(*moved) : turn;
        if (moved && movedTurn < turn) {
            x = *moved;
            turn = movedTurn;
            step = std::min(step * 2, widest);
        } else {
            step /= 4;
        }
        if (progress)
            progress(static_cast<int>((k + 1) * kStepUnits), static_cast<int>(kRefinements * kStepUnits));
    }
    if (progress && k < kRefinements)
        progress(static_cast<int>(kRefinements * kStepUnits),
                 static_cast<int>(kRefinements * kStepUnits));  // done early
    return {std::move(x), false};
}

}  // namespace

OptimalSmooth optimalSmoothRoute(std::span<const double> GL, std::span<const double> GR, const Progress& progress)
{
    return smoothRoute(GL, GR, progress, GL.size() > kSweptSmoothRows);
}

OptimalSmooth sweptSmoothRoute(std::span<const double> GL, std::span<const double> GR, const Progress& progress)
{
    return smoothRoute(GL, GR, progress, true);
}
