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
        : m_scene(scene), m_sources(sources), m_y(-row), m_target(target)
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

    // Where the sources that reach the row begin and end; between two of these the
    // set of sources in reach is fixed and the radiation concave.
    std::vector<double> cuts{lo, hi};
    struct Reach {
        double from, to;
    };
    std::vector<Reach> reaches;
    const double y = -row;
    for (const int s : sources) {
        const double dy = scene.YR[s] + y;
        const double rr = scene.RR[s] * scene.RR[s];
        if (!(dy * dy < rr))
            continue;
        const double w = std::sqrt(rr - dy * dy);
        reaches.push_back({scene.XR[s] - w, scene.XR[s] + w});
        for (const double x : {scene.XR[s] - w, scene.XR[s] + w})
            if (x > lo && x < hi)
                cuts.push_back(x);
    }
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());

    // How far from the target a root found to adjacent doubles can miss: the slope
    // (at most 1 a source) times a double's spacing, and the rounding of the sum. A
    // change of sign that misses by more is a jump (a source of negative radius at
    // its rim, where rounding decides whether it counts), not a root.
    double scale = std::fabs(target);
    for (const int s : sources)
        scale += std::fabs(scene.RR[s]);
    const double reachCount = static_cast<double>(sources.size()) + 1;
    auto rootMiss = [&](double x) {
        const double ux = std::nextafter(std::fabs(x), std::numeric_limits<double>::infinity()) - std::fabs(x);
        const double us = std::nextafter(scale, std::numeric_limits<double>::infinity()) - scale;
        return 8 * reachCount * (ux + us);
    };
    std::vector<Candidate> found;
    auto point = [&](double x) { found.push_back({{x, x}, std::fabs(f.g(x))}); };
    auto root = [&](double x) {
        const double miss = std::fabs(f.g(x));
        found.push_back({{x, x}, miss, miss <= rootMiss(x) + tolerance});
    };
    for (const double x : cuts)
        point(x);
    // Whether a stretch's midpoint m lies strictly inside some reach, with the
    // midpoints rising: reaches join once they start before m and leave for good
    // once they end at or before it, so each is looked at twice, not once a stretch.
    std::sort(reaches.begin(), reaches.end(), [](const Reach& a, const Reach& b) { return a.from < b.from; });
    std::priority_queue<double, std::vector<double>, std::greater<>> openEnds;
    std::size_t joined = 0;
    double lastM = -std::numeric_limits<double>::infinity();
    auto inSomeReach = [&](double m) {
        if (!(std::isfinite(m) && m >= lastM))  // a midpoint beyond doubles: asked plainly
            return std::any_of(reaches.begin(), reaches.end(), [&](const Reach& r) { return m > r.from && m < r.to; });
        lastM = m;
        for (; joined < reaches.size() && reaches[joined].from < m; ++joined)
            openEnds.push(reaches[joined].to);
        while (!openEnds.empty() && !(openEnds.top() > m))
            openEnds.pop();
        return !openEnds.empty();
    };
    for (std::size_t k = 0; k + 1 < cuts.size(); ++k) {
        const double a = cuts[k], b = cuts[k + 1];
        const double m = middle(a, b);
        const bool gap = !inSomeReach(m);
        if (gap) {
            // No source reaches: the radiation is 0 all along, but for rounding within
            // a few doubles of a rim.
            if (f.rad(m) == 0)  // a target of 0 is met exactly there
                found.push_back({{firstZero(f, a, m), firstZero(f, b, m)}, std::fabs(target), target == 0});
            continue;
        }
        // Judged just inside the stretch: at a rim a source of negative radius jumps
        // from its value to 0, and the rim itself does not count it.
        const double ia = std::nextafter(a, b), ib = std::nextafter(b, a);
        if (!(ia < ib))
            continue;
        const double ga = f.g(ia), gb = f.g(ib);
        point(ia);
        point(ib);
        if ((ga < 0) != (gb < 0)) {
            root(bisectRoot(f, ia, ib));
        } else if (ga < 0 && gb < 0) {
            // Below the target at both ends: it may rise to it in between.
            const double c = peak(f, ia, ib);
            if (f.g(c) >= 0) {
                root(bisectRoot(f, ia, c));
                root(bisectRoot(f, c, ib));
            } else {
                point(c);
            }
        }
        // Above the target at both ends: it stays above (concave), the ends are closest.
    }

    // Where the target is reached, every root counts, however far from 0 its miss
    // (one double from a root can miss by the slope times the double's spacing);
    // otherwise the positions that come closest.
    const bool reached = std::any_of(found.begin(), found.end(), [](const Candidate& c) { return c.root; });
    double best = std::numeric_limits<double>::infinity();
    for (const Candidate& c : found)
        best = std::min(best, c.miss);
    std::vector<Span> spans;
    for (const Candidate& c : found)
        if ((reached && c.root) || c.miss <= best + tolerance)
            spans.push_back(c.span);
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.lo < b.lo; });
    // Merge what touches or overlaps.
    std::vector<Span> merged;
    for (const Span& s : spans) {
        if (!merged.empty() && s.lo <= std::nextafter(merged.back().hi, std::numeric_limits<double>::infinity()))  // or a double apart
            merged.back().hi = std::max(merged.back().hi, s.hi);
        else
            merged.push_back(s);
    }
    return merged;
}
