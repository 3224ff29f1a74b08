#pragma once

#include "view/chart_model.h"
#include "view/colour_map.h"

#include <QPainter>
#include <QRectF>

// A step of 1, 2 or 5 times a power of ten that puts ticks about `pixels` apart
// along `length` pixels that show `range`; 0 when there is none.
double niceStep(double range, double length, double pixels);
// A tick's number: six digits at most, and 0 for what is rounding away from it.
QString tickText(double v);

// What the window (and the CLI when asked) adds to the scene's own picture, in the
// painter's font: ticks and numbers along the left edge (rows, 0 at the top: the
// chart's y is minus the row) and the bottom edge (x) of the plot area.
void paintAxes(QPainter& painter, const QRectF& area, const AxisRange& axes);

// The colour scale in the top right corner of the plot area: the shades of the
// colour map from 0 at the bottom to fieldMax at the top, numbered at both ends.
// Nothing when fieldMax is not a positive finite number (the heat map is empty).
void paintColourScale(QPainter& painter, const QRectF& area, double fieldMax, ColourMap colours);
