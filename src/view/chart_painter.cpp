#include "view/chart_painter.h"

#include "view/dashes.h"

#include <QPaintEngine>
#include <QPainter>
#include <QPen>
#include <QPolygonF>
#include <QTransform>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <unordered_map>
#include <utility>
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
    // Pixels a unit of x or y takes at most.
    double pixelsPerUnit() const { return std::max(m_sx, m_sy); }

private:
    QRectF m_area;
    double m_sx, m_sy;
    AxisRange m_axes;
};

// A marker: an anti-aliased disc of the fill colour, ringed by the ring colour when
// that is not transparent, as a premultiplied image drawn at every point.
QImage markerSprite(int diameter, int ring, Rgba fill, Rgba ringColour)
{
    if (ringColour.a == 0)
        ring = 0;
    const int size = diameter + 2 * ring + 2;
    QImage sprite(size, size, QImage::Format_ARGB32_Premultiplied);
    const double c = size / 2.0;
    const double inner2 = (diameter / 2.0) * (diameter / 2.0);
    const double outer2 = (diameter / 2.0 + ring) * (diameter / 2.0 + ring);
    constexpr int kSub = 4;
    auto part = [](int covered, std::uint8_t channel, std::uint8_t alpha) {
        return covered * channel * alpha / 255.0 / (kSub * kSub);
    };
    for (int y = 0; y < size; ++y) {
        auto* line = reinterpret_cast<QRgb*>(sprite.scanLine(y));
        for (int x = 0; x < size; ++x) {
            int inside = 0, inRing = 0;
            for (int sy = 0; sy < kSub; ++sy)
                for (int sx = 0; sx < kSub; ++sx) {
                    const double dx = x + (sx + 0.5) / kSub - c;
                    const double dy = y + (sy + 0.5) / kSub - c;
                    const double d2 = dx * dx + dy * dy;
                    inside += d2 <= inner2;
                    inRing += d2 > inner2 && d2 <= outer2;
                }
            auto channel = [&](std::uint8_t f, std::uint8_t r) {
                return static_cast<int>(std::lround(part(inside, f, fill.a) + part(inRing, r, ringColour.a)));
            };
            line[x] = qRgba(channel(fill.r, ringColour.r), channel(fill.g, ringColour.g), channel(fill.b, ringColour.b),
                            channel(255, 255));
        }
    }
    return sprite;
}

// The markers of one series, one sprite a colour.
class Markers {
public:
    Markers(const Series& s, double scale)
        : m_diameter(std::max(1, static_cast<int>(std::lround(s.markerSize * scale))))
        , m_ring(std::max(1, static_cast<int>(std::lround(kMarkerRing * scale))))
        , m_ringColour(s.markerRing)
    {
    }
    // The marker at pixel (px, py) in the given colour; nothing if it misses the clip.
    void draw(QPainter& painter, const QRect& clip, double px, double py, Rgba colour)
    {
        if (!(std::fabs(px) < 1e7 && std::fabs(py) < 1e7) || colour.a == 0)
            return;
        if (m_vector) {
            drawShape(painter, clip, px, py, colour);
            return;
        }
        const QImage& sprite = spriteFor(colour);
        const int left = static_cast<int>(std::lround(px - sprite.width() / 2.0));
        const int top = static_cast<int>(std::lround(py - sprite.height() / 2.0));
        if (left > clip.right() || top > clip.bottom() || left + sprite.width() <= clip.left() ||
            top + sprite.height() <= clip.top())
            return;
        painter.drawImage(QPoint(left, top), sprite);
    }
    double fillRadius() const { return m_diameter / 2.0; }
    // Markers as shapes (a disc and its ring) rather than copies of a picture: for a
    // vector document, where each marker is to be an element of its own.
    void setVector(bool vector) { m_vector = vector; }

private:
    void drawShape(QPainter& painter, const QRect& clip, double px, double py, Rgba colour) const
    {
        const double r = m_diameter / 2.0, ring = m_ringColour.a == 0 ? 0.0 : m_ring;
        if (px + r + ring < clip.left() || px - r - ring > clip.right() + 1 || py + r + ring < clip.top() ||
            py - r - ring > clip.bottom() + 1)
            return;
        painter.save();
        if (ring > 0)
            painter.setPen(QPen(QColor(m_ringColour.r, m_ringColour.g, m_ringColour.b, m_ringColour.a), ring));
        else
            painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(colour.r, colour.g, colour.b, colour.a));
        painter.drawEllipse(QPointF(px, py), r + ring / 2, r + ring / 2);
        painter.restore();
    }

    // Source markers are ringed by about this many pixels of the design size.
    static constexpr double kMarkerRing = 1.5;

    const QImage& spriteFor(Rgba colour)
    {
        if (m_last && m_lastColour == colour)
            return *m_last;
        const auto key = static_cast<std::uint32_t>(colour.r) << 24 | colour.g << 16 | colour.b << 8 | colour.a;
        auto it = m_sprites.find(key);
        if (it == m_sprites.end())
            it = m_sprites.emplace(key, markerSprite(m_diameter, m_ring, colour, m_ringColour)).first;
        m_last = &it->second;
        m_lastColour = colour;
        return *m_last;
    }

    int m_diameter, m_ring;
    Rgba m_ringColour;
    std::unordered_map<std::uint32_t, QImage> m_sprites;
    const QImage* m_last = nullptr;
    Rgba m_lastColour;
    bool m_vector = false;
};

void drawMarkers(QPainter& painter, const QRect& clip, const Mapping& map, const Series& s, double scale, bool vector)
{
    Markers markers(s, scale);
    markers.setVector(vector);
    for (std::size_t k = 0; k < s.size(); ++k)
        markers.draw(painter, clip, map.px(s.xs[k]), map.py(s.ys[k]), s.pointColor(k));
}

// Whether the painter paints a raster picture (not a vector document).
bool onRaster(const QPainter& painter)
{
    return painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Raster;
}

// The heat map: one pixel a sample, each sample at the centre of its pixel, scaled
// onto the chart with bilinear filtering, so that a smooth field shows smooth at any
// size, without the seams and dots of overlapping markers.
void drawShades(QPainter& painter, const Mapping& map, const Series& s, ColourMap colours, bool blitAligned = false)
{
    const std::size_t cols = s.xs.size(), rows = s.ys.size();
    if (cols == 0 || rows == 0 || s.shades.size() != cols * rows ||
        cols > static_cast<std::size_t>(std::numeric_limits<int>::max() / 4) / rows)
        return;
    const double x0 = map.px(s.xs.front()), y0 = map.py(s.ys.front());
    const double dx = cols > 1 ? (map.px(s.xs.back()) - x0) / double(cols - 1) : 1.0;
    const double dy = rows > 1 ? (map.py(s.ys.back()) - y0) / double(rows - 1) : 1.0;
    for (const double v : {x0, y0, dx, dy})
        if (!(std::fabs(v) < 1e7))
            return;
    if (dx == 0 || dy == 0)
        return;
    std::array<QRgb, 256> lut;
    for (int a = 0; a < 256; ++a) {
        const Rgba c = colours == ColourMap::Green ? s.color.withAlpha(a * s.color.a / 255) : shadeColour(colours, a);
        lut[static_cast<std::size_t>(a)] = qPremultiply(qRgba(c.r, c.g, c.b, c.a));
    }
    // A heat map sampled at the pixels' centres (a zoomed view's) is copied as it is,
    // without scaling it onto the very same pixels.
    const double left = x0 - dx / 2, top = y0 - dy / 2;
    const bool aligned = blitAligned && std::fabs(dx - 1) < 1e-9 && std::fabs(dy - 1) < 1e-9 &&
                         std::fabs(left - std::round(left)) < 1e-6 && std::fabs(top - std::round(top)) < 1e-6 &&
                         painter.transform().isIdentity();
    const QPoint at(aligned ? int(std::lround(left)) : 0, aligned ? int(std::lround(top)) : 0);
    // Copied onto a raster picture, each line is blended on its own: the picture is made
    // and copied a strip of lines at a time, each strip while it is in the cache. Any
    // other device (a vector document) takes the picture whole.
    constexpr std::size_t kLines = 64, kColumns = 128;
    const bool strips = aligned && onRaster(painter);
    // A zoomed view's picture (or strip) is made at every paint: its storage is kept for
    // the next one of that size.
    thread_local QImage picture;
    const int pictureRows = static_cast<int>(strips ? std::min(kLines, rows) : rows);
    if (picture.width() != static_cast<int>(cols) || picture.height() != pictureRows)
        picture = QImage(static_cast<int>(cols), pictureRows, QImage::Format_ARGB32_Premultiplied);
    painter.save();
    // The shades run down the columns and the picture along its lines: a tile of
    // columns × lines at a time, its shades read a column's piece at once and its
    // lines then written each in one run.
    std::array<std::array<std::uint8_t, kColumns>, kLines> tile;
    for (std::size_t j0 = 0; j0 < rows; j0 += kLines) {
        const std::size_t lines = std::min(kLines, rows - j0);
        const std::size_t firstLine = strips ? 0 : j0;
        for (std::size_t i0 = 0; i0 < cols; i0 += kColumns) {
            const std::size_t width = std::min(kColumns, cols - i0);
            const std::uint8_t* column = s.shades.data() + i0 * rows + j0;
            // The columns lie a page or so apart, too far for the hardware to see the
            // next coming: each is asked for a few columns ahead.
            constexpr std::size_t kAhead = 8;
            for (std::size_t i = 0; i < width; ++i, column += rows) {
                if (i + kAhead < width) {
                    __builtin_prefetch(column + kAhead * rows);
                    __builtin_prefetch(column + kAhead * rows + lines - 1);
                }
                for (std::size_t b = 0; b < lines; ++b)
                    tile[b][i] = column[b];
            }
            for (std::size_t b = 0; b < lines; ++b) {
                auto* line = reinterpret_cast<QRgb*>(picture.scanLine(static_cast<int>(firstLine + b))) + i0;
                for (std::size_t i = 0; i < width; ++i)
                    line[i] = lut[tile[b][i]];
            }
        }
        if (strips) {
            const QPoint stripAt = at + QPoint(0, static_cast<int>(j0));
            if (static_cast<int>(lines) == picture.height())
                painter.drawImage(stripAt, picture);
            else
                painter.drawImage(stripAt, picture.copy(0, 0, static_cast<int>(cols), static_cast<int>(lines)));
        }
    }
    if (strips) {
        painter.restore();
        return;
    }
    if (aligned) {
        painter.drawImage(at, picture);
        painter.restore();
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QTransform toChart(dx, 0, 0, dy, x0 - dx / 2, y0 - dy / 2);
    if (onRaster(painter) && painter.transform().isIdentity() && painter.device()) {
        // On a raster picture the scaled picture is drawn a band of lines at a time: each
        // line comes out the same, and a band is too short for the painter to hand it
        // to other threads and wait for them, which costs more than it saves here.
        constexpr int kBand = 64;
        const QRect lines = toChart.mapRect(QRectF(0, 0, double(cols), double(rows)))
                                .toAlignedRect()
                                .intersected(QRect(0, 0, painter.device()->width(), painter.device()->height()));
        for (int first = lines.top(); first <= lines.bottom(); first += kBand) {
            painter.save();
            painter.setClipRect(QRect(lines.left(), first, lines.width(), kBand), Qt::IntersectClip);
            painter.setTransform(toChart);
            painter.drawImage(QPointF(0, 0), picture);
            painter.restore();
        }
        painter.restore();
        return;
    }
    painter.setTransform(toChart);
    painter.drawImage(QPointF(0, 0), picture);
    painter.restore();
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

void drawLine(QPainter& painter, const Mapping& map, const QRectF& area, const Series& s, double scale)
{
    if (s.size() < 2)
        return;
    painter.setPen(linePen(s, scale));
    QPolygonF poly;
    poly.reserve(static_cast<qsizetype>(s.size()));
    for (std::size_t k = 0; k < s.size(); ++k)
        poly << QPointF(map.px(s.xs[k]), map.py(s.ys[k]));
    strokeLine(painter, area, poly);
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

void drawCircles(QPainter& painter, const QRect& clip, const Mapping& map, const QRectF& area, const Series& s,
                 double scale, bool vector, bool cosmetic = false, const std::atomic<bool>* stop = nullptr)
{
    // How many sources are drawn between two looks at stop.
    constexpr std::size_t kStopEvery = 256;
    // Marker k, then circle k, then marker k + 1: each source as if it were a marker
    // series and a circle series of its own. A circle that lies inside the solid
    // disc of its own marker, in the marker's colour, would change no pixel.
    Markers markers(s, scale);
    markers.setVector(vector);
    QPen pen = linePen(s, scale);
    if (cosmetic) {
        // A zoomed view's circles are long: drawn with a pen of whole pixels that the
        // rasteriser dashes itself rather than outlining every dash.
        pen.setWidthF(std::max(1.0, std::round(pen.widthF())));
        pen.setCosmetic(true);
    }
    painter.setPen(pen);
    // The outline's cosines and sines once: the points are the very doubles
    // circleX and circleY give.
    static const auto [cosines, sines] = [] {
        std::pair<std::array<double, kCirclePoints>, std::array<double, kCirclePoints>> t;
        for (int j = 0; j < kCirclePoints; ++j) {
            t.first[j] = std::cos(circleAngle(j));
            t.second[j] = std::sin(circleAngle(j));
        }
        return t;
    }();
    QPolygonF poly(kCirclePoints);
    for (std::size_t k = 0; k < s.size(); ++k) {
        if (stop && k % kStopEvery == 0 && stop->load(std::memory_order_relaxed))
            return;
        const double cx = map.px(s.xs[k]), cy = map.py(s.ys[k]);
        if (s.circleMarkers) {
            const Rgba colour = s.pointColor(k);
            markers.draw(painter, clip, cx, cy, colour);
            painter.setPen(pen);
            const double reach = std::fabs(s.radii[k]) * map.pixelsPerUnit() + pen.widthF() / 2 + 1;
            if (colour == s.color && colour.a == 255 && reach <= markers.fillRadius())
                continue;
        }
        if (!circleMayShow(map, area, s, k, pen.widthF()))
            continue;
        const double x = s.xs[k], y = s.ys[k], r = s.radii[k];
        for (int j = 0; j < kCirclePoints; ++j)
            poly[j] = QPointF(map.px(cosines[j] * r + x), map.py((sines[j] * r + -y) * -1.0));
        strokeLine(painter, area, poly);
    }
}

// A level line across the chart (a row): two points at one height, no markers.
bool isRule(const Series& s)
{
    return s.type == ChartType::Line && s.size() == 2 && s.ys[0] == s.ys[1] && !s.circleMarkers;
}

bool sameRuleStyle(const Series& a, const Series& b)
{
    return a.color == b.color && a.dash == b.dash && a.borderWidth == b.borderWidth;
}

// Level lines in one style from one x to another, drawn as copies of one line: they
// differ only in height, so the line is stroked once at each quarter pixel of height
// and copied onto every row, instead of dashing and smoothing each anew.
class RuleRun {
public:
    RuleRun(const Series& style, const Mapping& map, const QRectF& area, QSize image, double scale)
        : m_style(style)
        , m_map(map)
        , m_area(area)
        , m_image(image)
        , m_pen(linePen(style, scale))
        , m_height(static_cast<int>(std::ceil(m_pen.widthF())) + 4)
    {
    }
    bool accepts(const Series& s) const
    {
        return sameRuleStyle(s, m_style) && s.xs[0] == m_style.xs[0] && s.xs[1] == m_style.xs[1];
    }
    void draw(QPainter& painter, double y)
    {
        double base = 0.0;
        int quarter = 0;
        if (place(y, base, quarter))
            painter.drawImage(QPointF(0, base - m_height / 2), strip(quarter));
    }
    // The same line from x0 to x1 only (chart units): the part of the copy between them.
    void drawSpan(QPainter& painter, double y, double x0, double x1)
    {
        double base = 0.0;
        int quarter = 0;
        if (!place(y, base, quarter))
            return;
        const double left = std::max(m_map.px(x0), m_area.left()), right = std::min(m_map.px(x1), m_area.right());
        if (!(right > left))
            return;
        const QImage& img = strip(quarter);
        const QRectF source(left, 0, right - left, img.height());
        painter.drawImage(QRectF(left, base - m_height / 2, right - left, img.height()), img, source);
    }

private:
    // Where the copy of the line at y goes: the whole pixel row about which it is drawn
    // and the quarter pixel below it; false when it falls outside the area.
    bool place(double y, double& base, int& quarter) const
    {
        const double py = m_map.py(y);
        if (!(py > m_area.top() - m_height && py < m_area.bottom() + m_height))
            return false;
        base = std::floor(py);
        quarter = static_cast<int>(std::lround((py - base) * 4));
        if (quarter == 4) {
            quarter = 0;
            base += 1;
        }
        return true;
    }
    const QImage& strip(int quarter)
    {
        QImage& img = m_strips[static_cast<std::size_t>(quarter)];
        if (!img.isNull())
            return img;
        img = QImage(m_image.width(), m_height, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setClipRect(QRectF(m_area.left(), 0, m_area.width(), m_height));
        p.setPen(m_pen);
        const double y = m_height / 2 + quarter / 4.0;
        strokeLine(p, QRectF(m_area.left(), 0, m_area.width(), m_height),
                   QPolygonF{QPointF(m_map.px(m_style.xs[0]), y), QPointF(m_map.px(m_style.xs[1]), y)});
        return img;
    }

    const Series& m_style;
    const Mapping& m_map;
    QRectF m_area;
    QSize m_image;
    QPen m_pen;
    int m_height;
    std::array<QImage, 4> m_strips;
};

}  // namespace

// Level lines of one style closer than this (in pixels of the design size) are thinned.
constexpr double kRuleSpacing = 4.0;

QRectF plotArea(QSize size)
{
    return QRectF(kMargin, kMargin, size.width() - 2 * kMargin, size.height() - 2 * kMargin);
}

void paintChart(QImage& image, const ChartModel& model, ColourMap colours)
{
    paintChart(image, model, model.axes, colours);
}

void paintChart(QImage& image, const ChartModel& model, const AxisRange& axes, ColourMap colours)
{
    paintChart(image, model, axes, colours, ChartLayers{});
}

void paintChart(QImage& image, const ChartModel& model, const AxisRange& axes, ColourMap colours,
                const ChartLayers& layers)
{
    QPainter painter(&image);
    paintChart(painter, image.size(), model, axes, colours, layers);
}

namespace {

// The row a level line stands for (y = −row), if it is one of the walls' rows.
std::optional<std::size_t> wallRow(double y, const ChartLayers& layers)
{
    const double row = -y;
    if (!(row >= 0) || !(row < double(layers.rowLeft.size())) || layers.rowRight.size() != layers.rowLeft.size())
        return std::nullopt;
    const auto r = static_cast<std::size_t>(row);
    if (double(r) != row)
        return std::nullopt;
    return r;
}

}  // namespace

void paintChart(QPainter& painter, QSize size, const ChartModel& model, const AxisRange& axes, ColourMap colours,
                const ChartLayers& layers)
{
    // Markers and lines keep their proportions when the chart is drawn larger than
    // its design size, so a dense heat map stays closed at any size.
    const double scale = std::max(1.0, std::sqrt(size.width() / double(kDefaultChartSize.width()) * size.height() /
                                                 double(kDefaultChartSize.height())));
    const QRectF area = plotArea(size);
    const Mapping map(axes, area);
    if (!map.valid() || area.width() <= 0 || area.height() <= 0)
        return;
    const QRect clip = area.toAlignedRect().intersected(QRect(QPoint(0, 0), size));

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipRect(area);
    // A run of level lines in one style (the rows) closer than a few pixels would
    // wash the chart in their colour and cost a line per row: only those at least
    // kRuleSpacing apart are drawn.
    const Series* lastRule = nullptr;
    double lastRuleY = 0;
    std::optional<RuleRun> rules;
    const bool walls = !layers.rowLeft.empty();
    // Between the walls the rows are drawn every rowStep rows (1, 2 or 5 times a power
    // of ten), so that they stay a few pixels apart and fall on round row numbers.
    const double perRow = std::fabs(map.py(0) - map.py(1));
    std::size_t rowStep = 1;
    for (std::size_t power = 1; rowStep * perRow < 2 * kRuleSpacing * scale && power < (std::size_t{1} << 60);
         power *= 10)
        for (const std::size_t f : {1, 2, 5})
            if (rowStep * perRow < 2 * kRuleSpacing * scale)
                rowStep = f * power;
    for (const Series& s : model.series()) {
        if (!isRule(s)) {
            lastRule = nullptr;
        } else if (const auto r = walls ? wallRow(s.ys[0], layers) : std::nullopt) {
            const double y = map.py(s.ys[0]);
            if (*r % rowStep != 0 || !(y > area.top() - 4 && y < area.bottom() + 4))
                continue;
            const double x0 = std::min(layers.rowLeft[*r], layers.rowRight[*r]);
            const double x1 = std::max(layers.rowLeft[*r], layers.rowRight[*r]);
            if (layers.vector) {
                painter.setPen(linePen(s, scale));
                strokePolyline(painter, area, QPolygonF{QPointF(map.px(x0), y), QPointF(map.px(x1), y)});
            } else {
                // A part of one stroked copy, as the whole view draws its rows.
                if (!rules || !rules->accepts(s))
                    rules.emplace(s, map, area, size, scale);
                rules->drawSpan(painter, s.ys[0], x0, x1);
            }
            continue;
        } else {
            const double y = map.py(s.ys[0]);
            if (lastRule && sameRuleStyle(*lastRule, s) && std::fabs(y - lastRuleY) < kRuleSpacing * scale)
                continue;
            lastRule = &s;
            lastRuleY = y;
            if (layers.vector) {
                // A line of its own in a vector document.
                if (y > area.top() - 4 && y < area.bottom() + 4) {
                    painter.setPen(linePen(s, scale));
                    strokePolyline(painter, area, QPolygonF{QPointF(map.px(s.xs[0]), y), QPointF(map.px(s.xs[1]), y)});
                }
                continue;
            }
            if (!rules || !rules->accepts(s))
                rules.emplace(s, map, area, size, scale);
            rules->draw(painter, s.ys[0]);
            continue;
        }
        switch (s.type) {
        case ChartType::Shades:
            if (layers.field)
                drawShades(painter, map, *layers.field, colours, true);
            else
                drawShades(painter, map, s, colours);
            break;
        case ChartType::Circles:
            if (layers.circles)
                drawCircles(painter, clip, map, area, s, scale, layers.vector,
                            layers.field != nullptr && !layers.vector, layers.stop);
            break;
        case ChartType::Line:
            drawLine(painter, map, area, s, scale);
            if (s.circleMarkers)
                drawMarkers(painter, clip, map, s, scale, layers.vector);
            break;
        case ChartType::Point: drawMarkers(painter, clip, map, s, scale, layers.vector); break;
        }
    }
    painter.restore();
}

QImage renderChart(const ChartModel& model, QSize size, ColourMap colours)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    paintChart(image, model, colours);
    return image;
}
