#include "view/chart_widget.h"

#include "view/chart_painter.h"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

ChartWidget::ChartWidget(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
}

void ChartWidget::setFieldMax(double fieldMax)
{
    m_fieldMax = fieldMax;
    update();
}

void ChartWidget::setEqualScales(bool equal)
{
    m_equalScales = equal;
    m_dirty = true;
    update();
}

AxisRange ChartWidget::shownAxes() const
{
    if (!m_model)
        return {};
    AxisRange a = m_model->axes;
    if (!m_equalScales)
        return a;
    // Widen the range whose unit would take more pixels, about its middle.
    const QRectF area = plotArea(size());
    const double perX = area.width() / (a.xMax - a.xMin), perY = area.height() / (a.yMax - a.yMin);
    if (!(perX > 0) || !(perY > 0) || !std::isfinite(perX) || !std::isfinite(perY))
        return a;
    if (perX > perY) {
        const double half = area.width() / perY / 2, mid = a.xMin / 2 + a.xMax / 2;
        a.xMin = mid - half;
        a.xMax = mid + half;
    } else {
        const double half = area.height() / perX / 2, mid = a.yMin / 2 + a.yMax / 2;
        a.yMin = mid - half;
        a.yMax = mid + half;
    }
    return a;
}

std::optional<QPointF> ChartWidget::chartPointAt(QPointF position) const
{
    if (!m_model)
        return std::nullopt;
    // The picture is painted in device pixels; the plot area is found the same way.
    const qreal dpr = devicePixelRatioF();
    const QRectF area = plotArea((QSizeF(size()) * dpr).toSize());
    const QPointF p = position * dpr;
    const AxisRange axes = shownAxes();
    if (!area.contains(p) || !(axes.xMax > axes.xMin) || !(axes.yMax > axes.yMin))
        return std::nullopt;
    const double x = axes.xMin + (p.x() - area.left()) / area.width() * (axes.xMax - axes.xMin);
    const double y = axes.yMax - (p.y() - area.top()) / area.height() * (axes.yMax - axes.yMin);
    return QPointF(x, y);
}

void ChartWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (const auto point = chartPointAt(event->position()))
        emit pointHovered(point->x(), point->y());
    else
        emit hoverLeft();
    QWidget::mouseMoveEvent(event);
}

void ChartWidget::leaveEvent(QEvent* event)
{
    emit hoverLeft();
    QWidget::leaveEvent(event);
}

void ChartWidget::setModel(std::shared_ptr<const ChartModel> model)
{
    m_model = std::move(model);
    m_dirty = true;
    update();
}

void ChartWidget::paintEvent(QPaintEvent*)
{
    const qreal dpr = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * dpr).toSize();
    if (m_dirty || m_cache.size() != pixels) {
        m_cache = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        m_cache.fill(Qt::white);
        if (m_model && m_equalScales) {
            ChartModel widened = *m_model;
            widened.axes = shownAxes();
            paintChart(m_cache, widened);
        } else if (m_model) {
            paintChart(m_cache, *m_model);
        }
        m_cache.setDevicePixelRatio(dpr);
        m_dirty = false;
        ++m_renderCount;
    }
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), m_cache);
    if (m_model)
        paintOverlay(painter);
}

namespace {

// A step of 1, 2 or 5 times a power of ten that puts ticks about `pixels` apart.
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

// Ticks along the left edge (rows: the chart's y is minus the row) and the bottom
// edge (x), and the colour scale in the top right corner.
void ChartWidget::paintOverlay(QPainter& p) const
{
    const AxisRange a = shownAxes();
    const QRectF area = plotArea(size());
    if (!(a.xMax > a.xMin) || !(a.yMax > a.yMin))
        return;
    QFont small = font();
    small.setPointSizeF(std::max(6.0, small.pointSizeF() * 0.85));
    p.setFont(small);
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
    if (m_fieldMax > 0 && std::isfinite(m_fieldMax)) {
        // Full green at the top is the field's maximum, white at the bottom is 0.
        const QRectF bar(area.right() - 22, area.top() + 22, 12, std::min(140.0, area.height() / 3));
        QLinearGradient g(bar.topLeft(), bar.bottomLeft());
        g.setColorAt(0, QColor(0, 128, 0, 255));
        g.setColorAt(1, QColor(0, 128, 0, 0));
        p.fillRect(bar, Qt::white);
        p.fillRect(bar, g);
        p.setPen(Qt::black);
        p.drawRect(bar);
        // Level with the bar's ends, below the caption.
        label(p, QPointF(bar.left() - 3, bar.top()), tickText(m_fieldMax), Qt::AlignRight | Qt::AlignTop);
        label(p, QPointF(bar.left() - 3, bar.bottom()), QStringLiteral("0"), Qt::AlignRight | Qt::AlignBottom);
        label(p, QPointF(bar.right(), bar.top() - 3), QStringLiteral("радиация"), Qt::AlignRight | Qt::AlignBottom);
    }
}
