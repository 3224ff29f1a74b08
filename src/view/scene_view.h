#pragma once

#include "common/progress.h"
#include "scene/scene.h"
#include "view/chart_model.h"

#include <span>
#include <string>
#include <vector>

// View extents: x from mi to ma and rows miy … may, before the margin of 1.
struct ViewExtents {
    double mi = 0.0, ma = 0.0, miy = 0.0, may = 0.0;
};

// A candidate point of the scene editor drawn over the scene.
struct Preview {
    bool shown = false;
    double x = 0.0, y = 0.0, r = 0.0;
    bool circle = false;  // the selected kind is a source
};

// The composed picture: the chart, the extents it was made with, and ch, the number
// of series (the index a route series is added at). The sources are one series of
// circles, so ch is N + 4 without sources and N + 5 with them, plus the previews.
struct SceneView {
    ChartModel chart;
    ViewExtents extents;
    int ch = 0;
    double fieldMax = 0.0;  // the radiation the heat map's full green stands for
};

// Extents that follow the boundaries and N, made square in scene units. A scene
// without width or rows gets a unit-size view about its points instead of a
// division by zero.
ViewExtents Dmima(const Scene& scene);

// The radiation field sampled on the 200 × 200 grid of the view, cell (i, j) at
// index i·200 + j, each the same double Rad gives at that cell.
inline constexpr int kGrid = 200;
struct FieldGrid {
    std::vector<double> X, Y;  // X(i), Y(j)
    std::vector<double> F;     // F(i, j)
};
// stop, asked now and then, throws Cancelled (here and below).
FieldGrid sampleField(const Scene& scene, const ViewExtents& e, const StopToken& stop = {});

// The field of a part of the chart at a resolution of its own: cols × rows samples,
// each at the middle of its cell of the range (as a pixel's centre), each the same
// double Rad gives there. What a zoomed view shows in place of the whole view's grid.
FieldGrid sampleRegion(const Scene& scene, const AxisRange& a, int cols, int rows);

// That field as a heat-map series. max comes in as the radiation of full colour and
// is raised to the region's own largest sample where that is higher, so that the
// colour scale always tells what full colour is.
Series regionHeatMap(const Scene& scene, const AxisRange& a, int cols, int rows, double& max,
                     const StopToken& stop = {});
// The same into s, reusing its storage: what a chart redrawn at every step of a drag
// keeps from one picture to the next.
void regionHeatMapInto(Series& s, const Scene& scene, const AxisRange& a, int cols, int rows, double& max,
                       const StopToken& stop = {});

// A heat-map cell's alpha, 0 … 255: (f·255)/max truncated, kept in range for every
// field value, infinite and NaN ones included (NaN gives 0).
int shade(double f, double max);

// Rebuilds the whole picture from the scene and the two editor previews (add: Blue,
// move: Brown): heat map, boundaries, row lines, sources with circles, previews.
SceneView plot(const Scene& scene, const Preview& addPreview = {}, const Preview& movePreview = {},
               const StopToken& stop = {});

// Adds a route as the chart's last series, at index ch: a thick red line with
// circle markers through (x[i], P·i).
void addRouteSeries(SceneView& view, const std::string& name, std::span<const double> route, int P = -1);
