/*
 * Pure arithmetic on chart ranges: each function takes a range or a scene by const reference and
 * returns a new value, so calls share no state. Zooming and panning do not limit their result;
 * keptNear does that as a separate step, one axis at a time. corridorFit builds on corridorSpan
 * and sets the height from the width itself, without equalScaled.
 */
#include "view/view_transform.h"

#include <algorithm>
#include <cmath>
#include <limits>

AxisRange zoomAbout(const AxisRange& a, double x, double y, double fx, double fy)
{
    AxisRange z;
    // Each edge's distance from the point is scaled: 0..10 about x = 2 with fx = 0.5 gives 1..6,
    // and 2 is still a fifth of the way across.
    z.xMin = x - (x - a.xMin) * fx;
    z.xMax = x + (a.xMax - x) * fx;
    z.yMin = y - (y - a.yMin) * fy;
    z.yMax = y + (a.yMax - y) * fy;
    return z;
}

AxisRange panBy(const AxisRange& a, double dx, double dy)
{
    return {a.xMin + dx, a.xMax + dx, a.yMin + dy, a.yMax + dy};
}

AxisRange panByShare(const AxisRange& a, double sx, double sy)
{
    return panBy(a, (a.xMax - a.xMin) * sx, (a.yMax - a.yMin) * sy);
}

AxisRange equalScaled(const AxisRange& a, double width, double height)
{
    const double perX = width / (a.xMax - a.xMin), perY = height / (a.yMax - a.yMin);
    // The negated tests also catch NaN, which a plain <= 0 would let through.
    if (!(perX > 0) || !(perY > 0) || !std::isfinite(perX) || !std::isfinite(perY))
        return a;
    AxisRange e = a;
    if (perX > perY) {
        // A 10 by 10 range on 200 by 100 pixels has perX 20 and perY 10, so x grows to 20 units.
        // Halving before adding keeps the middle of huge edges from overflowing.
        const double half = width / perY / 2, mid = a.xMin / 2 + a.xMax / 2;
        e.xMin = mid - half;
        e.xMax = mid + half;
    } else {
        const double half = height / perX / 2, mid = a.yMin / 2 + a.yMax / 2;
        e.yMin = mid - half;
        e.yMax = mid + half;
    }
    return e;
}

namespace {

// [lo, hi] kept between the shortest and the longest span about its middle, the
// middle then moved into [wholeLo, wholeHi].
void keepAxis(double& lo, double& hi, double wholeLo, double wholeHi)
{
    const double whole = wholeHi - wholeLo;
    if (!(whole > 0) || !std::isfinite(whole))
        return;
    if (!std::isfinite(lo) || !std::isfinite(hi) || !(hi > lo)) {
        lo = wholeLo;
        hi = wholeHi;
        return;
    }
    const double magnitude = std::max({std::fabs(wholeLo), std::fabs(wholeHi), std::fabs(lo), std::fabs(hi)});
    // The second bound grows with the coordinates: near 1e9 it is 0.001, well above the spacing of
    // doubles there.
    const double shortest = std::max(whole * 1e-6, magnitude * 1e-12);
    double mid = lo / 2 + hi / 2;
    double span = std::clamp(hi - lo, shortest, whole * 100);
    // Only the middle is held inside, so an edge may lie up to half a span beyond the whole view.
    mid = std::clamp(mid, wholeLo, wholeHi);
    lo = mid - span / 2;
    hi = mid + span / 2;
}

}  // namespace

AxisRange keptNear(const AxisRange& a, const AxisRange& whole)
{
    AxisRange k = a;
    keepAxis(k.xMin, k.xMax, whole.xMin, whole.xMax);
    keepAxis(k.yMin, k.yMax, whole.yMin, whole.yMax);
    return k;
}

XSpan corridorSpan(const Scene& scene)
{
    XSpan s{std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
    for (const auto* xs : {&scene.XTL, &scene.XTR, &scene.GL, &scene.GR})
        for (const double x : *xs)
            if (std::isfinite(x)) {
                s.lo = std::min(s.lo, x);
                s.hi = std::max(s.hi, x);
            }
    // Still inverted when no finite wall was found.
    if (!(s.lo <= s.hi))
        s = {0.0, 0.0};
    return s;
}

AxisRange corridorFit(const Scene& scene, double centreY, double width, double height)
{
    const XSpan span = corridorSpan(scene);
    double w = span.hi - span.lo;
    if (!(w > 0))
        w = 1.0;  // every wall at one x: a unit either side
    AxisRange a;
    a.xMin = span.lo - w * 0.04 - (span.hi > span.lo ? 0.0 : 0.5);
    a.xMax = span.hi + w * 0.04 + (span.hi > span.lo ? 0.0 : 0.5);
    const double rows = (width > 0 && height > 0) ? (a.xMax - a.xMin) * height / width : (a.xMax - a.xMin);
    const double top = 1.0, bottom = -(std::max(scene.N, 0) + 1.0);
    double yMax = centreY + rows / 2;
    if (rows >= top - bottom) {
        yMax = top / 2 + bottom / 2 + rows / 2;  // all rows fit: centred on them
    } else {
        yMax = std::min(yMax, top);
        // Here rows < top - bottom, so bottom + rows stays below top and this cannot undo the line
        // above.
        yMax = std::max(yMax, bottom + rows);
    }
    a.yMax = yMax;
    a.yMin = yMax - rows;
    return a;
}

AxisRange rowRegion(double xMin, double xMax, double rowMin, double rowMax)
{
    // Negation swaps the ends: rows 2..5 become y -5..-2.
    return {xMin, xMax, -rowMax, -rowMin};
}
