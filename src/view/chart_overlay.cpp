#include "view/chart_overlay.h"

#include "view/chart_mapping.h"

#include <QFontMetricsF>
#include <QLinearGradient>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The box a label of the text takes with its anchor at `at`, aligned as asked.
QRectF labelBox(const QFontMetricsF& fm, const QPointF& at, const QString& text, Qt::Alignment align)
{
    QRectF box(QPointF(0, 0), fm.size(0, text) + QSizeF(6, 2));
    if (align & Qt::AlignRight)
        box.moveRight(at.x());
    else if (align & Qt::AlignHCenter)
        box.moveLeft(at.x() - box.width() / 2);
    else
        box.moveLeft(at.x());
    if (align & Qt::AlignBottom)
        box.moveBottom(at.y());
    else if (align & Qt::AlignVCenter)
        box.moveTop(at.y() - box.height() / 2);
    else
        box.moveTop(at.y());
    return box;
}

void drawLabel(QPainter& p, const QRectF& box, const QString& text)
{
    p.fillRect(box, QColor(255, 255, 255, 200));
    p.setPen(Qt::black);
    p.drawText(box, Qt::AlignCenter, text);
}

void label(QPainter& p, const QPointF& at, const QString& text, Qt::Alignment align)
{
    drawLabel(p, labelBox(QFontMetricsF(p.font()), at, text, align), text);
}

// The box moved sideways into [left, right] as far as it fits.
QRectF keptWithin(QRectF box, double left, double right)
{
    if (box.right() > right)
        box.moveRight(right);
    if (box.left() < left)
        box.moveLeft(left);
    return box;
}

// The least 1, 2 or 5 times a power of ten that is at least v (v > 0, finite).
double niceAtLeast(double v)
{
    const double power = std::pow(10.0, std::floor(std::log10(v)));
    for (const double f : {1.0, 2.0, 5.0})
        if (f * power >= v)
            return f * power;
    return 10 * power;
}

// The distance from m to the next double up (m ≥ 0, finite).
double ulpAt(double m)
{
    return m < std::numeric_limits<double>::min() ? std::numeric_limits<double>::denorm_min()
                                                  : std::ldexp(1.0, std::ilogb(m) - 52);
}

}  // namespace

double niceStep(double range, double length, double pixels)
{
    double raw = range * pixels / length;
    if (std::isinf(raw) && std::isfinite(range))
        raw = range / length * pixels;  // a range near the largest doubles
    if (!(raw > 0) || !std::isfinite(raw))
        return 0;
    return niceAtLeast(raw);
}

QString tickText(double v)
{
    return QString::number(std::fabs(v) < 1e-12 ? 0.0 : v, 'g', 6);
}

Ticks axisTicks(double lo, double hi, double step)
{
    Ticks t;
    if (!(step > 0) || !std::isfinite(step) || !std::isfinite(lo) || !std::isfinite(hi) || !(lo <= hi))
        return t;
    // first + k·step carries at most about 1.5 ulp of the range's largest magnitude in
    // rounding, so a step of 4 ulp keeps consecutive ticks apart.
    const double ulp = ulpAt(std::max(std::fabs(lo), std::fabs(hi)));
    t.step = step < 4 * ulp ? niceAtLeast(4 * ulp) : step;
    const double first = std::ceil(lo / t.step) * t.step;
    if (!std::isfinite(first))
        return t;
    const double span = (hi - first) / t.step;  // about how many steps fit; may overflow
    const int count = span < kMaxTicks ? static_cast<int>(std::max(span, -1.0)) + 2 : kMaxTicks;
    // Where a step is a million roundings wide, the ticks are summed step by step as
    // the axes have always placed them, so every picture keeps its pixels; the
    // roundings of kMaxTicks sums stay far below a step. Nearer the resolution of the
    // doubles each tick is taken from the first, so that no rounding piles up.
    const bool summed = t.step >= 0x1p20 * ulp;
    double x = first;
    for (int k = 0; k < count; ++k) {
        if (k > 0)
            x = summed ? x + t.step : first + k * t.step;
        if (x > hi)
            break;
        if (x >= lo && (t.at.empty() || x > t.at.back()))
            t.at.push_back(x);
    }
    return t;
}

QStringList tickLabels(std::span<const double> values, double step)
{
    // Ticks are multiples of step: one nearer 0 than half a step is the one at 0.
    QStringList labels;
    for (int digits = 6; digits <= 17; ++digits) {
        labels.clear();
        bool distinct = true;
        for (const double v : values) {
            labels.append(QString::number(std::fabs(v) < step / 2 ? 0.0 : v, 'g', digits));
            distinct = distinct && (labels.size() < 2 || labels.back() != labels[labels.size() - 2]);
        }
        if (distinct)
            break;
    }
    return labels;
}

std::vector<AxisLabel> axisLabels(const QFontMetricsF& fm, const QRectF& area, const AxisRange& a)
{
    std::vector<AxisLabel> labels;
    if (!(a.xMax > a.xMin) || !(a.yMax > a.yMin))
        return labels;
    const ChartMapping map(area, a);
    // Rows: the chart's y is minus the row. Each number stands just above its tick,
    // from the edge on, so the tick underlines it rather than reading as a minus sign
    // in front of it; the topmost goes below its tick where above would leave the chart.
    const Ticks ys = axisTicks(a.yMin, a.yMax, niceStep(a.yMax - a.yMin, area.height(), 60));
    std::vector<double> rows;
    for (const double y : ys.at)
        rows.push_back(-y);
    const QStringList yLabels = tickLabels(rows, ys.step);
    for (std::size_t k = 0; k < ys.at.size(); ++k) {
        const double py = map.pyByShare(ys.at[k]);
        const QString& text = yLabels[static_cast<qsizetype>(k)];
        QRectF box = labelBox(fm, QPointF(area.left() + 1, py - 1), text, Qt::AlignLeft | Qt::AlignBottom);
        if (box.top() < area.top())
            box.moveTop(py + 1);
        labels.push_back({text, box, QLineF(area.left(), py, area.left() + 7, py), true});
    }
    const std::size_t rowLabels = labels.size();
    // x: a number centred on its tick, moved in where it would leave the chart, and left
    // out where it would cover a row number or the number before it (its tick stays).
    const Ticks xs = axisTicks(a.xMin, a.xMax, niceStep(a.xMax - a.xMin, area.width(), 90));
    const QStringList xLabels = tickLabels(xs.at, xs.step);
    QRectF last;
    for (std::size_t k = 0; k < xs.at.size(); ++k) {
        const double px = map.pxByShare(xs.at[k]);
        const QString& text = xLabels[static_cast<qsizetype>(k)];
        const QRectF box =
            keptWithin(labelBox(fm, QPointF(px, area.bottom() - 6), text, Qt::AlignHCenter | Qt::AlignBottom),
                       area.left(), area.right());
        const bool covers = std::any_of(labels.begin(), labels.begin() + static_cast<std::ptrdiff_t>(rowLabels),
                                        [&](const AxisLabel& t) { return t.box.intersects(box); });
        const bool shown = !covers && (last.isNull() || !last.intersects(box.adjusted(-3, 0, 3, 0)));
        labels.push_back({shown ? text : QString(), box, QLineF(px, area.bottom(), px, area.bottom() - 5), false});
        if (shown)
            last = box;
    }
    return labels;
}

void paintAxes(QPainter& p, const QRectF& area, const AxisRange& a)
{
    for (const AxisLabel& l : axisLabels(QFontMetricsF(p.font()), area, a)) {
        p.setPen(Qt::black);
        p.drawLine(l.tick);
        if (!l.text.isEmpty())
            drawLabel(p, l.box, l.text);
    }
}

void paintColourScale(QPainter& p, const QRectF& area, double fieldMax, ColourMap colours)
{
    if (!(fieldMax > 0) || !std::isfinite(fieldMax))
        return;
    // The map's colour at the top stands for the field's maximum, at the bottom for 0.
    const QRectF bar(area.right() - 22, area.top() + 22, 12, std::min(140.0, area.height() / 3));
    QLinearGradient g(bar.topLeft(), bar.bottomLeft());
    for (int shade = 0; shade <= 255; shade += 15) {
        const Rgba c = shadeColour(colours, shade);
        g.setColorAt(1 - shade / 255.0, QColor(c.r, c.g, c.b, c.a));
    }
    p.fillRect(bar, Qt::white);
    p.fillRect(bar, g);
    p.setPen(Qt::black);
    p.drawRect(bar);
    // Level with the bar's ends, below the caption.
    label(p, QPointF(bar.left() - 3, bar.top()), tickText(fieldMax), Qt::AlignRight | Qt::AlignTop);
    label(p, QPointF(bar.left() - 3, bar.bottom()), QStringLiteral("0"), Qt::AlignRight | Qt::AlignBottom);
    label(p, QPointF(bar.right(), bar.top() - 3), QStringLiteral("радиация"), Qt::AlignRight | Qt::AlignBottom);
}
