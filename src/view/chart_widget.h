#pragma once

#include "scene/scene.h"
#include "view/chart_mapping.h"
#include "view/chart_model.h"
#include "view/colour_map.h"
#include "view/point_pick.h"

#include <QImage>
#include <QWidget>

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <optional>

// The scene's chart on the window. Setting a model only schedules a repaint, so a
// burst of redraws (a load redraws several times) costs one paint.
//
// The chart is also an instrument: the wheel zooms about the pointer (with Ctrl the
// rows only), the middle button (or the left on empty space) drags the view, + − and
// the arrows zoom and pan, Home shows the whole view again. A zoomed view samples the
// heat map for what it shows at the screen's resolution. With a scene given and
// editing allowed, a point under the pointer is highlighted with its number, can be
// pressed and dragged, Shift+wheel over a source changes its radius, and the context
// menu is asked for at the pointer.
class ChartWidget : public QWidget {
    Q_OBJECT
public:
    explicit ChartWidget(QWidget* parent = nullptr);
    ~ChartWidget() override;

    void setModel(std::shared_ptr<const ChartModel> model);
    const ChartModel* model() const { return m_model.get(); }
    // The scene the model shows: what a zoomed view samples its heat map and its rows'
    // walls from, and what the pointer picks points of.
    void setScene(std::shared_ptr<const Scene> scene);

    // What the window adds to the scene's own picture: axes with the x and the row
    // numbers, and a colour scale up to the radiation of full green (none at 0).
    void setFieldMax(double fieldMax);
    // The radiation full colour stands for in the view shown (a zoomed view may see more).
    double shownFieldMax() const { return m_shownFieldMax; }
    // Equal scales: a unit of x and a row take the same number of pixels, so circles
    // stay round; otherwise the picture fills the chart.
    void setEqualScales(bool equal);
    bool equalScales() const { return m_equalScales; }
    // The heat map's colours, and the colour scale's with them.
    void setColourMap(ColourMap colours);
    ColourMap colourMap() const { return m_colours; }
    // The axes the picture is drawn with (widened for equal scales).
    AxisRange shownAxes() const;

    // The view: none is the whole view (the model's own axes), the default.
    const std::optional<AxisRange>& zoom() const { return m_zoom; }
    void setZoom(std::optional<AxisRange> range);
    void showWholeView() { setZoom(std::nullopt); }
    // x fitted to the corridor, the rows about the middle of what is shown now.
    void fitCorridor();
    // The same about the given y (kept within the rows: 1 shows the first rows).
    void fitCorridorAt(double centreY);
    // Zooms about the middle of the chart (factor below 1: in).
    void zoomBy(double factor);
    // Moves the view by a share of what it shows.
    void panByShare(double sx, double sy);
    // The picture is sampled for the view (the heat map at screen resolution, rows
    // between the walls) rather than the model's whole-view picture.
    bool showsRegion() const { return m_zoom.has_value() && m_scene != nullptr; }
    // The heat map of the range at the given pixels, raising fieldMax to what it shows;
    // into a series whose storage is kept from the last one.
    Series regionField(const AxisRange& range, QSize pixels, double& fieldMax) const;
    void regionField(Series& into, const AxisRange& range, QSize pixels, double& fieldMax) const;
    const Scene* scene() const { return m_scene.get(); }

    // Whether points may be picked and dragged.
    void setEditable(bool editable);
    // Tells which point the editor has selected, asked when the pointer needs it: the
    // rim of a selected source is a handle of its own that drags its radius.
    void setSelection(std::function<std::optional<Handle>()> selected) { m_selected = std::move(selected); }
    // The selected source whose rim (its circle) lies under the pointer, if any and no
    // point is nearer.
    std::optional<int> rimAt(QPointF position) const;
    bool rimHovered() const { return m_rimHover; }
    const std::optional<Handle>& hovered() const { return m_hover; }

    // How many times the picture was painted anew (for checking the coalescing).
    int renderCount() const { return m_renderCount; }
    // A picture of very many sources (a million circles take half a minute) is painted
    // on a worker thread: until it is done the chart shows the picture without the
    // sources' circles and markers, and says so, and the window answers meanwhile.
    // Complete: painted for what is asked now, and nothing left to paint aside.
    bool pictureComplete() const { return !m_dirty && m_painting == nullptr; }
    // The picture under the axes and the pointer's marks, as last painted.
    const QImage& picture() const { return m_cache; }
    // The picture is opaque, in the format of a window's own pixels (without alpha), so
    // that showing it is a copy; painted the same as with alpha.
    static constexpr QImage::Format kPictureFormat = QImage::Format_RGB32;

    // The chart point under a widget position, if it lies in the plot area.
    std::optional<QPointF> chartPointAt(QPointF position) const;
    // The chart point of a widget position, also outside the plot area.
    QPointF chartPointOf(QPointF position) const;
    // The widget position of a chart point.
    QPointF positionOf(double x, double y) const;
    // Pixels (of the widget) a unit of x and of y takes.
    QPointF pixelsPerUnit() const;

signals:
    // The pointer is over the chart point (x, y) of the plot area; left: it is not.
    void pointHovered(double x, double y);
    void hoverLeft();
    // A point was pressed with the left button, is dragged to the chart point (x, y)
    // (unitPixels: chart units a widget pixel spans, x and y), and was let go.
    void handlePressed(Handle handle);
    void handleDragged(Handle handle, double x, double y, QPointF unitPixels);
    void handleReleased(Handle handle);
    // Shift+wheel over a source: steps up (positive) or down.
    void radiusWheel(int source, int steps);
    // The rim of the selected source, pressed (handlePressed) and dragged: the pointer
    // lies `distance` chart units from its centre (unitPixels: units a pixel spans);
    // let go with handleReleased.
    void rimDragged(int source, double distance, double unitPixels);
    // The context menu was asked for at the chart point (x, y), at the global position.
    void contextMenuAt(double x, double y, QPoint global);
    // The view was zoomed, panned or fitted.
    void viewChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    struct Painting;
    // Paints the whole picture elsewhere; it replaces the cache when done, unless a
    // newer picture was asked for by then.
    void paintAside(const AxisRange& axes, QSize pixels, qreal dpr, std::optional<Series> field);
    void paintOverlay(QPainter& painter) const;
    void paintHover(QPainter& painter) const;
    std::optional<Handle> handleAt(QPointF position) const;
    void setHover(std::optional<Handle> handle);
    void setRimHover(bool rim);
    AxisRange viewRange() const;
    // Chart units and the picture's device pixels, as the range is shown now.
    ChartMapping mapping() const;

    std::shared_ptr<const ChartModel> m_model;
    bool m_circlesAside = false;  // whether the model's circles are painted on a worker
    std::shared_ptr<const Scene> m_scene;
    double m_fieldMax = 0.0;
    double m_shownFieldMax = 0.0;
    bool m_equalScales = false;
    ColourMap m_colours = ColourMap::Green;
    std::optional<AxisRange> m_zoom;
    QImage m_cache;
    Series m_field;  // the zoomed view's heat map, its storage kept between pictures
    bool m_dirty = true;
    std::unique_ptr<Painting> m_painting;
    quint64 m_paintingNumber = 0;
    int m_renderCount = 0;

    bool m_editable = false;
    std::optional<Handle> m_hover;
    std::function<std::optional<Handle>()> m_selected;
    bool m_rimHover = false;
    enum class Drag { None, Pan, Point, Rim };
    Drag m_drag = Drag::None;
    Handle m_dragged;
    QPointF m_dragFrom;
    AxisRange m_dragRange;
};
