#pragma once

#include "view/chart_model.h"
#include "view/colour_map.h"

#include <QImage>
#include <QWidget>

#include <memory>
#include <optional>

// The scene's chart on the window. Setting a model only schedules a repaint, so a
// burst of redraws (a load redraws several times) costs one paint.
class ChartWidget : public QWidget {
    Q_OBJECT
public:
    explicit ChartWidget(QWidget* parent = nullptr);

    void setModel(std::shared_ptr<const ChartModel> model);
    const ChartModel* model() const { return m_model.get(); }

    // What the window adds to the scene's own picture: axes with the x and the row
    // numbers, and a colour scale up to the radiation of full green (none at 0).
    void setFieldMax(double fieldMax);
    // Equal scales: a unit of x and a row take the same number of pixels, so circles
    // stay round; otherwise the picture fills the chart.
    void setEqualScales(bool equal);
    bool equalScales() const { return m_equalScales; }
    // The heat map's colours, and the colour scale's with them.
    void setColourMap(ColourMap colours);
    ColourMap colourMap() const { return m_colours; }
    // The axes the picture is drawn with (widened for equal scales).
    AxisRange shownAxes() const;

    // How many times the picture was painted anew (for checking the coalescing).
    int renderCount() const { return m_renderCount; }

    // The chart point under a widget position, if it lies in the plot area.
    std::optional<QPointF> chartPointAt(QPointF position) const;

signals:
    // The pointer is over the chart point (x, y) of the plot area; left: it is not.
    void pointHovered(double x, double y);
    void hoverLeft();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void paintOverlay(QPainter& painter) const;

    std::shared_ptr<const ChartModel> m_model;
    double m_fieldMax = 0.0;
    bool m_equalScales = false;
    ColourMap m_colours = ColourMap::Green;
    QImage m_cache;
    bool m_dirty = true;
    int m_renderCount = 0;
};
