#include "view/chart_widget.h"

#include "view/chart_painter.h"

#include <QMouseEvent>
#include <QPainter>

ChartWidget::ChartWidget(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
}

std::optional<QPointF> ChartWidget::chartPointAt(QPointF position) const
{
    if (!m_model)
        return std::nullopt;
    // The picture is painted in device pixels; the plot area is found the same way.
    const qreal dpr = devicePixelRatioF();
    const QRectF area = plotArea((QSizeF(size()) * dpr).toSize());
    const QPointF p = position * dpr;
    const AxisRange& axes = m_model->axes;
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
            paintChart(m_cache, *m_model);
        m_cache.setDevicePixelRatio(dpr);
        m_dirty = false;
        ++m_renderCount;
    }
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), m_cache);
}
