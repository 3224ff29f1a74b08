#include "view/chart_widget.h"

#include "view/chart_overlay.h"
#include "view/chart_painter.h"

#include <algorithm>
#include <cmath>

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

void ChartWidget::setColourMap(ColourMap colours)
{
    m_colours = colours;
    m_dirty = true;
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
        if (m_model)
            paintChart(m_cache, *m_model, shownAxes(), m_colours);
        m_cache.setDevicePixelRatio(dpr);
        m_dirty = false;
        ++m_renderCount;
    }
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), m_cache);
    if (m_model)
        paintOverlay(painter);
}

// Ticks along the left and the bottom edge, and the colour scale in the top right corner.
void ChartWidget::paintOverlay(QPainter& p) const
{
    const QRectF area = plotArea(size());
    QFont small = font();
    small.setPointSizeF(std::max(6.0, small.pointSizeF() * 0.85));
    p.setFont(small);
    paintAxes(p, area, shownAxes());
    paintColourScale(p, area, m_fieldMax, m_colours);
}
