#include "optimal/row_positions.h"

#include "geometry/measures.h"
#include "geometry/row_sources.h"
#include "optimal/corridor_room.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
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

}  // namespace

std::vector<Span> rowPositions(const Scene& scene, int row, double xL, double xR, double target, double tolerance)
{
    std::vector<int> all(static_cast<std::size_t>(scene.M()));
    for (int s = 0; s < scene.M(); ++s)
        all[s] = s;
    return rowPositions(scene, all, row, xL, xR, target, tolerance);
}

namespace {

// Where a source reaches along the row: the first and the last double at which Rad
// counts it.
struct Reach {
    double from, to;
};

// Doubles in their order as unsigned integers (−0 just below +0), so that a search
// can halve the doubles between two of them rather than their distance.
std::uint64_t orderOf(double x)
{
    const auto bits = std::bit_cast<std::uint64_t>(x);
    return bits >> 63 ? ~bits : bits | (std::uint64_t{1} << 63);
}
double doubleOf(std::uint64_t order)
{
    return std::bit_cast<double>(order >> 63 ? order & ~(std::uint64_t{1} << 63) : ~order);
}

// Whether Rad counts source s at x on the row at chart y: its own test, in its order.
bool counts(const Scene& scene, int s, double x, double y)
{
    const double dy = scene.YR[s] + y;
    const double dx = x - scene.XR[s];
    const double d2 = dy * dy + dx * dx;
    const double r = scene.RR[s];
    return d2 < r * r;
}

// The last double from `in` towards `out` at which pred holds, where pred(in) holds,
// pred(out) does not, and pred changes once between them. It starts at `guess` and
// widens its steps from there, so a guess a few doubles off costs a few tests.
template <class Pred>
double lastHolding(double in, double out, double guess, Pred pred)
{
    // Doubles counted from `in` towards `out`: pred holds at 0, not at `far`.
    const std::uint64_t from = orderOf(in), to = orderOf(out);
    const bool up = to > from;
    const std::uint64_t far = up ? to - from : from - to;
    const auto at = [&](std::uint64_t t) { return doubleOf(up ? from + t : from - t); };
    std::uint64_t a = 0, b = far;
    const std::uint64_t g = up ? orderOf(guess) - from : from - orderOf(guess);  // wraps when off the way
    if (g > 0 && g < far) {
        const bool holds = pred(at(g));
        std::uint64_t near = g;
        for (std::uint64_t step = 1;; step *= 2) {
            if (holds ? step >= far - near : step >= near)
                break;
            const std::uint64_t next = holds ? near + step : near - step;
            if (pred(at(next)) != holds) {
                (holds ? b : a) = next;
                break;
            }
            near = next;
        }
        (holds ? a : b) = near;
    }
    while (b - a > 1) {
        const std::uint64_t m = a + (b - a) / 2;
        (pred(at(m)) ? a : b) = m;
    }
    return at(a);
}

// The stretches of a row between lo and hi in which the sources Rad counts do not
// change, by their first doubles (lo among them, sorted): inside each the radiation
// is concave, and a source of negative radius jumps only from one stretch to the
// next. The rims are found on the doubles themselves, where Rad's own test flips,
// not where a rounded square root puts them.
struct Stretches {
    std::vector<double> starts;
    std::vector<Reach> reaches;
};

Stretches stretchesOf(const Scene& scene, std::span<const int> sources, int row, double lo, double hi)
{
    Stretches st{{lo}, {}};
    const double y = -row;
    constexpr double inf = std::numeric_limits<double>::infinity();
    for (const int s : sources) {
        const double dy = scene.YR[s] + y;
        const double r = scene.RR[s];
        if (!(dy * dy < r * r))
            continue;
        const auto in = [&](double x) { return counts(scene, s, x, y); };
        // Rad counts the source on one run of doubles about its centre (the test grows
        // with |x − centre| however it rounds); within the row it is where that run
        // meets lo … hi.
        const double c = std::clamp(scene.XR[s], lo, hi);
        if (!in(c))
            continue;
        const double w = std::sqrt(r * r - dy * dy);
        const double from = in(lo) ? lo : lastHolding(c, lo, scene.XR[s] - w, in);
        const double to = in(hi) ? hi : lastHolding(c, hi, scene.XR[s] + w, in);
        st.reaches.push_back({from, to});
        if (from > lo)
            st.starts.push_back(from);
        if (to < hi)
            st.starts.push_back(std::nextafter(to, inf));
    }
    std::sort(st.starts.begin(), st.starts.end());
    st.starts.erase(std::unique(st.starts.begin(), st.starts.end()), st.starts.end());
    return st;
}

// Whether a stretch's first double x lies in some reach, asked with x rising:
// reaches join once they start at or before x and leave for good once they end
// before it, so each is looked at twice, not once a stretch.
class ReachSweep {
public:
    explicit ReachSweep(std::vector<Reach> reaches) : m_reaches(std::move(reaches))
    {
        std::sort(m_reaches.begin(), m_reaches.end(), [](const Reach& a, const Reach& b) { return a.from < b.from; });
    }

    bool inSomeReach(double x)
    {
        for (; m_joined < m_reaches.size() && m_reaches[m_joined].from <= x; ++m_joined)
            m_openEnds.push(m_reaches[m_joined].to);
        while (!m_openEnds.empty() && m_openEnds.top() < x)
            m_openEnds.pop();
        return !m_openEnds.empty();
    }

private:
    std::vector<Reach> m_reaches;
    std::priority_queue<double, std::vector<double>, std::greater<>> m_openEnds;
    std::size_t m_joined = 0;
};

// The positions worth comparing with the target on a row: both ends of every
// stretch (so both sides of every rim), the roots in each stretch and, where it stays
// below the target, its peak; a gap no source reaches as one span.
class Candidates {
public:
    Candidates(const Scene& scene, std::span<const int> sources, const RowField& f, double target, double tolerance)
        : m_f(f)
        , m_target(target)
        , m_tolerance(tolerance)
    {
        // How far from the target a root found to adjacent doubles can miss: the slope
        // (at most 1 a source) times a double's spacing, and the rounding of the sum.
        // Inside a stretch the radiation is continuous, so a change of sign is a root;
        // this bound only keeps a rounding artefact from passing for one.
        m_scale = std::fabs(target);
        for (const int s : sources)
            m_scale += std::fabs(scene.RR[s]);
        m_reachCount = static_cast<double>(sources.size()) + 1;
    }

    void point(double x) { m_found.push_back({{x, x}, std::fabs(m_f.g(x))}); }

    // The stretch of doubles a … b, in which the sources Rad counts stay the same.
    void stretch(double a, double b, bool gap)
    {
        if (gap) {  // no source counts: the radiation is exactly 0 all along
            m_found.push_back({{a, b}, std::fabs(m_target), m_target == 0});
            return;
        }
        const double ga = m_f.g(a), gb = m_f.g(b);
        point(a);
        point(b);
        if ((ga < 0) != (gb < 0)) {
            root(bisectRoot(m_f, a, b));
        } else if (ga < 0 && gb < 0 && a < b) {
            // Below the target at both ends: it may rise to it in between.
            const double c = peak(m_f, a, b);
            if (m_f.g(c) >= 0) {
                root(bisectRoot(m_f, a, c));
                root(bisectRoot(m_f, c, b));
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
    if (!(tolerance > 0))  // a tolerance below 0 (or NaN) would refuse even the roots
        tolerance = 0.0;
    const RowField f(scene, sources, row, target);
    // The open row: its ends are the nearest doubles inside.
    const double lo = std::nextafter(xL, xR);
    const double hi = std::nextafter(xR, xL);
    if (!(lo <= hi))
        throw ClosedRow(row);

    Stretches st = stretchesOf(scene, sources, row, lo, hi);
    Candidates found(scene, sources, f, target, tolerance);
    ReachSweep sweep(std::move(st.reaches));
    for (std::size_t k = 0; k < st.starts.size(); ++k) {
        const double a = st.starts[k];
        const double b = k + 1 < st.starts.size() ? std::nextafter(st.starts[k + 1], a) : hi;
        found.stretch(a, b, !sweep.inSomeReach(a));
    }
    return found.best();
}

std::vector<double> leastOverCells(const Scene& scene, std::span<const int> sources, int row, double lo, double hi,
                                   int cells)
{
    std::vector<double> least(static_cast<std::size_t>(std::max(cells, 0)), std::numeric_limits<double>::infinity());
    if (cells <= 0 || !(lo <= hi))
        return least;
    const RowField f(scene, sources, row, 0.0);
    const Stretches st = stretchesOf(scene, sources, row, lo, hi);
    const double width = (hi - lo) / cells;
    const auto edge = [&](int j) { return j >= cells ? hi : lo + width * j; };
    const auto cellOf = [&](double x) {
        const double c = width > 0 ? std::floor((x - lo) / width) : 0.0;
        return static_cast<int>(std::clamp(c, 0.0, double(cells - 1)));
    };
    for (std::size_t k = 0; k < st.starts.size(); ++k) {
        const double a = st.starts[k];
        const double b = k + 1 < st.starts.size() ? std::nextafter(st.starts[k + 1], a) : hi;
        // Cells meet at their edges; a piece is taken in every cell it touches.
        for (int j = std::max(0, cellOf(a) - 1), last = std::min(cells - 1, cellOf(b) + 1); j <= last; ++j) {
            const double u = std::max(a, edge(j)), v = std::min(b, edge(j + 1));
            if (!(u <= v))
                continue;
            const double ru = f.rad(u), rv = f.rad(v);
            const double m = ru > 0 && rv > 0 ? std::min(ru, rv) : 0.0;
            least[static_cast<std::size_t>(j)] = std::min(least[static_cast<std::size_t>(j)], m);
        }
    }
    return least;
}
