#pragma once

#include "scene/scene.h"

#include <cmath>
#include <span>

// Radiation of all sources at (x, y) in chart coordinates (row r is y = −r).
double Rad(const Scene& scene, double x, double y);

// Source i's part of Rad at (x, y), added onto the sum so far as Rad adds it; every
// sum of radiation over sources goes through here, so all give the very same double.
inline double addSource(const Scene& scene, std::size_t i, double x, double y, double sum)
{
    const double dy = scene.YR[i] + y;
    const double dx = x - scene.XR[i];
    const double d2 = dy * dy + dx * dx;
    const double r = scene.RR[i];
    return d2 < r * r ? (r - std::sqrt(d2)) + sum : sum;
}

// Cosine of the angle between (x1, y1) and (x2, y2). Inline so that the searches'
// hot loops need no call; the doubles are the same either way.
inline double U(double x1, double y1, double x2, double y2)
{
    return (x1 * x2 + y1 * y2) / (std::sqrt(x1 * x1 + y1 * y1) * std::sqrt(x2 * x2 + y2 * y2));
}

// The turn of a route at a row from the x of the rows before, at and after it:
// |cos + 1|, 0 for a straight line. PR's largest turn, shared with the smoothest-route
// search that takes it row by row.
inline double turn(double before, double at, double after)
{
    return std::fabs(U(before - at, -1.0, after - at, 1.0) + 1.0);
}

// Penalty of PR for a route that touches or leaves the corridor.
inline constexpr double kOutsideCorridor = 1000000.0;

// Smoothness of a route x[0 … N] against the corridor table GL/GR (at least N + 1
// rows): the largest |cos + 1| over the inner rows (smaller is smoother), or
// kOutsideCorridor when the route is not strictly inside the corridor on every row.
// Without inner rows (N < 2) a route inside the corridor is perfectly smooth: 0.
double PR(std::span<const double> GL, std::span<const double> GR, std::span<const double> x);

inline constexpr double kDegreesPerRadian = 180.0 / 3.14159265358979323846;

// The change of heading at a row, in radians, from the x of the rows before, at and
// after it: what sharpestTurnDeg takes the largest of.
inline double headingChange(double before, double at, double after)
{
    return std::fabs(std::atan(after - at) - std::atan(at - before));
}

// The sharpest turn of a route, in degrees: the largest change of heading between
// the step into an inner row and the step out of it, which is acos(1 − t) for PR's
// term t at that row; 0 without inner rows, NaN if the route holds a NaN.
double sharpestTurnDeg(std::span<const double> x);
