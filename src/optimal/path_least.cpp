#include "optimal/path_least.h"

#include "common/errors.h"
#include "geometry/clearance.h"
#include "geometry/corridor.h"
#include "geometry/measures.h"
#include "geometry/path_dose.h"
#include "optimal/corridor_room.h"
#include "optimal/optimal_rows.h"
#include "optimal/optimal_smooth.h"
#include "optimal/pair_programme.h"
#include "optimal/tradeoff_curve.h"
#include "optimal/turn_limited.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
// The edge costs the main grid keeps (8 bytes each), and the most lattice points a row.
constexpr double kMostEdges = 6.0e6;
constexpr double kMostLattice = 160;
// The bands of the refinements: positions each side of the route, and how many times
// finer than the lattice they are spaced.
constexpr int kBandHalf = 12;
constexpr double kRefinements[] = {8, 64};
constexpr int kRowsPerCheck = 8;

using Check = std::function<void()>;
using Rows = std::vector<std::vector<double>>;

struct BandSource {
    double cx, cy, r, R;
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
            out[static_cast<std::size_t>(b)].push_back({scene.XR[s], scene.YR[s], scene.RR[s], R});
    }
    return out;
}

// ∫ Rad ds from (xa, y0) to (xb, y0 + 1): +∞ where it is not a number, so that a
// comparison never takes it.
double edgeDose(const std::vector<BandSource>& sources, double xa, double xb, double y0)
{
    const double left = std::min(xa, xb), right = std::max(xa, xb);
    double sum = 0.0;
    for (const BandSource& s : sources)
        if (s.cx + s.R > left && s.cx - s.R < right)
            sum += segmentSourceDose(xa, y0, xb, y0 + 1, s.cx, s.cy, s.r);
    return std::isnan(sum) ? kInfinity : sum;
}

// The least path over positions, one a row, with edge(i, a, b) the cost from position
// a of row i to position b of row i + 1. Ties go to the lower position.
template <class Edge>
std::vector<double> leastOverPositions(const Rows& rows, Edge edge, const Check& check)
{
    const std::size_t n = rows.size();
    std::vector<double> cost(rows[0].size(), 0.0), next;
    std::vector<std::vector<std::size_t>> from(n);
    for (std::size_t i = 0; i + 1 < n; ++i) {
        if (check && i % kRowsPerCheck == 0)
            check();
        next.assign(rows[i + 1].size(), kInfinity);
        from[i + 1].assign(rows[i + 1].size(), 0);
        for (std::size_t b = 0; b < rows[i + 1].size(); ++b)
            for (std::size_t a = 0; a < rows[i].size(); ++a) {
                const double c = cost[a] + edge(i, a, b);
                if (c < next[b]) {
                    next[b] = c;
                    from[i + 1][b] = a;
                }
            }
        cost.swap(next);
    }
    std::size_t at = static_cast<std::size_t>(std::min_element(cost.begin(), cost.end()) - cost.begin());
    std::vector<double> x(n);
    for (std::size_t i = n; i-- > 0;) {
        x[i] = rows[i][at];
        if (i > 0)
            at = from[i][at];
    }
    return x;
}

// The least path over positions whose every turn keeps the limit: pairs of positions
// on consecutive rows, as the grid programme of the turn-limited search, with edge
// costs. Nothing when no path keeps it.
template <class Edge>
std::optional<std::vector<double>> leastOverPairs(const Rows& rows, Edge edge, double maxTurnDeg, const Check& check)
{
    const std::size_t n = rows.size();
    std::vector<std::size_t> sizes;
    for (const auto& row : rows) {
        if (row.size() >= PairTrail::kUnreached)
            return std::nullopt;
        sizes.push_back(row.size());
    }
    PairTrail trail(sizes);
    std::vector<double> value(sizes[0] * sizes[1]), heading(value.size()), nextValue, nextHeading, out;
    std::vector<std::size_t> window;
    for (std::size_t q = 0; q < sizes[1]; ++q)
        for (std::size_t p = 0; p < sizes[0]; ++p) {
            value[q * sizes[0] + p] = edge(0, p, q);
            heading[q * sizes[0] + p] = std::atan(rows[1][q] - rows[0][p]);
        }
    for (std::size_t i = 1; i + 1 < n; ++i) {
        if (check && i % kRowsPerCheck == 0)
            check();
        const std::size_t kp = sizes[i - 1], kq = sizes[i], kr = sizes[i + 1];
        nextValue.resize(kr * kq);
        nextHeading.resize(kr * kq);
        out.resize(kr);
        PairTrail::Index* back = trail.stage(i + 1);
        const PairTrail::Index* reached = i >= 2 ? trail.stage(i) : nullptr;
        for (std::size_t q = 0; q < kq; ++q) {
            const double* v = &value[q * kp];
            const PairTrail::Index* via = reached ? reached + q * kp : nullptr;
            for (std::size_t r = 0; r < kr; ++r) {
                out[r] = std::atan(rows[i + 1][r] - rows[i][q]);
                nextHeading[r * kq + q] = out[r];
            }
            leastAllowed(
                &heading[q * kp], kp, out.data(), kr, v, maxTurnDeg, window,
                [&](std::size_t p) { return !via || via[p] != PairTrail::kUnreached; },
                [&](std::size_t r, std::size_t p) {
                    nextValue[r * kq + q] = p == kNone ? kInfinity : v[p] + edge(i, q, r);
                    back[r * kq + q] = p == kNone ? PairTrail::kUnreached : static_cast<PairTrail::Index>(p);
                });
        }
        value.swap(nextValue);
        heading.swap(nextHeading);
    }
    const PairTrail::Index* last = trail.stage(n - 1);
    const std::size_t best = leastPair(value, [&](std::size_t s) { return last[s] != PairTrail::kUnreached; });
    if (best == kNone || !(value[best] < kInfinity))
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

struct PathDoseSearch::Data {
    const Scene& scene;
    int rows = 0;
    std::vector<double> left, right;  // the corridor, moved in by the clearance
    Room room;
    std::vector<std::vector<BandSource>> bands;
    Rows grid;
    std::vector<std::vector<double>> edges;  // [i][a · K(i+1) + b]
    std::vector<double> least, smooth;
    double spacing = 0.0;
    double smallestDeg = 0.0;

    explicit Data(const Scene& s) : scene(s) {}

    bool inside(int i, double x) const
    {
        return x > left[static_cast<std::size_t>(i)] && x < right[static_cast<std::size_t>(i)];
    }

    double edge(std::size_t i, double xa, double xb) const
    {
        return edgeDose(bands[i], xa, xb, static_cast<double>(i));
    }

    // The positions within kBandHalf steps of the route on every row.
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

    std::optional<std::vector<double>> programme(const Rows& positions, bool onGrid, double maxTurnDeg,
                                                 const Check& check) const
    {
        const auto cost = [&](std::size_t i, std::size_t a, std::size_t b) {
            return onGrid ? edges[i][a * positions[i + 1].size() + b] : edge(i, positions[i][a], positions[i + 1][b]);
        };
        if (positions.size() < 2)
            return positions.empty() ? std::vector<double>{} : std::vector<double>{positions[0].front()};
        if (maxTurnDeg >= kLargestTurnLimitDeg || positions.size() < 3)
            return leastOverPositions(positions, cost, check);
        return leastOverPairs(positions, cost, maxTurnDeg, check);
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

PathDoseSearch::PathDoseSearch(const Scene& scene, double clearance, const Progress& progress)
{
    auto data = std::make_unique<Data>(scene);
    Data& d = *data;
    CorridorRows corridor = corridorRows(scene);
    narrowBy(corridor, clearance);
    d.rows = scene.N + 1;
    const int n = d.rows;
    for (int i = 0; i < n; ++i)
        if (!(corridor.left[i] < corridor.right[i]) ||
            !(std::nextafter(corridor.left[i], corridor.right[i]) < corridor.right[i]))
            throw ClosedRow(i);
    d.left = corridor.left;
    d.right = corridor.right;
    d.room = roomOf(d.left, d.right);
    d.least = optimalRows(scene, RowObjective::LeastRadiation, {}, clearance);
    d.smooth = optimalSmoothRoute(d.left, d.right).route;
    d.smallestDeg = sharpestTurnDeg(d.smooth);
    d.bands = bandSources(scene, n - 1);

    // The lattice, shared by every row, as fine as the edges the grid may keep allow.
    double widest = 0.0, origin = d.room.lo[0];
    for (int i = 0; i < n; ++i) {
        widest = std::max(widest, d.room.hi[i] - d.room.lo[i]);
        origin = std::min(origin, d.room.lo[i]);
    }
    const double lattice = std::clamp(std::floor(std::sqrt(kMostEdges / std::max(1, n - 1))), 4.0, kMostLattice);
    d.spacing = widest / (lattice - 1);
    d.grid.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        auto& g = d.grid[static_cast<std::size_t>(i)];
        const double lo = d.room.lo[i], hi = d.room.hi[i];
        g = {lo, hi};
        if (std::isfinite(d.spacing) && d.spacing > 0) {
            const double first = std::ceil((lo - origin) / d.spacing);
            for (double t = 0; t <= lattice && origin + (first + t) * d.spacing <= hi; ++t)
                g.push_back(origin + (first + t) * d.spacing);
        }
        for (const double x : {d.least[static_cast<std::size_t>(i)], d.smooth[static_cast<std::size_t>(i)]})
            if (d.inside(i, x))
                g.push_back(x);
        sortUnique(g);
    }
    d.edges.resize(static_cast<std::size_t>(std::max(n - 1, 0)));
    for (int i = 0; i + 1 < n; ++i) {
        const auto& a = d.grid[static_cast<std::size_t>(i)];
        const auto& b = d.grid[static_cast<std::size_t>(i) + 1];
        auto& e = d.edges[static_cast<std::size_t>(i)];
        e.resize(a.size() * b.size());
        for (std::size_t p = 0; p < a.size(); ++p)
            for (std::size_t q = 0; q < b.size(); ++q)
                e[p * b.size() + q] = d.edge(static_cast<std::size_t>(i), a[p], b[q]);
        if (progress && i % kRowsPerCheck == 0)
            progress(i + 1, n);
    }
    if (progress)
        progress(n, n);
    m = std::move(data);
}

PathDoseSearch::~PathDoseSearch() = default;

std::optional<TurnLimitedRoute> PathDoseSearch::solve(double maxTurnDeg, const Check& check) const
{
    checkTurnLimit(maxTurnDeg);
    auto found = m->programme(m->grid, true, maxTurnDeg, check);
    if (!found)
        return std::nullopt;
    std::vector<double> x = std::move(*found);
    // Settled in finer bands about it; the route itself is in every band, so the path
    // dose only falls, and the programme keeps the limit.
    for (const double share : kRefinements) {
        const double step = m->spacing / share;
        if (!(step > 0) || !std::isfinite(step))
            break;
        if (auto finer = m->programme(m->bandAbout(x, step), false, maxTurnDeg, check);
            finer && sharpestTurnDeg(*finer) <= maxTurnDeg)
            x = std::move(*finer);
    }
    if (!(sharpestTurnDeg(x) <= maxTurnDeg))
        return std::nullopt;
    return m->result(std::move(x));
}

std::vector<TradeoffPoint> PathDoseSearch::curve(std::span<const double> limitsDeg, const Progress& progress) const
{
    return tradeoffCurve(
        limitsDeg, [this](double limit, const Check& check) { return solve(limit, check); }, progress,
        DoseMeasure::Path);
}

double PathDoseSearch::smallestFeasibleDeg() const
{
    return m->smallestDeg;
}

double PathDoseSearch::latticeSpacing() const
{
    return m->spacing;
}

std::vector<double> leastPathDose(const Scene& scene, std::optional<double> maxTurnDeg, const Progress& progress,
                                  double clearance)
{
    const double limit = maxTurnDeg.value_or(kLargestTurnLimitDeg);
    checkTurnLimit(limit);
    const PathDoseSearch search(scene, clearance, progressPart(progress, 0, 60));
    const Progress rest = progressPart(progress, 60, 100);
    const Check check = rest ? Check([&] { rest(0, 1); }) : Check();
    auto found = search.solve(limit, check);
    if (!found)
        throw TurnLimitUnreachable(limit, search.smallestFeasibleDeg());
    if (rest)
        rest(1, 1);
    return std::move(found->route);
}
