#pragma once

#include "view/chart_model.h"

#include <QImage>
#include <QWidget>

#include <memory>

// The scene's chart on the window. Setting a model only schedules a repaint, so a
// burst of redraws (a load redraws several times) costs one paint.
class ChartWidget : public QWidget {
    Q_OBJECT
public:
    explicit ChartWidget(QWidget* parent = nullptr);

    void setModel(std::shared_ptr<const ChartModel> model);
    const ChartModel* model() const { return m_model.get(); }

    // How many times the picture was painted anew (for checking the coalescing).
    int renderCount() const { return m_renderCount; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::shared_ptr<const ChartModel> m_model;
    QImage m_cache;
    bool m_dirty = true;
    int m_renderCount = 0;
};
