/*
 * Draws a curve of total dose against turn limit as an image and finds which of its points lies
 * under a position. The layout step turns points, image size and scale into a plot rectangle and
 * axis range. Rendering and hit testing both derive their geometry from it, so a pick matches the
 * picture only when given the same three inputs. Rendering paints shading, band and chart model
 * into a separate plot image, copies that into the whole image, then draws frame, ticks and
 * captions around it. No state is kept between calls, and points are expected in ascending order
 * of limit.
 */
#include "view/tradeoff_chart.h"

#include "view/chart_mapping.h"
#include "view/chart_overlay.h"
#include "view/chart_painter.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Margins in design pixels, multiplied by the scale in tradeoffLayout; the tick labels and
// captions have to fit inside them.
constexpr int kLeft = 78, kRight = 24, kTop = 40, kBottom = 58;
constexpr double kPickPixels = 12.0;
constexpr Rgba kCurveColor{31, 78, 160, 255};
constexpr Rgba kChosenColor = named_colors::Red;
constexpr Rgba kShownColor{255, 150, 0, 255};
constexpr Rgba kBoundColor{110, 140, 200, 255};
// The band between bound and route: the curve's colour, faint.
const QColor kBandColor(31, 78, 160, 40);

// The argument must be above 0, since the logarithm of 0 is minus infinity; callers filter their
// limits first. A limit of 1 maps to 0 and 180 to about 2.255.
double xOf(double degrees)
{
    return std::log10(degrees);
}

// Whether a point has a total that can be drawn.
bool drawable(const TradeoffChartPoint& p)
{
    // A total may be present and still infinite or NaN, which would spoil the axis maximum and the
    // pixel positions; the limit is tested because it goes through a logarithm.
    return p.total && std::isfinite(*p.total) && p.limitDeg > 0;
}

// The smallest limit with a route when a smaller one has none: the limits below it
// are shaded.
std::optional<double> firstLimitWithRoute(std::span<const TradeoffChartPoint> points)
{
    // Relies on ascending limits. With 5 and 10 lacking a total and 20 having one, the result is
    // 20; if the first point already has a total, or no point has one, the result is empty and
    // nothing is shaded.
    bool missing = false;
    for (const TradeoffChartPoint& p : points) {
        if (p.total)
            return missing ? std::optional<double>(p.limitDeg) : std::nullopt;
        missing = true;
    }
    return std::nullopt;
}

// Pixel position of a chart point in the whole image.
QPointF pixel(const TradeoffLayout& l, double x, double y)
{
    // Same plot area and axes as the mapping in plotImage, shifted by the plot's corner, so ticks
    // and hit tests line up with the curve painted there.
    return ChartMapping(plotArea(l.plot.size()).translated(l.plot.topLeft()), l.axes).pixelByShare(x, y);
}

}  // namespace

TradeoffLayout tradeoffLayout(std::span<const TradeoffChartPoint> points, QSize size, double scale)
{
    TradeoffLayout l;
    const int left = qRound(kLeft * scale), right = qRound(kRight * scale), top = qRound(kTop * scale),
              bottom = qRound(kBottom * scale);
    // At scale 1 the default 760 × 480 image leaves a plot of 658 × 382. The lower limit of 1
    // keeps the image valid when the margins use up the whole size.
    l.plot = QRect(left, top, std::max(1, size.width() - left - right), std::max(1, size.height() - top - bottom));
    // These starting values make the x axis cover at least 1 to 180 degrees, even with no points,
    // so its range cannot collapse to zero width.
    double lo = 1.0, hi = 180.0, most = 0.0;
    for (const TradeoffChartPoint& p : points) {
        if (p.limitDeg > 0)
            lo = std::min(lo, p.limitDeg);
        hi = std::max(hi, p.limitDeg);
        if (drawable(p))
            most = std::max(most, *p.total);
    }
    // The padding is taken in logarithmic units. For limits from 1 to 180 it is 2.255 · 0.04 +
    // 0.001, about 0.091, so the axis runs from about −0.091 to 2.346.
    const double pad = (xOf(hi) - xOf(lo)) * 0.04 + 1e-3;
    l.axes.xMin = xOf(lo) - pad;
    l.axes.xMax = xOf(hi) + pad;
    l.axes.yMin = 0.0;
    // A little below 0, so that a total of 0 is not drawn on the frame.
    l.axes.yMax = most > 0 ? most * 1.08 : 1.0;
    // A largest total of 100 gives an axis from −4 to 108. Without a total above 0 it runs from
    // −0.04 to 1, which keeps the height of the range above zero.
    l.axes.yMin = most > 0 ? -most * 0.04 : -0.04;
    return l;
}

ChartModel tradeoffModel(std::span<const TradeoffChartPoint> points, std::optional<double> chosenDeg,
                         const AxisRange& axes, std::optional<std::size_t> shown)
{
    ChartModel model;
    model.axes = axes;
    // The index is checked against the range and the point for a drawable total before either is
    // used, so a stale index simply gives no ring. Its marker size of 17 exceeds both the curve's
    // 9 and the chosen point's 15, so it still shows around them.
    if (shown && *shown < points.size() && drawable(points[*shown])) {
        Series& ring = model.add("shown point");  // beneath the curve: a ring about its point
        ring.type = ChartType::Point;
        ring.color = kShownColor;
        ring.markerSize = 17;
        ring.addXY(xOf(points[*shown].limitDeg), *points[*shown].total);
    }
    Series& bound = model.add("lower bound");  // the band's lower edge, dashed
    bound.type = ChartType::Line;
    bound.color = kBoundColor;
    bound.dash = DashStyle::Dash;
    for (const TradeoffChartPoint& p : points)
        if (drawable(p) && p.lowerBound)
            bound.addXY(xOf(p.limitDeg), *p.lowerBound);
    Series& line = model.add("curve");
    line.type = ChartType::Line;
    line.color = kCurveColor;
    line.circleMarkers = true;
    line.markerSize = 9;
    line.borderWidth = 2;
    // Points that cannot be drawn are left out rather than breaking the series, so the line joins
    // their neighbours directly.
    for (const TradeoffChartPoint& p : points)
        if (drawable(p))
            line.addXY(xOf(p.limitDeg), *p.total);
    // A limit of 0 or less has no place on the logarithmic axis and gets neither rule nor mark.
    if (chosenDeg && *chosenDeg > 0) {
        Series& rule = model.add("chosen limit");
        rule.type = ChartType::Line;
        rule.color = kChosenColor;
        rule.dash = DashStyle::Dash;
        rule.addXY(xOf(*chosenDeg), axes.yMin);
        rule.addXY(xOf(*chosenDeg), axes.yMax);
        Series& mark = model.add("chosen point");
        mark.type = ChartType::Point;
        mark.color = kChosenColor;
        mark.markerSize = 15;
        // The comparison is exact: the chosen value must be the same double as a point's limit.
        // Otherwise the rule stands alone and this series stays empty.
        for (const TradeoffChartPoint& p : points)
            if (p.limitDeg == *chosenDeg && drawable(p))
                mark.addXY(xOf(p.limitDeg), *p.total);
    }
    return model;
}

namespace {

// The plot: the limits without a route shaded (up to the smallest limit with one),
// then the curve by the chart painter.
QImage plotImage(std::span<const TradeoffChartPoint> points, std::optional<double> chosenDeg,
                 std::optional<std::size_t> shown, const TradeoffLayout& l, std::optional<double> firstFound)
{
    const AxisRange& a = l.axes;
    QImage plot(l.plot.size(), QImage::Format_ARGB32_Premultiplied);
    plot.fill(Qt::white);
    // Works in the plot image's own coordinates, without the corner offset that pixel() adds.
    const ChartMapping map(plotArea(plot.size()), a);
    const QRectF& area = map.area();
    if (firstFound) {
        const double right = map.pxByShare(xOf(*firstFound));
        // Qt allows one active painter per image, so this one and the band's end with their blocks
        // before paintChart gets the image. The order also puts shading and band beneath the
        // curve.
        QPainter shade(&plot);
        shade.fillRect(
            QRectF(area.left(), area.top(), std::clamp(right - area.left(), 0.0, area.width()), area.height()),
            QColor(225, 225, 225));
    }
    {
        // The band between the bound and the route found: the least total lies in it.
        QPolygonF band;
        // The polygon follows the totals from left to right, and the next loop returns along the
        // bounds from right to left, so the outline closes without crossing itself. Both loops
        // must accept the same points.
        for (const TradeoffChartPoint& p : points)
            if (drawable(p) && p.lowerBound)
                band << QPointF(map.pxByShare(xOf(p.limitDeg)), map.pyByShareUp(*p.total));
        // The lower edge is capped at the total: a bound of 12 over a total of 10 is drawn at 10,
        // giving the band no height there instead of turning it inside out.
        for (auto p = points.rbegin(); p != points.rend(); ++p)
            if (drawable(*p) && p->lowerBound)
                band << QPointF(map.pxByShare(xOf(p->limitDeg)), map.pyByShareUp(std::min(*p->lowerBound, *p->total)));
        // Each accepted point adds two corners, so four means two points; a single point encloses
        // no area.
        if (band.size() >= 4) {
            QPainter fill(&plot);
            fill.setRenderHint(QPainter::Antialiasing);
            fill.setPen(Qt::NoPen);
            fill.setBrush(kBandColor);
            fill.drawPolygon(band);
        }
    }
    paintChart(plot, tradeoffModel(points, chosenDeg, a, shown));
    return plot;
}

// What the ticks and captions around the plot are placed by.
struct Frame {
    // Held by reference, so the layout must outlive the frame.
    const TradeoffLayout& layout;
    QRectF rect;  // the plot area, in the whole image
    QFontMetricsF fm;
    double scale;
    double px(double v) const { return v * scale; }
};

// x: a tick at every limit of the curve, labelled where there is room.
void paintLimitTicks(QPainter& p, const Frame& f, std::span<const TradeoffChartPoint> points)
{
    const QRectF& frame = f.rect;
    // Far to the left of the image, so that the first label passes the room test.
    double lastRight = -1e9;
    std::vector<double> limits;
    for (const TradeoffChartPoint& pt : points)
        if (pt.limitDeg > 0)
            limits.push_back(pt.limitDeg);
    for (const double deg : limits) {
        const QPointF at = pixel(f.layout, xOf(deg), f.layout.axes.yMin);
        p.drawLine(QPointF(at.x(), frame.bottom()), QPointF(at.x(), frame.bottom() + f.px(4)));
        const QString text = tickText(deg);
        const double w = f.fm.horizontalAdvance(text);
        // Labels are centred on their ticks and kept 4 design pixels apart. At scale 1, after a
        // label ending at 100, one 20 wide needs its tick beyond 114. This left-to-right test
        // depends on ascending limits; a skipped label still leaves its tick.
        if (at.x() - w / 2 > lastRight + f.px(4)) {
            p.drawText(QRectF(at.x() - w / 2 - f.px(2), frame.bottom() + f.px(5), w + f.px(4), f.fm.height()),
                       Qt::AlignCenter, text);
            lastRight = at.x() + w / 2;
        }
    }
}

// y: nice steps of the dose.
void paintDoseTicks(QPainter& p, const Frame& f)
{
    const AxisRange& a = f.layout.axes;
    // The range starts at 0 instead of the slightly negative yMin, which exists only to lift a
    // zero total off the frame.
    const Ticks ticks = axisTicks(0.0, a.yMax, niceStep(a.yMax - std::max(0.0, a.yMin), 6, 1));  // about six steps
    const QStringList labels = tickLabels(ticks.at, ticks.step);
    for (std::size_t k = 0; k < ticks.at.size(); ++k) {
        const QPointF at = pixel(f.layout, a.xMin, ticks.at[k]);
        p.drawLine(QPointF(f.rect.left() - f.px(4), at.y()), QPointF(f.rect.left(), at.y()));
        // The label's box ends 7 design pixels left of the frame, leaving 3 between it and the
        // 4-pixel tick.
        p.drawText(QRectF(0, at.y() - f.fm.height() / 2, f.rect.left() - f.px(7), f.fm.height()),
                   Qt::AlignRight | Qt::AlignVCenter, labels[static_cast<qsizetype>(k)]);
    }
}

// The axes' names, the title in bold, and over the shaded limits that no route was
// found there.
void paintCaptions(QPainter& p, const Frame& f, const QFont& font, std::optional<double> firstFound)
{
    const QRectF& frame = f.rect;
    const QFontMetricsF& fm = f.fm;
    // Starts one text height below the top of the limit labels, so it sits under their row.
    p.drawText(QRectF(frame.left(), frame.bottom() + f.px(5) + fm.height(), frame.width(), fm.height() + f.px(6)),
               Qt::AlignCenter, QStringLiteral("Наибольший поворот не более, °"));
    // After the turn by −90 degrees the box's width runs along the frame's height. The saved state
    // must come back before the title, which is placed in unrotated coordinates.
    p.save();
    p.translate(f.px(14), frame.center().y());
    p.rotate(-90);
    p.drawText(QRectF(-frame.height() / 2, -fm.height() / 2 - f.px(2), frame.height(), fm.height() + f.px(4)),
               Qt::AlignCenter, QStringLiteral("Доза на маршруте"));
    p.restore();
    QFont bold = font;
    bold.setBold(true);
    bold.setPixelSize(qRound(f.px(14)));
    p.setFont(bold);
    p.drawText(QRectF(frame.left(), f.px(8), frame.width(), f.px(24)), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Доза и плавность: наименьшая доза при ограничении поворота"));
    // Back to the font that fm measures, or the width test below would not fit the text drawn.
    p.setFont(font);
    if (firstFound) {
        const QPointF at = pixel(f.layout, xOf(*firstFound), f.layout.axes.yMax);
        const QString text = QStringLiteral("путь не найден");
        const double w = fm.horizontalAdvance(text);
        // The text is left out when the shaded strip is too narrow: it needs its own width plus 12
        // design pixels, while its box takes 4 off each side.
        if (at.x() - frame.left() > w + f.px(12))
            p.drawText(
                QRectF(frame.left() + f.px(4), frame.top() + f.px(4), at.x() - frame.left() - f.px(8), fm.height()),
                Qt::AlignCenter, text);
    }
}

}  // namespace

QImage renderTradeoff(std::span<const TradeoffChartPoint> points, std::optional<double> chosenDeg, QSize size,
                      std::optional<std::size_t> shown, double scale)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    const TradeoffLayout l = tradeoffLayout(points, size, scale);
    const std::optional<double> firstFound = firstLimitWithRoute(points);
    const QImage plot = plotImage(points, chosenDeg, shown, l, firstFound);

    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.drawImage(l.plot.topLeft(), plot);
    const QRectF frame = plotArea(plot.size()).translated(l.plot.topLeft());
    p.setPen(QPen(Qt::black, 1 * scale));
    p.drawRect(frame);

    QFont font = p.font();
    // Sized in pixels rather than points, so that text grows with the scale just as the margins
    // do.
    font.setPixelSize(qRound(12 * scale));
    p.setFont(font);
    // The metrics must come from the font set on the painter, since label boxes and the room test
    // are computed from them.
    const Frame f{l, frame, QFontMetricsF(font), scale};
    paintLimitTicks(p, f, points);
    paintDoseTicks(p, f);
    paintCaptions(p, f, font, firstFound);
    return image;
}

std::optional<std::size_t> tradeoffPointAt(std::span<const TradeoffChartPoint> points, QSize size, QPointF position,
                                           double scale)
{
    const TradeoffLayout l = tradeoffLayout(points, size, scale);
    std::optional<std::size_t> best;
    // The pick radius doubles as the first distance to beat: 12 pixels at scale 1, 24 at scale 2.
    // A point exactly at the radius counts, and of two equally near the later one wins.
    double bestDistance = kPickPixels * scale;
    for (std::size_t k = 0; k < points.size(); ++k) {
        const TradeoffChartPoint& p = points[k];
        if (!drawable(p))
            continue;
        const QPointF at = pixel(l, xOf(p.limitDeg), *p.total);
        const double d = std::hypot(at.x() - position.x(), at.y() - position.y());
        if (d <= bestDistance) {
            bestDistance = d;
            // Indexes the full list, skipped points included, so the result can be passed on as
            // the shown point.
            best = k;
        }
    }
    return best;
}
