#pragma once

#include "view/chart_mapping.h"
#include "view/chart_model.h"
#include "view/chart_painter.h"

#include <QImage>
#include <QPainter>
#include <QPen>
#include <QSize>

#include <array>
#include <cstddef>
#include <optional>

// The chart's level lines (the rows): two points at one height and no markers. A run
// of them in one style closer than a few pixels would wash the chart in their colour
// and cost a line per row, so only those a few pixels apart are drawn; between the
// walls, only rows a round number apart.
class RowRules {
public:
    RowRules(const ChartMapping& map, QSize image, double scale, const ChartLayers& layers);
    // Draws s if it is a level line and says whether it is one: a series that is not
    // drawn here breaks a run.
    bool draw(QPainter& painter, const Series& s);

private:
    // Level lines in one style from one x to another, drawn as copies of one line.
    class Run {
    public:
        Run(const Series& style, const ChartMapping& map, QSize image, double scale);
        bool accepts(const Series& s) const;
        void draw(QPainter& painter, double y);
        // The same line from x0 to x1 only (chart units): the part of the copy between them.
        void drawSpan(QPainter& painter, double y, double x0, double x1);

    private:
        bool place(double y, double& base, int& quarter) const;
        const QImage& strip(int quarter);

        const Series& m_style;
        const ChartMapping& m_map;
        QSize m_image;
        QPen m_pen;
        int m_height;
        std::array<QImage, 4> m_strips;
    };

    void drawBetweenWalls(QPainter& painter, const Series& s, std::size_t row);
    void drawAcross(QPainter& painter, const Series& s);

    const ChartMapping& m_map;
    QSize m_image;
    double m_scale;
    const ChartLayers& m_layers;
    // Between the walls the rows are drawn every m_rowStep rows.
    std::size_t m_rowStep = 1;
    // The last level line drawn across the chart, while a run of them lasts.
    const Series* m_last = nullptr;
    double m_lastY = 0;
    std::optional<Run> m_run;
};
