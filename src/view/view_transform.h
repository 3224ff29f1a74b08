#pragma once

#include "scene/scene.h"
#include "view/chart_model.h"

// The part of the chart a view shows, and how the user moves it. Ranges are in the
// chart's units (x, and y = −row); width and height are the plot area's pixels.

// The range scaled by fx along x and fy along y about the chart point (x, y): that
// point stays where it was on the screen. A factor below 1 zooms in.
AxisRange zoomAbout(const AxisRange& a, double x, double y, double fx, double fy);

// The range moved by dx along x and dy along y (chart units).
AxisRange panBy(const AxisRange& a, double dx, double dy);

// The range moved by a share of its own width and height (0.1: a tenth).
AxisRange panByShare(const AxisRange& a, double sx, double sy);

// Equal scales: the range whose unit would take more pixels is widened about its
// middle, so a unit of x and a row take the same number of pixels. The range as it
// is where either side is not a positive finite number of pixels.
AxisRange equalScaled(const AxisRange& a, double width, double height);

// The range kept usable beside the whole view: at most 100 times as wide and tall,
// at least a millionth as wide and tall (and never below a span a double can tell
// apart), with its middle inside the whole view.
AxisRange keptNear(const AxisRange& a, const AxisRange& whole);

// The corridor's x from its leftmost to its rightmost wall (boundary points and rows).
struct XSpan {
    double lo = 0.0, hi = 0.0;
};
XSpan corridorSpan(const Scene& scene);

// "По коридору": x fitted to the corridor's width with a margin of 4 % a side, and as
// many rows as equal scales give on the plot area, centred on centreY but kept within
// the rows (y from 1 down to −(N + 1)) where they fit.
AxisRange corridorFit(const Scene& scene, double centreY, double width, double height);

// What "--view XMIN,XMAX,ROWMIN,ROWMAX" names: x from xMin to xMax and the rows from
// rowMin at the top to rowMax at the bottom.
AxisRange rowRegion(double xMin, double xMax, double rowMin, double rowMax);
