#include "optimal/path_least.h"

#include "common/errors.h"
#include "common/worker_pool.h"
#include "geometry/clearance.h"
#include "geometry/corridor.h"
#include "geometry/measures.h"
#include "geometry/path_dose.h"
#include "optimal/corridor_room.h"
#include "optimal/heading_programme.h"
#include "optimal/optimal_rows.h"
#include "optimal/optimal_smooth.h"
#include "optimal/pair_programme.h"
#include "optimal/path_bound.h"
#include "optimal/tradeoff_curve.h"
#include "optimal/turn_limited.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
// The edge costs the main grid keeps (8 bytes each), and the most lattice points a row.
constexpr double kMostEdges = 3.0e6;
constexpr double kMostKnotEdges = 3.0e6;
constexpr double kMostLattice = 160;
constexpr double kMostKnotLattice = 400;
// The programmes: positions on every row, and knots every 4 and 16 rows with straight
// runs between them, whose headings are fine enough for small limits; the knots'
// lattices stay coarser than the rows' edges allow, since each edge checks its run.
constexpr int kBlocks[] = {1, 4, 16, 64};
// The bands of the refinements: positions each side of the route, and how many times
// finer than the lattice they are spaced.
constexpr int kBandHalf = 12;
constexpr double kRefinements[] = {2, 8, 64};
constexpr int kRowsPerCheck = 8;
// Under a limit, heading programmes (positions followed exactly along headings on a
// grid, each step's dose integrated): one with headings about kHeadingStepDeg apart on
// bins of two lattice spacings, one of two headings a limit on bins of half a spacing,
// each within kHeadingCells cells (kHeadingCellsPerRow a row). Their routes are then
// polished by the same programme in a narrow band about them (kPolishReach spacings,
// bins of kPolishBin, headings θ/kPolishPerLimit apart within kPolishHeadingReach of
// the route's own), at most kPolishPasses times, while the dose falls.
constexpr double kHeadingStepDeg = 0.25;
constexpr double kHeadingCellsPerRow = 3e4;
constexpr double kHeadingCells = 4e6;
constexpr int kPolishPerLimit = 8;
constexpr double kPolishBin = 1.0 / 32;
constexpr double kPolishReach = 2.0;
constexpr int kPolishHeadingReach = 16;
constexpr int kPolishPasses = 4;
constexpr std::size_t kPolishStarts = 2;
// The last polish, row by row: points scanned across a row, then steps about the best;
// at most so many sweeps and segment doses.
constexpr int kPolishRowsScan = 64;
// The cells of the lower bound, over all rows.
constexpr double kBoundCells = 2e6;
constexpr int kPolishRowsSweeps = 100;
constexpr double kPolishRowsGain = 1e-12;
constexpr double kPolishRowsBudget = 4e7;

using Rows = std::vector<std::vector<double>>;

struct BandSource {
    double cx, cy, r, R;
    int index;
};

// The sources that may reach the band between rows i and i + 1, for every band.
std::vector<std::vector<BandSource>> bandSources(const Scene& scene, int bands)
{
    std::vector<std::vector<BandSource>> out(static_cast<std::size_t>(std::max(bands, 0)));
    for (std::size_t s = 0; s < scene.XR.size(); ++s) {
        const double R = std::fabs(scene.RR[s]);
        if (!(R > 0))
            continue;
        const double top = std::floor(scene.YR[s] - R), bottom = std::floor(scene.YR[s] + R);
        if (!(top <= bottom) || !(bottom >= 0) || !(top <= bands - 1))
            continue;
        const int first = top < 0 ? 0 : static_cast<int>(top);
        const int last = bottom > bands - 1 ? bands - 1 : static_cast<int>(bottom);
        for (int b = first; b <= last; ++b)
            out[static_cast<std::size_t>(b)].push_back({scene.XR[s], scene.YR[s], scene.RR[s], R, static_cast<int>(s)});
    }
    return out;
}

// ∫ Rad ds from (xa, ya) to (xb, yb): +∞ where it is not a number, so that a
// comparison never takes it.
double edgeDose(const std::vector<BandSource>& sources, double xa, double ya, double xb, double yb)
{
    const double left = std::min(xa, xb), right = std::max(xa, xb);
    double sum = 0.0;
    for (const BandSource& s : sources)
        if (s.cx + s.R > left && s.cx - s.R < right)
            sum += segmentSourceDose(xa, ya, xb, yb, s.cx, s.cy, s.r);
    return std::isnan(sum) ? kInfinity : sum;
}

// What a way costs: its dose along the path, and among equal doses (stretches where
// no source reaches cost exactly 0) its length, so that it does not wander there.
struct Cost {
    double dose = 0.0, length = 0.0;
    friend bool operator<(const Cost& x, const Cost& y)
    {
        return x.dose < y.dose || (x.dose == y.dose && x.length < y.length);
    }
    Cost operator+(const Cost& e) const { return {dose + e.dose, length + e.length}; }
};
const Cost kUnreachable{kInfinity, kInfinity};

// The least path over positions, one a row, with edge(i, a, b) the cost from position
// a of row i to position b of row i + 1. Ties go to the lower position. Nothing when
// every path costs without end (each leaves the room somewhere).
template <class Edge>
std::optional<std::vector<double>> leastOverPositions(const Rows& rows, Edge edge, const Progress& progress)
{
    const std::size_t n = rows.size();
    std::vector<Cost> cost(rows[0].size()), next;
    std::vector<std::vector<std::size_t>> from(n);
    for (std::size_t i = 0; i + 1 < n; ++i) {
        if (i % kRowsPerCheck == 0)
            progress(static_cast<int>(i), static_cast<int>(n));
        next.assign(rows[i + 1].size(), kUnreachable);
        from[i + 1].assign(rows[i + 1].size(), 0);
        for (std::size_t b = 0; b < rows[i + 1].size(); ++b)
            for (std::size_t a = 0; a < rows[i].size(); ++a) {
                const Cost c = cost[a] + edge(i, a, b);
                if (c < next[b]) {
                    next[b] = c;
                    from[i + 1][b] = a;
                }
            }
        cost.swap(next);
    }
    std::size_t at = static_cast<std::size_t>(std::min_element(cost.begin(), cost.end()) - cost.begin());
    if (!(cost[at].dose < kInfinity))
        return std::nullopt;
    std::vector<double> x(n);
    for (std::size_t i = n; i-- > 0;) {
        x[i] = rows[i][at];
        if (i > 0)
            at = from[i][at];
    }
    return x;
}

// leastAllowed (pair_programme.h) with costs of two parts: for every r the p of least
// cost among those usable whose turn keeps the limit, ties to the lower p.
template <class Usable, class Take>
void leastAllowedCost(const double* in, std::size_t kp, const double* out, std::size_t kr, const Cost* v, double limit,
                      std::vector<std::size_t>& window, Usable usable, Take take)
{
    window.resize(kp);
    std::size_t head = 0, tail = 0, next = 0;
    for (std::size_t r = kr; r-- > 0;) {
        for (; next < kp && (out[r] - in[next]) * kDegreesPerRadian <= limit; ++next) {
            if (!usable(next))
                continue;
            while (tail > head && v[next] < v[window[tail - 1]])
                --tail;
            window[tail++] = next;
        }
        while (tail > head && (out[r] - in[window[head]]) * kDegreesPerRadian < -limit)
            ++head;
        take(r, tail > head ? window[head] : kNone);
    }
}

// The least path over positions whose every turn keeps the limit: pairs of positions
// on consecutive rows, as the grid programme of the turn-limited search, with edge
// costs. Nothing when no path keeps it.
template <class Edge>
std::optional<std::vector<double>> leastOverPairs(const Rows& rows, const std::vector<int>& stageRow, Edge edge,
                                                  double maxTurnDeg, const Progress& progress)
{
    // The heading from a position of one stage to one of the next, the stages rows apart.
    const auto headingOf = [&](std::size_t i, double xa, double xb) {
        return std::atan((xb - xa) / static_cast<double>(stageRow[i + 1] - stageRow[i]));
    };
    const std::size_t n = rows.size();
    std::vector<std::size_t> sizes;
    for (const auto& row : rows) {
        if (row.size() >= PairTrail::kUnreached)
            return std::nullopt;
        sizes.push_back(row.size());
    }
    PairTrail trail(sizes);
    std::vector<Cost> value(sizes[0] * sizes[1]), nextValue;
    std::vector<double> heading(value.size()), nextHeading, out;
    std::vector<std::size_t> window;
    for (std::size_t q = 0; q < sizes[1]; ++q)
        for (std::size_t p = 0; p < sizes[0]; ++p) {
            value[q * sizes[0] + p] = edge(0, p, q);
            heading[q * sizes[0] + p] = headingOf(0, rows[0][p], rows[1][q]);
        }
    for (std::size_t i = 1; i + 1 < n; ++i) {
        if (i % kRowsPerCheck == 0)
            progress(static_cast<int>(i), static_cast<int>(n));
        const std::size_t kp = sizes[i - 1], kq = sizes[i], kr = sizes[i + 1];
        nextValue.resize(kr * kq);
        nextHeading.resize(kr * kq);
        out.resize(kr);
        PairTrail::Index* back = trail.stage(i + 1);
        const PairTrail::Index* reached = i >= 2 ? trail.stage(i) : nullptr;
        for (std::size_t q = 0; q < kq; ++q) {
            const Cost* v = &value[q * kp];
            const PairTrail::Index* via = reached ? reached + q * kp : nullptr;
            for (std::size_t r = 0; r < kr; ++r) {
                out[r] = headingOf(i, rows[i][q], rows[i + 1][r]);
                nextHeading[r * kq + q] = out[r];
            }
            leastAllowedCost(
                &heading[q * kp], kp, out.data(), kr, v, maxTurnDeg, window,
                [&](std::size_t p) { return !via || via[p] != PairTrail::kUnreached; },
                [&](std::size_t r, std::size_t p) {
                    nextValue[r * kq + q] = p == kNone ? kUnreachable : v[p] + edge(i, q, r);
                    back[r * kq + q] = p == kNone ? PairTrail::kUnreached : static_cast<PairTrail::Index>(p);
                });
        }
        value.swap(nextValue);
        heading.swap(nextHeading);
    }
    const PairTrail::Index* last = trail.stage(n - 1);
    std::size_t best = kNone;
    for (std::size_t s = 0; s < value.size(); ++s)
        if (last[s] != PairTrail::kUnreached && (best == kNone || value[s] < value[best]))
            best = s;
    if (best == kNone || !(value[best].dose < kInfinity))
        return std::nullopt;
    const std::vector<std::size_t> pick = trail.trace(best);
    std::vector<double> x(n);
    for (std::size_t i = 0; i < n; ++i)
        x[i] = rows[i][pick[i]];
    return x;
}

void sortUnique(std::vector<double>& v)
{
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
}

}  // namespace

// One programme's positions: stages on rows `block` apart (the last block may be
// shorter), straight runs between them, and the exact dose of every run.
struct Layer {
    int block = 1;
    std::vector<int> stageRow;
    Rows positions;
    std::vector<std::vector<double>> edges;  // [s][a · K(s+1) + b], +∞ where a run leaves the room
};

struct PathDoseSearch::Data {
    const Scene& scene;
    int rows = 0;
    std::vector<double> left, right;  // the corridor, moved in by the clearance
    Room room;
    std::vector<std::vector<BandSource>> bands;
    std::vector<Layer> layers;  // rows first, then knots
    std::vector<double> least, smooth;
    double spacing = 0.0;
    double smallestDeg = 0.0;
    double bound = 0.0;          // on the least path dose with or without a limit
    double centreHeading = 0.0;  // the smoothest route's, from end to end
    PathCosts stepCosts;

    explicit Data(const Scene& s) : scene(s) {}

    std::vector<int> pinchRows;  // rows closed to one point, which the route passes through
    std::vector<char> pinch;     // by row

    bool inside(int i, double x) const
    {
        const auto r = static_cast<std::size_t>(i);
        return (x > left[r] && x < right[r]) || (pinch[r] && x == left[r]);
    }

    // The sources that may reach rows from … to, each once, in index order.
    std::vector<BandSource> sourcesOver(int from, int to) const
    {
        std::vector<BandSource> out;
        for (int b = from; b < to; ++b)
            out.insert(out.end(), bands[static_cast<std::size_t>(b)].begin(), bands[static_cast<std::size_t>(b)].end());
        std::sort(out.begin(), out.end(), [](const BandSource& x, const BandSource& y) { return x.index < y.index; });
        out.erase(std::unique(out.begin(), out.end(),
                              [](const BandSource& x, const BandSource& y) { return x.index == y.index; }),
                  out.end());
        return out;
    }

    // x on row r of the straight run from (xa, ra) to (xb, rb).
    static double along(double xa, int ra, double xb, int rb, int r)
    {
        return xa + (xb - xa) * static_cast<double>(r - ra) / static_cast<double>(rb - ra);
    }

    // Positions on every row within kBandHalf steps of the route.
    Rows bandAbout(const std::vector<double>& x, double step) const
    {
        Rows out(x.size());
        for (std::size_t i = 0; i < x.size(); ++i) {
            out[i].push_back(x[i]);
            for (int j = -kBandHalf; j <= kBandHalf; ++j) {
                const double v = x[i] + j * step;
                if (v >= room.lo[i] && v <= room.hi[i])
                    out[i].push_back(v);
            }
            sortUnique(out[i]);
        }
        return out;
    }

    // A layer's stages and positions: the room's ends, a lattice of the given spacing
    // and the given routes' positions on each stage's row.
    Layer layerOf(int block, double origin, double step, double most) const
    {
        Layer layer;
        layer.block = block;
        for (int r = 0; r < rows; r += block)
            layer.stageRow.push_back(r);
        if (layer.stageRow.back() != rows - 1)
            layer.stageRow.push_back(rows - 1);
        for (const int r : layer.stageRow) {
            std::vector<double> g{room.lo[r], room.hi[r]};
            if (std::isfinite(step) && step > 0) {
                const double first = std::ceil((room.lo[r] - origin) / step);
                for (double t = 0; t <= most && origin + (first + t) * step <= room.hi[r]; ++t)
                    g.push_back(origin + (first + t) * step);
            }
            for (const double x : {least[static_cast<std::size_t>(r)], smooth[static_cast<std::size_t>(r)]})
                if (inside(r, x))
                    g.push_back(x);
            sortUnique(g);
            layer.positions.push_back(std::move(g));
        }
        return layer;
    }

    // The doses of the runs from stage s of the layer to the next.
    void fillStage(Layer& layer, std::size_t s) const
    {
        const int ra = layer.stageRow[s], rb = layer.stageRow[s + 1];
        const std::vector<BandSource> sources = sourcesOver(ra, rb);
        const auto& a = layer.positions[s];
        const auto& b = layer.positions[s + 1];
        auto& e = layer.edges[s];
        e.resize(a.size() * b.size());
        for (std::size_t p = 0; p < a.size(); ++p)
            for (std::size_t q = 0; q < b.size(); ++q) {
                bool inRoom = true;
                for (int r = ra + 1; r < rb && inRoom; ++r) {
                    const double x = along(a[p], ra, b[q], rb, r);
                    inRoom = x >= room.lo[r] && x <= room.hi[r];
                }
                e[p * b.size() + q] = inRoom ? edgeDose(sources, a[p], ra, b[q], rb) : kInfinity;
            }
    }

    // Every layer's edges, the stages shared out on the worker pool; progress is heard
    // on the calling thread only, and what it throws stops the others and comes back.
    void fillEdges(const Progress& progress)
    {
        std::vector<std::pair<std::size_t, std::size_t>> tasks;  // (layer, stage)
        for (std::size_t k = 0; k < layers.size(); ++k) {
            layers[k].edges.resize(layers[k].positions.size() - 1);
            for (std::size_t st = 0; st + 1 < layers[k].positions.size(); ++st)
                tasks.emplace_back(k, st);
        }
        const std::thread::id caller = std::this_thread::get_id();
        std::atomic<int> filled{0};
        WorkerPool::shared().run(
            static_cast<int>(tasks.size()),
            [&](int t, const StopToken&) {
                fillStage(layers[tasks[static_cast<std::size_t>(t)].first], tasks[static_cast<std::size_t>(t)].second);
                ++filled;
                if (progress && std::this_thread::get_id() == caller)
                    progress(filled, static_cast<int>(tasks.size()));
            },
            progress.stop());
    }

    // The layer's least route, on every row (the runs filled in), or nothing.
    std::optional<std::vector<double>> throughLayer(const Layer& layer, double maxTurnDeg,
                                                    const Progress& progress) const
    {
        const auto cost = [&](std::size_t s, std::size_t a, std::size_t b) {
            const double xa = layer.positions[s][a], xb = layer.positions[s + 1][b];
            const auto rise = static_cast<double>(layer.stageRow[s + 1] - layer.stageRow[s]);
            return Cost{layer.edges[s][a * layer.positions[s + 1].size() + b], std::hypot(xb - xa, rise)};
        };
        std::optional<std::vector<double>> stages;
        if (layer.positions.size() < 2)
            stages = std::vector<double>{layer.positions.at(0).front()};
        else if (maxTurnDeg >= kLargestTurnLimitDeg || layer.positions.size() < 3)
            stages = leastOverPositions(layer.positions, cost, progress);
        else
            stages = leastOverPairs(layer.positions, layer.stageRow, cost, maxTurnDeg, progress);
        if (!stages)
            return std::nullopt;
        std::vector<double> x(static_cast<std::size_t>(rows));
        for (std::size_t s = 0; s + 1 < stages->size(); ++s)
            for (int r = layer.stageRow[s]; r < layer.stageRow[s + 1]; ++r)
                x[static_cast<std::size_t>(r)] =
                    along((*stages)[s], layer.stageRow[s], (*stages)[s + 1], layer.stageRow[s + 1], r);
        x.back() = stages->back();
        return x;
    }

    // The least route through positions on every row, each edge integrated as it is asked.
    std::optional<std::vector<double>> throughRows(const Rows& positions, double maxTurnDeg,
                                                   const Progress& progress) const
    {
        const auto cost = [&](std::size_t i, std::size_t a, std::size_t b) {
            const double xa = positions[i][a], xb = positions[i + 1][b];
            return Cost{edgeDose(bands[i], xa, static_cast<double>(i), xb, static_cast<double>(i) + 1),
                        std::hypot(xb - xa, 1.0)};
        };
        if (positions.size() < 3 || maxTurnDeg >= kLargestTurnLimitDeg)
            return positions.size() < 2 ? std::vector<double>{positions.at(0).front()}
                                        : leastOverPositions(positions, cost, progress);
        std::vector<int> stageRow(positions.size());
        for (std::size_t i = 0; i < stageRow.size(); ++i)
            stageRow[i] = static_cast<int>(i);
        return leastOverPairs(positions, stageRow, cost, maxTurnDeg, progress);
    }

    // The heading programmes' routes under a limit (those that keep it).
    std::vector<std::vector<double>> headingStarts(double maxTurnDeg, const Progress& progress) const
    {
        std::vector<std::vector<double>> out;
        if (rows < 3 || !(spacing > 0) || !std::isfinite(spacing))
            return out;
        const auto cells = static_cast<std::size_t>(std::min(kHeadingCellsPerRow, kHeadingCells / rows));
        const int fine = static_cast<int>(std::clamp(std::ceil(maxTurnDeg / kHeadingStepDeg), 2.0, 128.0));
        const HeadingSteps runs[] = {{fine, 2 * spacing, cells}, {2, spacing / 2, cells}};
        // Shared out between the cores, each into its own place, taken in their order.
        std::optional<std::vector<double>> found[std::size(runs)];
        WorkerPool::shared().run(
            static_cast<int>(std::size(runs)),
            [&](int k, const StopToken& stop) {
                found[k] = leastThroughHeadings(stepCosts, room, centreHeading, maxTurnDeg, runs[k],
                                                progress.silent().withStop(stop));
            },
            progress.stop());
        for (auto& route : found)
            if (route && sharpestTurnDeg(*route) <= maxTurnDeg)
                out.push_back(std::move(*route));
        return out;
    }

    // The heading programme again in a narrow band about the route, far finer; taken
    // while the dose falls.
    std::vector<double> polished(std::vector<double> x, double maxTurnDeg, const Progress& progress) const
    {
        if (rows < 3 || !(spacing > 0) || !std::isfinite(spacing))
            return x;
        Cost best = costOf(x);
        for (int pass = 0; pass < kPolishPasses; ++pass) {
            auto near = leastNearRoute(stepCosts, room, x, maxTurnDeg, kPolishPerLimit, spacing * kPolishBin,
                                       spacing * kPolishReach, kPolishHeadingReach, 1, progress);
            if (!near || !(sharpestTurnDeg(*near) <= maxTurnDeg) || !insideAll(*near))
                break;
            const Cost c = costOf(*near);
            if (!(c < best))
                break;
            best = c;
            x = std::move(*near);
        }
        return x;
    }

    // Row by row, each position moved alone to where the dose of its two segments is
    // least (and among equal doses, their length), the turns about it keeping the
    // limit: a scan of the row's room, then steps about the best, halved down to the
    // doubles' spacing. Sweeps until one moves nothing, or the budget of segment doses
    // is spent.
    void polishRows(std::vector<double>& x, double maxTurnDeg, const Progress& progress) const
    {
        const int n = rows;
        if (n < 2)
            return;
        const bool limited = maxTurnDeg < kLargestTurnLimitDeg;
        const auto local = [&](int i, double v) {
            Cost c;
            const auto r = static_cast<std::size_t>(i);
            if (i > 0)
                c = c + Cost{stepCosts.dose(i - 1, x[r - 1], v), std::hypot(v - x[r - 1], 1.0)};
            if (i + 1 < n)
                c = c + Cost{stepCosts.dose(i, v, x[r + 1]), std::hypot(x[r + 1] - v, 1.0)};
            return c;
        };
        const auto keeps = [&](int i) {
            if (!limited)
                return true;
            const auto a = static_cast<std::size_t>(std::max(0, i - 2));
            const auto b = static_cast<std::size_t>(std::min(n, i + 3));
            return sharpestTurnDeg(std::span<const double>(x).subspan(a, b - a)) <= maxTurnDeg;
        };
        double budget = kPolishRowsBudget;
        const double total = std::fabs(costOf(x).dose);
        for (int sweep = 0; sweep < kPolishRowsSweeps && budget > 0; ++sweep) {
            // What the sweep gains: it is the last once that is a rounding's worth.
            double gained = 0.0, shortened = 0.0;
            for (int i = 0; i < n && budget > 0; ++i) {
                if (i % 64 == 0)
                    progress.throwIfStopped();
                const auto r = static_cast<std::size_t>(i);
                if (pinch[r])
                    continue;
                // Up to the walls' nearest doubles, not the room's margin: the least
                // dose may lie against a wall.
                const double lo = std::nextafter(left[r], right[r]), hi = std::nextafter(right[r], left[r]);
                const double was = x[r];
                const Cost start = local(i, was);
                Cost best = start;
                double at = was;
                const auto consider = [&](double v) {
                    if (!(v >= lo && v <= hi) || v == at)
                        return;
                    budget -= 2;
                    const Cost c = local(i, v);
                    if (c < best) {
                        x[r] = v;
                        if (keeps(i)) {
                            best = c;
                            at = v;
                        }
                        x[r] = at;
                    }
                };
                // Across the row on the first sweep only: later sweeps follow their neighbours.
                const double scan = (hi - lo) / kPolishRowsScan;
                for (int k = 0; sweep == 0 && k <= kPolishRowsScan && std::isfinite(scan); ++k)
                    consider(k == kPolishRowsScan ? hi : lo + k * scan);
                // Then a pattern search about the best: a step either way, halved where
                // neither gains, down to the doubles' spacing.
                for (double step = std::min(scan, spacing / 8);
                     std::isfinite(step) && step > 0 && (at + step != at || at - step != at);) {
                    const double from = at;
                    consider(at - step);
                    consider(at + step);
                    if (at == from)
                        step /= 2;
                }
                if (at != was) {
                    gained += start.dose - best.dose;
                    shortened += start.length - best.length;
                }
            }
            if (!(gained > kPolishRowsGain * total) && !(shortened > kPolishRowsGain * rows))
                break;
        }
    }

    // Where no segment takes any dose, a route may wander at no cost: each such stretch
    // is walked straight where a straight run fits (inside, taking no dose either, its
    // ends turning within the limit), else its halves are tried, and so on.
    void straighten(std::vector<double>& x, double maxTurnDeg) const
    {
        const int n = rows;
        const bool limited = maxTurnDeg < kLargestTurnLimitDeg;
        const auto r_ = [](int i) { return static_cast<std::size_t>(i); };
        const auto free = [&](int k) { return stepCosts.dose(k, x[r_(k)], x[r_(k + 1)]) == 0.0; };
        std::vector<double> was;
        const auto tryStraight = [&](auto&& self, int a, int b) -> void {
            if (b - a < 2)
                return;
            was.assign(x.begin() + a, x.begin() + b + 1);
            bool fits = true;
            for (int r = a + 1; r < b && fits; ++r) {
                const double v = x[r_(a)] + (x[r_(b)] - x[r_(a)]) * static_cast<double>(r - a) / (b - a);
                fits = !pinch[r_(r)] && v > left[r_(r)] && v < right[r_(r)];
                x[r_(r)] = v;
            }
            for (int k = a; k < b && fits; ++k)
                fits = free(k);
            if (fits && limited) {
                const auto lo = r_(std::max(0, a - 1)), hi = r_(std::min(n, b + 2));
                fits = sharpestTurnDeg(std::span<const double>(x).subspan(lo, hi - lo)) <= maxTurnDeg;
            }
            if (fits)
                return;
            std::copy(was.begin(), was.end(), x.begin() + a);
            const int middle = a + (b - a) / 2;
            self(self, a, middle);
            self(self, middle, b);
        };
        for (int k = 0; k + 1 < n;) {
            if (!free(k)) {
                ++k;
                continue;
            }
            int end = k;
            while (end + 1 < n && free(end))
                ++end;
            tryStraight(tryStraight, k, end);
            k = end;
        }
    }

    bool insideAll(const std::vector<double>& x) const
    {
        for (int i = 0; i < rows; ++i)
            if (!inside(i, x[static_cast<std::size_t>(i)]))
                return false;
        return true;
    }

    Cost costOf(const std::vector<double>& x) const
    {
        const PathMeasure path = pathMeasure(scene, x);
        return {path.dose, path.length};
    }

    TurnLimitedRoute result(std::vector<double> x) const
    {
        TurnLimitedRoute r;
        r.total = absoluteTotal(scene, x);
        r.sharpestTurnDeg = sharpestTurnDeg(x);
        const PathMeasure path = pathMeasure(scene, x);
        r.pathDose = path.dose;
        r.length = path.length;
        r.route = std::move(x);
        return r;
    }
};

PathDoseSearch::PathDoseSearch(const Scene& scene, double clearance, const Progress& progress, Programmes programmes)
{
    const bool withRows = programmes != Programmes::Knots, withKnots = programmes != Programmes::Rows;
    auto data = std::make_unique<Data>(scene);
    Data& d = *data;
    CorridorRows corridor = corridorRows(scene);
    narrowBy(corridor, clearance);
    d.rows = scene.N + 1;
    const int n = d.rows;
    // Without a limit or a clearance a row closed to one point is passed through that
    // point, as the least radioactive route by the rows does; otherwise it is closed.
    const bool pinchesPass = clearance == 0 && !withKnots;
    d.pinch.assign(static_cast<std::size_t>(n), 0);
    for (int i = 0; i < n; ++i) {
        if (pinchesPass && corridor.left[i] == corridor.right[i] && std::isfinite(corridor.left[i])) {
            d.pinch[static_cast<std::size_t>(i)] = 1;
            d.pinchRows.push_back(i);
        } else if (!(corridor.left[i] < corridor.right[i]) ||
                   !(std::nextafter(corridor.left[i], corridor.right[i]) < corridor.right[i])) {
            throw ClosedRow(i);
        }
    }
    d.left = corridor.left;
    d.right = corridor.right;
    d.room = roomOf(d.left, d.right);  // a closed row's room is its point
    // Neither says how far it is (the edges are the long part), but on a million
    // sources each takes a while: both still hear a stop.
    d.least = optimalRowsThroughPinches(scene, RowObjective::LeastRadiation, progress.silent(), clearance).route;
    // Through a closed row no smoother route is needed (no limit is asked for): the
    // least radioactive route stands in for it as a start.
    d.smooth = d.pinchRows.empty() ? optimalSmoothRoute(d.left, d.right, progress.silent()).route : d.least;
    d.smallestDeg = sharpestTurnDeg(d.smooth);
    d.bands = bandSources(scene, n - 1);
    d.centreHeading = n > 1 ? std::atan((d.smooth.back() - d.smooth.front()) / (n - 1)) : 0.0;
    d.stepCosts.neverNegative = std::all_of(scene.RR.begin(), scene.RR.end(), [](double r) { return !(r < 0); });
    d.stepCosts.dose = [&d](int i, double xa, double xb) {
        return edgeDose(d.bands[static_cast<std::size_t>(i)], xa, static_cast<double>(i), xb,
                        static_cast<double>(i) + 1);
    };

    // Lattices shared by every row (so that straight runs of one step stay on them), as
    // fine as the edges each layer may keep allow.
    double widest = 0.0, origin = d.room.lo[0];
    for (int i = 0; i < n; ++i) {
        widest = std::max(widest, d.room.hi[i] - d.room.lo[i]);
        origin = std::min(origin, d.room.lo[i]);
    }
    for (const int block : kBlocks) {
        if (block > 1 && (!withKnots || n < 2 * block + 1))
            break;  // no knots asked for, or too few to bend by
        const double stages = std::ceil(static_cast<double>(n - 1) / block) + 1;
        const double budget = block == 1 ? kMostEdges : kMostKnotEdges;
        const double lattice = std::clamp(std::floor(std::sqrt(budget / std::max(1.0, stages - 1))), 4.0,
                                          block == 1 ? kMostLattice : kMostKnotLattice);
        const double step = widest / (lattice - 1);
        if (block == 1)
            d.spacing = step;  // the bands are spaced by the rows' lattice, whichever programmes run
        if (block > 1 || withRows || (withKnots && n < 2 * kBlocks[1] + 1))
            d.layers.push_back(d.layerOf(block, origin, step, lattice));
    }
    d.fillEdges(progress);
    d.bound = leastPathDoseBound(scene, d.left, d.right, kBoundCells, progress.silent());
    if (progress)
        progress(1, 1);
    m = std::move(data);
}

PathDoseSearch::~PathDoseSearch() = default;

std::optional<TurnLimitedRoute> PathDoseSearch::solve(double maxTurnDeg, const Progress& progress,
                                                      const std::vector<double>* start) const
{
    checkTurnLimit(maxTurnDeg);
    const bool limited = maxTurnDeg < kLargestTurnLimitDeg;
    const auto keeps = [&](const std::vector<double>& x) { return sharpestTurnDeg(x) <= maxTurnDeg; };
    // Every route kept, a start from elsewhere or one of the programmes', keeps strictly
    // inside the corridor (and its clearance): a run whose ends are inside may still
    // cross a wall between them, and the programmes keep the room's ends as positions.
    const auto sound = [&](const std::vector<double>& x) { return keeps(x) && m->insideAll(x); };
    // Starts: each layer's least route, the least radioactive and smoothest routes, the
    // one handed in, and under a limit the heading programmes' routes.
    std::vector<std::vector<double>> starts;
    for (const Layer& layer : m->layers) {
        if (auto found = m->throughLayer(layer, maxTurnDeg, progress); found && sound(*found))
            starts.push_back(std::move(*found));
    }
    for (const auto* seed : {&m->least, &m->smooth, start})
        if (seed && seed->size() == static_cast<std::size_t>(m->rows) && sound(*seed))
            starts.push_back(*seed);
    if (limited)
        for (std::vector<double>& x : m->headingStarts(maxTurnDeg, progress))
            if (sound(x))
                starts.push_back(std::move(x));
    // Each settled in finer bands about it: the route itself is in every band, so its
    // dose only falls, and the programme keeps the limit.
    const auto settle = [&](std::vector<double>& x, const Progress& p) {
        for (const double share : kRefinements) {
            const double step = m->spacing / share;
            if (!(step > 0) || !std::isfinite(step))
                break;
            if (auto finer = m->throughRows(m->bandAbout(x, step), maxTurnDeg, p); finer && sound(*finer))
                x = std::move(*finer);
        }
    };
    std::vector<Cost> costs;
    for (std::vector<double>& x : starts) {
        settle(x, progress);
        costs.push_back(m->costOf(x));
    }
    if (starts.empty())
        return std::nullopt;
    // Under a limit the least few, polished by the heading programme in a band about
    // each and settled again, each in its own place, then compared in their order.
    if (limited) {
        std::vector<std::size_t> order(starts.size());
        for (std::size_t k = 0; k < order.size(); ++k)
            order[k] = k;
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return costs[a] < costs[b]; });
        order.resize(std::min(order.size(), kPolishStarts));
        WorkerPool::shared().run(
            static_cast<int>(order.size()),
            [&](int k, const StopToken& stop) {
                const Progress quiet = progress.silent().withStop(stop);
                std::vector<double>& x = starts[order[static_cast<std::size_t>(k)]];
                std::vector<double> y = m->polished(x, maxTurnDeg, quiet);
                settle(y, quiet);
                if (const Cost c = m->costOf(y); c < costs[order[static_cast<std::size_t>(k)]]) {
                    x = std::move(y);
                    costs[order[static_cast<std::size_t>(k)]] = c;
                }
            },
            progress.stop());
    }
    std::size_t at = 0;
    for (std::size_t k = 1; k < starts.size(); ++k)
        if (costs[k] < costs[at])
            at = k;
    m->straighten(starts[at], maxTurnDeg);
    m->polishRows(starts[at], maxTurnDeg, progress);
    return m->result(std::move(starts[at]));
}

std::vector<TradeoffPoint> PathDoseSearch::curve(std::span<const double> limitsDeg, const Progress& progress,
                                                 const StartOf& startOf) const
{
    return tradeoffCurve(
        limitsDeg,
        [&](double limit, const Progress& polled, const LimitSteps&) {
            // One bound by the path holds at every limit.
            TradeoffPoint p{limit, solve(limit, polled, startOf ? startOf(limit) : nullptr), m->bound};
            if (p.found)
                p.found->lowerBound = p.lowerBound;
            return p;
        },
        progress, DoseMeasure::Path);
}

double PathDoseSearch::smallestFeasibleDeg() const
{
    return m->smallestDeg;
}

double PathDoseSearch::latticeSpacing() const
{
    return m->spacing;
}

double PathDoseSearch::lowerBound() const
{
    return m->bound;
}

const std::vector<int>& PathDoseSearch::pinchRows() const
{
    return m->pinchRows;
}

PathLeastRoute leastPathDoseThroughPinches(const Scene& scene, std::optional<double> maxTurnDeg,
                                           const Progress& progress, double clearance)
{
    const double limit = maxTurnDeg.value_or(kLargestTurnLimitDeg);
    checkTurnLimit(limit);
    // Without a limit the programme over every row's positions; under one, the knots:
    // on the large sample they found every limit's route.
    const PathDoseSearch search(scene, clearance, progressPart(progress, 0, 60),
                                limit < kLargestTurnLimitDeg ? PathDoseSearch::Programmes::Knots
                                                             : PathDoseSearch::Programmes::Rows);
    const Progress rest = progressPart(progress, 60, 100);
    // The search's own fractions would make the bar jump: it only keeps the stage's start.
    auto found = search.solve(limit, rest.withTick([&](int, int) { rest(0, 1); }));
    if (!found)
        throw TurnLimitUnreachable(limit, search.smallestFeasibleDeg());
    if (rest)
        rest(1, 1);
    return {std::move(found->route), search.pinchRows(), std::min(search.lowerBound(), found->pathDose)};
}

std::vector<double> leastPathDose(const Scene& scene, std::optional<double> maxTurnDeg, const Progress& progress,
                                  double clearance)
{
    PathLeastRoute found = leastPathDoseThroughPinches(scene, maxTurnDeg, progress, clearance);
    if (!found.pinchRows.empty())
        throw ClosedRow(found.pinchRows.front());
    return std::move(found.route);
}
