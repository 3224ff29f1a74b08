#include "view/chart_widget.h"

#include "view/chart_overlay.h"
#include "view/chart_painter.h"
#include "view/scene_view.h"
#include "view/view_transform.h"

#include <algorithm>
#include <cmath>

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace {

// How near the pointer a point is picked, in widget pixels.
constexpr double kPickPixels = 8.0;
// One notch of the wheel zooms by this factor; + and − by its square.
constexpr double kWheelZoom = 0.8;
// A model with at least this many sources' circles is painted on a worker thread
// (about a second of painting on its own).
constexpr std::size_t kCirclesPaintedAside = 20000;

std::size_t circleCount(const ChartModel& model)
{
    std::size_t count = 0;
    for (const Series& s : model.series())
        if (s.type == ChartType::Circles)
            count += s.size();
    return count;
}

}  // namespace

struct ChartWidget::Painting {
    std::atomic<bool> stop{false};
    std::future<void> done;
    // Asks the painting to stop and waits for it (a few milliseconds at most: it
    // looks at stop every few hundred sources).
    ~Painting()
    {
        stop = true;
        if (done.valid())
            done.wait();
    }
};

ChartWidget::ChartWidget(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
}

ChartWidget::~ChartWidget() = default;

void ChartWidget::setFieldMax(double fieldMax)
{
    m_fieldMax = fieldMax;
    m_shownFieldMax = fieldMax;
    if (showsRegion())
        m_dirty = true;
    update();
}

void ChartWidget::setColourMap(ColourMap colours)
{
    m_colours = colours;
    m_dirty = true;
    update();
}

void ChartWidget::setEqualScales(bool equal)
{
    m_equalScales = equal;
    m_dirty = true;
    update();
}

void ChartWidget::setScene(std::shared_ptr<const Scene> scene)
{
    m_scene = std::move(scene);
    if (m_hover && (!m_scene || !handlePoint(*m_scene, *m_hover)))
        m_hover.reset();
    m_dirty = true;
    update();
}

void ChartWidget::setEditable(bool editable)
{
    m_editable = editable;
    if (!editable)
        setHover(std::nullopt);
}

AxisRange ChartWidget::viewRange() const
{
    return m_zoom ? *m_zoom : (m_model ? m_model->axes : AxisRange{});
}

AxisRange ChartWidget::shownAxes() const
{
    if (!m_model)
        return {};
    const AxisRange a = viewRange();
    if (!m_equalScales)
        return a;
    const QRectF area = plotArea(size());
    return equalScaled(a, area.width(), area.height());
}

void ChartWidget::setZoom(std::optional<AxisRange> range)
{
    if (range && m_model)
        range = keptNear(*range, m_model->axes);
    m_zoom = range;
    m_shownFieldMax = m_fieldMax;
    m_dirty = true;
    update();
    emit viewChanged();
}

void ChartWidget::zoomBy(double factor)
{
    const AxisRange a = shownAxes();
    setZoom(zoomAbout(a, a.xMin / 2 + a.xMax / 2, a.yMin / 2 + a.yMax / 2, factor, factor));
}

void ChartWidget::panByShare(double sx, double sy)
{
    setZoom(::panByShare(shownAxes(), sx, sy));
}

void ChartWidget::fitCorridor()
{
    const AxisRange a = shownAxes();
    fitCorridorAt(a.yMin / 2 + a.yMax / 2);
}

void ChartWidget::fitCorridorAt(double centreY)
{
    if (!m_scene || !m_model)
        return;
    const QRectF area = plotArea(size());
    setZoom(corridorFit(*m_scene, centreY, area.width(), area.height()));
}

Series ChartWidget::regionField(const AxisRange& range, QSize pixels, double& fieldMax) const
{
    Series s;
    regionField(s, range, pixels, fieldMax);
    return s;
}

void ChartWidget::regionField(Series& into, const AxisRange& range, QSize pixels, double& fieldMax) const
{
    const QRectF area = plotArea(pixels);
    const int cols = std::max(1, static_cast<int>(std::lround(area.width())));
    const int rows = std::max(1, static_cast<int>(std::lround(area.height())));
    regionHeatMapInto(into, *m_scene, range, cols, rows, fieldMax);
}

std::optional<QPointF> ChartWidget::chartPointAt(QPointF position) const
{
    if (!m_model)
        return std::nullopt;
    const ChartMapping map = mapping();
    const QPointF p = position * devicePixelRatioF();
    if (!map.area().contains(p) || !map.valid())
        return std::nullopt;
    return map.point(p);
}

ChartMapping ChartWidget::mapping() const
{
    // The picture is painted in device pixels; the plot area is found the same way.
    return ChartMapping(plotArea((QSizeF(size()) * devicePixelRatioF()).toSize()), shownAxes());
}

QPointF ChartWidget::chartPointOf(QPointF position) const
{
    return mapping().point(position * devicePixelRatioF());
}

QPointF ChartWidget::positionOf(double x, double y) const
{
    return mapping().pixel(x, y) / devicePixelRatioF();
}

QPointF ChartWidget::pixelsPerUnit() const
{
    const ChartMapping map = mapping();
    return QPointF(map.xScale(), map.yScale()) / devicePixelRatioF();
}

std::optional<Handle> ChartWidget::handleAt(QPointF position) const
{
    if (!m_editable || !m_scene)
        return std::nullopt;
    const auto point = chartPointAt(position);
    if (!point)
        return std::nullopt;
    const QPointF per = pixelsPerUnit();
    return pickHandle(*m_scene, point->x(), point->y(), per.x(), per.y(), kPickPixels);
}

std::optional<int> ChartWidget::rimAt(QPointF position) const
{
    if (!m_editable || !m_scene || !m_selected)
        return std::nullopt;
    const auto selected = m_selected();
    if (!selected || selected->kind != HandleKind::Source || selected->index < 0 || selected->index >= m_scene->M())
        return std::nullopt;
    const auto point = chartPointAt(position);
    const auto centre = handlePoint(*m_scene, *selected);
    if (!point || !centre)
        return std::nullopt;
    const double r = std::fabs(m_scene->RR[static_cast<std::size_t>(selected->index)]);
    const double dx = point->x() - centre->x, dy = point->y() - centre->y;
    const double d = std::hypot(dx, dy);
    if (!(r > 0) || !(d > 0) || !std::isfinite(d))
        return std::nullopt;
    // The pixels between the pointer and the rim, along the line from the centre.
    const QPointF per = pixelsPerUnit();
    const double off = std::fabs(d - r) * std::hypot(dx / d * per.x(), dy / d * per.y());
    if (!(off <= kPickPixels))
        return std::nullopt;
    return selected->index;
}

void ChartWidget::setRimHover(bool rim)
{
    if (rim == m_rimHover)
        return;
    m_rimHover = rim;
    if (!m_hover)
        setCursor(m_rimHover ? Qt::SizeFDiagCursor : Qt::ArrowCursor);
    update();
}

void ChartWidget::setHover(std::optional<Handle> handle)
{
    if (handle == m_hover)
        return;
    m_hover = handle;
    setCursor(m_hover ? Qt::PointingHandCursor : m_rimHover ? Qt::SizeFDiagCursor : Qt::ArrowCursor);
    update();
}

void ChartWidget::mousePressEvent(QMouseEvent* event)
{
    const auto handle = event->button() == Qt::LeftButton ? handleAt(event->position()) : std::nullopt;
    if (handle) {
        m_drag = Drag::Point;
        m_dragged = *handle;
        setHover(handle);
        emit handlePressed(*handle);
        return;
    }
    const auto rim = event->button() == Qt::LeftButton ? rimAt(event->position()) : std::nullopt;
    if (rim) {
        m_drag = Drag::Rim;
        m_dragged = Handle{HandleKind::Source, *rim};
        setRimHover(true);
        emit handlePressed(m_dragged);
        return;
    }
    if (event->button() == Qt::MiddleButton || (event->button() == Qt::LeftButton && chartPointAt(event->position()))) {
        m_drag = Drag::Pan;
        m_dragFrom = event->position();
        m_dragRange = shownAxes();
        setCursor(Qt::ClosedHandCursor);
        return;
    }
    QWidget::mousePressEvent(event);
}

void ChartWidget::mouseMoveEvent(QMouseEvent* event)
{
    const auto point = chartPointAt(event->position());
    if (point)
        emit pointHovered(point->x(), point->y());
    else
        emit hoverLeft();
    if (m_drag == Drag::Pan) {
        const QPointF per = pixelsPerUnit();
        const QPointF moved = event->position() - m_dragFrom;
        if (per.x() > 0 && per.y() > 0)
            setZoom(panBy(m_dragRange, -moved.x() / per.x(), moved.y() / per.y()));
        return;
    }
    if (m_drag == Drag::Rim) {
        // The pointer's distance from the centre, even outside the plot area.
        const auto centre = m_scene ? handlePoint(*m_scene, m_dragged) : std::nullopt;
        const QPointF per = pixelsPerUnit();
        const QPointF at = chartPointOf(event->position());
        if (centre && per.x() > 0 && per.y() > 0)
            emit rimDragged(m_dragged.index, std::hypot(at.x() - centre->x, at.y() - centre->y),
                            std::min(1 / per.x(), 1 / per.y()));
        return;
    }
    if (m_drag == Drag::Point) {
        // Where the pointer is, even outside the plot area: the fields' rules decide.
        const QPointF per = pixelsPerUnit();
        const QPointF at = chartPointOf(event->position());
        emit handleDragged(m_dragged, at.x(), at.y(), QPointF(1 / per.x(), 1 / per.y()));
        return;
    }
    setHover(handleAt(event->position()));
    setRimHover(!m_hover && rimAt(event->position()));
    QWidget::mouseMoveEvent(event);
}

void ChartWidget::mouseReleaseEvent(QMouseEvent* event)
{
    const Drag was = m_drag;
    m_drag = Drag::None;
    if (was == Drag::Point || was == Drag::Rim) {
        emit handleReleased(m_dragged);
        setHover(handleAt(event->position()));
        setRimHover(!m_hover && rimAt(event->position()));
        return;
    }
    if (was == Drag::Pan) {
        setCursor(Qt::ArrowCursor);
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void ChartWidget::wheelEvent(QWheelEvent* event)
{
    const double notches = event->angleDelta().y() / 120.0;
    const auto point = chartPointAt(event->position());
    if (notches == 0 || !point || !m_model) {
        event->ignore();
        return;
    }
    if (event->modifiers() & Qt::ShiftModifier) {
        // Shift+wheel: the radius of the source under the pointer, if any.
        const auto handle = handleAt(event->position());
        if (handle && handle->kind == HandleKind::Source)
            emit radiusWheel(handle->index, notches > 0 ? 1 : -1);
        event->accept();
        return;
    }
    const double f = std::pow(kWheelZoom, notches);
    const bool rowsOnly = event->modifiers() & Qt::ControlModifier;
    setZoom(zoomAbout(shownAxes(), point->x(), point->y(), rowsOnly ? 1.0 : f, f));
    event->accept();
}

void ChartWidget::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal: zoomBy(kWheelZoom * kWheelZoom); break;
    case Qt::Key_Minus: zoomBy(1 / (kWheelZoom * kWheelZoom)); break;
    case Qt::Key_Left: panByShare(-0.1, 0); break;
    case Qt::Key_Right: panByShare(0.1, 0); break;
    case Qt::Key_Up: panByShare(0, 0.1); break;
    case Qt::Key_Down: panByShare(0, -0.1); break;
    case Qt::Key_PageUp: panByShare(0, 0.9); break;
    case Qt::Key_PageDown: panByShare(0, -0.9); break;
    case Qt::Key_Home: showWholeView(); break;
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}

void ChartWidget::contextMenuEvent(QContextMenuEvent* event)
{
    const auto point = chartPointAt(event->pos());
    if (!point || !m_editable) {
        event->ignore();
        return;
    }
    emit contextMenuAt(point->x(), point->y(), event->globalPos());
    event->accept();
}

void ChartWidget::leaveEvent(QEvent* event)
{
    emit hoverLeft();
    if (m_drag == Drag::None) {
        setHover(std::nullopt);
        setRimHover(false);
    }
    QWidget::leaveEvent(event);
}

void ChartWidget::setModel(std::shared_ptr<const ChartModel> model)
{
    m_model = std::move(model);
    // Counted once a model rather than at every paint: a chart holds a series a row.
    m_circlesAside = m_model && circleCount(*m_model) >= kCirclesPaintedAside;
    m_dirty = true;
    update();
}

void ChartWidget::paintEvent(QPaintEvent*)
{
    const qreal dpr = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * dpr).toSize();
    if (m_dirty || m_cache.size() != pixels) {
        m_painting.reset();  // a picture still painted elsewhere is out of date
        // A drag redraws at every step: the picture's storage is kept while its size is.
        // It is painted in device pixels and shown at the screen's ratio after.
        if (m_cache.size() != pixels)
            m_cache = QImage(pixels, kPictureFormat);
        m_cache.setDevicePixelRatio(1.0);
        m_cache.fill(Qt::white);
        if (m_model) {
            const AxisRange axes = shownAxes();
            const bool aside = m_circlesAside;
            ChartLayers layers;
            layers.circles = !aside;
            if (showsRegion()) {
                // The heat map of what is shown, at the screen's pixels; the rows
                // between their walls.
                double max = m_fieldMax;
                regionField(m_field, axes, pixels, max);
                m_shownFieldMax = max;
                layers.field = &m_field;
                layers.rowLeft = m_scene->GL;
                layers.rowRight = m_scene->GR;
            } else {
                m_shownFieldMax = m_fieldMax;
            }
            paintChart(m_cache, *m_model, axes, m_colours, layers);
            // The worker takes a copy of the heat map: the chart's own is made anew at
            // the next paint.
            if (aside)
                paintAside(axes, pixels, dpr, showsRegion() ? std::optional<Series>(m_field) : std::nullopt);
        }
        m_cache.setDevicePixelRatio(dpr);
        m_dirty = false;
        ++m_renderCount;
    }
    QPainter painter(this);
    // The picture is opaque: copied as it is, not blended onto what was there.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QPoint(0, 0), m_cache);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (m_model) {
        paintOverlay(painter);
        paintHover(painter);
    }
}

void ChartWidget::paintAside(const AxisRange& axes, QSize pixels, qreal dpr, std::optional<Series> field)
{
    auto painting = std::make_unique<Painting>();
    const quint64 number = ++m_paintingNumber;
    // What the worker reads is its own or shared and never changed: the model, the
    // scene and the heat map.
    painting->done =
        std::async(std::launch::async, [this, stop = &painting->stop, number, model = m_model, scene = m_scene,
                                        field = std::move(field), colours = m_colours, axes, pixels, dpr] {
            QImage image(pixels, kPictureFormat);
            image.fill(Qt::white);
            ChartLayers layers;
            layers.stop = StopToken(stop);
            if (field) {
                layers.field = &*field;
                layers.rowLeft = scene->GL;
                layers.rowRight = scene->GR;
            }
            paintChart(image, *model, axes, colours, layers);
            if (stop->load())
                return;
            image.setDevicePixelRatio(dpr);
            // The widget waits for this thread before it goes, so it is there to post to;
            // the picture is taken only if it is still the one asked for.
            QMetaObject::invokeMethod(
                this,
                [this, number, image = std::move(image)] {
                    if (number != m_paintingNumber || !m_painting)
                        return;
                    m_cache = image;
                    m_painting.reset();
                    update();
                },
                Qt::QueuedConnection);
        });
    m_painting = std::move(painting);
}

// Ticks along the left and the bottom edge, and the colour scale in the top right
// corner; while the whole picture is painted elsewhere, a word that it is.
void ChartWidget::paintOverlay(QPainter& p) const
{
    const QRectF area = plotArea(size());
    QFont small = font();
    small.setPointSizeF(std::max(6.0, small.pointSizeF() * 0.85));
    p.setFont(small);
    paintAxes(p, area, shownAxes());
    paintColourScale(p, area, m_shownFieldMax, m_colours);
    if (m_painting) {
        const QString text = QStringLiteral("Рисуем источники…");
        const QFontMetricsF fm(p.font());
        QRectF box(area.topLeft() + QPointF(30, 6), fm.size(0, text) + QSizeF(10, 6));
        p.fillRect(box, QColor(255, 255, 230, 235));
        p.setPen(Qt::black);
        p.drawRect(box);
        p.drawText(box, Qt::AlignCenter, text);
    }
}

// The point under the pointer: a ring about it and its kind and number beside it.
void ChartWidget::paintHover(QPainter& p) const
{
    if (m_rimHover && m_scene) {
        // The selected source's rim, ready to be dragged or being dragged.
        const auto source =
            m_drag == Drag::Rim ? std::optional<Handle>(m_dragged) : (m_selected ? m_selected() : std::nullopt);
        const auto centre = source ? handlePoint(*m_scene, *source) : std::nullopt;
        if (centre && source->kind == HandleKind::Source) {
            const double r = std::fabs(m_scene->RR[static_cast<std::size_t>(source->index)]);
            const QPointF per = pixelsPerUnit();
            p.save();
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(QColor(255, 140, 0), 2));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(positionOf(centre->x, centre->y), r * per.x(), r * per.y());
            p.restore();
        }
    }
    if (!m_hover || !m_scene)
        return;
    const auto at = handlePoint(*m_scene, *m_hover);
    if (!at)
        return;
    const QPointF c = positionOf(at->x, at->y);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(255, 140, 0), 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, 9, 9);
    const QString kind = m_hover->kind == HandleKind::Source      ? QStringLiteral("источник")
                         : m_hover->kind == HandleKind::LeftPoint ? QStringLiteral("левая граница")
                                                                  : QStringLiteral("правая граница");
    const QString text = QStringLiteral("%1 %2").arg(kind).arg(m_hover->index + 1);
    const QFontMetricsF fm(p.font());
    QRectF box(QPointF(0, 0), fm.size(0, text) + QSizeF(8, 4));
    box.moveBottomLeft(c + QPointF(11, -6));
    if (box.right() > width())
        box.moveRight(c.x() - 11);
    if (box.top() < 0)
        box.moveTop(c.y() + 6);
    p.fillRect(box, QColor(255, 255, 230, 235));
    p.setPen(Qt::black);
    p.drawRect(box);
    p.drawText(box, Qt::AlignCenter, text);
    p.restore();
}
