#include "optimal/turn_settling.h"

#include "optimal/heading_programme.h"
#include "optimal/linear_programme.h"
#include "optimal/linearised_turns.h"
#include "optimal/pair_programme.h"
#include "optimal/turn_slack.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// The refinement: steps at most, and the trust region's start and end in lattice spacings.
constexpr int kRefinements = 40;
constexpr double kFirstStep = 4.0;
constexpr double kLastStep = 1e-6;
// Past kWholeRefineRows rows the refinement works in windows of this many rows, whose
// trust regions end at this share of the lattice's spacing (moves far smaller change
// the total by next to nothing, and every window takes its time to get there).
constexpr int kRefineWindow = 1000;
constexpr double kLongLastStep = 1e-4;
// The banded refinement: each level's lattice is this many times finer, its band
// reaches this many of its points either side of the route (fewer where the pairs of
// all rows would pass kMostPairs), with a few passes a level.
constexpr int kBandLevels = 3;
constexpr double kBandRatio = 8.0;
constexpr int kBandHalfWidth = 24;
constexpr int kBandPasses = 2;
// The polish: the heading programme in a band about the route, positions within
// kPolishReach lattice spacings of its own in bins of kPolishBin spacings, headings
// θ/kPolishPerLimit apart within kPolishHeadingReach of its own; at most kPolishPasses.
constexpr int kPolishPerLimit = 8;
constexpr double kPolishBin = 1.0 / 32;
constexpr double kPolishReach = 2.0;
constexpr int kPolishHeadingReach = 16;
constexpr int kPolishPasses = 4;

// How many lattice points a band reaches either side of the route on a scene of these
// many rows: its rows of 2w + 2 points keep the programme within kMostPairs.
int bandHalfWidth(int rows)
{
    const double fits = (std::sqrt(kMostPairs / std::max(1, rows)) - 2) / 2;
    return static_cast<int>(std::clamp(std::floor(fits), 1.0, double(kBandHalfWidth)));
}

}  // namespace

double TurnSettling::slopeOf(int i, double x) const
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

double TurnSettling::rowsTotal(std::span<const double> x, int first, int last) const
{
    double sum = 0.0;
    for (int i = first; i < last; ++i)
        sum = std::fabs(Rad(scene, sources[static_cast<std::size_t>(i)], x[static_cast<std::size_t>(i)], -i)) + sum;
    return sum;
}

// The programme again on finer lattices in a band about the route: every row's own
// position is in its band, so a route is always found and the total never rises,
// while the finer spacing lets the route bend where the coarse grid could not.
std::vector<double> TurnSettling::bandRefine(std::vector<double> x, double startSpacing, double maxTurnDeg,
                                             const Progress& progress) const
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
            auto found = leastThroughGrid(band, maxTurnDeg, progress);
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
TurnLimitedRoute TurnSettling::refine(std::vector<double> x, double maxTurnDeg, const Progress& progress) const
{
    const int n = rows;
    if (n > kWholeRefineRows)
        return refineInWindows(std::move(x), maxTurnDeg, progress);
    double best = total(x);
    if (n < 3 || !std::isfinite(best) || !(spacing > 0) || !std::isfinite(spacing))
        return result(std::move(x));
    const double limit = maxTurnDeg / kDegreesPerRadian * (1 - kLinearisedTurnSlack);
    const double smallest = spacing * kLastStep;
    double step = spacing * kFirstStep;
    for (int k = 0; k < kRefinements && step > smallest; ++k) {
        progress(k, kRefinements);
        bool taken = false;
        if (auto moved = movedRows(x, 0, 0, n, n, step, limit, progress)) {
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
std::optional<std::vector<double>> TurnSettling::movedRows(const std::vector<double>& x, int s0, int a, int b, int s1,
                                                           double step, double limit, const Progress& progress) const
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
    const LpSolution solution = lp.minimise(progress);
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
TurnLimitedRoute TurnSettling::refineInWindows(std::vector<double> x, double maxTurnDeg, const Progress& progress) const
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
            progress(k, kRefinements);
            const int s0 = std::max(0, a - 2), s1 = std::min(n, b + 2);
            bool taken = false;
            if (auto moved = movedRows(x, s0, a, b, s1, step, limit, progress)) {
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

// The heading programme again in a narrow band about the route, far finer than over the
// whole corridor, each answer settled by the linear programmes; taken while the total
// falls.
TurnLimitedRoute TurnSettling::polish(TurnLimitedRoute best, double maxTurnDeg, const Progress& progress) const
{
    if (rows < 3 || !(spacing > 0) || !std::isfinite(spacing))
        return best;
    for (int pass = 0; pass < kPolishPasses; ++pass) {
        // More effort: headings and bins finer by its square root each.
        const double finer = std::sqrt(double(effort));
        auto near = leastNearRoute(scene, sources, room, best.route, maxTurnDeg,
                                   static_cast<int>(std::lround(kPolishPerLimit * finer)), spacing * kPolishBin / finer,
                                   spacing * kPolishReach, static_cast<int>(std::lround(kPolishHeadingReach * finer)),
                                   effort, progress);
        if (!near || !keepsLimit(*near, maxTurnDeg))
            break;
        TurnLimitedRoute r = refine(std::move(*near), maxTurnDeg, progress);
        if (!(r.total < best.total))
            break;
        best = std::move(r);
    }
    return best;
}
