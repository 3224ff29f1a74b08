/*
 * Shows a curve of dose against turn limit as a clickable plot and a table, lets the user pick a
 * route from it, and saves the curve as CSV or PNG. The dialog holds the curve and lends the plot
 * a pointer to it, so a new curve has to come in through the dialog's setCurve, which updates
 * plot, table and note together. Picks from the plot and the table meet in choose, which selects
 * the row, marks the point and emits routeChosen. While the curve is marked stale, picks are
 * ignored but saving still works.
 */
#include "window/tradeoff_dialog.h"
#include "window/native_path.h"

#include "routes/route_csv.h"
#include "routes/route_report.h"
#include "session/tradeoff_display.h"
#include "text/number_text.h"
#include "view/png_file.h"
#include "view/tradeoff_chart.h"
#include "words/file_words.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>

#include <QToolTip>
#include <QVBoxLayout>
#include <cmath>

#include <filesystem>

namespace {

// The decimal point is that of the application's default locale, not of a widget's own.
QString shown(double v)
{
    return QString::fromStdString(windowNumber(v, QLocale().decimalPoint().toStdString()));
}

}  // namespace

TradeoffPlot::TradeoffPlot(QWidget* parent) : QWidget(parent)
{
    // Without tracking, Qt sends move events only while a button is held, and hovering would show
    // neither the hand cursor nor the point's tooltip.
    setMouseTracking(true);
    setMinimumSize(360, 240);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

// Keeps the pointer, not a copy, so the curve must stay alive while the plot uses it. The chart
// points are worked out once here, so a curve changed in place needs another call. Null leaves a
// blank white plot. The shown point is dropped because its index belonged to the previous curve.
void TradeoffPlot::setCurve(const TradeoffCurve* curve, std::optional<double> chosenDeg)
{
    m_curve = curve;
    m_points = curve ? tradeoffChartPoints(*curve) : std::vector<TradeoffChartPoint>();
    m_chosen = chosenDeg;
    m_shown.reset();
    update();
}

void TradeoffPlot::setShown(std::optional<std::size_t> index)
{
    m_shown = index;
    update();
}

QSize TradeoffPlot::sizeHint() const
{
    return kDefaultTradeoffSize;
}

void TradeoffPlot::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (!m_curve) {
        p.fillRect(rect(), Qt::white);
        return;
    }
    // Drawn in the screen's own pixels, so that it stays sharp at any scale.
    const qreal dpr = devicePixelRatioF();
    QImage image = renderTradeoff(m_points, m_chosen, (QSizeF(size()) * dpr).toSize(), m_shown, dpr);
    // The image has more pixels than the widget has units; the ratio makes the painter scale it
    // back. A 400×300 widget at ratio 1.5 renders 600×450 pixels and still covers 400×300; without
    // this line it would be drawn too large and cut off.
    image.setDevicePixelRatio(dpr);
    p.drawImage(QPoint(0, 0), image);
}

// The size and ratio must be the ones paintEvent renders with, or hits would drift from the drawn
// points. At ratio 2 a pointer at (100, 50) is looked up at (200, 100).
std::optional<std::size_t> TradeoffPlot::pointAt(QPointF position) const
{
    if (!m_curve)
        return std::nullopt;
    const qreal dpr = devicePixelRatioF();
    return tradeoffPointAt(m_points, (QSizeF(size()) * dpr).toSize(), position * dpr, dpr);
}

void TradeoffPlot::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        if (const auto k = pointAt(event->position()))
            emit pointClicked(*k);
    QWidget::mousePressEvent(event);
}

void TradeoffPlot::mouseMoveEvent(QMouseEvent* event)
{
    const auto k = pointAt(event->position());
    setCursor(k && isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (k) {
        const TradeoffPoint& p = m_curve->points[*k];
        QToolTip::showText(
            event->globalPosition().toPoint(),
            QStringLiteral("Поворот не более %1°: доза %2, наибольший поворот %3°. "
                           "Щёлкните, чтобы показать путь.")
                .arg(shown(p.maxTurnDeg), shown(curveDose(*m_curve, *p.found)), shown(p.found->sharpestTurnDeg)),
            this);
    } else {
        // Otherwise the last point's tooltip could linger while the pointer is already over empty
        // plot.
        QToolTip::hideText();
    }
    QWidget::mouseMoveEvent(event);
}

// The exports reach the save prompt and the warning box only through the two callables
// m_chooseSave and m_warn. The widgets are created before setUpTable, arrange and
// connectPicksAndSaves, which use them.
TradeoffDialog::TradeoffDialog(QWidget* parent)
    : QDialog(parent)
    , m_plot(new TradeoffPlot(this))
    , m_table(new QTableWidget(this))
    , m_note(new QLabel(this))
    , m_saveCsv(new QPushButton(QStringLiteral("Сохранить CSV…"), this))
    , m_savePng(new QPushButton(QStringLiteral("Сохранить PNG…"), this))
    , m_chooseSave([this](const QString& title, const QString& suggested, const QString& filter) {
        return QFileDialog::getSaveFileName(this, title, suggested, filter);
    })
    , m_warn([this](const QString& title, const QString& text) { QMessageBox::warning(this, title, text); })
{
    setWindowTitle(QStringLiteral("Доза и плавность"));
    setObjectName("tradeoffDialog");
    m_plot->setObjectName("tradeoffPlot");
    m_plot->setToolTip(QStringLiteral("Наименьшая доза на пути, который нигде не поворачивает круче предела. "
                                      "Щёлкните по точке, чтобы показать её путь на сцене."));
    setUpTable();
    m_note->setObjectName("tradeoffNote");
    m_note->setWordWrap(true);
    m_saveCsv->setObjectName("tradeoffSaveCsv");
    m_savePng->setObjectName("tradeoffSavePng");
    auto* recompute = new QPushButton(QStringLiteral("Пересчитать"), this);
    recompute->setObjectName("tradeoffRecompute");
    recompute->setToolTip(QStringLiteral("Построить кривую заново для сцены, как она сейчас, и предела из поля "
                                         "«Наибольший поворот не более, °»"));
    QDialogButtonBox* buttons = arrange(recompute);

    // The standard Close button has the reject role, so it arrives as rejected rather than through
    // a connection to the button itself.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(recompute, &QPushButton::clicked, this, &TradeoffDialog::recomputeRequested);
    connectPicksAndSaves();
    resize(QSize(800, 720));
    updateNote();
}

// A row a point, read only, picked whole; tall enough for five rows.
void TradeoffDialog::setUpTable()
{
    m_table->setObjectName("tradeoffTable");
    // The dose a walker takes first, the rows' total beside it, whichever the curve minimised.
    m_table->setColumnCount(6);
    // Short heads, so that six columns of long numbers fit; the tooltips say the rest.
    m_table->setHorizontalHeaderLabels({QStringLiteral("Предел, °"), QStringLiteral("Доза вдоль пути"),
                                        QStringLiteral("Сумма по строкам"), QStringLiteral("Поворот, °"),
                                        QStringLiteral("Не меньше"), QStringLiteral("Зазор, %")});
    m_table->horizontalHeaderItem(0)->setToolTip(QStringLiteral("Наибольший поворот не более, °"));
    m_table->horizontalHeaderItem(3)->setToolTip(QStringLiteral("Наибольший поворот найденного пути, °"));
    m_table->horizontalHeaderItem(1)->setToolTip(QStringLiteral("Интеграл радиации по всей длине нарисованного пути"));
    m_table->horizontalHeaderItem(2)->setToolTip(QStringLiteral("Сумма |радиации| в точках строк"));
    m_table->horizontalHeaderItem(4)->setToolTip(QStringLiteral(
        "Ни один путь с этим ограничением поворота не набирает меньшей дозы той меры, по которой построена кривая; "
        "«—», где границы нет"));
    m_table->horizontalHeaderItem(5)->setToolTip(QStringLiteral(
        "Насколько доза найденного пути выше границы, в процентах от дозы; 0 — путь доказанно наименьший"));
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_table->verticalHeader()->setVisible(false);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    // The vertical header is hidden but still holds the default row height. With a 24-pixel header
    // and 30-pixel rows this gives 24 + 150 + 4 = 178.
    m_table->setMinimumHeight(m_table->horizontalHeader()->sizeHint().height() +
                              5 * m_table->verticalHeader()->defaultSectionSize() + 4);
}

// The picture over the table (sharing the height as 3 : 1), the note, and the buttons
// below; returns the button box.
QDialogButtonBox* TradeoffDialog::arrange(QPushButton* recompute)
{
    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(m_plot);
    split->addWidget(m_table);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // Buttons with the action role emit neither accepted nor rejected, so recomputing and saving
    // leave the dialog open.
    buttons->addButton(recompute, QDialogButtonBox::ActionRole);
    buttons->addButton(m_saveCsv, QDialogButtonBox::ActionRole);
    buttons->addButton(m_savePng, QDialogButtonBox::ActionRole);
    auto* layout = new QVBoxLayout(this);
    // Only the splitter stretches: extra height goes to the plot and the table, while the note and
    // the buttons take what they need.
    layout->addWidget(split, 1);
    layout->addWidget(m_note);
    layout->addWidget(buttons);
    return buttons;
}

void TradeoffDialog::connectPicksAndSaves()
{
    connect(m_plot, &TradeoffPlot::pointClicked, this, &TradeoffDialog::choose);
    // The row number serves directly as the point's index, because fillTable adds one row per
    // point in the curve's order.
    connect(m_table, &QTableWidget::cellClicked, this, [this](int row, int) { choose(static_cast<std::size_t>(row)); });
    // Moving through the table with the keys picks too; the first current cell a
    // table takes when it gets the focus does not.
    connect(m_table, &QTableWidget::currentCellChanged, this, [this](int row, int, int previous, int) {
        // A row of -1 means no current cell, and equal rows mean the move went along the columns,
        // which picks nothing new.
        if (row >= 0 && previous >= 0 && row != previous && m_table->hasFocus())
            choose(static_cast<std::size_t>(row));
    });
    connect(m_saveCsv, &QPushButton::clicked, this, [this] {
        const QString path = m_chooseSave(QStringLiteral("Сохранить кривую"), suggestedName(QStringLiteral(".csv")),
                                          QStringLiteral("CSV (*.csv);;Все файлы (*)"));
        // An empty path means the prompt was cancelled.
        if (!path.isEmpty())
            exportCsv(path);
    });
    connect(m_savePng, &QPushButton::clicked, this, [this] {
        const QString path = m_chooseSave(QStringLiteral("Сохранить рисунок кривой"),
                                          suggestedName(QStringLiteral(".png")), QStringLiteral("PNG (*.png)"));
        if (!path.isEmpty())
            exportPng(path);
    });
}

// The curve is stored before anything is refreshed, since the plot is given the address of the
// stored copy and the table and note read it too. Changing m_curve elsewhere would leave the
// plot's chart points out of step with it.
void TradeoffDialog::setCurve(TradeoffCurve curve, std::optional<double> chosenDeg)
{
    m_curve = std::move(curve);
    m_chosen = chosenDeg;
    m_stale = false;
    m_plot->setCurve(&*m_curve, m_chosen);
    fillTable();
    updateNote();
}

void TradeoffDialog::setStale(bool stale)
{
    if (m_stale == stale)
        return;
    m_stale = stale;
    m_plot->setEnabled(!stale);
    m_table->setEnabled(!stale);
    // Only the plot's mark is dropped; the table's selection stays. Lifting the stale state does
    // not bring the mark back, the next pick does.
    if (stale)
        m_plot->setShown(std::nullopt);
    updateNote();
}

// Does nothing for a stale or absent curve, an index past the end, or a point without a route, so
// receivers of routeChosen get only indexes of points that have one. A negative row turned into
// size_t becomes huge and fails the range check as well.
void TradeoffDialog::choose(std::size_t index)
{
    if (m_stale || !m_curve || index >= m_curve->points.size() || !m_curve->points[index].found)
        return;
    {
        // Selecting a row moves the current cell. With the focus in the table that signal would
        // call choose again and emit routeChosen twice; the blocker silences the table's own
        // signals while its selection still changes.
        const QSignalBlocker quiet(m_table);
        m_table->selectRow(static_cast<int>(index));
    }
    m_plot->setShown(index);
    emit routeChosen(index);
}

void TradeoffDialog::fillTable()
{
    // Removing rows can move the current cell, and a refill must not pass for the user picking a
    // route.
    const QSignalBlocker quiet(m_table);
    m_table->clearContents();
    m_table->setRowCount(m_curve ? static_cast<int>(m_curve->points.size()) : 0);
    if (!m_curve)
        return;
    for (std::size_t k = 0; k < m_curve->points.size(); ++k) {
        const TradeoffPoint& p = m_curve->points[k];
        const int row = static_cast<int>(k);
        m_table->setItem(row, 0, new QTableWidgetItem(shown(p.maxTurnDeg)));
        // A point without a route keeps its row, so that rows and point indexes stay in step; its
        // dose, turn and gap cells are left empty.
        m_table->setItem(row, 1, new QTableWidgetItem(p.found ? shown(p.found->pathDose) : QStringLiteral("нет пути")));
        m_table->setItem(row, 2, new QTableWidgetItem(p.found ? shown(p.found->total) : QString()));
        m_table->setItem(row, 3, new QTableWidgetItem(p.found ? shown(p.found->sharpestTurnDeg) : QString()));
        // No bound is a dash; a bound of +∞ (no route keeps the limit) is one.
        const bool bounded = !std::isnan(p.lowerBound);
        // NaN has to be tested first: isfinite is false for it too, so a missing bound would
        // otherwise be shown as ∞.
        m_table->setItem(row, 4,
                         new QTableWidgetItem(!bounded                      ? QStringLiteral("—")
                                              : std::isfinite(p.lowerBound) ? shown(p.lowerBound)
                                                                            : QStringLiteral("∞")));
        // boundGap gives a fraction, written here in percent: 0.25 shows as 25. The cell stays
        // empty unless the point has both a route and a bound.
        m_table->setItem(row, 5,
                         new QTableWidgetItem(p.found && bounded
                                                  ? shown(100 * boundGap(curveDose(*m_curve, *p.found), p.lowerBound))
                                                  : QString()));
    }
}

// Rebuilds the whole note from m_curve and m_stale and sets the save buttons, so it has to run
// after either of them changes. Without a curve the note is empty and saving is off.
void TradeoffDialog::updateNote()
{
    m_saveCsv->setEnabled(m_curve.has_value());
    m_savePng->setEnabled(m_curve.has_value());
    if (!m_curve) {
        m_note->setText(QString());
        return;
    }
    QString text;
    // The tags make QLabel take the whole note as rich text, so the pieces added after this one
    // must not contain bare angle brackets that could read as markup.
    if (m_stale)
        text = QStringLiteral("<b>Сцена изменилась после расчёта: кривая устарела, её пути не показываются. "
                              "Нажмите «Пересчитать».</b><br>");
    const double smallest = m_curve->smallestFeasibleDeg;
    // Zero stands for a straight route, which turns nowhere and so keeps any limit; a positive
    // value is the turn of the smoothest route found.
    text += smallest > 0 ? QStringLiteral("Самый плавный найденный путь поворачивает на %1°; при пределах в серой "
                                          "полосе путь не найден. ")
                               .arg(shown(smallest))
                         : QStringLiteral("В коридор помещается прямая: путь есть при любом пределе. ");
    // Three significant digits are enough for steps and bounds: 0.012345 becomes 0.0123, with the
    // widget locale's decimal point.
    const auto rough = [this](double v) { return locale().toString(v, 'g', 3); };
    text += QStringLiteral("Поиск точен на сетке с шагом %1, затем уточняет путь локально.")
                .arg(rough(m_curve->latticeSpacing));
    if (const auto promise = tradeoffGuarantee(*m_curve))
        text += QStringLiteral(" Найденная доза не больше наименьшей при пределе, меньшем на %1°, плюс %2 "
                               "(без источников отрицательного радиуса).")
                    .arg(rough(promise->slackDeg), rough(promise->totalBound));
    text += m_curve->measure == DoseMeasure::Path
                ? QStringLiteral(" Доза — доза вдоль пути: интеграл радиации по всей длине нарисованного пути.")
                : QStringLiteral(" Доза — сумма |радиации| по строкам.");
    {
        // The bound: where it meets the route, the route is proven least.
        int proven = 0, bounded = 0;
        // Only points with both a route and a bound count. A gap below 1e-9 is taken as proven,
        // since rounding can keep equal doses from comparing equal: eight such points, three of
        // them with no gap, read as «3 из 8». The widest gap is a fraction, multiplied by 100 for
        // the text.
        double widest = 0.0;
        for (const TradeoffPoint& p : m_curve->points)
            if (p.found && !std::isnan(p.lowerBound)) {
                ++bounded;
                const double gap = boundGap(curveDose(*m_curve, *p.found), p.lowerBound);
                proven += gap < 1e-9 ? 1 : 0;
                widest = std::max(widest, gap);
            }
        if (bounded > 0) {
            text += QStringLiteral(" Закрашенная полоса — от нижней границы (ни один путь с этим пределом не "
                                   "набирает меньше) до найденного пути; доказанно наименьших: %1 из %2.")
                        .arg(proven)
                        .arg(bounded);
            // By the path one bound holds for every limit: it says nothing of the turns.
            if (m_curve->measure == DoseMeasure::Path)
                text += QStringLiteral(" Граница по пути одна для всех пределов (она не учитывает повороты) и "
                                       "груба: зазор до %1 %.")
                            .arg(rough(100 * widest));
        }
    }
    m_note->setText(text);
}

// Puts the file beside the scene and drops only the last suffix of its name: "walk.v2.txt"
// suggests "walk.v2 — доза и плавность.csv" in the same folder. With no scene file it is a bare
// name without a folder.
QString TradeoffDialog::suggestedName(const QString& suffix) const
{
    const QString name = QStringLiteral("доза и плавность") + suffix;
    if (m_sceneFile.isEmpty())
        return name;
    const QFileInfo scene(m_sceneFile);
    return scene.absoluteDir().filePath(scene.completeBaseName() + QStringLiteral(" — ") + name);
}

// Returns false both when there is no curve, silently, and when writing fails, after a warning
// with the path and the reason.
bool TradeoffDialog::exportCsv(const QString& path)
{
    if (!m_curve)
        return false;
    const WriteFault error = writeFileReplacing(nativePath(path), formatTradeoffCsv(*m_curve));
    if (error) {
        m_warn(QStringLiteral("Кривая не сохранена"),
               QStringLiteral("Не удалось записать «%1»:\n%2")
                   .arg(QDir::toNativeSeparators(path), QString::fromStdString(writeFaultText(error))));
        return false;
    }
    return true;
}

bool TradeoffDialog::exportPng(const QString& path)
{
    if (!m_curve)
        return false;
    // Draws the curve afresh, leaving size, scale and shown point to renderTradeoff's defaults, so
    // the picture does not depend on the window's size or on the route picked; the chosen limit is
    // still passed.
    const WriteFault error = writePng(renderTradeoff(tradeoffChartPoints(*m_curve), m_chosen), nativePath(path));
    if (error) {
        m_warn(QStringLiteral("Рисунок не сохранён"),
               QStringLiteral("Не удалось записать «%1»:\n%2")
                   .arg(QDir::toNativeSeparators(path), QString::fromStdString(writeFaultText(error))));
        return false;
    }
    return true;
}
