#include "optimal/knot_programme.h"

#include "geometry/row_radiation.h"
#include "optimal/pair_programme.h"
#include "optimal/turn_grid.h"
#include "optimal/turn_slack.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
// The most lattice points a knot takes.
constexpr double kMostKnotPoints = 399;

// The knot rows: every blockRows rows from 0, and the last row.
std::vector<int> knotRows(int rows, int blockRows)
{
    std::vector<int> knots;
    for (int r = 0; r < rows - 1; r += blockRows)
        knots.push_back(r);
    knots.push_back(rows - 1);
    return knots;
}

// The positions of each knot: the room's ends and the lattice points between them.
std::vector<std::vector<double>> knotPositions(const std::vector<int>& knots, const Room& room, double origin,
                                               double step)
{
    // As many points a knot as the pairs' budget allows, at most kMostKnotPoints.
    const double most =
        std::min(kMostKnotPoints, std::floor(std::sqrt(kMostPairs / static_cast<double>(knots.size()))));
    std::vector<std::vector<double>> at(knots.size());
    for (std::size_t b = 0; b < knots.size(); ++b) {
        const int r = knots[b];
        const double first = std::ceil((room.lo[r] - origin) / step), last = std::floor((room.hi[r] - origin) / step);
        auto& g = at[b];
        g.push_back(room.lo[r]);
        appendLattice(g, origin, step, first, last, most, room.lo[r], room.hi[r]);
        g.push_back(room.hi[r]);
        std::sort(g.begin(), g.end());
        g.erase(std::unique(g.begin(), g.end()), g.end());
    }
    return at;
}

// The straight runs between consecutive knots and what they cost.
class Runs {
public:
    Runs(const Scene& scene, std::span<const std::vector<int>> sources, const Room& room, std::vector<int> knots,
         std::vector<std::vector<double>> at)
        : m_scene(scene)
        , m_sources(sources)
        , m_room(room)
        , m_knots(std::move(knots))
        , m_at(std::move(at))
        , m_field(scene)
    {
    }

    std::size_t count() const { return m_knots.size(); }
    const std::vector<double>& at(std::size_t b) const { return m_at[b]; }

    // x on row knots[b] + t of the run from a to c.
    double along(std::size_t b, double a, double c, int t) const
    {
        const int length = m_knots[b + 1] - m_knots[b];
        return t == length ? c : a + (c - a) * t / length;
    }
    // The heading of the run from a to c.
    double slope(std::size_t b, double a, double c) const { return std::atan((c - a) / (m_knots[b + 1] - m_knots[b])); }

    // |Rad| at each position of the first knot.
    std::vector<double> firstCosts()
    {
        m_field.setRow(m_scene, -m_knots[0], m_sources[static_cast<std::size_t>(m_knots[0])]);
        std::vector<double> first;
        for (const double x : m_at[0])
            first.push_back(costOf(m_field(x)));
        return first;
    }

    // Σ |Rad| of the run from each a of knot b to each c of knot b + 1, the start row
    // left out, at [a · K(b+1) + c]; +∞ where it leaves the room.
    const std::vector<double>& costs(std::size_t b)
    {
        const auto& ga = m_at[b];
        const auto& gc = m_at[b + 1];
        m_run.assign(ga.size() * gc.size(), 0.0);
        for (int r = m_knots[b] + 1; r <= m_knots[b + 1]; ++r) {
            m_field.setRow(m_scene, -r, m_sources[static_cast<std::size_t>(r)]);
            for (std::size_t a = 0; a < ga.size(); ++a)
                for (std::size_t c = 0; c < gc.size(); ++c) {
                    double& sum = m_run[a * gc.size() + c];
                    const double x = along(b, ga[a], gc[c], r - m_knots[b]);
                    sum = x >= m_room.lo[r] && x <= m_room.hi[r] ? costOf(m_field(x)) + sum : kInfinity;
                }
        }
        return m_run;
    }

    // The route of the chosen position on every knot.
    std::vector<double> route(const std::vector<std::size_t>& pick) const
    {
        std::vector<double> x(static_cast<std::size_t>(m_knots.back() + 1));
        for (std::size_t b = 0; b + 1 < count(); ++b)
            for (int r = m_knots[b]; r <= m_knots[b + 1]; ++r)
                x[static_cast<std::size_t>(r)] = along(b, m_at[b][pick[b]], m_at[b + 1][pick[b + 1]], r - m_knots[b]);
        return x;
    }

private:
    const Scene& m_scene;
    std::span<const std::vector<int>> m_sources;
    const Room& m_room;
    std::vector<int> m_knots;
    std::vector<std::vector<double>> m_at;
    RowRadiation m_field;
    std::vector<double> m_run;
};

}  // namespace

// The state is a pair of knot positions; a run's cost (Σ |Rad| along it) depends on
// both its ends, which the programme takes as it comes.
std::optional<std::vector<double>> leastThroughKnots(const Scene& scene, std::span<const std::vector<int>> sources,
                                                     const Room& room, double origin, double step, int blockRows,
                                                     double maxTurnDeg, const Progress& progress)
{
    const int rows = static_cast<int>(room.lo.size());
    if (rows < 3 || !(step > 0) || !std::isfinite(step))
        return std::nullopt;
    std::vector<int> knots = knotRows(rows, blockRows);
    if (knots.size() < 3)
        return std::nullopt;
    auto at = knotPositions(knots, room, origin, step);
    Runs runs(scene, sources, room, std::move(knots), std::move(at));
    const std::size_t count = runs.count();
    std::vector<std::size_t> sizes;
    for (std::size_t b = 0; b < count; ++b)
        sizes.push_back(runs.at(b).size());
    PairTrail trail(sizes);

    const double limit = maxTurnDeg * (1 - kRunTurnSlack);
    // value[q · K(b−1) + p]: the least cost up to knot b through p at knot b − 1 and q at b.
    std::vector<double> value, nextValue, in, out;
    std::vector<std::size_t> window;
    {
        const std::vector<double> first = runs.firstCosts();
        const auto& run = runs.costs(0);
        value.resize(sizes[0] * sizes[1]);
        for (std::size_t q = 0; q < sizes[1]; ++q)
            for (std::size_t p = 0; p < sizes[0]; ++p)
                value[q * sizes[0] + p] = first[p] + run[p * sizes[1] + q];
    }
    for (std::size_t b = 1; b + 1 < count; ++b) {
        const auto& gp = runs.at(b - 1);
        const auto& gq = runs.at(b);
        const auto& gr = runs.at(b + 1);
        const auto& run = runs.costs(b);
        const std::size_t kp = gp.size(), kq = gq.size(), kr = gr.size();
        nextValue.assign(kr * kq, kInfinity);
        PairTrail::Index* back = trail.stage(b + 1);
        std::fill(back, back + kr * kq, PairTrail::kUnreached);
        in.resize(kp);
        out.resize(kr);
        for (std::size_t q = 0; q < kq; ++q) {
            for (std::size_t p = 0; p < kp; ++p)
                in[p] = runs.slope(b - 1, gp[p], gq[q]);
            for (std::size_t r = 0; r < kr; ++r)
                out[r] = runs.slope(b, gq[q], gr[r]);
            const double* v = &value[q * kp];
            leastAllowed(
                in.data(), kp, out.data(), kr, v, limit, window, [&](std::size_t p) { return v[p] < kInfinity; },
                [&](std::size_t r, std::size_t p) {
                    const double c = run[q * kr + r];
                    if (p != kNone && c < kInfinity) {
                        nextValue[r * kq + q] = v[p] + c;
                        back[r * kq + q] = static_cast<PairTrail::Index>(p);
                    }
                });
        }
        value.swap(nextValue);
        progress(static_cast<int>(b), static_cast<int>(count));
    }
    const std::size_t bestPair = leastPair(value, [&](std::size_t s) { return value[s] < kInfinity; });
    if (bestPair == kNone)
        return std::nullopt;
    return runs.route(trail.trace(bestPair));
}
