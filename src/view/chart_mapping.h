#pragma once

#include "view/chart_model.h"

#include <QPointF>
#include <QRectF>

#include <algorithm>
#include <cmath>

// How the chart's units (x, and y = −row, growing upwards) and the pixels of a plot
// area map onto each other: the range of the axes fills the area. One mapping for
// everything that places or reads a point, built from the area and the range. Its
// forward formula is the one the chart has always been painted with, left + (x − xMin)·sx,
// evaluated in that order: a picture keeps its bytes, and a picked point is read back
// from where it was drawn.
class ChartMapping {
public:
    ChartMapping(const QRectF& area, const AxisRange& axes)
        : m_area(area)
        , m_axes(axes)
        , m_sx(area.width() / (axes.xMax - axes.xMin))
        , m_sy(area.height() / (axes.yMax - axes.yMin))
    {
    }

    // Chart units to pixels.
    double px(double x) const { return m_area.left() + (x - m_axes.xMin) * m_sx; }
    double py(double y) const { return m_area.top() + (m_axes.yMax - y) * m_sy; }
    QPointF pixel(double x, double y) const { return {px(x), py(y)}; }

    // The same pixels as the share of the range times the area's size, the order the
    // axes' numbers and the trade-off chart have always been placed in. Text lands on a
    // grid of 1/64 pixel, where an ulp can move a number by a step: their pictures keep
    // their bytes only in this order. The last measures up from the bottom edge, as the
    // trade-off chart's band is drawn.
    double pxByShare(double x) const
    {
        return m_area.left() + (x - m_axes.xMin) / (m_axes.xMax - m_axes.xMin) * m_area.width();
    }
    double pyByShare(double y) const
    {
        return m_area.top() + (m_axes.yMax - y) / (m_axes.yMax - m_axes.yMin) * m_area.height();
    }
    QPointF pixelByShare(double x, double y) const { return {pxByShare(x), pyByShare(y)}; }
    double pyByShareUp(double y) const
    {
        return m_area.bottom() - (y - m_axes.yMin) / (m_axes.yMax - m_axes.yMin) * m_area.height();
    }

    // Pixels to chart units: what a pointer at that pixel points at.
    double x(double px) const { return m_axes.xMin + (px - m_area.left()) / m_sx; }
    double y(double py) const { return m_axes.yMax - (py - m_area.top()) / m_sy; }
    QPointF point(QPointF pixel) const { return {x(pixel.x()), y(pixel.y())}; }

    // Pixels a unit of x and of y takes, and the larger of the two.
    double xScale() const { return m_sx; }
    double yScale() const { return m_sy; }
    double pixelsPerUnit() const { return std::max(m_sx, m_sy); }

    // Whether both ways are defined: a range and an area of positive finite size each
    // way, neither so small nor so large that a unit would take no pixels or infinitely
    // many.
    bool valid() const { return std::isfinite(m_sx) && std::isfinite(m_sy) && m_sx > 0 && m_sy > 0; }

    const QRectF& area() const { return m_area; }
    const AxisRange& axes() const { return m_axes; }

private:
    QRectF m_area;
    AxisRange m_axes;
    double m_sx, m_sy;
};
