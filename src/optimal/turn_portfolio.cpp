#include "optimal/turn_portfolio.h"

#include "optimal/dose_bound.h"
#include "optimal/knot_programme.h"
#include "optimal/shared_tasks.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
// On corridors of more than kWholeRefineRows rows only the starts of at most this many
// times the least start's total are settled.
constexpr double kLongStartShare = 1.25;
// Knot programmes: straight runs of this many rows, knots on a lattice of this share
// of the grid's spacing.
constexpr int kKnotBlocks[] = {4, 16, 64};
constexpr double kKnotSpacingShare = 1.0;
// The heading programmes: the finer one's heading step, and the cells a row (and all
// rows together) may hold: the way back keeps 4 bytes a cell of every row.
constexpr double kHeadingStepDeg = 0.15;
constexpr double kHeadingCellsPerRow = 1e5;
constexpr double kHeadingCells = 3e7;
constexpr double kWideLimitDeg = 10.0;
constexpr double kTwoHeadingsShare = 0.6;
// The routes of least totals polished, on any corridor and on one of more than
// kWholeRefineRows rows.
constexpr std::size_t kPolishStarts = 3;
constexpr std::size_t kLongPolishStarts = 2;
// The bound's position × heading cells of a row, and of all rows together (its time).
constexpr double kBoundCellsPerRow = 2e5;
constexpr double kBoundCells = 6e7;

// The very same doubles, bit for bit.
bool sameDoubles(std::span<const double> a, std::span<const double> b)
{
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

}  // namespace

// One limit on its own: the routes of each grid, of each knot programme, of each
// heading programme and the smoothest route (where they keep the limit), each settled
// by the finer bands and the linear programmes; the least total of them, and with
// `bound` the lower bound too. The programmes, each with its settling, and the bound
// are shared out between the cores; each keeps its answer in its own place and they
// are compared in one order, so the answer is the same however they were shared.
// progress is polled now and then and may stop the search.
TradeoffPoint TurnPortfolio::point(double maxTurnDeg, const Progress& progress, const LimitSteps& steps,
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
    if (maxTurnDeg < finestTurnDeg) {
        p.found = straightOnly(maxTurnDeg, progress, steps);
        p.lowerBound = full ? doseBound(maxTurnDeg, progress) : 0.0;
        if (p.found)
            p.found->lowerBound = p.lowerBound;
        return p;
    }
    const std::vector<HeadingSteps> headings = full ? headingSteps(maxTurnDeg) : std::vector<HeadingSteps>{};
    std::vector<Task> tasks = programmeTasks(headings, full);
    // The work comes in three rounds, each shared out between the cores: the
    // programmes and the bound, the settling of their starts, the polish.
    const int programmes = static_cast<int>(tasks.size());
    const int rounds = 3 * programmes;
    double lowerBound = 0.0;
    if (const int zero = runProgrammes(tasks, headings, maxTurnDeg, progress, steps, lowerBound); zero < programmes) {
        for (const Task& task : tasks)
            if (task.kind != Kind::Bound && task.rank == zero) {
                p.found = result(*task.start);
                p.lowerBound = 0.0;
                p.found->lowerBound = 0.0;
            }
        steps(rounds, rounds, StageCode::LimitDone);
        return p;
    }

    std::vector<TurnLimitedRoute> settled = settleStarts(tasks, maxTurnDeg, progress, steps);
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
        steps(2 * programmes, rounds, StageCode::RefiningHeadings);
        runSharedTasks(
            static_cast<int>(settled.size()),
            [&](int k, const Progress& c) {
                auto& r = settled[static_cast<std::size_t>(k)];
                r = polish(std::move(r), maxTurnDeg, c);
            },
            progress);
    }
    for (TurnLimitedRoute& r : settled)
        if (!p.found || r.total < p.found->total)
            p.found = std::move(r);
    p.lowerBound = lowerBound;
    if (p.found)
        p.found->lowerBound = p.lowerBound;
    steps(rounds, rounds, StageCode::LimitDone);
    return p;
}

// The heading programmes for a limit: one whose headings are fine (about 0.15°
// apart, so a large limit can bend through narrow gaps) on bins of two lattice
// spacings, and one of two headings a limit on bins of half a spacing (small
// limits gain more from the positions); narrower rows take as many bins as the
// widest. Their cells stay within kHeadingCells.
std::vector<HeadingSteps> TurnPortfolio::headingSteps(double maxTurnDeg) const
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
            runs.push_back({runs[r].perLimit, runs[r].bin / std::sqrt(double(effort)), runs[r].statesPerRow * effort});
    return runs;
}

// The programmes, the longest first, and the bound; each with its rank in the order
// the routes are compared.
std::vector<TurnPortfolio::Task> TurnPortfolio::programmeTasks(const std::vector<HeadingSteps>& headings,
                                                               bool full) const
{
    std::vector<Task> tasks;
    for (std::size_t h = 0; h < headings.size(); ++h)
        tasks.push_back({Kind::Heading, h, StageCode::HeadingProgramme, {}, spacing});
    if (full)
        tasks.push_back({Kind::Bound, 0, StageCode::LowerBound, {}, spacing});
    for (std::size_t g = 0; g < grids.size(); ++g)
        tasks.push_back({Kind::Grid, g, StageCode::GridProgramme, {}, grids[g].spacing});
    for (std::size_t b = 0; b < std::size(kKnotBlocks); ++b)
        tasks.push_back({Kind::Knot, b, StageCode::KnotProgramme, {}, spacing});
    tasks.push_back({Kind::Smooth, 0, StageCode::SmoothestRoute, {}, spacing});
    // A route of total 0 is the least there is (no row's |Rad| is below 0), and 0 is
    // then its bound too: the first such start in the order of comparison is the
    // answer (runProgrammes).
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
    return tasks;
}

// The lower bound of the relaxed cells (leastDoseBound), as finely as the effort asks.
double TurnPortfolio::doseBound(double maxTurnDeg, const Progress& progress) const
{
    return leastDoseBound(scene, sources, left, right, maxTurnDeg,
                          effort * std::min(kBoundCellsPerRow, kBoundCells / rows), progress);
}

// The first round: every task's start (those that keep the limit) and its total, and
// the bound into lowerBound, shared out between the cores. Once a start of total 0 is
// found, the tasks after it in the order of comparison, and the bound, are left: those
// before it always end, so the answer does not hang on the timing. The rank of the
// first start of total 0, or as many as there are tasks when none is.
int TurnPortfolio::runProgrammes(std::vector<Task>& tasks, const std::vector<HeadingSteps>& headings, double maxTurnDeg,
                                 const Progress& progress, const LimitSteps& steps, double& lowerBound) const
{
    const int programmes = static_cast<int>(tasks.size());
    const int rounds = 3 * programmes;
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
    runSharedTasks(
        programmes,
        [&](int k, const Progress& shared) {
            Task& task = tasks[order[static_cast<std::size_t>(k)]];
            const auto leave = [&] {
                if (firstZero.load() < task.rank)
                    throw Left{};
            };
            const Progress c = shared.withTick([&](int done, int total) {
                shared(done, total);
                leave();
            });
            try {
                shared.throwIfStopped();
                leave();
                steps(finished, rounds, task.stage);
                switch (task.kind) {
                case Kind::Bound: lowerBound = doseBound(maxTurnDeg, c); break;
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
            steps(++finished, rounds, task.stage);
        },
        progress);
    return firstZero.load();
}

// The second round: the starts settled, shared out between the cores; the settled
// routes in the order they are compared.
std::vector<TurnLimitedRoute> TurnPortfolio::settleStarts(const std::vector<Task>& tasks, double maxTurnDeg,
                                                          const Progress& progress, const LimitSteps& steps) const
{
    const int programmes = static_cast<int>(tasks.size());
    const int rounds = 3 * programmes;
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
        [&](int k, const Progress& c) {
            Settling& s = settlings[static_cast<std::size_t>(k)];
            steps(programmes + (programmes * k) / std::max<int>(1, static_cast<int>(settlings.size())), rounds,
                  StageCode::RefiningLinearProgrammes);
            s.settled = refine(s.band > 0 ? bandRefine(*s.start, s.band, maxTurnDeg, c) : *s.start, maxTurnDeg, c);
        },
        progress);

    std::vector<TurnLimitedRoute> settled;  // in the order they are compared
    for (Settling& s : settlings)
        settled.push_back(std::move(s.settled));
    return settled;
}

// A limit finer than any turn the corridor's doubles can make: only routes that turn
// exactly 0 keep it, and a linear programme's moves or a heading programme's sums
// (whose rounding turns) find none. The grids' straight lattice lines, settled in the
// finer bands (whose lattice headings are exact), and the smoothest route where it is
// straight; the least total of them.
std::optional<TurnLimitedRoute> TurnPortfolio::straightOnly(double maxTurnDeg, const Progress& progress,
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
        steps(programme++, programmes + 1, StageCode::GridProgramme);
        if (auto found = leastThroughGrid(grid, maxTurnDeg, progress); found && keepsLimit(*found, maxTurnDeg))
            take(bandRefine(std::move(*found), grid.spacing, maxTurnDeg, progress));
    }
    steps(programmes, programmes + 1, StageCode::StraightRoute);
    take(smooth);
    return best;
}
