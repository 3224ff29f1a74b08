/*
 * Paints a scene's chart onto an image or into an SVG document through one shared routine, so both
 * get the same layers in the same order: white ground, chart, then axes and colour scale. The two
 * differ in the painter's device and in the vector flag handed to the chart layers. A stop request
 * leaves as an exception, so a caller of renderScenePicture or svgOfScene gets no half-drawn
 * result.
 */
#include "view/chart_export.h"

#include "view/chart_overlay.h"

#include <QBuffer>
#include <QPainter>
#include <QSvgGenerator>

#include <algorithm>
#include <cmath>

namespace {

// Paints the scene's picture: the chart, and the axes and the colour scale when asked.
// A region's heat map lives for the painting only.
void paintScenePicture(QPainter& painter, QSize size, const ScenePicture& picture, bool vector)
{
    // Comes before the check of the view, so a picture without one is plain white.
    painter.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    if (!picture.view)
        return;
    const QRectF area = plotArea(size);
    ChartLayers layers;
    layers.vector = vector;
    layers.stop = picture.stop;
    double fieldMax = picture.view->fieldMax;
    // Declared outside the branch because layers keeps a pointer to it until paintChart is done.
    Series field;
    if (picture.region && picture.scene) {
        field = regionHeatMap(*picture.scene, picture.axes, std::max(1, int(std::lround(area.width()))),
                              std::max(1, int(std::lround(area.height()))), fieldMax, picture.stop);
        layers.field = &field;
        layers.rowLeft = picture.scene->GL;
        layers.rowRight = picture.scene->GR;
    }
    paintChart(painter, size, picture.view->chart, picture.axes, picture.colours, layers);
    picture.stop.throwIfStopped();  // the sources were left unfinished
    if (!picture.axesAndScale)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font = picture.font;
    font.setPixelSize(chartFontPixels(size));
    painter.setFont(font);
    paintAxes(painter, area, picture.axes);
    paintColourScale(painter, area, fieldMax, picture.colours);
    painter.restore();
}

}  // namespace

int chartFontPixels(QSize size)
{
    // The root of the area ratio, never below 1: twice the design width and height gives 2 and 22
    // pixels, twice the width alone gives 1.41 and 16.
    const double scale = std::max(1.0, std::sqrt(size.width() / double(kDefaultChartSize.width()) * size.height() /
                                                 double(kDefaultChartSize.height())));
    return static_cast<int>(std::lround(11 * scale));
}

void paintScenePicture(QImage& image, const ScenePicture& picture)
{
    QPainter painter(&image);
    paintScenePicture(painter, image.size(), picture, false);
}

QImage renderScenePicture(const ScenePicture& picture, QSize size)
{
    // The pixels start uninitialised; the white fill over the whole image sets them.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    paintScenePicture(image, picture);
    return image;
}

QByteArray svgOfScene(const ScenePicture& picture, QSize size, const QString& title)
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
        // Declared last, so it is destroyed first and ends painting while the generator and the
        // buffer still exist.
        QPainter painter(&svg);
        paintScenePicture(painter, size, picture, true);
    }
    return bytes;
}
