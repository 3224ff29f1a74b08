#pragma once

#include "scene/scene.h"

#include <optional>

// The points the editor moves, in the order its selectors list the kinds.
enum class HandleKind { Source = 0, LeftPoint = 1, RightPoint = 2 };

struct Handle {
    HandleKind kind = HandleKind::Source;
    int index = 0;
    friend bool operator==(const Handle&, const Handle&) = default;
};

// Where a point lies on the chart (y = −scene y).
struct ChartXY {
    double x = 0.0, y = 0.0;
};
std::optional<ChartXY> handlePoint(const Scene& scene, const Handle& handle);

// The point nearest the chart point (x, y), measured in pixels (pxPerX and pxPerY
// pixels a unit of x and of y), if it lies within `tolerance` pixels. Of points
// equally near, the first kind (sources, left points, right points) and in it the
// lowest number wins.
std::optional<Handle> pickHandle(const Scene& scene, double x, double y, double pxPerX, double pxPerY,
                                 double tolerance);
