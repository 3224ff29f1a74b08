#include "view/chart_painter.h"

#include "view/chart_lines.h"
#include "view/chart_mapping.h"
#include "view/chart_markers.h"
#include "view/chart_rules.h"
#include "view/chart_shades.h"

#include <QPainter>
#include <QPen>
#include <QPolygonF>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace {

constexpr double kMargin = 6.0;

// Whether circle k of a Circles series may touch the plot area: a circle whose
// outline lies wholly outside it, pen and smoothing included, draws nothing.
bool circleMayShow(const ChartMapping& map, const Series& s, std::size_t k, double penWidth)
{
    const QRectF& area = map.area();
    const double r = std::fabs(s.radii[k]);
    const double margin = penWidth + 2;
    const double x0 = map.px(s.xs[k] - r), x1 = map.px(s.xs[k] + r);
    const double y0 = map.py(s.ys[k] + r), y1 = map.py(s.ys[k] - r);
    const bool outside = x1 + margin < area.left() || x0 - margin > area.right() || y1 + margin < area.top() ||
                         y0 - margin > area.bottom();
    return !outside;  // also where a NaN or an infinity leaves it undecided
}

void drawCircles(QPainter& painter, const QRect& clip, const ChartMapping& map, const Series& s, double scale,
                 bool vector, bool cosmetic = false, const StopToken& stop = {})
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
        if (k % kStopEvery == 0 && stop.stopRequested())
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
        if (!circleMayShow(map, s, k, pen.widthF()))
            continue;
        const double x = s.xs[k], y = s.ys[k], r = s.radii[k];
        for (int j = 0; j < kCirclePoints; ++j)
            poly[j] = QPointF(map.px(cosines[j] * r + x), map.py((sines[j] * r + -y) * -1.0));
        strokeLine(painter, map.area(), poly);
    }
}

// The most sources a vector document holds as shapes of their own. Beyond them the
// sources (markers and circles) are one picture in the document, as the heat map is:
// a million sources as shapes would be gigabytes of text that no viewer opens, and
// on a picture of a thousand pixels across they cover it many times over.
constexpr std::size_t kMostVectorSources = 20000;

// The sources painted as a picture of the plot's pixels and laid into a vector
// document.
void drawCirclesAsPicture(QPainter& painter, QSize size, const QRect& clip, const ChartMapping& map, const Series& s,
                          double scale, const StopToken& stop)
{
    QImage layer(size, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter raster(&layer);
        raster.setRenderHint(QPainter::Antialiasing);
        raster.setClipRect(map.area());
        drawCircles(raster, clip, map, s, scale, false, false, stop);
    }
    if (stop.stopRequested())
        return;
    painter.drawImage(QPointF(0, 0), layer);
}

}  // namespace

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

void paintChart(QPainter& painter, QSize size, const ChartModel& model, const AxisRange& axes, ColourMap colours,
                const ChartLayers& layers)
{
    // Markers and lines keep their proportions when the chart is drawn larger than
    // its design size, so a dense heat map stays closed at any size.
    const double scale = std::max(1.0, std::sqrt(size.width() / double(kDefaultChartSize.width()) * size.height() /
                                                 double(kDefaultChartSize.height())));
    const QRectF area = plotArea(size);
    const ChartMapping map(area, axes);
    if (!map.valid() || area.width() <= 0 || area.height() <= 0)
        return;
    const QRect clip = area.toAlignedRect().intersected(QRect(QPoint(0, 0), size));

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipRect(area);
    RowRules rules(map, size, scale, layers);
    for (const Series& s : model.series()) {
        if (rules.draw(painter, s))
            continue;
        switch (s.type) {
        case ChartType::Shades:
            if (layers.field)
                drawShades(painter, map, *layers.field, colours, true);
            else
                drawShades(painter, map, s, colours);
            break;
        case ChartType::Circles:
            if (!layers.circles)
                break;
            if (layers.vector && s.size() > kMostVectorSources)
                drawCirclesAsPicture(painter, size, clip, map, s, scale, layers.stop);
            else
                drawCircles(painter, clip, map, s, scale, layers.vector, layers.field != nullptr && !layers.vector,
                            layers.stop);
            break;
        case ChartType::Line:
            drawLine(painter, map, s, scale);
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