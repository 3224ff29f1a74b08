#include "path_peer.h"

#include "geometry/measures.h"
#include "geometry/path_dose.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <string>

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kHalfPi = 1.57079632679489661923;
constexpr double kRadPerDeg = 3.14159265358979323846 / 180.0;

// Dose first; between equal doses the shorter way.
struct Cost {
    double dose = kInf;
    double length = kInf;
};

bool better(const Cost& a, const Cost& b)
{
    return a.dose < b.dose || (a.dose == b.dose && a.length < b.length);
}

Cost operator+(const Cost& a, const Cost& b)
{
    return {a.dose + b.dose, a.length + b.length};
}

struct Disc {
    double cx, cy, r, R;
};

// The room on every row (strictly inside the walls) and, for the strip between row k
// and row k + 1, the sources that can reach it.
struct Field {
    int N = 0;
    std::vector<double> lo, hi;
    std::vector<std::vector<Disc>> strip;

    explicit Field(const Scene& scene);

    double dose(int k, double x0, double x1) const
    {
        const double left = std::min(x0, x1), right = std::max(x0, x1);
        const double y0 = k, y1 = k + 1.0;
        double sum = 0.0;
        for (const Disc& d : strip[static_cast<std::size_t>(k)])
            if (d.cx + d.R >= left && d.cx - d.R <= right)
                sum += segmentSourceDose(x0, y0, x1, y1, d.cx, d.cy, d.r);
        return sum;
    }
    Cost step(int k, double x0, double x1) const { return {dose(k, x0, x1), std::hypot(x1 - x0, 1.0)}; }
    bool inside(int i, double x) const { return x >= lo[i] && x <= hi[i]; }
};

Field::Field(const Scene& scene) : N(scene.N)
{
    if (N < 0 || scene.GL.size() < static_cast<std::size_t>(N) + 1 || scene.GR.size() < static_cast<std::size_t>(N) + 1)
        throw std::runtime_error("path peer: the corridor table is not filled");
    lo.resize(static_cast<std::size_t>(N) + 1);
    hi.resize(static_cast<std::size_t>(N) + 1);
    for (int i = 0; i <= N; ++i) {
        const double l = scene.GL[i], r = scene.GR[i];
        if (!(std::isfinite(l) && std::isfinite(r) && l < r))
            throw std::runtime_error("path peer: row " + std::to_string(i) + " is closed");
        // Two doubles in from each wall: every position tried is strictly inside, and a
        // route may still run along a wall.
        double a = std::nextafter(std::nextafter(l, r), r), b = std::nextafter(std::nextafter(r, l), l);
        if (!(a <= b))
            a = b = l + (r - l) / 2;
        if (!(a > l && b < r))
            throw std::runtime_error("path peer: row " + std::to_string(i) + " is too narrow");
        lo[i] = a;
        hi[i] = b;
    }
    strip.resize(static_cast<std::size_t>(std::max(N, 0)));
    for (std::size_t s = 0; s < scene.XR.size(); ++s) {
        const double r = scene.RR[s], R = std::fabs(r), cx = scene.XR[s], cy = scene.YR[s];
        if (!(R > 0) || !std::isfinite(R) || !std::isfinite(cx) || !std::isfinite(cy))
            continue;
        const double first = std::max(0.0, std::floor(cy - R) - 1), last = std::min(N - 1.0, std::ceil(cy + R) + 1);
        for (double k = first; k <= last; ++k)
            if (cy + R >= k && cy - R <= k + 1)
                strip[static_cast<std::size_t>(k)].push_back({cx, cy, r, R});
    }
}

Cost routeCost(const Field& f, const std::vector<double>& x)
{
    Cost c{0.0, 0.0};
    for (int k = 0; k < f.N; ++k)
        c = c + f.step(k, x[k], x[k + 1]);
    return c;
}

bool strictlyInside(const Scene& scene, const std::vector<double>& x)
{
    if (x.size() != static_cast<std::size_t>(scene.N) + 1)
        return false;
    for (std::size_t i = 0; i < x.size(); ++i)
        if (!(x[i] > scene.GL[i] && x[i] < scene.GR[i]))
            return false;
    return true;
}

bool keeps(const Scene& scene, const std::vector<double>& x, double maxTurnDeg)
{
    const double turn = sharpestTurnDeg(x);
    return strictlyInside(scene, x) && turn <= maxTurnDeg;
}

// ---------------------------------------------------------------------------------
// Without a limit: every position on a row joined to every position on the next.

std::vector<double> throughPositions(const Field& f, const std::vector<std::vector<double>>& pos)
{
    const int N = f.N;
    std::vector<Cost> cur(pos[0].size(), Cost{0.0, 0.0});
    std::vector<std::vector<int>> from(static_cast<std::size_t>(N) + 1);
    for (int k = 0; k < N; ++k) {
        const auto& a = pos[static_cast<std::size_t>(k)];
        const auto& b = pos[static_cast<std::size_t>(k) + 1];
        std::vector<Cost> next(b.size());
        auto& back = from[static_cast<std::size_t>(k) + 1];
        back.assign(b.size(), -1);
        for (std::size_t p = 0; p < a.size(); ++p) {
            if (!(cur[p].dose < kInf))
                continue;
            for (std::size_t q = 0; q < b.size(); ++q) {
                const Cost c = cur[p] + f.step(k, a[p], b[q]);
                if (better(c, next[q])) {
                    next[q] = c;
                    back[q] = static_cast<int>(p);
                }
            }
        }
        cur.swap(next);
    }
    std::size_t best = 0;
    for (std::size_t q = 1; q < cur.size(); ++q)
        if (better(cur[q], cur[best]))
            best = q;
    std::vector<double> x(static_cast<std::size_t>(N) + 1);
    int q = static_cast<int>(best);
    for (int k = N; k >= 0; --k) {
        x[static_cast<std::size_t>(k)] = pos[static_cast<std::size_t>(k)][static_cast<std::size_t>(q)];
        if (k > 0)
            q = from[static_cast<std::size_t>(k)][static_cast<std::size_t>(q)];
    }
    return x;
}

std::vector<double> evenly(double a, double b, int count)
{
    std::vector<double> v;
    if (count <= 1 || !(a < b)) {
        v.push_back(a + (b - a) / 2);
        return v;
    }
    for (int j = 0; j < count; ++j)
        v.push_back(j == count - 1 ? b : a + (b - a) * j / (count - 1));
    return v;
}

// Positions h apart within ±m·h of the route on every row, the route's own included, and
// the row's ends where the band reaches past them.
std::vector<std::vector<double>> bandPositions(const Field& f, const std::vector<double>& x, double h, int m)
{
    std::vector<std::vector<double>> pos(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
        auto& row = pos[i];
        row.push_back(x[i]);
        for (int t = -m; t <= m; ++t) {
            if (t == 0)
                continue;
            const double v = x[i] + t * h;
            if (f.inside(static_cast<int>(i), v))
                row.push_back(v);
        }
        if (x[i] - m * h < f.lo[i])
            row.push_back(f.lo[i]);
        if (x[i] + m * h > f.hi[i])
            row.push_back(f.hi[i]);
    }
    return pos;
}

// Under a limit, on given positions: a state is the pair of positions on two
// consecutive rows, so that every turn is taken exactly from the three positions it
// joins, and a pair goes on only to positions whose turn keeps the limit.
std::vector<double> throughPairs(const Field& f, const std::vector<std::vector<double>>& pos, double limitRad)
{
    const int N = f.N;
    if (N == 0)
        return {pos[0][0]};
    // Per segment s: the cost and the heading of every pair (a on row s, b on row s + 1).
    auto pairIndex = [](std::size_t a, std::size_t b, std::size_t nb) { return a * nb + b; };
    std::vector<Cost> cur;        // states of rows (s − 1, s), indexed as their pair
    std::vector<double> heading;  // of those states' segment
    std::vector<std::vector<std::int32_t>> from(static_cast<std::size_t>(N) + 1);
    {
        const auto& a = pos[0];
        const auto& b = pos[1];
        cur.resize(a.size() * b.size());
        heading.resize(cur.size());
        for (std::size_t p = 0; p < a.size(); ++p)
            for (std::size_t q = 0; q < b.size(); ++q) {
                cur[pairIndex(p, q, b.size())] = f.step(0, a[p], b[q]);
                heading[pairIndex(p, q, b.size())] = std::atan(b[q] - a[p]);
            }
    }
    for (int s = 1; s < N; ++s) {
        const auto& a = pos[static_cast<std::size_t>(s) - 1];
        const auto& b = pos[static_cast<std::size_t>(s)];
        const auto& c = pos[static_cast<std::size_t>(s) + 1];
        std::vector<Cost> stepCost(b.size() * c.size());
        std::vector<double> stepHeading(stepCost.size());
        for (std::size_t q = 0; q < b.size(); ++q)
            for (std::size_t r = 0; r < c.size(); ++r) {
                stepCost[pairIndex(q, r, c.size())] = f.step(s, b[q], c[r]);
                stepHeading[pairIndex(q, r, c.size())] = std::atan(c[r] - b[q]);
            }
        std::vector<Cost> next(stepCost.size());
        auto& back = from[static_cast<std::size_t>(s) + 1];
        back.assign(stepCost.size(), -1);
        for (std::size_t p = 0; p < a.size(); ++p)
            for (std::size_t q = 0; q < b.size(); ++q) {
                const std::size_t state = pairIndex(p, q, b.size());
                if (!(cur[state].dose < kInf))
                    continue;
                const double h1 = heading[state];
                for (std::size_t r = 0; r < c.size(); ++r) {
                    const std::size_t to = pairIndex(q, r, c.size());
                    if (!(std::fabs(stepHeading[to] - h1) <= limitRad))
                        continue;
                    const Cost total = cur[state] + stepCost[to];
                    if (better(total, next[to])) {
                        next[to] = total;
                        back[to] = static_cast<std::int32_t>(p);
                    }
                }
            }
        cur.swap(next);
        heading.swap(stepHeading);
    }
    const std::size_t nb = pos[static_cast<std::size_t>(N)].size();
    std::size_t best = 0;
    for (std::size_t t = 1; t < cur.size(); ++t)
        if (better(cur[t], cur[best]))
            best = t;
    if (!(cur[best].dose < kInf))
        return {};
    std::vector<double> x(static_cast<std::size_t>(N) + 1);
    std::size_t q = best / nb, r = best % nb;
    for (int s = N; s >= 1; --s) {
        x[static_cast<std::size_t>(s)] = pos[static_cast<std::size_t>(s)][r];
        if (s == 1) {
            x[0] = pos[0][q];
            break;
        }
        const std::int32_t p = from[static_cast<std::size_t>(s)][q * pos[static_cast<std::size_t>(s)].size() + r];
        if (p < 0)
            return {};
        r = q;
        q = static_cast<std::size_t>(p);
    }
    return x;
}

// ---------------------------------------------------------------------------------
// Row-by-row polish: one row's x at a time with its neighbours fixed, the dose of its two
// segments (then their length) least, and, under a limit, the turns at the row and its
// neighbours kept.

class Polish {
public:
    Polish(const Field& field, double limitRad) : f(field), limit(limitRad) {}

    // Polishes x in place from a first window of ±window about each row.
    void run(std::vector<double>& x, double window, int maxSweeps) const
    {
        const int N = f.N;
        std::vector<double> w(static_cast<std::size_t>(N) + 1, window);
        for (int sweep = 0; sweep < maxSweeps; ++sweep) {
            const Cost before = routeCost(f, x);
            for (int i = 0; i <= N; ++i)
                row(x, i, w[static_cast<std::size_t>(i)]);
            const Cost after = routeCost(f, x);
            const double doseGain = before.dose - after.dose, lengthGain = before.length - after.length;
            if (doseGain <= 1e-12 * std::fabs(before.dose) &&
                (doseGain < 0 || doseGain > 0 || lengthGain <= 1e-12 * before.length))
                break;
        }
    }

private:
    const Field& f;
    double limit;  // radians; infinite without a limit

    static double change(double before, double at, double after)
    {
        return std::fabs(std::atan(after - at) - std::atan(at - before));
    }

    bool keepsTurns(const std::vector<double>& x, int i, double v) const
    {
        if (!std::isfinite(limit))
            return true;
        const int N = f.N;
        auto at = [&](int k) { return k == i ? v : x[static_cast<std::size_t>(k)]; };
        for (int k = i - 1; k <= i + 1; ++k)
            if (k >= 1 && k <= N - 1 && !(change(at(k - 1), at(k), at(k + 1)) <= limit))
                return false;
        return true;
    }

    bool allowed(const std::vector<double>& x, int i, double v) const { return f.inside(i, v) && keepsTurns(x, i, v); }

    Cost local(const std::vector<double>& x, int i, double v) const
    {
        Cost c{0.0, 0.0};
        if (i > 0)
            c = c + f.step(i - 1, x[static_cast<std::size_t>(i) - 1], v);
        if (i < f.N)
            c = c + f.step(i, v, x[static_cast<std::size_t>(i) + 1]);
        return c;
    }

    // The end of the allowed run of x from `good` towards `wall`: under a limit every
    // turn that x moves is monotone in it, so what is allowed about `good` is one run.
    double runEnd(const std::vector<double>& x, int i, double good, double wall) const
    {
        if (allowed(x, i, wall))
            return wall;
        double bad = wall;
        for (int it = 0; it < 200; ++it) {
            const double mid = good + (bad - good) / 2;
            if (mid == good || mid == bad)
                break;
            (allowed(x, i, mid) ? good : bad) = mid;
        }
        return good;
    }

    void row(std::vector<double>& x, int i, double& w) const
    {
        const double now = x[static_cast<std::size_t>(i)];
        if (!allowed(x, i, now))
            return;
        const double a = runEnd(x, i, now, f.lo[i]), b = runEnd(x, i, now, f.hi[i]);
        if (!(a < b))
            return;
        w = std::min(w, b - a);
        const Cost current = local(x, i, now);
        double best = now;
        Cost bestCost = current;
        auto consider = [&](double v) {
            if (!(v >= a && v <= b))
                return;
            const Cost c = local(x, i, v);
            if (better(c, bestCost)) {
                bestCost = c;
                best = v;
            }
        };
        // A scan of the window, the run's ends (where a wall or a turn stops the route)
        // among the points, then golden section about the best.
        constexpr int kScan = 40;
        const double u0 = std::max(a, now - w), u1 = std::min(b, now + w);
        const double du = (u1 - u0) / kScan;
        for (int t = 0; t <= kScan; ++t)
            consider(t == kScan ? u1 : u0 + du * t);
        consider(a);
        consider(b);
        {
            double lo = std::max(a, best - du), hi = std::min(b, best + du);
            constexpr double kInvPhi = 0.61803398874989484820;
            double c = hi - (hi - lo) * kInvPhi, d = lo + (hi - lo) * kInvPhi;
            Cost fc = local(x, i, c), fd = local(x, i, d);
            for (int it = 0; it < 100 && hi - lo > 1e-15 * (1 + std::fabs(best)); ++it) {
                if (better(fc, fd)) {
                    hi = d;
                    d = c;
                    fd = fc;
                    c = hi - (hi - lo) * kInvPhi;
                    fc = local(x, i, c);
                } else {
                    lo = c;
                    c = d;
                    fc = fd;
                    d = lo + (hi - lo) * kInvPhi;
                    fd = local(x, i, d);
                }
            }
            consider(c);
            consider(d);
        }
        if (best != now && better(bestCost, current) && allowed(x, i, best)) {
            x[static_cast<std::size_t>(i)] = best;
            const double moved = std::fabs(best - now);
            w = moved > 0.5 * w ? std::min(2 * w, b - a) : std::max(0.7 * w, 4 * moved);
        } else {
            w *= 0.7;
        }
        w = std::max(w, 1e-9 * (f.hi[i] - f.lo[i]));
    }
};

// ---------------------------------------------------------------------------------
// Under a limit: states are (row, x bin, heading), the heading a multiple of delta and a
// turn at most k of them; x follows the headings exactly (x' = x + tan heading), and a bin
// keeps, for each heading, the least dose that reaches it.

struct Lattice {
    double delta = 0;  // radians between neighbouring headings
    int k = 1;         // a turn is at most k of them
    // Per segment s (row s to s + 1): the heading indices allowed, jLo … jHi.
    std::vector<int> jLo, jHi;
    // Per row: the x band searched (within the room) and the bins it is cut into.
    std::vector<double> bandLo, bandHi;
    int bins = 1;
    std::vector<double> starts;  // positions on row 0
};

std::vector<double> headingProgramme(const Field& f, const Lattice& g)
{
    const int N = f.N;
    if (N == 0 || g.starts.empty())
        return g.starts.empty() ? std::vector<double>{} : std::vector<double>{g.starts[g.starts.size() / 2]};
    int jMin = 0, jMax = 0;
    for (int s = 0; s < N; ++s) {
        jMin = std::min(jMin, g.jLo[static_cast<std::size_t>(s)]);
        jMax = std::max(jMax, g.jHi[static_cast<std::size_t>(s)]);
    }
    std::vector<double> tanOf(static_cast<std::size_t>(jMax - jMin) + 1), secOf(tanOf.size());
    for (int j = jMin; j <= jMax; ++j) {
        const double t = std::tan(j * g.delta);
        tanOf[static_cast<std::size_t>(j - jMin)] = t;
        secOf[static_cast<std::size_t>(j - jMin)] = std::hypot(t, 1.0);
    }

    struct Live {
        Cost cost;
        double x;
        int j;
    };
    struct Trail {
        std::int32_t parent, j;
    };
    std::vector<Live> cur;
    std::vector<std::vector<Trail>> trail(static_cast<std::size_t>(N) + 1);

    std::vector<Cost> cost;
    std::vector<double> xs;
    std::vector<std::int32_t> parent;
    for (int s = 0; s < N; ++s) {
        const int lo = g.jLo[static_cast<std::size_t>(s)], hi = g.jHi[static_cast<std::size_t>(s)];
        const int H = hi - lo + 1;
        const double bLo = std::max(g.bandLo[static_cast<std::size_t>(s) + 1], f.lo[s + 1]);
        const double bHi = std::min(g.bandHi[static_cast<std::size_t>(s) + 1], f.hi[s + 1]);
        const double binScale = bHi > bLo ? g.bins / (bHi - bLo) : 0.0;
        const std::size_t states = static_cast<std::size_t>(g.bins) * static_cast<std::size_t>(H);
        cost.assign(states, Cost{});
        xs.assign(states, 0.0);
        parent.assign(states, -1);
        auto relax = [&](const Cost& from, double x0, int p, int j) {
            const double x1 = x0 + tanOf[static_cast<std::size_t>(j - jMin)];
            if (!(x1 >= bLo && x1 <= bHi))
                return;
            int bin = static_cast<int>((x1 - bLo) * binScale);
            bin = std::clamp(bin, 0, g.bins - 1);
            const Cost c = from + Cost{f.dose(s, x0, x1), secOf[static_cast<std::size_t>(j - jMin)]};
            const std::size_t at = static_cast<std::size_t>(bin) * H + static_cast<std::size_t>(j - lo);
            if (better(c, cost[at])) {
                cost[at] = c;
                xs[at] = x1;
                parent[at] = p;
            }
        };
        if (s == 0) {
            for (std::size_t p = 0; p < g.starts.size(); ++p)
                for (int j = lo; j <= hi; ++j)
                    relax(Cost{0.0, 0.0}, g.starts[p], static_cast<int>(p), j);
        } else {
            for (std::size_t p = 0; p < cur.size(); ++p) {
                const Live& l = cur[p];
                const int from = std::max(lo, l.j - g.k), to = std::min(hi, l.j + g.k);
                for (int j = from; j <= to; ++j)
                    relax(l.cost, l.x, static_cast<int>(p), j);
            }
        }
        cur.clear();
        auto& tr = trail[static_cast<std::size_t>(s) + 1];
        for (std::size_t at = 0; at < states; ++at)
            if (parent[at] >= 0) {
                const int j = lo + static_cast<int>(at % static_cast<std::size_t>(H));
                cur.push_back({cost[at], xs[at], j});
                tr.push_back({parent[at], j});
            }
        if (cur.empty())
            return {};
    }
    std::size_t best = 0;
    for (std::size_t p = 1; p < cur.size(); ++p)
        if (better(cur[p].cost, cur[best].cost))
            best = p;
    // Back to row 0 for the headings, then forward again as the programme moved.
    std::vector<int> js(static_cast<std::size_t>(N));
    auto p = static_cast<std::int32_t>(best);
    for (int r = N; r >= 1; --r) {
        const Trail& t = trail[static_cast<std::size_t>(r)][static_cast<std::size_t>(p)];
        js[static_cast<std::size_t>(r) - 1] = t.j;
        p = t.parent;
    }
    std::vector<double> x(static_cast<std::size_t>(N) + 1);
    x[0] = g.starts[static_cast<std::size_t>(p)];
    for (int r = 0; r < N; ++r)
        x[static_cast<std::size_t>(r) + 1] =
            x[static_cast<std::size_t>(r)] + tanOf[static_cast<std::size_t>(js[static_cast<std::size_t>(r)] - jMin)];
    return x;
}

// The largest heading index whose step can still land in the room of the next row.
int widestHeading(const Field& f, int s, double delta)
{
    const double reach = std::max(f.hi[s + 1] - f.lo[s], f.hi[s] - f.lo[s + 1]);
    int J = static_cast<int>(std::floor(kHalfPi / delta));
    while (J > 0 && !(J * delta < kHalfPi && std::tan(J * delta) <= reach))
        --J;
    return J;
}

Lattice wholeLattice(const Field& f, double limitRad, int k, int bins)
{
    Lattice g;
    g.k = k;
    g.delta = limitRad / k;
    g.bins = bins;
    g.jLo.resize(static_cast<std::size_t>(f.N));
    g.jHi.resize(static_cast<std::size_t>(f.N));
    for (int s = 0; s < f.N; ++s) {
        const int J = widestHeading(f, s, g.delta);
        g.jLo[static_cast<std::size_t>(s)] = -J;
        g.jHi[static_cast<std::size_t>(s)] = J;
    }
    g.bandLo = f.lo;
    g.bandHi = f.hi;
    g.starts = evenly(f.lo[0], f.hi[0], bins);
    return g;
}

// A finer lattice in a band about route x: x within ±halfBand of it, headings within
// ±halfHeadings steps of its own.
Lattice bandLattice(const Field& f, const std::vector<double>& x, double limitRad, int k, double halfBand, int bins,
                    int halfHeadings)
{
    Lattice g;
    g.k = k;
    g.delta = limitRad / k;
    g.bins = bins;
    const int N = f.N;
    g.jLo.resize(static_cast<std::size_t>(N));
    g.jHi.resize(static_cast<std::size_t>(N));
    for (int s = 0; s < N; ++s) {
        const int J = widestHeading(f, s, g.delta);
        const double heading = std::atan(x[static_cast<std::size_t>(s) + 1] - x[static_cast<std::size_t>(s)]);
        const int centre = static_cast<int>(std::lround(heading / g.delta));
        g.jLo[static_cast<std::size_t>(s)] = std::clamp(centre - halfHeadings, -J, J);
        g.jHi[static_cast<std::size_t>(s)] = std::clamp(centre + halfHeadings, -J, J);
    }
    g.bandLo.resize(static_cast<std::size_t>(N) + 1);
    g.bandHi.resize(static_cast<std::size_t>(N) + 1);
    for (int i = 0; i <= N; ++i) {
        g.bandLo[static_cast<std::size_t>(i)] = std::max(f.lo[i], x[static_cast<std::size_t>(i)] - halfBand);
        g.bandHi[static_cast<std::size_t>(i)] = std::min(f.hi[i], x[static_cast<std::size_t>(i)] + halfBand);
    }
    g.starts = evenly(g.bandLo[0], g.bandHi[0], bins);
    g.starts.push_back(x[0]);
    return g;
}

double widestRow(const Field& f)
{
    double w = 0;
    for (int i = 0; i <= f.N; ++i)
        w = std::max(w, f.hi[i] - f.lo[i]);
    return w;
}

}  // namespace

std::vector<double> peerLeastPathDose(const Scene& scene, int fineSteps)
{
    const Field f(scene);
    const int K = std::max(fineSteps, 2);
    std::vector<std::vector<double>> pos(static_cast<std::size_t>(f.N) + 1);
    double h = 0;
    for (int i = 0; i <= f.N; ++i) {
        pos[static_cast<std::size_t>(i)] = evenly(f.lo[i], f.hi[i], K);
        h = std::max(h, (f.hi[i] - f.lo[i]) / (K - 1));
    }
    std::vector<double> x = throughPositions(f, pos);
    // Finer grids in a band about the route: each holds the route, so none is worse.
    for (int level = 0; level < 2; ++level) {
        h /= 10;
        x = throughPositions(f, bandPositions(f, x, h, 30));
    }
    const Polish polish(f, kInf);
    polish.run(x, 10 * h, 3000);
    // Once more about the polished route, then polish again.
    std::vector<double> again = throughPositions(f, bandPositions(f, x, h / 10, 30));
    polish.run(again, h, 3000);
    if (better(routeCost(f, again), routeCost(f, x)))
        x = again;
    return x;
}

std::vector<double> peerLeastPathDoseUnderLimit(const Scene& scene, double maxTurnDeg, const PeerOptions& options,
                                                const std::vector<double>* start)
{
    if (!(maxTurnDeg > 0))
        throw std::runtime_error("path peer: the turn limit must be above 0");
    const Field f(scene);
    const double limitDeg = std::min(maxTurnDeg, 179.0);
    // A hair below the limit, so that the rounding of x + tan(heading) never shows
    // as a turn above it.
    const double limitRad = limitDeg * kRadPerDeg * (1 - 1e-9);
    const int bins = std::max(options.bins, 2);
    // Transitions of a whole lattice: rows × bins × headings × (2k + 1), the headings
    // spanning ±90° in steps of limit / k.
    auto work = [&](int k, int b) {
        return static_cast<double>(f.N) * b * (2 * std::floor(kHalfPi * k / limitRad) + 1) * (2 * k + 1);
    };
    constexpr double kWork = 3e8;  // about ten seconds
    int k = options.headingSteps;
    if (k <= 0) {
        // Headings about 0.25°·√limit apart, finer where the scene is small enough.
        const int least = std::max(4, static_cast<int>(std::ceil(limitDeg / (0.25 * std::sqrt(limitDeg)))));
        k = least;
        while (k < 4 * least && work(k + 1, bins) <= kWork)
            ++k;
    }
    const Polish polish(f, limitRad);

    std::vector<double> best;
    Cost bestCost;
    const bool verbose = std::getenv("PATH_PEER_VERBOSE") != nullptr;
    const auto t0 = std::chrono::steady_clock::now();
    auto offer = [&](const std::vector<double>& x) {
        if (!keeps(scene, x, maxTurnDeg))
            return;
        const Cost c = routeCost(f, x);
        if (verbose)
            std::fprintf(stderr, "  peer stage: dose %.12g length %.12g at %.2f s\n", c.dose, c.length,
                         std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        if (best.empty() || better(c, bestCost)) {
            best = x;
            bestCost = c;
        }
    };

    // Settles a route, round after round until a round gains nothing: a wide band about
    // it on a lattice twice as fine, pairs of positions in bands about it, narrow bands on
    // lattices 4, 16 and 64 times finer, and the polish. Each keeps the route when it
    // finds nothing better.
    const double width = widestRow(f);
    auto settle = [&](std::vector<double> r, double coarseBin, int kc) {
        if (!keeps(scene, r, maxTurnDeg))
            return;
        Cost c = routeCost(f, r);
        auto tryRoute = [&](const std::vector<double>& y) {
            if (y.empty() || !keeps(scene, y, maxTurnDeg))
                return;
            const Cost cy = routeCost(f, y);
            if (better(cy, c)) {
                r = y;
                c = cy;
            }
        };
        for (int round = 0; round < 40; ++round) {
            const Cost before = c;
            tryRoute(headingProgramme(f, bandLattice(f, r, limitRad, 2 * kc, 10 * coarseBin, 200, 8)));
            // Pairs of positions in bands about the route, wide to narrow: these move many
            // rows at once, and hold the walls' own positions.
            for (const double half : {0.05 * width, 10 * coarseBin, coarseBin})
                tryRoute(throughPairs(f, bandPositions(f, r, half / 30, 30), limitRad));
            double bin = coarseBin;
            int kk = kc;
            for (int level = 0; level < 3; ++level) {
                kk *= 4;
                tryRoute(headingProgramme(f, bandLattice(f, r, limitRad, kk, 3 * bin, 160, 12)));
                bin = 6 * bin / 160;
                if (level >= 1) {
                    std::vector<double> y = r;
                    polish.run(y, 10 * bin, options.maxSweeps);
                    tryRoute(y);
                }
            }
            offer(r);
            const double gain = before.dose - c.dose;
            if (gain <= 1e-10 * std::fabs(before.dose) &&
                (gain != 0 || before.length - c.length <= 1e-10 * before.length))
                break;
        }
    };

    // Whole lattices, of different headings and bins, each settled.
    settle(headingProgramme(f, wholeLattice(f, limitRad, k, bins)), width / bins, k);
    // The second only where it is cheap: it is for small scenes, where a lattice may miss.
    const int k2 = k + 1, bins2 = std::max(2, bins * 3 / 4);
    if (work(k2, bins2) <= kWork)
        settle(headingProgramme(f, wholeLattice(f, limitRad, k2, bins2)), width / bins2, k2);
    if (start)
        settle(*start, width / bins, k);
    if (best.empty())
        throw std::runtime_error("path peer: no route under the limit found");
    return best;
}
