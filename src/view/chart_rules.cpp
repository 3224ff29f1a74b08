#include "view/chart_rules.h"

#include "view/chart_lines.h"

#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace {

// Level lines of one style closer than this (in pixels of the design size) are thinned.
constexpr double kRuleSpacing = 4.0;

// A level line across the chart (a row): two points at one height, no markers.
bool isRule(const Series& s)
{
    return s.type == ChartType::Line && s.size() == 2 && s.ys[0] == s.ys[1] && !s.circleMarkers;
}

bool sameRuleStyle(const Series& a, const Series& b)
{
    return a.color == b.color && a.dash == b.dash && a.borderWidth == b.borderWidth;
}

// The row a level line stands for (y = −row), if it is one of the walls' rows.
std::optional<std::size_t> wallRow(double y, const ChartLayers& layers)
{
    const double row = -y;
    if (!(row >= 0) || !(row < double(layers.rowLeft.size())) || layers.rowRight.size() != layers.rowLeft.size())
        return std::nullopt;
    const auto r = static_cast<std::size_t>(row);
    if (double(r) != row)
        return std::nullopt;
    return r;
}

}  // namespace

// The lines of a run differ only in height, so the line is stroked once at each
// quarter pixel of height and copied onto every row, instead of dashing and smoothing
// each anew.
RowRules::Run::Run(const Series& style, const ChartMapping& map, QSize image, double scale)
    : m_style(style)
    , m_map(map)
    , m_image(image)
    , m_pen(linePen(style, scale))
    , m_height(static_cast<int>(std::ceil(m_pen.widthF())) + 4)
{
}

bool RowRules::Run::accepts(const Series& s) const
{
    return sameRuleStyle(s, m_style) && s.xs[0] == m_style.xs[0] && s.xs[1] == m_style.xs[1];
}

void RowRules::Run::draw(QPainter& painter, double y)
{
    double base = 0.0;
    int quarter = 0;
    if (place(y, base, quarter))
        painter.drawImage(QPointF(0, base - m_height / 2), strip(quarter));
}

void RowRules::Run::drawSpan(QPainter& painter, double y, double x0, double x1)
{
    double base = 0.0;
    int quarter = 0;
    if (!place(y, base, quarter))
        return;
    const QRectF& area = m_map.area();
    const double left = std::max(m_map.px(x0), area.left()), right = std::min(m_map.px(x1), area.right());
    if (!(right > left))
        return;
    const QImage& img = strip(quarter);
    const QRectF source(left, 0, right - left, img.height());
    painter.drawImage(QRectF(left, base - m_height / 2, right - left, img.height()), img, source);
}

// Where the copy of the line at y goes: the whole pixel row about which it is drawn
// and the quarter pixel below it; false when it falls outside the area.
bool RowRules::Run::place(double y, double& base, int& quarter) const
{
    const double py = m_map.py(y);
    if (!(py > m_map.area().top() - m_height && py < m_map.area().bottom() + m_height))
        return false;
    base = std::floor(py);
    quarter = static_cast<int>(std::lround((py - base) * 4));
    if (quarter == 4) {
        quarter = 0;
        base += 1;
    }
    return true;
}

const QImage& RowRules::Run::strip(int quarter)
{
    QImage& img = m_strips[static_cast<std::size_t>(quarter)];
    if (!img.isNull())
        return img;
    const QRectF& area = m_map.area();
    img = QImage(m_image.width(), m_height, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setClipRect(QRectF(area.left(), 0, area.width(), m_height));
    p.setPen(m_pen);
    const double y = m_height / 2 + quarter / 4.0;
    strokeLine(p, QRectF(area.left(), 0, area.width(), m_height),
               QPolygonF{QPointF(m_map.px(m_style.xs[0]), y), QPointF(m_map.px(m_style.xs[1]), y)});
    return img;
}

RowRules::RowRules(const ChartMapping& map, QSize image, double scale, const ChartLayers& layers)
    : m_map(map)
    , m_image(image)
    , m_scale(scale)
    , m_layers(layers)
{
    // 1, 2 or 5 times a power of ten, so that the rows between the walls stay a few
    // pixels apart and fall on round row numbers.
    const double perRow = std::fabs(map.py(0) - map.py(1));
    for (std::size_t power = 1; m_rowStep * perRow < 2 * kRuleSpacing * scale && power < (std::size_t{1} << 60);
         power *= 10)
        for (const std::size_t f : {1, 2, 5})
            if (m_rowStep * perRow < 2 * kRuleSpacing * scale)
                m_rowStep = f * power;
}

bool RowRules::draw(QPainter& painter, const Series& s)
{
    if (!isRule(s)) {
        m_last = nullptr;
        return false;
    }
    if (const auto r = m_layers.rowLeft.empty() ? std::nullopt : wallRow(s.ys[0], m_layers))
        drawBetweenWalls(painter, s, *r);
    else
        drawAcross(painter, s);
    return true;
}

void RowRules::drawBetweenWalls(QPainter& painter, const Series& s, std::size_t row)
{
    const QRectF& area = m_map.area();
    const double y = m_map.py(s.ys[0]);
    if (row % m_rowStep != 0 || !(y > area.top() - 4 && y < area.bottom() + 4))
        return;
    const double x0 = std::min(m_layers.rowLeft[row], m_layers.rowRight[row]);
    const double x1 = std::max(m_layers.rowLeft[row], m_layers.rowRight[row]);
    if (m_layers.vector) {
        painter.setPen(linePen(s, m_scale));
        strokePolyline(painter, area, QPolygonF{QPointF(m_map.px(x0), y), QPointF(m_map.px(x1), y)});
        return;
    }
    // A part of one stroked copy, as the whole view draws its rows.
    if (!m_run || !m_run->accepts(s))
        m_run.emplace(s, m_map, m_image, m_scale);
    m_run->drawSpan(painter, s.ys[0], x0, x1);
}

void RowRules::drawAcross(QPainter& painter, const Series& s)
{
    const QRectF& area = m_map.area();
    const double y = m_map.py(s.ys[0]);
    if (m_last && sameRuleStyle(*m_last, s) && std::fabs(y - m_lastY) < kRuleSpacing * m_scale)
        return;
    m_last = &s;
    m_lastY = y;
    if (m_layers.vector) {
        // A line of its own in a vector document.
        if (y > area.top() - 4 && y < area.bottom() + 4) {
            painter.setPen(linePen(s, m_scale));
            strokePolyline(painter, area, QPolygonF{QPointF(m_map.px(s.xs[0]), y), QPointF(m_map.px(s.xs[1]), y)});
        }
        return;
    }
    if (!m_run || !m_run->accepts(s))
        m_run.emplace(s, m_map, m_image, m_scale);
    m_run->draw(painter, s.ys[0]);
}
