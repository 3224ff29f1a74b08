#pragma once

#include "view/chart_model.h"
#include "view/chart_painter.h"
#include "view/colour_map.h"

#include <QByteArray>
#include <QFont>
#include <QImage>
#include <QSize>
#include <QString>

// A chart as it is exported: the picture of a view with what the window adds to it.
struct ChartPicture {
    const ChartModel* model = nullptr;
    AxisRange axes;  // the range shown
    ColourMap colours = ColourMap::Green;
    ChartLayers layers;        // a heat map of the range, the walls of the rows
    double fieldMax = 0.0;     // the radiation of full colour, for the colour scale
    bool axesAndScale = true;  // ticks, their numbers and the colour scale
    QFont font;                // for the numbers; its pixel size grows with the picture
};

// The picture on a white background at the given size.
void paintChartPicture(QPainter& painter, QSize size, const ChartPicture& picture);
QImage renderChartPicture(const ChartPicture& picture, QSize size);

// The same as an SVG document: boundaries, rows, sources, circles, the route, ticks
// and numbers are elements of their own; the heat map is one embedded picture.
QByteArray svgOfChart(const ChartPicture& picture, QSize size, const QString& title);

// The pixel size of the numbers on a picture of the given size: 11 at the chart's
// design size, growing with larger pictures as its lines do.
int chartFontPixels(QSize size);
