#pragma once

#include "common/progress.h"
#include "view/chart_model.h"
#include "view/colour_map.h"

#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QSize>

#include <span>

// The chart's drawing: the visible range of the model's axes fills the plot area,
// series are drawn in order (the first beneath the others), nothing outside the
// plot area; no axes, grid, ticks, labels or legend.
inline constexpr QSize kDefaultChartSize(837, 603);

// The part of an image of the given size that the visible range maps onto.
QRectF plotArea(QSize size);

// Paints the model onto the image (Format_ARGB32_Premultiplied, or Format_RGB32 when
// it is opaque). Marker sizes and line widths are pixels of the default size and grow
// with a larger image. Shades series are shown in the given colour map.
void paintChart(QImage& image, const ChartModel& model, ColourMap colours = ColourMap::Green);
// The same with a visible range of its own in place of the model's.
void paintChart(QImage& image, const ChartModel& model, const AxisRange& axes, ColourMap colours);

// What a view of part of the scene draws beside or in place of the model's own.
struct ChartLayers {
    // Drawn in place of the model's Shades series (a heat map sampled for the view).
    const Series* field = nullptr;
    // The corridor's walls on every row (GL, GR): when given, a row's level line runs
    // from its left wall to its right wall instead of across the chart.
    std::span<const double> rowLeft, rowRight;
    // Markers as shapes and rows as lines of their own, for a vector document (the
    // sources of a scene of more than 20 000 as one picture in it).
    bool vector = false;
    // False leaves out the Circles series (the sources' circles and their markers):
    // a first picture, shown while the whole one is painted.
    bool circles = true;
    // Asked now and then while circles are drawn: a stop ends the painting, and the
    // picture is left unfinished.
    StopToken stop;
};
void paintChart(QImage& image, const ChartModel& model, const AxisRange& axes, ColourMap colours,
                const ChartLayers& layers);
// The same onto any paint device of the given size (an SVG document).
void paintChart(QPainter& painter, QSize size, const ChartModel& model, const AxisRange& axes, ColourMap colours,
                const ChartLayers& layers);

// A new image of the given size with the model painted on a white background.
QImage renderChart(const ChartModel& model, QSize size = kDefaultChartSize, ColourMap colours = ColourMap::Green);
