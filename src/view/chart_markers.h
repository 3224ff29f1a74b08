#pragma once

#include "view/chart_mapping.h"
#include "view/chart_model.h"

#include <QImage>
#include <QPainter>
#include <QRect>

#include <cstdint>
#include <unordered_map>

// The markers of one series: each an anti-aliased disc of the point's colour, ringed
// by the series' ring colour, copied from one picture a colour.
class Markers {
public:
    Markers(const Series& s, double scale);
    // The marker at pixel (px, py) in the given colour; nothing if it misses the clip.
    void draw(QPainter& painter, const QRect& clip, double px, double py, Rgba colour);
    double fillRadius() const { return m_diameter / 2.0; }
    // Markers as shapes (a disc and its ring) rather than copies of a picture: for a
    // vector document, where each marker is to be an element of its own.
    void setVector(bool vector) { m_vector = vector; }

private:
    void drawShape(QPainter& painter, const QRect& clip, double px, double py, Rgba colour) const;
    const QImage& spriteFor(Rgba colour);

    int m_diameter, m_ring;
    Rgba m_ringColour;
    std::unordered_map<std::uint32_t, QImage> m_sprites;
    const QImage* m_last = nullptr;
    Rgba m_lastColour;
    bool m_vector = false;
};

// A marker at every point of the series.
void drawMarkers(QPainter& painter, const QRect& clip, const ChartMapping& map, const Series& s, double scale,
                 bool vector);
