/*
 * Draws the round markers of a chart series, either as copies of prepared images or as vector
 * shapes. drawMarkers makes one Markers object per call and passes each point through the chart
 * mapping to draw. For images, draw fetches the sprite of the point's colour from a cache, which
 * builds it on first use; in vector mode it paints an ellipse instead. Diameter and ring width are
 * fixed at construction, so the cache needs to tell sprites apart by fill colour only.
 */
#include "view/chart_markers.h"

#include <QPen>

#include <algorithm>
#include <cmath>

namespace {

// Source markers are ringed by about this many pixels of the design size.
constexpr double kMarkerRing = 1.5;

// A marker: an anti-aliased disc of the fill colour, ringed by the ring colour when
// that is not transparent, as a premultiplied image drawn at every point.
QImage markerSprite(int diameter, int ring, Rgba fill, Rgba ringColour)
{
    if (ringColour.a == 0)
        ring = 0;
    // Leaves one empty pixel on each side: diameter 7 and ring 2 give 13 pixels, with the disc's
    // radius 3.5 and the ring's outer radius 5.5 around the centre 6.5.
    const int size = diameter + 2 * ring + 2;
    QImage sprite(size, size, QImage::Format_ARGB32_Premultiplied);
    const double c = size / 2.0;
    const double inner2 = (diameter / 2.0) * (diameter / 2.0);
    const double outer2 = (diameter / 2.0 + ring) * (diameter / 2.0 + ring);
    constexpr int kSub = 4;
    // The premultiplied share of one colour, from how many of the pixel's 16 samples it covers: 8
    // samples of an opaque 255 give 127.5.
    auto part = [](int covered, std::uint8_t channel, std::uint8_t alpha) {
        return covered * channel * alpha / 255.0 / (kSub * kSub);
    };
    for (int y = 0; y < size; ++y) {
        auto* line = reinterpret_cast<QRgb*>(sprite.scanLine(y));
        for (int x = 0; x < size; ++x) {
            int inside = 0, inRing = 0;
            for (int sy = 0; sy < kSub; ++sy)
                for (int sx = 0; sx < kSub; ++sx) {
                    const double dx = x + (sx + 0.5) / kSub - c;
                    const double dy = y + (sy + 0.5) / kSub - c;
                    const double d2 = dx * dx + dy * dy;
                    // A sample counts for the disc or for the ring, not for both, so the two
                    // shares add up to 255 at most.
                    inside += d2 <= inner2;
                    inRing += d2 > inner2 && d2 <= outer2;
                }
            auto channel = [&](std::uint8_t f, std::uint8_t r) {
                return static_cast<int>(std::lround(part(inside, f, fill.a) + part(inRing, r, ringColour.a)));
            };
            line[x] = qRgba(channel(fill.r, ringColour.r), channel(fill.g, ringColour.g), channel(fill.b, ringColour.b),
                            channel(255, 255));
        }
    }
    return sprite;
}

}  // namespace

// Both sizes are whole pixels and at least 1, so small scales still show a marker: the ring is 2
// pixels at scale 1 and 1 pixel at scale 0.5.
Markers::Markers(const Series& s, double scale)
    : m_diameter(std::max(1, static_cast<int>(std::lround(s.markerSize * scale))))
    , m_ring(std::max(1, static_cast<int>(std::lround(kMarkerRing * scale))))
    , m_ringColour(s.markerRing)
{
}

void Markers::draw(QPainter& painter, const QRect& clip, double px, double py, Rgba colour)
{
    // Written as a negated test so that NaN is refused too; the bound keeps the rounded positions
    // below within int.
    if (!(std::fabs(px) < 1e7 && std::fabs(py) < 1e7) || colour.a == 0)
        return;
    if (m_vector) {
        drawShape(painter, clip, px, py, colour);
        return;
    }
    const QImage& sprite = spriteFor(colour);
    // The sprite is placed on whole pixels, up to half a pixel off the exact point: 13 pixels wide
    // at px 100, it starts at 94.
    const int left = static_cast<int>(std::lround(px - sprite.width() / 2.0));
    const int top = static_cast<int>(std::lround(py - sprite.height() / 2.0));
    // QRect's right() and bottom() are the last pixels inside, hence > on those sides and <= on
    // the others.
    if (left > clip.right() || top > clip.bottom() || left + sprite.width() <= clip.left() ||
        top + sprite.height() <= clip.top())
        return;
    painter.drawImage(QPoint(left, top), sprite);
}

void Markers::drawShape(QPainter& painter, const QRect& clip, double px, double py, Rgba colour) const
{
    const double r = m_diameter / 2.0, ring = m_ringColour.a == 0 ? 0.0 : m_ring;
    if (px + r + ring < clip.left() || px - r - ring > clip.right() + 1 || py + r + ring < clip.top() ||
        py - r - ring > clip.bottom() + 1)
        return;
    painter.save();
    if (ring > 0)
        painter.setPen(QPen(QColor(m_ringColour.r, m_ringColour.g, m_ringColour.b, m_ringColour.a), ring));
    else
        painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(colour.r, colour.g, colour.b, colour.a));
    // The pen straddles the outline, so the radius grows by half the ring: with r 3.5 and ring 2
    // the outline lies at 4.5 and the ring covers 3.5 to 5.5, as in the sprite.
    painter.drawEllipse(QPointF(px, py), r + ring / 2, r + ring / 2);
    painter.restore();
}

const QImage& Markers::spriteFor(Rgba colour)
{
    // Neighbouring points often share a colour and skip the map lookup. The pointer stays valid as
    // the map grows, because unordered_map does not move its elements.
    if (m_last && m_lastColour == colour)
        return *m_last;
    // Red is widened to unsigned first, since shifting it by 24 as an int could reach the sign
    // bit.
    const auto key = static_cast<std::uint32_t>(colour.r) << 24 | colour.g << 16 | colour.b << 8 | colour.a;
    auto it = m_sprites.find(key);
    if (it == m_sprites.end())
        it = m_sprites.emplace(key, markerSprite(m_diameter, m_ring, colour, m_ringColour)).first;
    m_last = &it->second;
    m_lastColour = colour;
    return *m_last;
}

void drawMarkers(QPainter& painter, const QRect& clip, const ChartMapping& map, const Series& s, double scale,
                 bool vector)
{
    Markers markers(s, scale);
    markers.setVector(vector);
    for (std::size_t k = 0; k < s.size(); ++k)
        markers.draw(painter, clip, map.px(s.xs[k]), map.py(s.ys[k]), s.pointColor(k));
}
