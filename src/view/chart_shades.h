#pragma once

#include "view/chart_mapping.h"
#include "view/chart_model.h"
#include "view/colour_map.h"

#include <QPainter>

// The heat map: one pixel a sample, each sample at the centre of its pixel, scaled
// onto the chart with bilinear filtering, so that a smooth field shows smooth at any
// size, without the seams and dots of overlapping markers. blitAligned: a heat map
// sampled at the very pixels' centres (a zoomed view's) is copied as it is.
void drawShades(QPainter& painter, const ChartMapping& map, const Series& s, ColourMap colours,
                bool blitAligned = false);
