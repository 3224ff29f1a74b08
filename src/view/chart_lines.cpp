#include "view/chart_lines.h"

#include "view/dashes.h"

#include <QPaintEngine>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// How far a dash drawn straight may stray from the polyline it stands for, in pixels.
constexpr double kDashStray = 0.25;

// Whether the points of d between from and to lie within kDashStray of the straight
// line from the one to the other.
bool withinStray(const QPolygonF& d, qsizetype from, qsizetype to)
{
    const QPointF chord = d[to] - d[from];
    const double length = std::hypot(chord.x(), chord.y());
    if (!(length > 0))
        return false;
    for (qsizetype i = from + 1; i < to; ++i) {
        const QPointF v = d[i] - d[from];
        if (std::fabs(v.x() * chord.y() - v.y() * chord.x()) > kDashStray * length)
            return false;
    }
    return true;
}

}  // namespace

bool onRaster(const QPainter& painter)
{
    return painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Raster;
}

QPen linePen(const Series& s, double scale)
{
    QPen pen(QColor(s.color.r, s.color.g, s.color.b, s.color.a));
    pen.setWidthF(std::max(1, s.borderWidth) * scale);
    pen.setStyle(s.dash == DashStyle::Dash ? Qt::DashLine : Qt::SolidLine);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

void strokePolyline(QPainter& painter, const QRectF& area, const QPolygonF& poly)
{
    constexpr double kSafe = 1e5;  // beyond this QPainter's own clipping is not reliable
    bool safe = true;
    for (const QPointF& p : poly)
        safe = safe && std::fabs(p.x()) < kSafe && std::fabs(p.y()) < kSafe;
    if (safe) {
        painter.drawPolyline(poly);
        return;
    }
    const QRectF bounds = area.adjusted(-10, -10, 10, 10);
    for (qsizetype k = 1; k < poly.size(); ++k)
        if (const auto seg = clipSegment(poly[k - 1], poly[k], bounds))
            painter.drawLine(*seg);
}

// A polyline (pixels) stroked with the painter's pen. On a raster picture a dashed pen's
// dashes are found here and each drawn as a straight line of the pen's width from
// where it starts to where it ends, where the polyline bends less than kDashStray within
// it (every dash of a source's circle, whose corners turn 3.6°): a line the rasteriser
// draws at once, where outlining and filling every dash of a circle costs many times as
// much. A dash that bends more is drawn as the polyline it covers.
void strokeLine(QPainter& painter, const QRectF& area, const QPolygonF& poly)
{
    const QPen pen = painter.pen();
    if (!onRaster(painter) || pen.style() == Qt::SolidLine || pen.style() == Qt::NoPen ||
        pen.capStyle() != Qt::FlatCap || pen.dashOffset() != 0 || !painter.transform().isIdentity()) {
        strokePolyline(painter, area, poly);
        return;
    }
    const double width = pen.widthF() > 0 ? pen.widthF() : 1.0;
    // Made at every circle: the storage is kept for the next.
    thread_local std::vector<double> pattern;
    pattern.clear();
    for (const qreal d : pen.dashPattern())
        pattern.push_back(d * width);
    QPen solid = pen;
    solid.setStyle(Qt::SolidLine);
    painter.setPen(solid);
    thread_local std::vector<QLineF> lines;
    lines.clear();
    const double margin = width + 2;
    dashesOf(poly, pattern, area.adjusted(-margin, -margin, margin, margin), [&](const QPolygonF& d) {
        // The dash as few straight lines as keep within kDashStray of it: one for a
        // dash that bends little.
        qsizetype from = 0;
        while (from + 1 < d.size()) {
            // At most kChordPoints corners a line, so that a dash of many tiny
            // segments (a small circle's) costs no more than a few tests a corner.
            constexpr qsizetype kChordPoints = 16;
            qsizetype to = from + 1;
            while (to + 1 < d.size() && to + 1 - from <= kChordPoints && withinStray(d, from, to + 1))
                ++to;
            lines.emplace_back(d[from], d[to]);
            from = to;
        }
    });
    if (!lines.empty())
        painter.drawLines(lines.data(), static_cast<int>(lines.size()));
    painter.setPen(pen);
}

void drawLine(QPainter& painter, const ChartMapping& map, const Series& s, double scale)
{
    if (s.size() < 2)
        return;
    painter.setPen(linePen(s, scale));
    QPolygonF poly;
    poly.reserve(static_cast<qsizetype>(s.size()));
    for (std::size_t k = 0; k < s.size(); ++k)
        poly << QPointF(map.px(s.xs[k]), map.py(s.ys[k]));
    strokeLine(painter, map.area(), poly);
}
