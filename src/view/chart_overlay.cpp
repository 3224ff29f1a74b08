#include "view/chart_overlay.h"

#include <QFontMetricsF>
#include <QLinearGradient>

#include <algorithm>
#include <cmath>

namespace {

void label(QPainter& p, const QPointF& at, const QString& text, Qt::Alignment align)
{
    const QFontMetricsF fm(p.font());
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
    p.fillRect(box, QColor(255, 255, 255, 200));
    p.setPen(Qt::black);
    p.drawText(box, Qt::AlignCenter, text);
}

}  // namespace

double niceStep(double range, double length, double pixels)
{
    const double raw = range * pixels / length;
    if (!(raw > 0) || !std::isfinite(raw))
        return 0;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double f : {1.0, 2.0, 5.0})
        if (f * power >= raw)
            return f * power;
    return 10 * power;
}

QString tickText(double v)
{
    return QString::number(std::fabs(v) < 1e-12 ? 0.0 : v, 'g', 6);
}

void paintAxes(QPainter& p, const QRectF& area, const AxisRange& a)
{
    if (!(a.xMax > a.xMin) || !(a.yMax > a.yMin))
        return;
    const double xStep = niceStep(a.xMax - a.xMin, area.width(), 90);
    const double yStep = niceStep(a.yMax - a.yMin, area.height(), 60);
    if (xStep > 0)
        for (double x = std::ceil(a.xMin / xStep) * xStep; x <= a.xMax; x += xStep) {
            const double px = area.left() + (x - a.xMin) / (a.xMax - a.xMin) * area.width();
            p.setPen(Qt::black);
            p.drawLine(QPointF(px, area.bottom()), QPointF(px, area.bottom() - 5));
            label(p, QPointF(px, area.bottom() - 6), tickText(x), Qt::AlignHCenter | Qt::AlignBottom);
        }
    if (yStep > 0)
        for (double y = std::ceil(a.yMin / yStep) * yStep; y <= a.yMax; y += yStep) {
            const double py = area.top() + (a.yMax - y) / (a.yMax - a.yMin) * area.height();
            p.setPen(Qt::black);
            p.drawLine(QPointF(area.left(), py), QPointF(area.left() + 5, py));
            label(p, QPointF(area.left() + 6, py), tickText(-y), Qt::AlignLeft | Qt::AlignVCenter);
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
