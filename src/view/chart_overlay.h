#pragma once

#include "view/chart_model.h"
#include "view/colour_map.h"

#include <QFontMetricsF>
#include <QLineF>
#include <QPainter>
#include <QRectF>
#include <QStringList>

#include <span>
#include <vector>

// A step of 1, 2 or 5 times a power of ten that puts ticks about `pixels` apart
// along `length` pixels that show `range`; 0 when there is none.
double niceStep(double range, double length, double pixels);
// A tick's number: six digits at most, and 0 for what is rounding away from it.
QString tickText(double v);

// The most ticks an axis gets, whatever it is asked.
inline constexpr int kMaxTicks = 1000;

struct Ticks {
    double step = 0;  // what the ticks are multiples of
    std::vector<double> at;
};

// The multiples of step that lie in [lo, hi]. Where the doubles at that magnitude
// lie so far apart that step would not move a tick, the step grows to the next 1, 2
// or 5 times a power of ten that tells them apart (a scene far from the origin).
// The ticks come strictly increasing, inside [lo, hi], at most kMaxTicks of them;
// none when step or the range is not a positive finite number.
Ticks axisTicks(double lo, double hi, double step);

// The ticks' numbers, given as they are to be read: six digits as tickText writes
// them, more only where neighbours would read alike; 0 for the tick at zero.
QStringList tickLabels(std::span<const double> values, double step);

// A tick of an axis and the number beside it (none where it would cover another).
struct AxisLabel {
    QString text;
    QRectF box;  // where the number is written, on a white ground
    QLineF tick;
    bool row = false;  // along the left edge (rows); else along the bottom (x)
};
// The ticks and numbers of both axes in the plot area, in the given font: row numbers
// stand above their ticks from the left edge on, x numbers are centred on theirs and
// kept inside the plot area, and an x number that would cover a row number or the x
// number before it is left out.
std::vector<AxisLabel> axisLabels(const QFontMetricsF& fm, const QRectF& area, const AxisRange& axes);

// What the window (and the CLI when asked) adds to the scene's own picture, in the
// painter's font: ticks and numbers along the left edge (rows, 0 at the top: the
// chart's y is minus the row) and the bottom edge (x) of the plot area.
void paintAxes(QPainter& painter, const QRectF& area, const AxisRange& axes);

// The colour scale in the top right corner of the plot area: the shades of the
// colour map from 0 at the bottom to fieldMax at the top, numbered at both ends.
// Nothing when fieldMax is not a positive finite number (the heat map is empty).
void paintColourScale(QPainter& painter, const QRectF& area, double fieldMax, ColourMap colours);
