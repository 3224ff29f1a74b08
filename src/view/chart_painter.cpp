#include "view/chart_painter.h"

#include <QPainter>
#include <QPen>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace {

constexpr double kMargin = 6.0;

// Maps chart coordinates to pixels of the plot area.
class Mapping {
public:
    Mapping(const AxisRange& axes, const QRectF& area)
        : m_area(area)
        , m_sx(area.width() / (axes.xMax - axes.xMin))
        , m_sy(area.height() / (axes.yMax - axes.yMin))
        , m_axes(axes)
    {
    }
    double px(double x) const { return m_area.left() + (x - m_axes.xMin) * m_sx; }
    double py(double y) const { return m_area.top() + (m_axes.yMax - y) * m_sy; }
    bool valid() const { return std::isfinite(m_sx) && std::isfinite(m_sy) && m_sx > 0 && m_sy > 0; }

private:
    QRectF m_area;
    double m_sx, m_sy;
    AxisRange m_axes;
};

// An anti-aliased disc of a given diameter as coverage values 0 … 255, drawn once
// and stamped at every point of a series.
struct Sprite {
    int size = 0;  // the sprite is size × size pixels, the disc centred in it
    std::vector<std::uint8_t> coverage;

    explicit Sprite(int diameter)
    {
        size = diameter + 2;
        coverage.resize(static_cast<std::size_t>(size) * size);
        const double c = size / 2.0;
        const double r2 = (diameter / 2.0) * (diameter / 2.0);
        constexpr int kSub = 4;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                int inside = 0;
                for (int sy = 0; sy < kSub; ++sy)
                    for (int sx = 0; sx < kSub; ++sx) {
                        const double dx = x + (sx + 0.5) / kSub - c;
                        const double dy = y + (sy + 0.5) / kSub - c;
                        inside += dx * dx + dy * dy <= r2;
                    }
                coverage[static_cast<std::size_t>(y) * size + x] =
                    static_cast<std::uint8_t>((inside * 255 + kSub * kSub / 2) / (kSub * kSub));
            }
        }
    }
};

// Source-over blending of one colour through the sprite into premultiplied pixels,
// clipped to the plot area.
void stamp(QImage& image, const QRect& clip, const Sprite& sprite, double px, double py, Rgba color)
{
    if (!(std::fabs(px) < 1e7 && std::fabs(py) < 1e7) || color.a == 0)
        return;
    const int left = static_cast<int>(std::lround(px - sprite.size / 2.0));
    const int top = static_cast<int>(std::lround(py - sprite.size / 2.0));
    const int x0 = std::max(left, clip.left());
    const int x1 = std::min(left + sprite.size - 1, clip.right());
    const int y0 = std::max(top, clip.top());
    const int y1 = std::min(top + sprite.size - 1, clip.bottom());
    for (int y = y0; y <= y1; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        const std::uint8_t* cov = sprite.coverage.data() + static_cast<std::size_t>(y - top) * sprite.size;
        for (int x = x0; x <= x1; ++x) {
            const unsigned a = (color.a * cov[x - left] + 127) / 255;
            if (a == 0)
                continue;
            const unsigned inv = 255 - a;
            const QRgb d = line[x];
            const unsigned r = (color.r * a + 127) / 255 + (qRed(d) * inv + 127) / 255;
            const unsigned g = (color.g * a + 127) / 255 + (qGreen(d) * inv + 127) / 255;
            const unsigned b = (color.b * a + 127) / 255 + (qBlue(d) * inv + 127) / 255;
            const unsigned alpha = a + (qAlpha(d) * inv + 127) / 255;
            line[x] = qRgba(static_cast<int>(std::min(r, 255u)), static_cast<int>(std::min(g, 255u)),
                            static_cast<int>(std::min(b, 255u)), static_cast<int>(std::min(alpha, 255u)));
        }
    }
}

void stampMarkers(QImage& image, const QRect& clip, const Mapping& map, const Series& s, double scale)
{
    const Sprite sprite(std::max(1, static_cast<int>(std::lround(s.markerSize * scale))));
    for (std::size_t k = 0; k < s.size(); ++k)
        stamp(image, clip, sprite, map.px(s.xs[k]), map.py(s.ys[k]), s.pointColor(k));
}

// Liang–Barsky: the part of segment a–b inside the rectangle, if any.
std::optional<QLineF> clipSegment(QPointF a, QPointF b, const QRectF& r)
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
    return QLineF(a.x() + t0 * dx, a.y() + t0 * dy, a.x() + t1 * dx, a.y() + t1 * dy);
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

// Strokes the polyline through the points (pixels) with the painter's pen.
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

void drawLine(QPainter& painter, const Mapping& map, const QRectF& area, const Series& s, double scale)
{
    if (s.size() < 2)
        return;
    painter.setPen(linePen(s, scale));
    QPolygonF poly;
    poly.reserve(static_cast<qsizetype>(s.size()));
    for (std::size_t k = 0; k < s.size(); ++k)
        poly << QPointF(map.px(s.xs[k]), map.py(s.ys[k]));
    strokePolyline(painter, area, poly);
}

// Whether circle k of a Circles series may touch the plot area: a circle whose
// outline lies wholly outside it, pen and smoothing included, draws nothing.
bool circleMayShow(const Mapping& map, const QRectF& area, const Series& s, std::size_t k, double penWidth)
{
    const double r = std::fabs(s.radii[k]);
    const double margin = penWidth + 2;
    const double x0 = map.px(s.xs[k] - r), x1 = map.px(s.xs[k] + r);
    const double y0 = map.py(s.ys[k] + r), y1 = map.py(s.ys[k] - r);
    const bool outside = x1 + margin < area.left() || x0 - margin > area.right() || y1 + margin < area.top() ||
                         y0 - margin > area.bottom();
    return !outside;  // also where a NaN or an infinity leaves it undecided
}

}  // namespace


// Level lines of one style closer than this (in pixels of the design size) are thinned.
constexpr double kRuleSpacing = 4.0;

QRectF plotArea(QSize size)
{
    return QRectF(kMargin, kMargin, size.width() - 2 * kMargin, size.height() - 2 * kMargin);
}

void paintChart(QImage& image, const ChartModel& model)
{
    // Markers and lines keep their proportions when the chart is drawn larger than
    // its design size, so a dense heat map stays closed at any size.
    const double scale = std::max(1.0, std::sqrt(image.width() / double(kDefaultChartSize.width()) *
                                                 image.height() / double(kDefaultChartSize.height())));
    const QRectF area = plotArea(image.size());
    const Mapping map(model.axes, area);
    if (!map.valid() || area.width() <= 0 || area.height() <= 0)
        return;
    const QRect clip = area.toAlignedRect().intersected(image.rect());

    std::optional<QPainter> painter;
    auto openPainter = [&] {
        if (painter)
            return;
        painter.emplace(&image);
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setClipRect(area);
    };
    const Series* lastRule = nullptr;
    double lastRuleY = 0;
    for (const Series& s : model.series()) {
        if (s.type == ChartType::Circles) {
            lastRule = nullptr;
            // Marker k, then circle k, then marker k + 1: each source as if it were
            // a marker series and a circle series of its own.
            const Sprite sprite(std::max(1, static_cast<int>(std::lround(s.markerSize * scale))));
            const QPen pen = linePen(s, scale);
            QPolygonF poly(kCirclePoints);
            if (painter)
                painter->setPen(pen);
            for (std::size_t k = 0; k < s.size(); ++k) {
                if (s.circleMarkers) {
                    painter.reset();
                    stamp(image, clip, sprite, map.px(s.xs[k]), map.py(s.ys[k]), s.pointColor(k));
                }
                if (!circleMayShow(map, area, s, k, pen.widthF()))
                    continue;
                for (int j = 0; j < kCirclePoints; ++j)
                    poly[j] = QPointF(map.px(circleX(s.xs[k], s.radii[k], j)),
                                      map.py(circleY(s.ys[k], s.radii[k], j)));
                if (!painter) {
                    openPainter();
                    painter->setPen(pen);
                }
                strokePolyline(*painter, area, poly);
            }
            continue;
        }
        if (s.type == ChartType::Line) {
            // A run of level lines in one style (the rows) closer than a few pixels
            // would wash the chart in their colour and cost a line per row: only
            // those at least kRuleSpacing apart are drawn.
            const bool rule = s.size() == 2 && s.ys[0] == s.ys[1] && !s.circleMarkers;
            if (rule) {
                const double y = map.py(s.ys[0]);
                const bool sameRun = lastRule && lastRule->color == s.color && lastRule->dash == s.dash &&
                                     lastRule->borderWidth == s.borderWidth;
                if (sameRun && std::fabs(y - lastRuleY) < kRuleSpacing * scale)
                    continue;
                lastRule = &s;
                lastRuleY = y;
            } else {
                lastRule = nullptr;
            }
            openPainter();
            drawLine(*painter, map, area, s, scale);
            if (!s.circleMarkers)
                continue;
        }
        lastRule = nullptr;
        // Markers go straight into the pixels: the painter must not hold the image.
        painter.reset();
        stampMarkers(image, clip, map, s, scale);
    }
}

QImage renderChart(const ChartModel& model, QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    paintChart(image, model);
    return image;
}
