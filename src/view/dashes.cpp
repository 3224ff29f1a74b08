#include "view/dashes.h"

#include <QLineF>

#include <algorithm>
#include <cmath>

std::optional<std::pair<double, double>> clipRange(QPointF a, QPointF b, const QRectF& r)
{
    double t0 = 0.0, t1 = 1.0;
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
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return std::nullopt;
    }
    return std::make_pair(t0, t1);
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
        const auto part = within ? std::optional(std::make_pair(0.0, 1.0)) : clipRange(a, b, bounds);
        if (!part || length == 0) {
            if (!part)
                close();
            walked = walked && part.has_value();
            along += length;
            continue;
        }
        const auto [t0, t1] = *part;
        double at = along + t0 * length;
        if (!(walked && t0 == 0)) {
            // The walk starts afresh here: the pattern's place at this length.
            close();
            double phase = std::fmod(at, period);
            index = 0;
            while (phase >= pattern[index]) {
                phase -= pattern[index];
                index = (index + 1) % pattern.size();
            }
            left = pattern[index] - phase;
        }
        const double end = along + t1 * length;
        auto point = [&](double u) { return a + (b - a) * ((u - along) / length); };
        while (at < end) {
            const bool on = index % 2 == 0;
            if (on && open.isEmpty())
                open << point(at);
            if (end - at > left) {
                at += left;
                if (on) {
                    open << point(at);
                    close();
                }
                index = (index + 1) % pattern.size();
                left = pattern[index];
            } else {
                left -= end - at;
                at = end;
                if (on)
                    open << (t1 == 1.0 ? b : a + (b - a) * t1);
            }
        }
        walked = t1 == 1.0;
        if (!walked)
            close();
        along += length;
    }
    close();
}
