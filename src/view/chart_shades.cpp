#include "view/chart_shades.h"

#include "view/chart_lines.h"

#include <QImage>
#include <QTransform>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// The colour of each of the 256 shades, premultiplied.
using ShadeColours = std::array<QRgb, 256>;

ShadeColours shadeColours(const Series& s, ColourMap colours)
{
    ShadeColours lut;
    for (int a = 0; a < 256; ++a) {
        const Rgba c = colours == ColourMap::Green ? s.color.withAlpha(a * s.color.a / 255) : shadeColour(colours, a);
        lut[static_cast<std::size_t>(a)] = qPremultiply(qRgba(c.r, c.g, c.b, c.a));
    }
    return lut;
}

// Lines of the heat map made at a time, and columns of a tile.
constexpr std::size_t kLines = 64, kColumns = 128;

// Lines j0 … j0 + lines − 1 of the heat map (lines ≤ kLines) into the picture, from
// its line `first` on. The shades run down the columns and the picture along its lines:
// a tile of columns × lines at a time, its shades read a column's piece at once and
// its lines then written each in one run.
void shadeLines(QImage& picture, std::size_t first, const Series& s, std::size_t j0, std::size_t lines,
                const ShadeColours& lut)
{
    const std::size_t cols = s.xs.size(), rows = s.ys.size();
    std::array<std::array<std::uint8_t, kColumns>, kLines> tile;
    for (std::size_t i0 = 0; i0 < cols; i0 += kColumns) {
        const std::size_t width = std::min(kColumns, cols - i0);
        const std::uint8_t* column = s.shades.data() + i0 * rows + j0;
        // The columns lie a page or so apart, too far for the hardware to see the
        // next coming: each is asked for a few columns ahead.
        constexpr std::size_t kAhead = 8;
        for (std::size_t i = 0; i < width; ++i, column += rows) {
            if (i + kAhead < width) {
                __builtin_prefetch(column + kAhead * rows);
                __builtin_prefetch(column + kAhead * rows + lines - 1);
            }
            for (std::size_t b = 0; b < lines; ++b)
                tile[b][i] = column[b];
        }
        for (std::size_t b = 0; b < lines; ++b) {
            auto* line = reinterpret_cast<QRgb*>(picture.scanLine(static_cast<int>(first + b))) + i0;
            for (std::size_t i = 0; i < width; ++i)
                line[i] = lut[tile[b][i]];
        }
    }
}

// The picture scaled onto the chart by toChart, smoothly.
void drawScaled(QPainter& painter, const QImage& picture, const QTransform& toChart)
{
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (onRaster(painter) && painter.transform().isIdentity() && painter.device()) {
        // On a raster picture the scaled picture is drawn a band of lines at a time: each
        // line comes out the same, and a band is too short for the painter to hand it
        // to other threads and wait for them, which costs more than it saves here.
        constexpr int kBand = 64;
        const QRect lines = toChart.mapRect(QRectF(0, 0, double(picture.width()), double(picture.height())))
                                .toAlignedRect()
                                .intersected(QRect(0, 0, painter.device()->width(), painter.device()->height()));
        for (int first = lines.top(); first <= lines.bottom(); first += kBand) {
            painter.save();
            painter.setClipRect(QRect(lines.left(), first, lines.width(), kBand), Qt::IntersectClip);
            painter.setTransform(toChart);
            painter.drawImage(QPointF(0, 0), picture);
            painter.restore();
        }
        return;
    }
    painter.setTransform(toChart);
    painter.drawImage(QPointF(0, 0), picture);
}

}  // namespace

void drawShades(QPainter& painter, const ChartMapping& map, const Series& s, ColourMap colours, bool blitAligned)
{
    const std::size_t cols = s.xs.size(), rows = s.ys.size();
    if (cols == 0 || rows == 0 || s.shades.size() != cols * rows ||
        cols > static_cast<std::size_t>(std::numeric_limits<int>::max() / 4) / rows)
        return;
    const double x0 = map.px(s.xs.front()), y0 = map.py(s.ys.front());
    const double dx = cols > 1 ? (map.px(s.xs.back()) - x0) / double(cols - 1) : 1.0;
    const double dy = rows > 1 ? (map.py(s.ys.back()) - y0) / double(rows - 1) : 1.0;
    for (const double v : {x0, y0, dx, dy})
        if (!(std::fabs(v) < 1e7))
            return;
    if (dx == 0 || dy == 0)
        return;
    const ShadeColours lut = shadeColours(s, colours);
    // A heat map sampled at the pixels' centres (a zoomed view's) is copied as it is,
    // without scaling it onto the very same pixels.
    const double left = x0 - dx / 2, top = y0 - dy / 2;
    const bool aligned = blitAligned && std::fabs(dx - 1) < 1e-9 && std::fabs(dy - 1) < 1e-9 &&
                         std::fabs(left - std::round(left)) < 1e-6 && std::fabs(top - std::round(top)) < 1e-6 &&
                         painter.transform().isIdentity();
    const QPoint at(aligned ? int(std::lround(left)) : 0, aligned ? int(std::lround(top)) : 0);
    // Copied onto a raster picture, each line is blended on its own: the picture is made
    // and copied a strip of lines at a time, each strip while it is in the cache. Any
    // other device (a vector document) takes the picture whole.
    const bool strips = aligned && onRaster(painter);
    // A zoomed view's picture (or strip) is made at every paint: its storage is kept for
    // the next one of that size.
    thread_local QImage picture;
    const int pictureRows = static_cast<int>(strips ? std::min(kLines, rows) : rows);
    if (picture.width() != static_cast<int>(cols) || picture.height() != pictureRows)
        picture = QImage(static_cast<int>(cols), pictureRows, QImage::Format_ARGB32_Premultiplied);
    painter.save();
    for (std::size_t j0 = 0; j0 < rows; j0 += kLines) {
        const std::size_t lines = std::min(kLines, rows - j0);
        shadeLines(picture, strips ? 0 : j0, s, j0, lines, lut);
        if (strips) {
            const QPoint stripAt = at + QPoint(0, static_cast<int>(j0));
            if (static_cast<int>(lines) == picture.height())
                painter.drawImage(stripAt, picture);
            else
                painter.drawImage(stripAt, picture.copy(0, 0, static_cast<int>(cols), static_cast<int>(lines)));
        }
    }
    if (aligned && !strips)
        painter.drawImage(at, picture);
    else if (!aligned)
        drawScaled(painter, picture, QTransform(dx, 0, 0, dy, x0 - dx / 2, y0 - dy / 2));
    painter.restore();
}
