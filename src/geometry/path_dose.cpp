#include "geometry/path_dose.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// ∫ √(u² + h²) du from ua to ub, h ≥ 0: (u·√(u² + h²) + h²·asinh(u/h)) / 2 between
// the two. The two asinh are one, asinh(a) − asinh(b) = asinh(a·√(1 + b²) − b·√(1 + a²)),
// which halves the logarithms a segment costs; asinh keeps clear of the cancellation
// of log(u + √(u² + h²)) at u < 0.
double rootIntegral(double ua, double ub, double h)
{
    const double h2 = h * h;
    const double sa = std::sqrt(ua * ua + h2), sb = std::sqrt(ub * ub + h2);
    const double ends = ub * sb - ua * sa;
    if (!(h2 > 0))
        return ends / 2;
    const double joined = (ub * sa - ua * sb) / h2;
    const double logs = std::isfinite(joined) ? std::asinh(joined) : std::asinh(ub / h) - std::asinh(ua / h);
    return (ends + h2 * logs) / 2;
}

// The segments a source may reach: from the segment holding its top to the one
// holding its bottom, within 0 … segments − 1; first > last when none.
struct SegmentRange {
    long first, last;
};

SegmentRange reachOf(double cy, double r, long segments)
{
    const double R = std::fabs(r);
    const double top = std::floor(cy - R), bottom = std::floor(cy + R);
    if (!(top <= bottom) || !(bottom >= 0) || !(top <= static_cast<double>(segments - 1)))
        return {1, 0};
    return {top < 0 ? 0 : static_cast<long>(top),
            bottom > static_cast<double>(segments - 1) ? segments - 1 : static_cast<long>(bottom)};
}

double segmentLength(double x0, double x1)
{
    return std::hypot(x1 - x0, 1.0);
}

// Segment k's dose from the sources listed.
double doseOf(const Scene& scene, const std::vector<int>& sources, double x0, double x1, long k)
{
    if (!(std::isfinite(x0) && std::isfinite(x1)))
        return sources.empty() ? 0.0 : std::numeric_limits<double>::quiet_NaN();
    const double y0 = static_cast<double>(k), y1 = y0 + 1;
    const double left = std::min(x0, x1), right = std::max(x0, x1);
    double sum = 0.0;
    for (const int s : sources) {
        const double R = std::fabs(scene.RR[s]);
        if (!(scene.XR[s] + R > left && scene.XR[s] - R < right))  // also skips a radius of 0
            continue;
        sum += segmentSourceDose(x0, y0, x1, y1, scene.XR[s], scene.YR[s], scene.RR[s]);
    }
    return sum;
}

// Walks the segments in order with the sources that may reach each, in index order:
// the others add +0.0, so every sum is the double that all sources in index order give.
template <class Visit>
void walkSegments(const Scene& scene, long segments, Visit visit)
{
    const std::size_t m = scene.XR.size();
    std::vector<std::vector<int>> starting(static_cast<std::size_t>(std::max(segments, 0L)));
    std::vector<long> last(m, -1);
    for (std::size_t s = 0; s < m; ++s) {
        const SegmentRange range = reachOf(scene.YR[s], scene.RR[s], segments);
        if (range.first > range.last)
            continue;
        starting[static_cast<std::size_t>(range.first)].push_back(static_cast<int>(s));
        last[s] = range.last;
    }
    std::vector<int> active;
    for (long k = 0; k < segments; ++k) {
        std::erase_if(active, [&](int s) { return last[static_cast<std::size_t>(s)] < k; });
        const auto& fresh = starting[static_cast<std::size_t>(k)];
        const auto middle = static_cast<std::ptrdiff_t>(active.size());
        active.insert(active.end(), fresh.begin(), fresh.end());
        std::inplace_merge(active.begin(), active.begin() + middle, active.end());
        visit(k, active);
    }
}

}  // namespace

double segmentSourceDose(double x0, double y0, double x1, double y1, double cx, double cy, double r)
{
    const double dx = x1 - x0, dy = y1 - y0;
    const double L = std::hypot(dx, dy);
    const double R = std::fabs(r);
    if (!(L > 0) || !(R > 0))
        return 0.0;
    const double px = cx - x0, py = cy - y0;
    // Along the segment from its start, the foot of the perpendicular from the centre
    // at s0, the centre at h from the line.
    const double s0 = (px * dx + py * dy) / L;
    const double h = std::fabs(px * dy - py * dx) / L;
    if (!(h < R))
        return 0.0;
    const double q = h / R;
    const double w = R * std::sqrt((1 - q) * (1 + q));  // half the chord the disc cuts from the line
    const double ua = std::max(-w, -s0), ub = std::min(w, L - s0);
    if (!(ua < ub))
        return 0.0;
    const double part = r * (ub - ua) - rootIntegral(ua, ub, h);
    // Within the chord the distance is below R, so a positive radius's part is not
    // below 0: a sliver near the rim that rounds below it is 0 (a NaN stays a NaN). A
    // negative radius's part is a sum of two negative terms and cannot cross 0.
    return r > 0 && part < 0 ? 0.0 : part;
}

double segmentDose(const Scene& scene, double x0, double x1, int row)
{
    std::vector<int> sources;
    for (std::size_t s = 0; s < scene.XR.size(); ++s)
        sources.push_back(static_cast<int>(s));
    return doseOf(scene, sources, x0, x1, row);
}

PathMeasure pathMeasure(const Scene& scene, std::span<const double> x)
{
    PathMeasure m;
    const long segments = static_cast<long>(x.size()) - 1;
    walkSegments(scene, segments, [&](long k, const std::vector<int>& sources) {
        m.dose += doseOf(scene, sources, x[k], x[k + 1], k);
        m.length += segmentLength(x[k], x[k + 1]);
    });
    return m;
}

PathSegments pathSegments(const Scene& scene, std::span<const double> x)
{
    PathSegments p;
    const long segments = static_cast<long>(x.size()) - 1;
    walkSegments(scene, segments, [&](long k, const std::vector<int>& sources) {
        p.dose.push_back(doseOf(scene, sources, x[k], x[k + 1], k));
        p.length.push_back(segmentLength(x[k], x[k + 1]));
    });
    return p;
}
