#pragma once

#include "view/chart_mapping.h"
#include "view/chart_model.h"

#include <QPainter>
#include <QPen>
#include <QPolygonF>
#include <QRectF>

// Whether the painter paints a raster picture (not a vector document).
bool onRaster(const QPainter& painter);

// The pen of a series' lines: its colour and dash, its width in pixels of the design
// size grown by scale, flat ends and round corners.
QPen linePen(const Series& s, double scale);

// Strokes the polyline through the points (pixels) with the painter's pen. Points far
// outside the area are cut to it first, where the painter's own clipping fails.
void strokePolyline(QPainter& painter, const QRectF& area, const QPolygonF& poly);

// The same, with a dashed pen's dashes on a raster picture found here and drawn as
// straight lines where they bend little: what a source's circle costs most.
void strokeLine(QPainter& painter, const QRectF& area, const QPolygonF& poly);

// A Line series' polyline through its points, in its pen.
void drawLine(QPainter& painter, const ChartMapping& map, const Series& s, double scale);
