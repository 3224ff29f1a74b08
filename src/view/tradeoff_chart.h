#pragma once

#include "view/chart_model.h"
#include "view/tradeoff_points.h"

#include <QImage>
#include <QPointF>
#include <QRect>
#include <QSize>

#include <cstddef>
#include <optional>
#include <span>

// The trade-off between dose and smoothness as a picture: the least total dose (y)
// against the turn limit (x, on a logarithmic scale, since the limits run from a
// degree to 180), the points joined; the limits no route keeps shaded; the chosen
// limit marked. The points come ascending by limit. The data are drawn by the chart
// painter; axes, ticks and captions around them.
inline constexpr QSize kDefaultTradeoffSize(760, 480);

// Where the plot lies in an image of the given size, and the range it shows. scale is
// the image's pixels per pixel of the design (2 for a screen of twice the density):
// margins, type and lines grow with it.
struct TradeoffLayout {
    QRect plot;      // the chart painter's image, placed here
    AxisRange axes;  // x is log10 of the limit in degrees
};
TradeoffLayout tradeoffLayout(std::span<const TradeoffChartPoint> points, QSize size, double scale = 1.0);

// The chart model drawn in the plot: the points with a total, joined; the chosen limit
// as a dashed vertical line and, when it is one of the points, that point marked; the
// point whose route is on show (an index into points) ringed.
ChartModel tradeoffModel(std::span<const TradeoffChartPoint> points, std::optional<double> chosenDeg,
                         const AxisRange& axes, std::optional<std::size_t> shown = std::nullopt);

// The whole picture on white.
QImage renderTradeoff(std::span<const TradeoffChartPoint> points, std::optional<double> chosenDeg,
                      QSize size = kDefaultTradeoffSize, std::optional<std::size_t> shown = std::nullopt,
                      double scale = 1.0);

// The point drawn (an index into points) nearest to a position in an image
// of the given size, within a few pixels; nothing elsewhere.
std::optional<std::size_t> tradeoffPointAt(std::span<const TradeoffChartPoint> points, QSize size, QPointF position,
                                           double scale = 1.0);
