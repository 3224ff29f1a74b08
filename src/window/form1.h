#pragma once

#include "routes/route_command.h"
#include "scene/scene.h"
#include "search/search_method.h"
#include "session/session.h"
#include "view/point_pick.h"
#include "view/scene_view.h"

#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class ChartWidget;
class NumericUpDown;
class PointNumbers;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QScrollArea;
class QSplitter;
class TradeoffDialog;

// The main window: the chart on the left, the commands and the route's numbers in
// the middle, the scene editor on the right. The run itself is the session's; the
// handlers read the controls, call the session and show what it gives back.
class Form1 : public QWidget {
    Q_OBJECT
public:
    explicit Form1(QWidget* parent = nullptr);
    ~Form1() override;

    // Picks the scene file; an empty result means the user cancelled.
    using FileChooser = std::function<QString(QWidget* parent)>;
    void setFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }
    // The seed taken at a load (default: the current time in seconds, low 32 bits).
    void setSeedSource(std::function<std::uint32_t()> seed) { m_seed = std::move(seed); }
    // Shows a warning (default: a message box).
    using Warner = std::function<void(const QString& title, const QString& text)>;
    void setWarner(Warner warner) { m_warn = std::move(warner); }

    // Loads the scene file at path as "Выбрать файл" does after its dialog; a file
    // that cannot be used is reported and leaves everything as it was.
    bool openFile(const QString& path);
    // Asked before another scene replaces this one (e.g. whether to save edits);
    // returning false keeps the scene. Default: always go on.
    void setBeforeReplace(std::function<bool()> ask) { m_beforeReplace = std::move(ask); }
    // The scene file open now (empty before a load).
    const QString& currentFile() const { return m_currentFile; }
    // Where «Выбрать файл» starts: the open scene's folder, else the folder of the last
    // scene opened in an earlier run (empty for none: the working folder).
    QString openFolder() const;
    bool saveScene(const QString& path);
    bool undo();
    bool redo();
    // The chart as PNG (or SVG when the name ends so), at the given size: the view shown
    // with its axes, colour scale and route; the editor's preview markers only if asked.
    bool exportImage(const QString& path, QSize size, bool withPreviews = false);
    // The route shown last, a line per row (CSV).
    bool exportRoute(const QString& path);
    bool hasRoute() const { return m_shown.has_value(); }
    // The words above the chart about the route on show.
    QString routeCaptionText() const;
    // How long a search runs before its progress dialog appears (default half a second).
    void setProgressDelay(int ms) { m_progressDelayMs = ms; }

    const Session& session() const { return m_session; }
    // The controls the main window's menus press or measure.
    QPushButton* loadButton() const { return button1; }
    // The buttons the route menu mirrors: the four route commands and the trade-off view.
    std::array<QPushButton*, 5> routeButtons() const { return {button2, button3, button4, button5, tradeoffButton}; }
    ChartWidget* chart() const { return chart1; }
    SearchMethod searchMethod() const;
    // The turn limit of the least radioactive route by the optimal method: the field's
    // value, none at 180° (every route turns less).
    std::optional<double> maxTurnLimit() const;
    DoseMeasure doseMeasure() const;
    // What the search fields say, read once for the session.
    SearchOptions searchOptions() const;
    // "Доза и плавность": computes the trade-off curve for the scene (on the worker
    // thread, with progress and cancel) and shows it; a picked point's route is shown
    // on the chart. Returns whether a curve is shown. The curve already shown for the
    // same scene, limits and options is shown again as it is, unless recompute.
    bool showTradeoff(bool recompute = false);
    TradeoffDialog* tradeoffDialog() const { return m_tradeoff; }
    QSize sizeHint() const override;
    const Scene& scene() const { return m_session.scene(); }
    const SceneView& view() const { return *m_view; }
    // Redraws of the scene asked for since the window was built (a load's cascade
    // asks for several and makes the last).
    int redrawCount() const { return m_redraws; }
    // Where the route reports go: the folder of the loaded scene file.
    QString reportFolder() const;

signals:
    // Something the user may want to hear of (a load, a report, an export).
    void status(const QString& message);
    // The scene, its file or what can be done with it changed.
    void stateChanged();
    // The scene file at path holds what the window shows: it was just read or written.
    void fileInStep(const QString& path);

private slots:
    void button1_Click();
    void button2_Click();
    void button3_Click();
    void button4_Click();
    void button5_Click();
    void button6_Click();
    void comboBox1_SelectedIndexChanged(int index);
    void comboBox2_SelectedIndexChanged(int index);
    void comboBox3_SelectedIndexChanged(int index);
    void numericUpDown1_ValueChanged();
    void numericUpDown2_ValueChanged();
    void numericUpDown3_ValueChanged();
    void numericUpDown4_ValueChanged();
    void numericUpDown5_ValueChanged();
    void numericUpDown6_ValueChanged();
    void checkBox1_CheckedChanged();
    void checkBox2_CheckedChanged();
    void searchMethodChanged(int index);
    void showTradeoffRoute(std::size_t index);
    void showRadiationAt(double x, double y);
    // The chart as an editor: a point pressed is selected in "Подвинуть точку", dragged
    // it moves through the move fields (one undo step a drag), the selected source's
    // rim dragged or Shift+wheel changes its radius, the context menu adds a point
    // through "Добавить".
    void selectHandle(Handle handle);
    void dragHandle(Handle handle, double x, double y, QPointF unitPixels);
    void releaseHandle(Handle handle);
    void wheelRadius(int source, int steps);
    void dragRim(int source, double distance, double unitPixels);
    void chartMenu(double x, double y, QPoint global);

private:
    // The controls both editor groups share: a kind selector, X, Y and Radius fields
    // with their captions, and the preview check box.
    struct PointGroup {
        QGroupBox* box = nullptr;
        QComboBox* kind = nullptr;
        NumericUpDown* x = nullptr;
        NumericUpDown* y = nullptr;
        NumericUpDown* r = nullptr;
        QLabel* xLabel = nullptr;
        QLabel* yLabel = nullptr;
        QLabel* rLabel = nullptr;
        QCheckBox* show = nullptr;
    };
    struct PointGroupNames {
        const char *box, *kind, *x, *y, *r, *xLabel, *yLabel, *rLabel, *show;
    };

    void InitializeComponent();
    QLayout* createCommands(QWidget* panel);
    void createAddGroup(QWidget* panel);
    void createMoveGroup(QWidget* panel);
    QLayout* createSearchMethod(QWidget* panel);
    void createViewOptions(QWidget* panel);
    void arrangeTabOrder();
    void connectHandlers();
    void updateCommandTips();
    PointGroup createPointGroup(QWidget* panel, const QString& title, const PointGroupNames& names);

    void plot();
    void showChart();
    void clearResults();
    void showMoveFieldsWithoutStoring();
    bool historyStep(bool done, const QString& message);
    void refreshPointList();
    bool report(const QString& failure, const WriteFault& fault);
    void showRoute(const RouteResult& result);
    void runCommand(RouteCommand command);
    QString number(double value) const;
    // Why a route chosen by the rows' total takes far more along its path, and what to do.
    QString pathWarningText(double pathDose, double total) const;
    // What a route on show is: its command, its method and its turn limit.
    QString routeCaption(const RouteResult& result) const;
    // The words above the chart: what is shown, or none.
    void setRouteCaption(const QString& caption);

    static Preview preview(const PointGroup& group);

public:
    // Adds a point of the kind at the chart point (x, y) as "Добавить" does, with the
    // add group's radius; returns whether it was added.
    bool addPointAt(PointKind kind, double x, double y, double unitPixels);
    // The view's commands («Вид»).
    void setEqualScales(bool equal);
    bool equalScales() const;

private:
    // The point the move fields address, from the kind and the point number selected.
    std::optional<PointRef> moveTarget() const;

    Session m_session;
    QString m_currentFile;
    std::optional<RouteResult> m_shown;  // the route on show, for export
    std::uint64_t m_shownRevision = 0;   // the scene's revision it was found at
    QString m_shownCaption;              // what it is, in words
    QLabel* m_routeCaption = nullptr;
    std::function<bool()> m_beforeReplace;
    int m_progressDelayMs = 500;
    std::shared_ptr<SceneView> m_view;
    std::shared_ptr<const Scene> m_chartScene;  // the scene the chart shows, at m_chartRevision
    std::uint64_t m_chartRevision = 0;
    int m_redraws = 0;
    // While held (a load's cascade), plot() only counts and the picture is made
    // once when the hold ends.
    int m_plotsHeld = 0;
    bool m_plotPending = false;
    QSplitter* m_splitter = nullptr;
    QScrollArea* m_panelScroll = nullptr;

    FileChooser m_chooseFile;
    std::function<std::uint32_t()> m_seed;
    Warner m_warn;

    QPushButton* button1 = nullptr;
    ChartWidget* chart1 = nullptr;
    QPushButton* button2 = nullptr;
    QLineEdit* textBox1 = nullptr;
    QListWidget* listBox1 = nullptr;
    QPushButton* button3 = nullptr;
    QPushButton* button4 = nullptr;
    QLineEdit* textBox2 = nullptr;
    QListWidget* listBox2 = nullptr;
    QLabel* label1 = nullptr;
    QLabel* label2 = nullptr;
    QLabel* label3 = nullptr;
    QPushButton* button5 = nullptr;

    // "Добавить точку": groupBox1 with comboBox1, numericUpDown1 … 3, label4 … 6,
    // checkBox1, and button6.
    PointGroup m_add;
    QPushButton* button6 = nullptr;
    // "Подвинуть точку": groupBox2 with comboBox2, numericUpDown6, 5, 4, label9, 8, 7,
    // checkBox2, and comboBox3 with label10.
    PointGroup m_move;
    QComboBox* comboBox3 = nullptr;
    PointNumbers* m_pointNumbers = nullptr;  // comboBox3's entries
    QLabel* label10 = nullptr;

    // How the route commands search ("Метод поиска"), remembered between runs, and
    // the sharpest turn of the shown route ("Наибольший поворот, °").
    QLabel* methodLabel = nullptr;
    QComboBox* methodBox = nullptr;
    QLabel* turnLabel = nullptr;
    QLineEdit* turnBox = nullptr;
    // The dose along the drawn path and its length ("Доза вдоль пути", "Длина пути").
    QLabel* pathDoseLabel = nullptr;
    QLineEdit* pathDoseBox = nullptr;
    QLabel* lengthLabel = nullptr;
    QLineEdit* lengthBox = nullptr;
    // Below them: a route chosen by the rows' total whose dose along the path is far above it.
    QLabel* pathWarning = nullptr;
    // The turn limit of the optimal least radioactive route ("Наибольший поворот не
    // более, °", remembered between runs), and the trade-off view it is marked on.
    QLabel* maxTurnLabel = nullptr;
    NumericUpDown* maxTurnBox = nullptr;
    QPushButton* tradeoffButton = nullptr;
    // Room from the walls for the optimal searches ("Отступ от стен").
    QLabel* clearanceLabel = nullptr;
    NumericUpDown* clearanceBox = nullptr;
    // What the optimal least route and the curve minimise ("Мера дозы").
    QLabel* measureLabel = nullptr;
    QComboBox* measureBox = nullptr;
    TradeoffDialog* m_tradeoff = nullptr;
    std::uint64_t m_tradeoffRevision = 0;
    // What the shown curve was computed for, so that opening it again costs nothing.
    SearchOptions m_tradeoffOptions;
    std::vector<double> m_tradeoffLimits;
    QCheckBox* equalScalesBox = nullptr;
    QCheckBox* colourMapBox = nullptr;
};

// The index a combo box has selected, or −1 when none is (also when the user has
// typed a text into it that is not the selected entry's).
int selectedIndex(const QComboBox* box);
