#include "view/dashes.h"

#include <QLineF>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Liang–Barsky, also telling which edge of the rectangle cut each end (0 left, 1 right,
// 2 top, 3 bottom; −1 where the segment's own end is inside).
std::optional<std::pair<double, double>> clipRangeAt(QPointF a, QPointF b, const QRectF& r, int& edge0, int& edge1)
{
    double t0 = 0.0, t1 = 1.0;
    edge0 = edge1 = -1;
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x() - r.left(), r.right() - a.x(), a.y() - r.top(), r.bottom() - a.y()};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0)
                return std::nullopt;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0) {
            if (t > t0) {
                t0 = t;
                edge0 = i;
            }
        } else if (t < t1) {
            t1 = t;
            edge1 = i;
        }
        if (t0 > t1)
            return std::nullopt;
    }
    return std::make_pair(t0, t1);
}

// The point a share t of the way from a to b, on the given edge of r if one cut it
// there: the edge's own coordinate, exact however far a and b lie from it.
QPointF pointAt(QPointF a, QPointF b, double t, const QRectF& r, int edge)
{
    if (edge < 0)
        return t == 0 ? a : t == 1 ? b : QPointF(a.x() + t * (b.x() - a.x()), a.y() + t * (b.y() - a.y()));
    QPointF p(a.x() + t * (b.x() - a.x()), a.y() + t * (b.y() - a.y()));
    switch (edge) {
    case 0: p.setX(r.left()); break;
    case 1: p.setX(r.right()); break;
    case 2: p.setY(r.top()); break;
    default: p.setY(r.bottom()); break;
    }
    return p;
}

}  // namespace

std::optional<QLineF> clipSegment(QPointF a, QPointF b, const QRectF& r)
{
    int edge0 = -1, edge1 = -1;
    const auto t = clipRangeAt(a, b, r, edge0, edge1);
    if (!t)
        return std::nullopt;
    const QLineF cut(pointAt(a, b, t->first, r, edge0), pointAt(a, b, t->second, r, edge1));
    // An end past the doubles (a circle's point at ∞) leaves no line to draw: a picture
    // never holds a coordinate that is not a number.
    if (!std::isfinite(cut.x1()) || !std::isfinite(cut.y1()) || !std::isfinite(cut.x2()) || !std::isfinite(cut.y2()))
        return std::nullopt;
    return cut;
}

void dashesOf(const QPolygonF& poly, const std::vector<double>& pattern, const QRectF& bounds,
              const std::function<void(const QPolygonF&)>& dash)
{
    double period = 0;
    for (const double d : pattern) {
        if (!(d >= 0) || !std::isfinite(d))
            return;
        period += d;
    }
    if (!(period > 0) || !std::isfinite(period))
        return;
    QPolygonF open;  // the dash being followed, if one is on
    auto close = [&] {
        if (open.size() >= 2)
            dash(open);
        open.clear();
    };
    double along = 0;          // length of the polyline before this segment
    std::size_t index = 0;     // the pattern's entry at the walk's position
    double left = pattern[0];  // what is left of that entry
    bool walked = false;       // whether the walk reached this segment's start
    // A polyline wholly within the bounds (a circle in view) is walked without cutting.
    const bool within = !poly.isEmpty() && bounds.contains(poly.boundingRect());
    for (qsizetype k = 1; k < poly.size(); ++k) {
        const QPointF a = poly[k - 1], b = poly[k];
        const double dx = b.x() - a.x(), dy = b.y() - a.y();
        double length = std::sqrt(dx * dx + dy * dy);
        if (!std::isfinite(length))
            length = std::hypot(dx, dy);  // a square past the largest double
        if (!std::isfinite(length)) {
            close();
            walked = false;
            continue;
        }
        int edge0 = -1, edge1 = -1;
        const auto part = within ? std::optional(std::make_pair(0.0, 1.0)) : clipRangeAt(a, b, bounds, edge0, edge1);
        if (!part || length == 0) {
            if (!part)
                close();
            walked = walked && part.has_value();
            along += length;
            continue;
        }
        const auto [t0, t1] = *part;
        if (!(walked && t0 == 0)) {
            // The walk starts afresh here: the pattern's place at this length.
            close();
            double phase = std::fmod(along + t0 * length, period);
            index = 0;
            while (phase >= pattern[index]) {
                phase -= pattern[index];
                index = (index + 1) % pattern.size();
            }
            left = pattern[index] - phase;
        }
        // The part in bounds is walked by lengths from its own start, which stay as
        // precise as a picture needs however far along the polyline the part lies.
        const QPointF from = pointAt(a, b, t0, bounds, edge0);
        const QPointF to = pointAt(a, b, t1, bounds, edge1);
        const double span = t0 == 0 && t1 == 1 ? length : std::hypot(to.x() - from.x(), to.y() - from.y());
        auto point = [&](double u) { return from + (to - from) * (u / span); };
        // A pattern that repeats more than this over the part cannot be told from a
        // line: the part is given as one dash. So is the rest of a part where the
        // dashes are finer than the doubles there tell apart.
        constexpr double kMostPeriods = 1 << 20;
        bool lost = span / period > kMostPeriods;
        if (lost) {
            close();
            open << from << to;
        }
        for (double u = 0; !lost && u < span;) {
            const bool on = index % 2 == 0;
            if (on && open.isEmpty())
                open << point(u);
            if (span - u > left) {
                const double next = u + left;
                lost = left > 0 && !(next > u);
                if (lost)
                    break;
                u = next;
                if (on) {
                    open << point(u);
                    close();
                }
                index = (index + 1) % pattern.size();
                left = pattern[index];
            } else {
                left -= span - u;
                u = span;
                if (on)
                    open << to;
            }
        }
        walked = !lost && t1 == 1.0;
        if (!walked)
            close();
        along += length;
    }
    close();
}
