#include "optimal/row_positions.h"

#include "geometry/measures.h"
#include "geometry/row_sources.h"
#include "optimal/corridor_room.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <queue>
#include <string>

namespace {

struct Candidate {
    Span span;
    double miss;        // |Rad − target| there
    bool root = false;  // found between a change of sign: it reaches the target
};

class RowField {
public:
    RowField(const Scene& scene, std::span<const int> sources, int row, double target)
        : m_scene(scene)
        , m_sources(sources)
        , m_y(-row)
        , m_target(target)
    {
    }
    double rad(double x) const { return Rad(m_scene, m_sources, x, m_y); }
    double g(double x) const { return rad(x) - m_target; }

private:
    const Scene& m_scene;
    std::span<const int> m_sources;
    double m_y;
    double m_target;
};

// A root of g between a and b, where g(a) and g(b) differ in sign: the closer of
// two adjacent doubles that enclose it.
double bisectRoot(const RowField& f, double a, double b)
{
    double ga = f.g(a);
    for (int i = 0; i < 2200; ++i) {
        const double m = middle(a, b);
        if (m <= a || m >= b)
            break;
        const double gm = f.g(m);
        if (gm == 0)
            return m;
        if ((gm < 0) == (ga < 0)) {
            a = m;
            ga = gm;
        } else {
            b = m;
        }
    }
    return std::fabs(f.g(a)) <= std::fabs(f.g(b)) ? a : b;
}

// The peak of the radiation between a and b, where it is concave.
double peak(const RowField& f, double a, double b)
{
    constexpr double kInvPhi = 0.6180339887498949;
    double c = b - (b - a) * kInvPhi;
    double d = a + (b - a) * kInvPhi;
    double fc = f.rad(c), fd = f.rad(d);
    for (int i = 0; i < 200 && c < d; ++i) {
        if (fc >= fd) {
            b = d;
            d = c;
            fd = fc;
            c = b - (b - a) * kInvPhi;
            fc = f.rad(c);
        } else {
            a = c;
            c = d;
            fc = fd;
            d = a + (b - a) * kInvPhi;
            fd = f.rad(d);
        }
    }
    return fc >= fd ? c : d;
}

// The first position from `from` towards `to` where no source reaches: the
// radiation is 0 from there on (it only falls towards a gap's inside).
double firstZero(const RowField& f, double from, double to)
{
    if (f.rad(from) == 0)
        return from;
    double in = from, out = to;  // rad(in) != 0, rad(out) == 0
    for (int i = 0; i < 2200; ++i) {
        const double m = middle(in, out);
        if (m == in || m == out)
            break;
        (f.rad(m) == 0 ? out : in) = m;
    }
    return out;
}

}  // namespace

std::vector<Span> rowPositions(const Scene& scene, int row, double xL, double xR, double target, double tolerance)
{
    std::vector<int> all(static_cast<std::size_t>(scene.M()));
    for (int s = 0; s < scene.M(); ++s)
        all[s] = s;
    return rowPositions(scene, all, row, xL, xR, target, tolerance);
}

namespace {

// Where a source reaches along the row.
struct Reach {
    double from, to;
};

// The rims of the sources that reach the row (the cuts, with the row's ends lo and
// hi, sorted): between two cuts the set of sources in reach is fixed and the
// radiation concave.
struct Stretches {
    std::vector<double> cuts;
    std::vector<Reach> reaches;
};

Stretches stretchesOf(const Scene& scene, std::span<const int> sources, int row, double lo, double hi)
{
    Stretches st{{lo, hi}, {}};
    const double y = -row;
    for (const int s : sources) {
        const double dy = scene.YR[s] + y;
        const double rr = scene.RR[s] * scene.RR[s];
        if (!(dy * dy < rr))
            continue;
        const double w = std::sqrt(rr - dy * dy);
        st.reaches.push_back({scene.XR[s] - w, scene.XR[s] + w});
        for (const double x : {scene.XR[s] - w, scene.XR[s] + w})
            if (x > lo && x < hi)
                st.cuts.push_back(x);
    }
    std::sort(st.cuts.begin(), st.cuts.end());
    st.cuts.erase(std::unique(st.cuts.begin(), st.cuts.end()), st.cuts.end());
    return st;
}

// Whether a stretch's midpoint m lies strictly inside some reach, asked with the
// midpoints rising: reaches join once they start before m and leave for good once
// they end at or before it, so each is looked at twice, not once a stretch.
class ReachSweep {
public:
    explicit ReachSweep(std::vector<Reach> reaches) : m_reaches(std::move(reaches))
    {
        std::sort(m_reaches.begin(), m_reaches.end(), [](const Reach& a, const Reach& b) { return a.from < b.from; });
    }

    bool inSomeReach(double m)
    {
        if (!(std::isfinite(m) && m >= m_lastM))  // a midpoint beyond doubles: asked plainly
            return std::any_of(m_reaches.begin(), m_reaches.end(),
                               [&](const Reach& r) { return m > r.from && m < r.to; });
        m_lastM = m;
        for (; m_joined < m_reaches.size() && m_reaches[m_joined].from < m; ++m_joined)
            m_openEnds.push(m_reaches[m_joined].to);
        while (!m_openEnds.empty() && !(m_openEnds.top() > m))
            m_openEnds.pop();
        return !m_openEnds.empty();
    }

private:
    std::vector<Reach> m_reaches;
    std::priority_queue<double, std::vector<double>, std::greater<>> m_openEnds;
    std::size_t m_joined = 0;
    double m_lastM = -std::numeric_limits<double>::infinity();
};

// The positions worth comparing with the target on a row: every cut, both ends of
// every stretch, the roots in each stretch and, where it stays below the target, its
// peak; a gap no source reaches as one span.
class Candidates {
public:
    Candidates(const Scene& scene, std::span<const int> sources, const RowField& f, double target, double tolerance)
        : m_f(f)
        , m_target(target)
        , m_tolerance(tolerance)
    {
        // How far from the target a root found to adjacent doubles can miss: the slope
        // (at most 1 a source) times a double's spacing, and the rounding of the sum. A
        // change of sign that misses by more is a jump (a source of negative radius at
        // its rim, where rounding decides whether it counts), not a root.
        m_scale = std::fabs(target);
        for (const int s : sources)
            m_scale += std::fabs(scene.RR[s]);
        m_reachCount = static_cast<double>(sources.size()) + 1;
    }

    void point(double x) { m_found.push_back({{x, x}, std::fabs(m_f.g(x))}); }

    void stretch(double a, double b, bool gap)
    {
        if (gap) {
            // No source reaches: the radiation is 0 all along, but for rounding within
            // a few doubles of a rim.
            const double m = middle(a, b);
            if (m_f.rad(m) == 0)  // a target of 0 is met exactly there
                m_found.push_back({{firstZero(m_f, a, m), firstZero(m_f, b, m)}, std::fabs(m_target), m_target == 0});
            return;
        }
        // Judged just inside the stretch: at a rim a source of negative radius jumps
        // from its value to 0, and the rim itself does not count it.
        const double ia = std::nextafter(a, b), ib = std::nextafter(b, a);
        if (!(ia < ib))
            return;
        const double ga = m_f.g(ia), gb = m_f.g(ib);
        point(ia);
        point(ib);
        if ((ga < 0) != (gb < 0)) {
            root(bisectRoot(m_f, ia, ib));
        } else if (ga < 0 && gb < 0) {
            // Below the target at both ends: it may rise to it in between.
            const double c = peak(m_f, ia, ib);
            if (m_f.g(c) >= 0) {
                root(bisectRoot(m_f, ia, c));
                root(bisectRoot(m_f, c, ib));
            } else {
                point(c);
            }
        }
        // Above the target at both ends: it stays above (concave), the ends are closest.
    }

    // Where the target is reached, every root counts, however far from 0 its miss (one
    // double from a root can miss by the slope times the double's spacing); otherwise
    // the positions that come closest. Sorted, what touches or overlaps merged.
    std::vector<Span> best() const
    {
        const bool reached = std::any_of(m_found.begin(), m_found.end(), [](const Candidate& c) { return c.root; });
        double least = std::numeric_limits<double>::infinity();
        for (const Candidate& c : m_found)
            least = std::min(least, c.miss);
        std::vector<Span> spans;
        for (const Candidate& c : m_found)
            if ((reached && c.root) || c.miss <= least + m_tolerance)
                spans.push_back(c.span);
        std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.lo < b.lo; });
        std::vector<Span> merged;
        for (const Span& s : spans) {
            if (!merged.empty() &&
                s.lo <= std::nextafter(merged.back().hi, std::numeric_limits<double>::infinity()))  // or a double apart
                merged.back().hi = std::max(merged.back().hi, s.hi);
            else
                merged.push_back(s);
        }
        return merged;
    }

private:
    double rootMiss(double x) const
    {
        const double ux = std::nextafter(std::fabs(x), std::numeric_limits<double>::infinity()) - std::fabs(x);
        const double us = std::nextafter(m_scale, std::numeric_limits<double>::infinity()) - m_scale;
        return 8 * m_reachCount * (ux + us);
    }
    void root(double x)
    {
        const double miss = std::fabs(m_f.g(x));
        m_found.push_back({{x, x}, miss, miss <= rootMiss(x) + m_tolerance});
    }

    const RowField& m_f;
    double m_target, m_tolerance;
    double m_scale = 0.0, m_reachCount = 0.0;
    std::vector<Candidate> m_found;
};

}  // namespace

std::vector<Span> rowPositions(const Scene& scene, std::span<const int> sources, int row, double xL, double xR,
                               double target, double tolerance)
{
    if (!(xL < xR))
        throw ClosedRow(row);
    const RowField f(scene, sources, row, target);
    // The open row: its ends are the nearest doubles inside.
    const double lo = std::nextafter(xL, xR);
    const double hi = std::nextafter(xR, xL);
    if (!(lo <= hi))
        throw ClosedRow(row);

    Stretches st = stretchesOf(scene, sources, row, lo, hi);
    Candidates found(scene, sources, f, target, tolerance);
    for (const double x : st.cuts)
        found.point(x);
    ReachSweep sweep(std::move(st.reaches));
    for (std::size_t k = 0; k + 1 < st.cuts.size(); ++k) {
        const double a = st.cuts[k], b = st.cuts[k + 1];
        found.stretch(a, b, !sweep.inSomeReach(middle(a, b)));
    }
    return found.best();
}
