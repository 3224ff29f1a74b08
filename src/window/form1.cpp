#include "window/form1.h"

#include "common/errors.h"
#include "routes/route_csv.h"
#include "routes/route_report.h"
#include "scene/scene_file.h"
#include "text/number_text.h"
#include "view/chart_export.h"
#include "view/chart_painter.h"
#include "view/chart_widget.h"
#include "view/png_file.h"
#include "view/view_transform.h"
#include "window/native_path.h"
#include "window/numeric_up_down.h"
#include "window/point_numbers.h"
#include "window/search_progress.h"
#include "window/search_words.h"
#include "window/tradeoff_dialog.h"
#include "window/window_settings.h"
#include "words/file_words.h"
#include "words/scene_words.h"

#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSettings>
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <new>

// Below this share of the whole view's width a corridor opens fitted to itself.
constexpr double kSliverShare = 0.02;

int selectedIndex(const QComboBox* box)
{
    const int index = box->currentIndex();
    if (index < 0)
        return -1;
    if (box->isEditable() && box->currentText() != box->itemText(index))
        return -1;
    return index;
}

Form1::Form1(QWidget* parent)
    : QWidget(parent)
    , m_view(std::make_shared<SceneView>())
    , m_chooseFile([this](QWidget* owner) {
        return QFileDialog::getOpenFileName(owner, QStringLiteral("Выберите файл сцены"), openFolder(),
                                            QStringLiteral("Сцены (*.txt);;Все файлы (*)"));
    })
    , m_seed([] { return static_cast<std::uint32_t>(QDateTime::currentSecsSinceEpoch()); })
    , m_warn([this](const QString& title, const QString& text) { QMessageBox::warning(this, title, text); })
{
    InitializeComponent();
}

Form1::~Form1() = default;

QString Form1::reportFolder() const
{
    return fromNativePath(m_session.reportFolder());
}

QString Form1::number(double value) const
{
    return QString::fromStdString(windowNumber(value, locale().decimalPoint().toStdString()));
}

// The chart shares the composed view; it repaints once the event loop runs.
void Form1::showChart()
{
    // A zoomed view samples the scene anew; it gets a copy only when the scene changed.
    if (!m_chartScene || m_chartRevision != m_session.revision() || !m_session.loaded()) {
        m_chartScene = m_session.loaded() ? std::make_shared<const Scene>(m_session.scene()) : nullptr;
        m_chartRevision = m_session.revision();
        chart1->setScene(m_chartScene);
    }
    chart1->setEditable(m_session.loaded());
    chart1->setFieldMax(m_view->fieldMax);
    chart1->setModel(std::shared_ptr<const ChartModel>(m_view, &m_view->chart));
}

void Form1::plot()
{
    if (m_plotsHeld > 0) {
        ++m_redraws;
        m_plotPending = true;
        return;
    }
    m_plotPending = false;
    m_view = std::make_shared<SceneView>(::plot(m_session.scene(), preview(m_add), preview(m_move)));
    // The route on show stays on the chart while the scene is as it was found on; once
    // the scene changes its line and its numbers go together.
    if (m_shown && m_shownRevision == m_session.revision()) {
        addRouteSeries(*m_view, routeSeriesName(m_shown->command), m_shown->route, Scene::P);
    } else if (m_shown) {
        const QString was = m_shownCaption;
        clearResults();
        setRouteCaption(QStringLiteral("Маршрут снят (сцена изменена): %1").arg(was));
    }
    if (m_tradeoff)
        m_tradeoff->setStale(m_tradeoffRevision != m_session.revision());
    showChart();
    ++m_redraws;
}

void Form1::button1_Click()
{
    if (m_beforeReplace && m_session.loaded() && !m_beforeReplace())
        return;
    const QString path = m_chooseFile(this);
    if (path.isEmpty())
        return;  // cancelled: nothing changes
    openFile(path);
}

QString Form1::openFolder() const
{
    if (!m_currentFile.isEmpty())
        return QFileInfo(m_currentFile).absolutePath();
    const QString last =
        QSettings(kSettingsOrganization, kSettingsApplication).value(kSettingsOpenFolderKey).toString();
    return !last.isEmpty() && QFileInfo(last).isDir() ? last : QString();
}

bool Form1::openFile(const QString& path)
{
    try {
        // A large scene takes a while to read: the window shows how far it is and
        // may stop it; the session takes the scene only once it is read whole.
        SearchProgress progress(this, QStringLiteral("Загружаем сцену…"), m_progressDelayMs);
        const std::uint32_t seed = m_seed();
        progress.run([&] {
            m_session.load(nativePath(path), QDir::toNativeSeparators(path).toStdString(), seed, progress.callback());
        });
    } catch (const SearchCancelled&) {
        emit status(QStringLiteral("Загрузка «%1» отменена; ничего не изменилось").arg(QFileInfo(path).fileName()));
        return false;
    } catch (const SceneFileError& e) {
        m_warn(QStringLiteral("Трассомер"),
               QStringLiteral("Сцена не загружена.\n\n") + QString::fromStdString(sceneFileErrorText(e)));
        return false;
    } catch (const std::bad_alloc&) {
        m_warn(QStringLiteral("Трассомер"), QStringLiteral("Сцена не загружена: не хватило памяти."));
        return false;
    }
    m_currentFile = QFileInfo(path).absoluteFilePath();
    QSettings(kSettingsOrganization, kSettingsApplication)
        .setValue(kSettingsOpenFolderKey, QFileInfo(m_currentFile).absolutePath());
    emit fileInStep(m_currentFile);
    m_chartScene.reset();  // a new scene, whatever its revision
    chart1->showWholeView();

    // The load's cascade asks for a redraw at every step; on a scene of a million
    // sources each costs a second, and only the last is ever seen.
    ++m_plotsHeld;
    m_add.box->setEnabled(true);
    m_move.box->setEnabled(true);
    // "Выбрать файл" stays enabled: another scene can be opened at any time.
    for (const auto& [button, command] :
         {std::pair{button2, RouteCommand::Random}, std::pair{button3, RouteCommand::Inverse},
          std::pair{button4, RouteCommand::Smooth}, std::pair{button5, RouteCommand::Least}})
        button->setEnabled(m_session.commandAvailable(command));
    updateCommandTips();
    clearResults();
    plot();
    // Both kind selectors start a load unselected, so that selecting the first kind
    // runs its cascade on every load, as on the first.
    for (QComboBox* kind : {m_add.kind, m_move.kind}) {
        const QSignalBlocker blocker(kind);
        kind->setCurrentIndex(-1);
    }
    m_add.kind->setCurrentIndex(0);
    m_move.kind->setCurrentIndex(0);
    button2->setFocus();  // the first route command
    if (--m_plotsHeld == 0 && m_plotPending) {
        --m_redraws;  // the held redraw is the one made now
        plot();
    }
    // A corridor that would be a sliver of the whole view (a long one: 100 000 rows
    // in a square of 100 000) opens fitted to its width, as «По коридору» shows it,
    // at its first rows, where a route starts.
    {
        const AxisRange whole = chart1->shownAxes();
        const XSpan corridor = corridorSpan(m_session.scene());
        if (corridor.hi - corridor.lo < kSliverShare * (whole.xMax - whole.xMin))
            chart1->fitCorridorAt(1.0);
    }
    const Scene& s = m_session.scene();
    emit status(QStringLiteral("Загружена сцена «%1»: строк %2, источников %3%4")
                    .arg(QFileInfo(path).fileName())
                    .arg(s.N + 1)
                    .arg(s.M())
                    .arg(s.hasMeasurements() ? QStringLiteral(", с замерами") : QString()));
    emit stateChanged();
    return true;
}

void Form1::clearResults()
{
    listBox1->clear();
    listBox2->clear();
    textBox1->clear();
    textBox2->clear();
    turnBox->clear();
    pathDoseBox->clear();
    lengthBox->clear();
    pathWarning->clear();
    pathWarning->setVisible(false);
    m_shown.reset();
    m_shownCaption.clear();
    setRouteCaption({});
}

void Form1::setRouteCaption(const QString& caption)
{
    m_routeCaption->setText(caption.isEmpty() ? QStringLiteral("Маршрут не показан") : caption);
}

QString Form1::routeCaptionText() const
{
    return m_routeCaption->text();
}

bool Form1::report(const QString& failure, const WriteFault& fault)
{
    if (!fault)
        return true;
    m_warn(QStringLiteral("Трассомер"),
           failure + QStringLiteral(":\n") + QString::fromStdString(writeFaultText(fault)));
    return false;
}

bool Form1::saveScene(const QString& path)
{
    if (!m_session.loaded())
        return false;
    const QString file = QDir::toNativeSeparators(path);
    if (!report(QStringLiteral("Сцена не сохранена в «%1»").arg(file), m_session.saveScene(nativePath(path))))
        return false;
    m_currentFile = QFileInfo(path).absoluteFilePath();
    emit fileInStep(m_currentFile);
    emit status(QStringLiteral("Сцена сохранена в «%1»").arg(file));
    emit stateChanged();
    return true;
}

bool Form1::undo()
{
    return historyStep(m_session.undo(), QStringLiteral("Изменение отменено"));
}

bool Form1::redo()
{
    return historyStep(m_session.redo(), QStringLiteral("Изменение повторено"));
}

bool Form1::historyStep(bool done, const QString& message)
{
    if (!done)
        return false;
    showMoveFieldsWithoutStoring();
    plot();
    emit status(message);
    emit stateChanged();
    return true;
}

// After an undo or a redo the move group shows the selected point as it is now: the
// list follows the number of points, and the fields take the point's values without
// storing them back (which would round them to the fields' 15 digits).
void Form1::showMoveFieldsWithoutStoring()
{
    refreshPointList();
    const auto target = moveTarget();
    if (!target || !m_session.addresses(*target))
        return;
    const MoveFields fields = m_session.fieldsOf(*target);
    for (NumericUpDown* f : {m_move.x, m_move.y, m_move.r}) {
        const QSignalBlocker blocker(f);
        f->setValue(f == m_move.x ? fields.x : f == m_move.y ? fields.y : fields.r);
    }
    m_session.setMoveFields(fields);
}

// The point list follows the number of points of the selected kind, keeping the
// selected number where it still exists; nothing is selected anew.
void Form1::refreshPointList()
{
    const auto kind = pointKindAt(selectedIndex(m_move.kind));
    if (!kind)
        return;
    const int count = m_session.pointCount(*kind);
    if (comboBox3->count() == count)
        return;
    const QSignalBlocker blocker(comboBox3);
    const int selected = comboBox3->currentIndex();
    m_pointNumbers->setCount(count);
    comboBox3->setCurrentIndex(std::min(selected, count - 1));
}

bool Form1::exportImage(const QString& path, QSize size, bool withPreviews)
{
    // The scene as shown, with the route on show, and the previews only when asked.
    SceneView view = withPreviews ? *m_view : ::plot(m_session.scene());
    if (!withPreviews && m_shown && m_shownRevision == m_session.revision())
        addRouteSeries(view, routeSeriesName(m_shown->command), m_shown->route, Scene::P);
    ScenePicture picture;
    picture.view = &view;
    picture.scene = &m_session.scene();
    picture.axes = chart1->zoom().value_or(view.chart.axes);
    if (chart1->equalScales()) {
        const QRectF area = plotArea(size);
        picture.axes = equalScaled(picture.axes, area.width(), area.height());
    }
    // A zoomed view is sampled again at the picture's own resolution.
    picture.region = chart1->zoom() && m_session.loaded();
    picture.colours = chart1->colourMap();
    picture.font = font();
    WriteFault error;
    if (path.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive)) {
        const QByteArray bytes = svgOfScene(picture, size, QStringLiteral("Трассомер"));
        error = writeFileReplacing(nativePath(path), std::string_view(bytes.constData(), bytes.size()));
    } else {
        error = writePng(renderScenePicture(picture, size), nativePath(path));
        if (error.code == WriteFault::Code::NotEncoded)
            return report(QStringLiteral("Изображение не сохранено"), error);
    }
    const QString file = QDir::toNativeSeparators(path);
    if (!report(QStringLiteral("Изображение не сохранено в «%1»").arg(file), error))
        return false;
    emit status(QStringLiteral("Изображение сохранено в «%1»").arg(file));
    return true;
}

bool Form1::exportRoute(const QString& path)
{
    if (!m_shown)
        return false;
    const QString file = QDir::toNativeSeparators(path);
    if (!report(QStringLiteral("Маршрут не сохранён в «%1»").arg(file),
                writeFileReplacing(nativePath(path), formatRouteCsv(m_session.scene(), *m_shown))))
        return false;
    emit status(QStringLiteral("Маршрут сохранён в «%1»").arg(file));
    return true;
}

void Form1::showRoute(const RouteResult& result)
{
    m_shown.reset();
    plot();
    listBox1->clear();
    listBox2->clear();
    addRouteSeries(*m_view, routeSeriesName(result.command), result.route, Scene::P);
    showChart();
    const RouteSummary& s = result.summary;
    for (const double v : s.radiation)
        listBox1->addItem(number(v));
    textBox1->setText(number(s.total));
    if (s.smoothness)
        textBox2->setText(number(*s.smoothness));
    for (const double c : s.cosines)
        listBox2->addItem(number(c));
    turnBox->setText(number(s.sharpestTurnDeg));
    pathDoseBox->setText(number(s.pathDose));
    lengthBox->setText(number(s.length));
    const bool crosses = rowsRouteCrossesBetweenRows(result);
    pathWarning->setText(crosses ? pathWarningText(s.pathDose, s.total) : QString());
    pathWarning->setVisible(crosses);
    m_shown = result;
    m_shownRevision = m_session.revision();
    m_shownCaption = routeCaption(result);
    setRouteCaption(QStringLiteral("Показан: %1").arg(m_shownCaption));
}

SearchMethod Form1::searchMethod() const
{
    return methodAtIndex(methodBox->currentIndex());
}

// The pointer over the chart: where it is, on which row, and the radiation there.
void Form1::showRadiationAt(double x, double y)
{
    if (!m_session.loaded())
        return;
    const std::optional<long> row = m_session.rowAt(y);
    const QString onRow = row ? QStringLiteral(" (строка %1)").arg(*row) : QString();
    emit status(QStringLiteral("x = %1, y = %2%3; радиация %4")
                    .arg(number(x), number(-y), onRow, number(m_session.radiationAt(x, y))));
}

void Form1::searchMethodChanged(int index)
{
    QSettings(kSettingsOrganization, kSettingsApplication).setValue(kSettingsMethodKey, index);
    updateCommandTips();
}

DoseMeasure Form1::doseMeasure() const
{
    return measureBox->currentIndex() == 1 ? DoseMeasure::Path : DoseMeasure::Rows;
}

std::optional<double> Form1::maxTurnLimit() const
{
    return limitOrNone(maxTurnBox->valueAsDouble());
}

SearchOptions Form1::searchOptions() const
{
    SearchOptions options;
    options.method = searchMethod();
    options.maxTurnDeg = maxTurnLimit();
    options.clearance = clearanceBox->valueAsDouble();
    options.measure = doseMeasure();
    return options;
}

bool Form1::showTradeoff(bool recompute)
{
    if (!m_session.loaded())
        return false;
    const std::optional<double> chosen = maxTurnLimit().value_or(kLargestTurnLimitDeg);
    const std::vector<double> limits = limitsWith(kDefaultTurnLimits, chosen);
    if (!recompute && m_tradeoff && m_tradeoff->curve() && m_tradeoffRevision == m_session.revision() &&
        m_tradeoffOptions == searchOptions() && m_tradeoffLimits == limits) {
        m_tradeoff->show();
        m_tradeoff->raise();
        m_tradeoff->activateWindow();
        emit status(QStringLiteral("Кривая «доза и плавность» та же: сцена и поля не менялись"));
        return true;
    }
    TradeoffCurve curve;
    m_session.setSearchOptions(searchOptions());
    try {
        SearchProgress progress(this, QStringLiteral("Строим кривую «доза и плавность»…"), m_progressDelayMs);
        progress.run([&] { curve = m_session.tradeoff(limits, progress.callback()); });
    } catch (const SearchCancelled&) {
        emit status(QStringLiteral("Расчёт кривой отменён; ничего не изменилось"));
        return false;
    } catch (const std::runtime_error& e) {
        const std::optional<QString> why = searchFailureText(e, locale().decimalPoint());
        if (!why)
            throw;
        m_warn(QStringLiteral("Кривая не построена"), *why);
        return false;
    } catch (const std::bad_alloc&) {
        m_warn(QStringLiteral("Кривая не построена"),
               QStringLiteral("Не хватило памяти. Возьмите меньше пределов поворота или сцену поменьше."));
        return false;
    }
    if (!m_tradeoff) {
        m_tradeoff = new TradeoffDialog(this);
        m_tradeoff->setWarner(m_warn);
        connect(m_tradeoff, &TradeoffDialog::routeChosen, this, &Form1::showTradeoffRoute);
        connect(m_tradeoff, &TradeoffDialog::recomputeRequested, this, [this] { showTradeoff(true); });
    }
    m_tradeoff->setSceneFile(m_currentFile);
    m_tradeoff->setCurve(std::move(curve), chosen);
    m_tradeoffRevision = m_session.revision();
    m_tradeoffOptions = searchOptions();
    m_tradeoffLimits = limits;
    m_tradeoff->show();
    m_tradeoff->raise();
    m_tradeoff->activateWindow();
    return true;
}

// A point of the curve: its route on the chart with its numbers, as the least
// radioactive route under that limit would show. Nothing is kept or written.
void Form1::showTradeoffRoute(std::size_t index)
{
    if (!m_tradeoff || !m_tradeoff->curve() || m_tradeoffRevision != m_session.revision())
        return;
    const TradeoffPoint& p = m_tradeoff->curve()->points.at(index);
    if (!p.found)
        return;
    RouteResult result = m_session.describeRoute(RouteCommand::Least, SearchMethod::Optimal, p.found->route);
    result.maxTurnDeg = limitOrNone(p.maxTurnDeg);
    result.measure = m_tradeoff->curve()->measure;
    showRoute(result);
    // The route is the curve's point: its limit, not the one in the field.
    const double field = maxTurnLimit().value_or(kLargestTurnLimitDeg);
    const QString ofField = field == p.maxTurnDeg
                                ? QString()
                                : QStringLiteral("; в поле «Наибольший поворот не более» %1°").arg(number(field));
    m_shownCaption = QStringLiteral("точка кривой «Доза и плавность»: наименее радиоактивный путь, поворот не "
                                    "более %1°%2")
                         .arg(number(p.maxTurnDeg), ofField);
    setRouteCaption(QStringLiteral("Показан: %1").arg(m_shownCaption));
    emit status(QStringLiteral("Показан путь кривой: поворот не более %1°, доза вдоль пути %2, по строкам %3%4")
                    .arg(number(p.maxTurnDeg), number(result.summary.pathDose), number(result.summary.total), ofField));
    emit stateChanged();
}

void Form1::runCommand(RouteCommand command)
{
    RouteResult result;
    try {
        // The search runs on a worker thread; the session is left alone meanwhile,
        // and a cancelled or failed search leaves it as it was.
        SearchProgress progress(this,
                                command == RouteCommand::Smooth ? QStringLiteral("Ищем самый плавный путь…")
                                                                : QStringLiteral("Ищем путь…"),
                                m_progressDelayMs);
        m_session.setSearchOptions(searchOptions());
        progress.run([&] { result = m_session.run(command, progress.callback()); });
    } catch (const SearchCancelled&) {
        emit status(QStringLiteral("Поиск отменён; ничего не изменилось"));
        return;
    } catch (const std::runtime_error& e) {
        const std::optional<QString> why = searchFailureText(e, locale().decimalPoint());
        if (!why)
            throw;
        m_warn(QStringLiteral("Маршрут не найден"), *why);
        return;
    } catch (const std::bad_alloc&) {
        m_warn(QStringLiteral("Маршрут не найден"), QStringLiteral("Не хватило памяти; ничего не изменилось."));
        return;
    }
    showRoute(result);
    const bool smoothReportDue = m_session.FFF() == 1;
    const auto report = m_session.writeReport(result);
    // The status always says what is shown, and what became of its report.
    const QString shown = QStringLiteral("Показан: %1").arg(routeCaption(result));
    if (report) {
        const QString file = QDir::toNativeSeparators(fromNativePath(report->file));
        if (!report->error)
            emit status(QStringLiteral("%1. Отчёт записан: «%2»").arg(shown, file));
        else {
            emit status(QStringLiteral("%1. Отчёт не записан").arg(shown));
            m_warn(QStringLiteral("Отчёт не записан"),
                   QStringLiteral("Маршрут показан, но отчёт «%1» записать не удалось:\n%2")
                       .arg(file, QString::fromStdString(writeFaultText(report->error))));
        }
    } else if (command == RouteCommand::Smooth && !smoothReportDue) {
        emit status(
            QStringLiteral("%1. Отчёт «Плавный маршрут.txt» пишется один раз за запуск, он уже записан").arg(shown));
    } else {
        emit status(shown);
    }
    emit stateChanged();
}

QString Form1::pathWarningText(double pathDose, double total) const
{
    return QStringLiteral("Доза вдоль пути в %1 больше суммы по строкам: путь проходит через источники между "
                          "строками. Мера «Вдоль пути» их обходит.")
        .arg(total > 0 ? QStringLiteral("%1 раза").arg(locale().toString(pathDose / total, 'g', 3))
                       : QStringLiteral("разы"));
}

QString Form1::routeCaption(const RouteResult& result) const
{
    static const char* const names[] = {"Случайный путь", "Решение обратной задачи", "Наименее радиоактивный путь",
                                        "Самый плавный путь"};
    QString caption = QString::fromUtf8(names[static_cast<int>(result.command)]);
    if (result.command != RouteCommand::Random)
        caption += result.method == SearchMethod::Optimal ? QStringLiteral(", оптимальный метод")
                                                          : QStringLiteral(", эволюционный метод");
    if (result.maxTurnDeg)
        caption += QStringLiteral(", поворот не более %1°").arg(number(*result.maxTurnDeg));
    if (result.measure == DoseMeasure::Path)
        caption += QStringLiteral(", по дозе вдоль пути");
    if (!result.pinchRows.empty()) {
        // A few rows by number; a corridor closed along a long stretch by their count.
        constexpr std::size_t kRowsNamed = 5;
        QStringList rows;
        for (std::size_t k = 0; k < result.pinchRows.size() && k < kRowsNamed; ++k)
            rows << QString::number(result.pinchRows[k]);
        if (result.pinchRows.size() > kRowsNamed)
            rows << QStringLiteral("… (всего %1)").arg(result.pinchRows.size());
        caption +=
            QStringLiteral(", через точку, где коридор сходится, на строках %1").arg(rows.join(QStringLiteral(", ")));
    }
    return caption;
}

void Form1::button2_Click()
{
    runCommand(RouteCommand::Random);
}
void Form1::button3_Click()
{
    runCommand(RouteCommand::Inverse);
}
void Form1::button4_Click()
{
    runCommand(RouteCommand::Smooth);
}
void Form1::button5_Click()
{
    runCommand(RouteCommand::Least);
}
