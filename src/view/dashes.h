#pragma once

#include <QLineF>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>

#include <functional>
#include <optional>
#include <vector>

// Liang–Barsky: the part of segment a–b inside the rectangle, if any. Where an edge
// cuts it, the cut point lies on the edge exactly, however far a and b lie from it.
// Nothing where the part would have an end that is not finite (an end at ∞ or NaN).
std::optional<QLineF> clipSegment(QPointF a, QPointF b, const QRectF& r);

// The dashes of a polyline in a pattern of lengths (on, off, on, …, in the polyline's
// units) that runs on through its corners from its first point. Only the parts within
// the bounds are walked: where a part begins, the pattern stands where its length along
// the polyline puts it, so a huge circle costs only what is in view. Each dash is given
// as the polyline it covers, cut where the bounds cut it. A pattern with a negative,
// infinite or NaN length, or of no length at all, gives none; so do segments that are
// not finite. A pattern repeating more than a million times over a part is drawn as a
// line.
void dashesOf(const QPolygonF& poly, const std::vector<double>& pattern, const QRectF& bounds,
              const std::function<void(const QPolygonF&)>& dash);
