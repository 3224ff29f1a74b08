#include "view/chart_widget.h"

#include "view/chart_painter.h"

#include <QPainter>

ChartWidget::ChartWidget(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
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
