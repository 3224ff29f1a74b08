#include "view/chart_export.h"

#include "view/chart_overlay.h"

#include <QBuffer>
#include <QPainter>
#include <QSvgGenerator>

#include <algorithm>
#include <cmath>

int chartFontPixels(QSize size)
{
    const double scale = std::max(1.0, std::sqrt(size.width() / double(kDefaultChartSize.width()) * size.height() /
                                                 double(kDefaultChartSize.height())));
    return static_cast<int>(std::lround(11 * scale));
}

void paintChartPicture(QPainter& painter, QSize size, const ChartPicture& picture)
{
    painter.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    if (!picture.model)
        return;
    paintChart(painter, size, *picture.model, picture.axes, picture.colours, picture.layers);
    if (!picture.axesAndScale)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font = picture.font;
    font.setPixelSize(chartFontPixels(size));
    painter.setFont(font);
    const QRectF area = plotArea(size);
    paintAxes(painter, area, picture.axes);
    paintColourScale(painter, area, picture.fieldMax, picture.colours);
    painter.restore();
}

QImage renderChartPicture(const ChartPicture& picture, QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    paintChartPicture(painter, size, picture);
    return image;
}

QByteArray svgOfChart(const ChartPicture& picture, QSize size, const QString& title)
{
    QByteArray bytes;
    {
        // The document is complete once the painter, the generator and the buffer are done.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setSize(size);
        svg.setViewBox(QRect(QPoint(0, 0), size));
        svg.setTitle(title);
        ChartPicture vector = picture;
        vector.layers.vector = true;
        QPainter painter(&svg);
        paintChartPicture(painter, size, vector);
    }
    return bytes;
}
