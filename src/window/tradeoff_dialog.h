#pragma once

#include "search/search_results.h"
#include "view/tradeoff_points.h"

#include <QDialog>
#include <QWidget>

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

class QDialogButtonBox;
class QLabel;
class QPushButton;
class QTableWidget;

// The trade-off curve drawn by the chart painter at the widget's size; a click on a
// point picks it.
class TradeoffPlot : public QWidget {
    Q_OBJECT
public:
    explicit TradeoffPlot(QWidget* parent = nullptr);
    void setCurve(const TradeoffCurve* curve, std::optional<double> chosenDeg);
    void setShown(std::optional<std::size_t> index);
    QSize sizeHint() const override;

signals:
    void pointClicked(std::size_t index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    std::optional<std::size_t> pointAt(QPointF position) const;

    const TradeoffCurve* m_curve = nullptr;    // for the tooltip's numbers
    std::vector<TradeoffChartPoint> m_points;  // what the picture draws of it
    std::optional<double> m_chosen;
    std::optional<std::size_t> m_shown;
};

// "Доза и плавность": the least dose under each turn limit, as a picture and a table.
// Picking a point (on the picture or in the table) asks for its route to be shown;
// the curve can be saved as CSV or PNG, and computed anew.
class TradeoffDialog : public QDialog {
    Q_OBJECT
public:
    explicit TradeoffDialog(QWidget* parent = nullptr);

    void setCurve(TradeoffCurve curve, std::optional<double> chosenDeg);
    const std::optional<TradeoffCurve>& curve() const { return m_curve; }
    // The scene has changed since the curve was computed: its routes are no longer
    // offered, and the dialog says so until the curve is computed anew.
    void setStale(bool stale);
    bool stale() const { return m_stale; }

    // Writes the curve; a failure is reported through the warner. Returns whether written.
    bool exportCsv(const QString& path);
    bool exportPng(const QString& path);

    using SaveChooser = std::function<QString(const QString& title, const QString& suggested, const QString& filter)>;
    void setSaveChooser(SaveChooser chooser) { m_chooseSave = std::move(chooser); }
    // The scene's file: the exports are offered beside it, named after it; none, a bare name.
    void setSceneFile(const QString& path) { m_sceneFile = path; }
    QString suggestedName(const QString& suffix) const;
    using Warner = std::function<void(const QString& title, const QString& text)>;
    void setWarner(Warner warner) { m_warn = std::move(warner); }

signals:
    // The point at index of the curve was picked.
    void routeChosen(std::size_t index);
    void recomputeRequested();

private:
    void setUpTable();
    QDialogButtonBox* arrange(QPushButton* recompute);
    void connectPicksAndSaves();
    void choose(std::size_t index);
    void fillTable();
    void updateNote();

    std::optional<TradeoffCurve> m_curve;
    std::optional<double> m_chosen;
    bool m_stale = false;
    TradeoffPlot* m_plot;
    QTableWidget* m_table;
    QLabel* m_note;
    QPushButton* m_saveCsv;
    QPushButton* m_savePng;
    SaveChooser m_chooseSave;
    QString m_sceneFile;
    Warner m_warn;
};
