#pragma once

#include "view/chart_model.h"
#include "view/colour_map.h"

#include <QImage>
#include <QRectF>
#include <QSize>

// The chart's drawing: the visible range of the model's axes fills the plot area,
// series are drawn in order (the first beneath the others), nothing outside the
// plot area; no axes, grid, ticks, labels or legend.
inline constexpr QSize kDefaultChartSize(837, 603);

// The part of an image of the given size that the visible range maps onto.
QRectF plotArea(QSize size);

// Paints the model onto the image (Format_ARGB32_Premultiplied). Marker sizes and
// line widths are pixels of the default size and grow with a larger image.
// Shades series are shown in the given colour map.
void paintChart(QImage& image, const ChartModel& model, ColourMap colours = ColourMap::Green);
// The same with a visible range of its own in place of the model's.
void paintChart(QImage& image, const ChartModel& model, const AxisRange& axes, ColourMap colours);

// A new image of the given size with the model painted on a white background.
QImage renderChart(const ChartModel& model, QSize size = kDefaultChartSize, ColourMap colours = ColourMap::Green);
