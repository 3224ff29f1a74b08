#include "window_fixture.h"

#include "geometry/measures.h"
#include "routes/route_command.h"
#include "routes/route_csv.h"
#include "routes/route_report.h"
#include "session/session.h"
#include "session/tradeoff_display.h"
#include "text/number_text.h"
#include "view/chart_painter.h"
#include "view/chart_widget.h"
#include "view/tradeoff_chart.h"
#include "window/main_window.h"
#include "window/search_progress.h"
#include "window/search_words.h"
#include "window/tradeoff_dialog.h"
#include "window/window_settings.h"

#include <QApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QProgressDialog>
#include <QScopeGuard>
#include <QScrollArea>
#include <QSettings>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTimer>
#include <QWindow>

#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <thread>

// Once the progress dialog of the work about to start shows, act on it (once).
void whenProgressShows(QTimer& poll, Harness& h, std::function<void(QProgressDialog*)> act)
{
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&poll, &h, act = std::move(act)] {
        auto* dialog = h.form.findChild<QProgressDialog*>();
        if (!dialog || !dialog->isVisible())
            return;
        poll.stop();
        act(dialog);
    });
    poll.start();
}

class WindowTest : public QObject {
    Q_OBJECT

    struct States {
        bool b1, b2, b3, b4, b5, groups;
    };
    void expectStates(Harness& h, States s)
    {
        QCOMPARE(h.button("button1")->isEnabled(), s.b1);
        QCOMPARE(h.button("button2")->isEnabled(), s.b2);
        QCOMPARE(h.button("button3")->isEnabled(), s.b3);
        QCOMPARE(h.button("button4")->isEnabled(), s.b4);
        QCOMPARE(h.button("button5")->isEnabled(), s.b5);
        QCOMPARE(h.get<QGroupBox>("groupBox1")->isEnabled(), s.groups);
        QCOMPARE(h.get<QGroupBox>("groupBox2")->isEnabled(), s.groups);
        QVERIFY(h.get<QLineEdit>("textBox2")->isHidden());
    }

private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    // What a test chose (the method, the limit, the clearance, the measure) is
    // remembered as a user's would be: each test starts from none.
    void init() { QSettings(kSettingsOrganization, kSettingsApplication).clear(); }

    void startsWithOnlyTheLoadEnabled()
    {
        Harness h;
        QCOMPARE(h.form.windowTitle(), QString("Трассомер"));
        expectStates(h, {true, false, false, false, false, false});
        QCOMPARE(h.combo("comboBox1")->currentIndex(), -1);
        QCOMPARE(h.combo("comboBox2")->currentIndex(), -1);
        QCOMPARE(h.combo("comboBox3")->count(), 0);
        QCOMPARE(h.form.redrawCount(), 0);
        QCOMPARE(h.form.scene().N, 0);
        QCOMPARE(h.form.session().FFF(), 1);
        QCOMPARE(h.button("button1")->text(), QString("Выбрать файл"));
        QCOMPARE(h.button("button5")->text(), QString("Наименее радиоактивный путь"));
        QCOMPARE(h.field("numericUpDown3")->value(), Decimal::fromDouble(0.4));
    }

    void everyControlIsReachable_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<int>("pointSize");
        // Window sizes leave room for a task bar and the window's frame.
        QTest::newRow("1366 × 768") << QSize(1366 - 40, 768 - 60) << 0;
        // 1920 × 1080 at 150 % leaves 1280 × 720 logical pixels.
        QTest::newRow("1920 × 1080 at 150 %") << QSize(1280 - 40, 720 - 60) << 0;
        // A 144-dpi font: text half as large again on a full HD screen.
        QTest::newRow("1920 × 1080, 144-dpi font") << QSize(1920 - 40, 1080 - 60) << 15;
    }
    void everyControlIsReachable()
    {
        QFETCH(QSize, window);
        QFETCH(int, pointSize);
        const QFont original = QApplication::font();
        const auto restore = qScopeGuard([&] { QApplication::setFont(original); });
        if (pointSize > 0) {
            QFont f = original;
            f.setPointSize(pointSize);
            QApplication::setFont(f);
        }
        MainWindow w;
        w.resize(window);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.size(), window);
        auto* scroll = w.findChild<QScrollArea*>("panelScroll");
        QVERIFY(scroll);
        QVERIFY(w.findChild<QWidget*>("chart1")->width() >= 300);
        for (const char* name :
             {"button1",        "button2",   "button3",      "button4",   "button5",        "textBox1",
              "turnBox",        "listBox1",  "listBox2",     "comboBox1", "numericUpDown1", "numericUpDown2",
              "numericUpDown3", "checkBox1", "button6",      "comboBox2", "numericUpDown6", "numericUpDown5",
              "numericUpDown4", "checkBox2", "comboBox3",    "methodBox", "maxTurnBox",     "tradeoffButton",
              "pathDoseBox",    "lengthBox", "clearanceBox", "measureBox"}) {
            auto* c = w.findChild<QWidget*>(name);
            QVERIFY2(c, name);
            // Reachable: scrolled to, the whole control is in view and inside the window.
            scroll->ensureWidgetVisible(c, 0, 0);
            QApplication::processEvents();
            const QRect inView(c->mapTo(scroll->viewport(), QPoint(0, 0)), c->size());
            QVERIFY2(scroll->viewport()->rect().contains(inView), qPrintable(QString("%1 at %2,%3 %4×%5 in %6×%7")
                                                                                 .arg(name)
                                                                                 .arg(inView.x())
                                                                                 .arg(inView.y())
                                                                                 .arg(inView.width())
                                                                                 .arg(inView.height())
                                                                                 .arg(scroll->viewport()->width())
                                                                                 .arg(scroll->viewport()->height())));
            const QRect inWindow(c->mapTo(&w, QPoint(0, 0)), c->size());
            QVERIFY2(w.rect().contains(inWindow), qPrintable(QString("%1 at %2,%3 %4×%5 in %6×%7")
                                                                 .arg(name)
                                                                 .arg(inWindow.x())
                                                                 .arg(inWindow.y())
                                                                 .arg(inWindow.width())
                                                                 .arg(inWindow.height())
                                                                 .arg(w.width())
                                                                 .arg(w.height())));
            // Wide enough for what it shows: a field's whole value fits.
            if (auto* field = qobject_cast<NumericUpDown*>(c))
                QVERIFY2(field->width() >= field->minimumSizeHint().width(), name);
        }
    }

    void loadWithoutMeasurements()
    {
        Harness h;
        h.load(kSmallScene);
        QVERIFY(h.warnings.isEmpty());
        expectStates(h, {true, true, false, true, false, true});
        QCOMPARE(h.form.scene().GL, (std::vector<double>{0, 0, 0}));
        QCOMPARE(h.form.scene().GR, (std::vector<double>{5, 5, 5}));
        QCOMPARE(h.form.reportFolder(), QFileInfo(h.chosen).absolutePath());
        QVERIFY(h.field("numericUpDown3")->isEnabled());
        QVERIFY(h.field("numericUpDown4")->isEnabled());
        QCOMPARE(h.combo("comboBox3")->count(), 1);
        QCOMPARE(h.combo("comboBox3")->currentIndex(), 0);
    }

    void loadWithMeasurementsAndOtherFlags()
    {
        Harness h;
        h.load("2 2 2 1 1\n0 0 0 2\n5 0 5 2\n2.5 1 1\n0 0.5 0\n");
        expectStates(h, {true, true, true, true, true, true});

        Harness two;
        two.load("2 2 2 1 2\n0 0 0 2\n5 0 5 2\n2.5 1 1\n0 0.5 0\n");
        expectStates(two, {true, true, false, true, false, true});
    }

    void failedOrCancelledLoadChangesNothing()
    {
        Harness h;
        h.chosen.clear();  // cancelled
        h.button("button1")->click();
        QVERIFY(h.warnings.isEmpty());
        expectStates(h, {true, false, false, false, false, false});

        h.load("2 2 2 1 0\n0 0 0 2\n5 0 5 x\n");
        QCOMPARE(h.warnings.size(), 1);
        QVERIFY2(h.warnings[0].contains("scene.txt") && h.warnings[0].contains("строка 3"), qPrintable(h.warnings[0]));
        expectStates(h, {true, false, false, false, false, false});
        QCOMPARE(h.form.redrawCount(), 0);
        QCOMPARE(h.form.scene().M(), 0);

        h.chosen = h.dir.filePath("missing.txt");
        h.button("button1")->click();
        QCOMPARE(h.warnings.size(), 2);
        expectStates(h, {true, false, false, false, false, false});

        // A good file can still be chosen afterwards.
        h.load(kSmallScene);
        QCOMPARE(h.warnings.size(), 2);
        expectStates(h, {true, true, false, true, false, true});
    }

    void loadRedrawsThreePlusChangedFields_data()
    {
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<int>("redraws");
        QTest::newRow("source as the fields start") << QByteArray("0 0 0.4") << 3;
        QTest::newRow("every field changes") << QByteArray("2.5 1 1") << 6;
        QTest::newRow("only the radius changes") << QByteArray("0 0 1") << 4;
    }
    void loadRedrawsThreePlusChangedFields()
    {
        QFETCH(QByteArray, source);
        QFETCH(int, redraws);
        Harness h;
        h.load("2 2 2 1 0\n0 0 0 2\n5 0 5 2\n" + source + "\n");
        QCOMPARE(h.form.redrawCount(), redraws);
    }

    void sourceOnePassesThroughFifteenDigits()
    {
        Harness h;
        h.load("2 2 2 2 0\n0 0 0 2\n5 0 5 2\n1.23456789012345678 1 0.333333333333333333\n"
               "1.23456789012345678 1 1\n");
        QCOMPARE(h.form.scene().XR[0], 1.23456789012346);
        QCOMPARE(h.form.scene().RR[0], 0.333333333333333);
        QCOMPARE(h.form.scene().XR[1], 1.23456789012345678);  // only the selected source
    }

    void headlessLoadSettlesSourceOneLikeTheWindow_data()
    {
        QTest::addColumn<QByteArray>("source");
        QTest::newRow("long digits") << QByteArray("1.23456789012345678 2.00000000000000004 0.333333333333333333");
        // Rounds to the field's 0.4, so the field does not change and nothing is written.
        QTest::newRow("next double after 0.4") << QByteArray("0 0 0.40000000000000008");
        QTest::newRow("tiny") << QByteArray("1e-300 -0 5");
    }
    void headlessLoadSettlesSourceOneLikeTheWindow()
    {
        QFETCH(QByteArray, source);
        Harness h;
        h.load("2 2 2 1 0\n0 0 0 2\n5 0 5 2\n" + source + "\n");
        Session s;
        s.load(std::filesystem::path(h.chosen.toStdString()), "s", 1);
        QCOMPARE(h.form.scene().XR, s.scene().XR);
        QCOMPARE(h.form.scene().YR, s.scene().YR);
        QCOMPARE(h.form.scene().RR, s.scene().RR);
    }

    void sceneWithoutSourcesLoads()
    {
        Harness h;
        h.load("2 2 2 0 0\n0 0 0 2\n5 0 5 2\n");
        QVERIFY(h.warnings.isEmpty());
        QCOMPARE(h.combo("comboBox3")->count(), 0);
        QCOMPARE(h.combo("comboBox3")->currentIndex(), -1);
        QVERIFY(!h.field("numericUpDown6")->isEnabled());
        QVERIFY(!h.field("numericUpDown4")->isEnabled());
        QCOMPARE(h.form.view().ch, 2 + 4);
        h.button("button2")->click();
        QCOMPARE(h.items("listBox1"), (QStringList{"0", "0", "0"}));
    }

    void routeCommandsFillTheResultControls()
    {
        Harness h;
        h.seed = 2024;
        h.load("4 2 2 1 1\n0 0 0 4\n10 0 10 4\n5 2 3\n0 1 2 1 0\n");
        QVERIFY(h.warnings.isEmpty());

        // The window's routes are the session's, on one generator seeded at the load.
        Session s;
        s.load(std::filesystem::path(h.chosen.toStdString()), "s", 2024);
        const struct {
            const char* button;
            RouteCommand command;
        } runs[] = {{"button2", RouteCommand::Random},
                    {"button4", RouteCommand::Smooth},
                    {"button3", RouteCommand::Inverse},
                    {"button5", RouteCommand::Least}};
        QString smoothnessBefore;
        for (const auto& run : runs) {
            const RouteResult expected = s.run(run.command);
            h.button(run.button)->click();
            QStringList radiation, cosines;
            for (const double v : expected.summary.radiation)
                radiation << QString::fromStdString(windowNumber(v));
            for (const double v : expected.summary.cosines)
                cosines << QString::fromStdString(windowNumber(v));
            QCOMPARE(h.items("listBox1"), radiation);
            QCOMPARE(h.items("listBox2"), cosines);
            QCOMPARE(h.text("textBox1"), QString::fromStdString(windowNumber(expected.summary.total)));
            if (run.command == RouteCommand::Inverse)
                QCOMPARE(h.text("textBox2"), smoothnessBefore);  // left as it was
            else
                QCOMPARE(h.text("textBox2"), QString::fromStdString(windowNumber(*expected.summary.smoothness)));
            smoothnessBefore = h.text("textBox2");

            // Exactly one route series, the last one, at index ch.
            QCOMPARE(h.routeSeriesCount(), 1);
            const SceneView& v = h.form.view();
            QCOMPARE(v.chart[v.ch].name, std::string(routeSeriesName(run.command)));
            QCOMPARE(v.chart[v.ch].xs, expected.route);
            QCOMPARE(v.chart.count(), v.ch + 1);
        }
    }

    void shortRoutesListNoCosines()
    {
        Harness zero;
        zero.load("0 1 1 1 0\n0 0\n5 0\n2.5 0 1\n");
        zero.button("button2")->click();
        QCOMPARE(zero.items("listBox1").size(), 1);
        QCOMPARE(zero.items("listBox2").size(), 0);

        Harness one;
        one.load("1 2 2 1 0\n0 0 0 1\n5 0 5 1\n2.5 0 1\n");
        one.button("button4")->click();
        QCOMPARE(one.items("listBox1").size(), 2);
        QCOMPARE(one.items("listBox2").size(), 0);
        QCOMPARE(one.text("textBox2"), QString("0"));
    }

    void straightRouteListsMinusOne()
    {
        // A closed corridor: every row search keeps member 0's start, xL + (r·0)/1000 = 5.
        Harness h;
        h.load("3 2 2 1 1\n5 0 5 3\n5 0 5 3\n100 0 1\n0 0 0 0\n");
        h.button("button5")->click();
        QCOMPARE(h.form.scene().WX, (std::vector<double>{5, 5, 5, 5}));
        QCOMPARE(h.items("listBox2"), (QStringList{"-1", "-1"}));
        QCOMPARE(h.items("listBox1"), (QStringList{"0", "0", "0", "0"}));
        QCOMPARE(h.text("textBox1"), QString("0"));
        QCOMPARE(h.text("textBox2"), QString("1000000"));
    }

    void numbersUseTheLocaleSeparator()
    {
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        const auto reset = qScopeGuard([] { QLocale::setDefault(QLocale::c()); });
        {
            Harness h;
            h.load("2 2 2 1 0\n0 0 0 2\n5 0 5 2\n2.5 1 3\n");  // the source covers the corridor
            h.button("button2")->click();
            bool comma = false;
            for (const QString& item : h.items("listBox1") + h.items("listBox2"))
                comma = comma || item.contains(',');
            QVERIFY2(comma, qPrintable(h.items("listBox1").join(' ')));
            for (const QString& item : h.items("listBox1") + h.items("listBox2"))
                QVERIFY2(!item.contains('.'), qPrintable(item));
        }
    }

    void reportsGoBesideTheSceneFile()
    {
        Harness h;
        h.load(kSmallScene);
        h.button("button2")->click();
        h.button("button4")->click();
        const QDir dir(h.form.reportFolder());
        QVERIFY(QFileInfo::exists(dir.filePath("Случайный маршрут.txt")));
        QVERIFY(QFileInfo::exists(dir.filePath("Плавный маршрут.txt")));
        QCOMPARE(h.form.session().FFF(), 0);
        QVERIFY(h.warnings.isEmpty());
    }

    void unwritableReportWarnsAndStillShowsTheRoute()
    {
        Harness h;
        h.load(kSmallScene);
        // The report's name is taken by a folder with something in it: it cannot be replaced.
        QDir(h.form.reportFolder()).mkpath("Случайный маршрут.txt/keep");
        h.button("button2")->click();
        QCOMPARE(h.warnings.size(), 1);
        QVERIFY2(h.warnings[0].contains("Случайный маршрут.txt"), qPrintable(h.warnings[0]));
        QCOMPARE(h.items("listBox1").size(), 3);
        QVERIFY(!h.text("textBox1").isEmpty());
        QCOMPARE(h.routeSeriesCount(), 1);
    }

    void aSearchTakesNoInputAndCancelChangesNothing()
    {
        Harness h;
        h.form.setProgressDelay(0);
        // 2000 rows: the smoothest route takes far longer than the test waits for it.
        h.load("2000 2 2 1 0\n0 0 0 2000\n100 0 100 2000\n50 1000 30\n");
        h.button("button2")->click();
        const QStringList radiation = h.items("listBox1");
        const QString total = h.text("textBox1");
        const QString reportPath = QDir(h.form.reportFolder()).filePath("Случайный маршрут.txt");
        QFile reportFile(reportPath);
        QVERIFY(reportFile.open(QIODevice::ReadOnly));
        const QByteArray report = reportFile.readAll();
        reportFile.close();
        const auto state = h.form.session().rng().state();
        const std::vector<double> PX = h.form.scene().PX;

        bool sawDialog = false, sawBusyCursor = false;
        QTimer poll;
        whenProgressShows(poll, h, [&](QProgressDialog* dialog) {
            sawDialog = dialog->windowModality() != Qt::NonModal;
            sawBusyCursor = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
            // A click meanwhile is dropped, not kept for after the search.
            QTest::mouseClick(h.button("button2"), Qt::LeftButton);
            auto* cancel = dialog->findChild<QPushButton*>();
            QVERIFY(cancel);
            QCOMPARE(cancel->text(), QString("Отмена"));
            cancel->click();
        });
        h.button("button4")->click();
        QVERIFY(sawDialog);
        QVERIFY(sawBusyCursor);
        QCoreApplication::processEvents();
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        // Everything as before the command: results, generator, route, reports.
        QCOMPARE(h.items("listBox1"), radiation);
        QCOMPARE(h.text("textBox1"), total);
        QCOMPARE(h.form.session().rng().state(), state);
        QCOMPARE(h.form.scene().PX, PX);
        QCOMPARE(h.form.session().FFF(), 1);
        QVERIFY(!QFileInfo::exists(QDir(h.form.reportFolder()).filePath("Плавный маршрут.txt")));
        QVERIFY(reportFile.open(QIODevice::ReadOnly));
        QCOMPARE(reportFile.readAll(), report);
        QVERIFY(h.warnings.isEmpty());
        // A later command gives what it would have given had the cancelled one never run.
        Session s;
        s.load(std::filesystem::path(h.chosen.toStdString()), "s", h.seed);
        s.run(RouteCommand::Random);
        const RouteResult second = s.run(RouteCommand::Random);
        h.button("button2")->click();
        QCOMPARE(h.text("textBox1"), QString::fromStdString(windowNumber(second.summary.total)));
    }

    // The dialog grows to fit its words: a stage far longer than the label (the curve
    // names two limits' stages at once) is cut short, so that «Отмена» stays where the
    // pointer found it.
    void aLongStageLeavesTheCancelButtonWhereItWas()
    {
        QWidget parent;
        parent.resize(800, 600);
        parent.show();
        SearchProgress progress(&parent, QStringLiteral("Строим кривую «доза и плавность»…"), 0);
        const Progress report = progress.callback();
        std::vector<QRect> buttons;
        QString lastLine;
        QTimer look;
        look.setInterval(20);
        QObject::connect(&look, &QTimer::timeout, [&] {
            QProgressDialog& dialog = progress.dialog();
            if (!dialog.isVisible())
                return;
            const auto* cancel = dialog.findChild<QPushButton*>();
            buttons.push_back(QRect(dialog.geometry().topLeft() + cancel->geometry().topLeft(), cancel->size()));
            lastLine = dialog.labelText().section('\n', 1);
        });
        look.start();
        const Stage longStage{.code = StageCode::Limits,
                              .total = 11,
                              .limits = {{1, StageCode::RefiningLinearProgrammes},
                                         {2, StageCode::HeadingProgramme},
                                         {5, StageCode::LowerBound}}};
        progress.run([&] {
            report.stage(StageCode::PreparingRows, 1, 300);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            report.stage(longStage);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        });
        QVERIFY(buttons.size() > 4);
        for (const QRect& at : buttons)
            QCOMPARE(at, buttons.front());
        QVERIFY2(lastLine.endsWith(QChar(0x2026)) && lastLine.startsWith("Предел 1° из 11"), qPrintable(lastLine));
    }

    // A corridor of 20 000 rows 10 wide would be a sliver of its whole view: it opens
    // fitted to its width. A corridor about as wide as it is long opens whole.
    void aLongCorridorOpensFittedToItsWidth()
    {
        Harness h;
        h.load("20000 2 2 1 0\n0 0 0 20000\n10 0 10 20000\n5 1000 3\n");
        auto* chart = h.form.findChild<ChartWidget*>();
        QVERIFY(chart);
        const AxisRange shown = chart->shownAxes();
        QVERIFY2(shown.xMax - shown.xMin < 20, qPrintable(QString::number(shown.xMax - shown.xMin)));
        QVERIFY(shown.xMin < 0 && shown.xMax > 10);  // the whole width, with its margins
        QVERIFY(shown.yMax >= 0 && shown.yMax < 2);  // from row 0, where a route starts

        Harness wide;
        wide.load("20 2 2 1 0\n0 0 0 20\n30 0 30 20\n15 10 3\n");
        const AxisRange whole = wide.form.findChild<ChartWidget*>()->shownAxes();
        QVERIFY(!wide.form.findChild<ChartWidget*>()->zoom());
        QVERIFY(whole.xMax - whole.xMin >= 30);
    }

    // The core tells a stage as a code with its numbers; the window's words hold the
    // numbers in their places, the limits with the window's decimal point.
    void stagesAreSaidWithTheirNumbers()
    {
        const struct {
            Stage stage;
            const char* words;
        } cases[] = {
            {{.code = StageCode::Rows, .done = 1200, .total = 3000}, "Строки 1200 из 3000"},
            {{.code = StageCode::StraightLine}, "Прямая линия"},
            {{.code = StageCode::PreparingGrid, .done = 3, .total = 9, .points = 64},
             "Подготовка: сетка по 64 точек, строки 3 из 9"},
            {{.code = StageCode::SceneRightPoints, .done = 65536, .total = 100000},
             "Точки правой границы 65536 из 100000"},
            {{.code = StageCode::Limits, .done = 4, .total = 11}, "Пределы: готово 4 из 11"},
            {{.code = StageCode::Limits,
              .total = 11,
              .limits = {{0.5, StageCode::GridProgramme}, {10, StageCode::LowerBound}}},
             "Предел 0,5° из 11: программа по сетке; Предел 10° из 11: нижняя граница"},
            {{.code = StageCode::Limits, .total = 1, .limits = {{2.25, StageCode::LimitStarting}}},
             "Предел 2,25°: начало"},
        };
        for (const auto& c : cases)
            QCOMPARE(stageText(c.stage, QStringLiteral(",")), QString::fromUtf8(c.words));
    }

    void aMouseClickOnCancelStopsTheSearch()
    {
        // The click as the window system delivers it (to the dialog's window first),
        // not as a call on the button: the search must stop, not run to its end.
        Harness h;
        h.form.setProgressDelay(0);
        h.load("20000 2 2 1 0\n0 0 0 20000\n100 0 100 20000\n50 1000 30\n");
        const QStringList before = h.items("listBox1");
        bool clicked = false;
        QTimer poll;
        whenProgressShows(poll, h, [&](QProgressDialog* dialog) {
            auto* cancel = dialog->findChild<QPushButton*>();
            QVERIFY(cancel && dialog->windowHandle());
            QTest::mouseClick(dialog->windowHandle(), Qt::LeftButton, {},
                              cancel->mapTo(dialog, cancel->rect().center()));
            clicked = true;
        });
        QSignalSpy status(&h.form, &Form1::status);
        h.button("button4")->click();  // the smoothest route of 20 000 rows: seconds
        QVERIFY(clicked);
        QCOMPARE(h.items("listBox1"), before);
        QVERIFY(!status.isEmpty());
        QVERIFY2(status.last().at(0).toString().contains("отмен"), qPrintable(status.last().at(0).toString()));
    }

    // Every long work by every path stops at a click on «Отмена» as the window system
    // delivers it (Esc and closing the dialog too), once the dialog says in words which
    // stage the work is at; the run is then as before. Each work takes seconds on its scene, the click comes within
    // a fraction of one.
    void cancelByMouseEscOrClosingStopsEveryLongWork_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("method");
        QTest::addColumn<double>("maxTurn");
        QTest::addColumn<QString>("stage");
        QTest::addColumn<QString>("how");
        QTest::newRow("inverse, evolution") << "button3" << 0 << 180.0 << "Строки"
                                            << "click";
        QTest::newRow("least, evolution") << "button5" << 0 << 180.0 << "Строки"
                                          << "click";
        // Its generations go fast (most trials leave the corridor at once): the click
        // comes while it makes its start routes.
        QTest::newRow("smooth, evolution") << "button4" << 0 << 180.0 << "Начальные пути"
                                           << "click";
        QTest::newRow("smooth, optimal") << "button4" << 1 << 180.0 << ""
                                         << "click";
        QTest::newRow("least under 10°, optimal") << "button5" << 1 << 10.0 << "Подготовка"
                                                  << "click";
        QTest::newRow("the curve") << "tradeoffButton" << 1 << 180.0 << "Подготовка"
                                   << "click";
        QTest::newRow("a load of a million sources") << "button1" << 0 << 180.0 << "Источники"
                                                     << "click";
        QTest::newRow("inverse, evolution, by Esc") << "button3" << 0 << 180.0 << "Строки"
                                                    << "Esc";
        QTest::newRow("the curve, by closing the dialog") << "tradeoffButton" << 1 << 180.0 << "Подготовка"
                                                          << "close";
    }
    void cancelByMouseEscOrClosingStopsEveryLongWork()
    {
        QFETCH(QString, button);
        QFETCH(int, method);
        QFETCH(double, maxTurn);
        QFETCH(QString, stage);
        QFETCH(QString, how);
        const auto forget = qScopeGuard([] {
            QSettings settings(kSettingsOrganization, kSettingsApplication);
            settings.remove(kSettingsMethodKey);
            settings.remove(kSettingsMaxTurnKey);
        });
        Harness h;
        h.form.setProgressDelay(0);
        // 20 000 rows winding between walls 60 apart, 60 sources that reach every row,
        // measured 0.5 everywhere; 100 000 for the evolutionary smoothest route, which
        // on 20 000 rows ends within a few tenths of a second.
        const int rows = button == "button4" && method == 0 ? 100000 : 20000;
        QByteArray scene = QByteArray::number(rows) + " 21 21 60 1\n";
        for (int side = 0; side < 2; ++side)
            for (int k = 0; k <= 20; ++k)
                scene +=
                    QByteArray::number(side * 60 + (k % 2) * 30) + ' ' + QByteArray::number(k * (rows / 20)) + '\n';
        for (int k = 0; k < 60; ++k)
            scene += "45 " + QByteArray::number(k * double(rows) / 60) + " 3000\n";
        for (int r = 0; r <= rows; ++r)
            scene += "0.5\n";
        h.load(scene);
        const QString loaded = h.form.currentFile();
        h.combo("methodBox")->setCurrentIndex(method);
        h.field("maxTurnBox")->setValue(Decimal::fromDouble(maxTurn));
        h.button("button2")->click();  // a route on show, and a report written
        const QStringList radiation = h.items("listBox1");
        const auto rng = h.form.session().rng().state();
        const std::vector<double> WX = h.form.scene().WX, PX = h.form.scene().PX;
        const QString caption = h.form.routeCaptionText();
        if (button == "button1") {
            QByteArray million = "1000 2 2 1000000 0\n0 0 0 1000\n100 0 100 1000\n";
            million.reserve(20'000'000);
            for (int k = 0; k < 1'000'000; ++k)
                million += QByteArray::number(k % 97) + ' ' + QByteArray::number(k % 1000) + " 1.5\n";
            h.chosen = h.writeFile("million.txt", million);
        }

        QString told;
        bool clicked = false;
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = h.form.findChild<QProgressDialog*>();
            if (!dialog || !dialog->isVisible())
                return;
            // The stage's words come under the label within a look or two.
            told = dialog->labelText().section('\n', 1).trimmed();
            if (!told.startsWith(stage) || (stage.isEmpty() && told.isEmpty()))
                return;
            poll.stop();
            auto* cancel = dialog->findChild<QPushButton*>();
            QVERIFY(cancel && dialog->windowHandle());
            if (how == "Esc")
                QTest::keyClick(dialog->windowHandle(), Qt::Key_Escape);
            else if (how == "close")
                dialog->windowHandle()->close();  // as the window's title bar closes it
            else
                QTest::mouseClick(dialog->windowHandle(), Qt::LeftButton, {},
                                  cancel->mapTo(dialog, cancel->rect().center()));
            clicked = true;
        });
        poll.start();
        QSignalSpy status(&h.form, &Form1::status);
        h.button(qPrintable(button))->click();
        QVERIFY2(clicked, qPrintable(told));
        QVERIFY(!status.isEmpty());
        QVERIFY2(status.last().at(0).toString().contains("отмен"), qPrintable(status.last().at(0).toString()));
        // Everything as before: the scene and its file, the route on show, the generator.
        QCOMPARE(h.form.currentFile(), loaded);
        QCOMPARE(h.form.scene().N, rows);
        QCOMPARE(h.items("listBox1"), radiation);
        QCOMPARE(h.form.routeCaptionText(), caption);
        QCOMPARE(h.form.session().rng().state(), rng);
        QCOMPARE(h.form.scene().WX, WX);
        QCOMPARE(h.form.scene().PX, PX);
        QVERIFY(!h.form.tradeoffDialog());
        QVERIFY(h.warnings.isEmpty());
    }

    // The words above the chart: the route on show, that a change of the scene took it
    // away, and that a point of the curve is shown under the curve's limit.
    void theCaptionNamesTheRouteOnShow()
    {
        const auto forget = qScopeGuard([] {
            QSettings settings(kSettingsOrganization, kSettingsApplication);
            settings.remove(kSettingsMethodKey);
            settings.remove(kSettingsMaxTurnKey);
        });
        Harness h;
        QCOMPARE(h.form.routeCaptionText(), QString("Маршрут не показан"));
        h.load(kZigzagScene);
        h.combo("methodBox")->setCurrentIndex(1);
        h.field("maxTurnBox")->setValue(Decimal::fromParts(75, 1));
        h.button("button5")->click();
        const QString sevenAndAHalf = QString("7") + QLocale().decimalPoint() + "5°";
        QCOMPARE(h.form.routeCaptionText(), "Показан: Наименее радиоактивный путь, оптимальный метод, поворот не "
                                            "более " +
                                                sevenAndAHalf + ", по дозе вдоль пути");
        h.combo("comboBox2")->setCurrentIndex(0);
        h.field("numericUpDown6")->setValue(Decimal::fromParts(5, 0));
        QVERIFY2(h.form.routeCaptionText().startsWith("Маршрут снят (сцена изменена): Наименее радиоактивный путь"),
                 qPrintable(h.form.routeCaptionText()));
        QVERIFY(h.items("listBox1").isEmpty());

        h.button("tradeoffButton")->click();
        TradeoffDialog* dialog = h.form.tradeoffDialog();
        QVERIFY(dialog && dialog->curve());
        std::optional<std::size_t> at5;
        for (std::size_t k = 0; k < dialog->curve()->points.size(); ++k)
            if (dialog->curve()->points[k].maxTurnDeg == 5)
                at5 = k;
        QVERIFY(at5 && dialog->curve()->points[*at5].found);
        emit dialog->findChild<QTableWidget*>("tradeoffTable")->cellClicked(static_cast<int>(*at5), 0);
        const QString shown = h.form.routeCaptionText();
        QVERIFY2(shown.startsWith("Показан: точка кривой «Доза и плавность»"), qPrintable(shown));
        QVERIFY2(shown.contains("поворот не более 5°"), qPrintable(shown));
        QVERIFY2(shown.contains("в поле «Наибольший поворот не более» " + sevenAndAHalf), qPrintable(shown));
        QCOMPARE(h.field("maxTurnBox")->valueAsDouble(), 7.5);  // the field keeps its own limit
    }

    void theStatusNamesTheRouteAndWhatBecameOfItsReport()
    {
        Harness h;
        h.load("4 2 2 1 1\n0 0 0 4\n10 0 10 4\n5 2 3\n0 1 2 1 0\n");
        QSignalSpy status(&h.form, &Form1::status);
        const auto last = [&] { return status.last().at(0).toString(); };
        h.button("button4")->click();
        QVERIFY2(last().contains("Самый плавный путь, эволюционный метод. Отчёт записан"), qPrintable(last()));
        // The second smooth route of a run writes no report, and says why.
        h.button("button4")->click();
        QVERIFY2(last().contains("один раз за запуск"), qPrintable(last()));
        h.button("button2")->click();
        QVERIFY2(last().startsWith("Показан: Случайный путь. Отчёт записан"), qPrintable(last()));
        // A command without a report no longer leaves the last report's words.
        h.button("button3")->click();
        QCOMPARE(last(), QString("Показан: Решение обратной задачи, эволюционный метод"));
    }

    void searchMethodIsChosenRememberedAndShown()
    {
        const auto forget =
            qScopeGuard([] { QSettings(kSettingsOrganization, kSettingsApplication).remove(kSettingsMethodKey); });
        {
            Harness h;
            QCOMPARE(h.combo("methodBox")->currentIndex(), 0);  // evolution, as always
            h.load("4 2 2 1 1\n0 0 0 4\n10 0 10 4\n5 2 3\n0 1 2 1 0\n");
            h.button("button2")->click();
            const RouteResult random = [&] {
                Session s;
                s.load(std::filesystem::path(h.chosen.toStdString()), "s", h.seed);
                return s.run(RouteCommand::Random);
            }();
            QCOMPARE(h.text("turnBox"), QString::fromStdString(windowNumber(random.summary.sharpestTurnDeg)));

            h.combo("methodBox")->setCurrentIndex(1);
            const auto state = h.form.session().rng().state();
            h.button("button4")->click();
            // A straight line fits: no turn, and the optimal searches draw nothing.
            QCOMPARE(h.text("textBox2"), QString("0"));
            QCOMPARE(h.text("turnBox"), QString("0"));
            QCOMPARE(h.form.session().rng().state(), state);
            QCOMPARE(h.routeSeriesCount(), 1);
        }
        Harness again;
        QCOMPARE(again.combo("methodBox")->currentIndex(), 1);
    }

    void optimalSearchWithoutARouteChangesNothing()
    {
        const auto forget =
            qScopeGuard([] { QSettings(kSettingsOrganization, kSettingsApplication).remove(kSettingsMethodKey); });
        Harness h;
        h.load("2 2 2 1 0\n0 0 5 2\n5 0 0 2\n2 1 1\n");  // row 1 is closed
        h.button("button2")->click();
        const QStringList radiation = h.items("listBox1");
        h.combo("methodBox")->setCurrentIndex(1);
        const int redraws = h.form.redrawCount();
        h.button("button4")->click();
        QCOMPARE(h.warnings.size(), 1);
        QVERIFY2(h.warnings[0].contains("строке 1"), qPrintable(h.warnings[0]));
        QCOMPARE(h.items("listBox1"), radiation);
        QCOMPARE(h.form.redrawCount(), redraws);
        QCOMPARE(h.form.session().FFF(), 1);  // no smooth report was written
    }

    // «Доза вдоль пути» and «Длина пути» for every route; «Отступ от стен» keeps the
    // optimal least route off the walls, and a clearance too wide is named.
    void pathDoseAndClearanceThroughTheControls()
    {
        const auto forget =
            qScopeGuard([] { QSettings(kSettingsOrganization, kSettingsApplication).remove(kSettingsMethodKey); });
        Harness h;
        QFile file(QStringLiteral(TRASSOMER_EXAMPLES) + "/measured.txt");  // walls 0 and 12 on rows 0 … 20
        QVERIFY(file.open(QIODevice::ReadOnly));
        h.load(file.readAll());
        QTest::mouseClick(h.button("button2"), Qt::LeftButton);
        // The length of a polyline over 20 rows is at least 20; a random route crosses sources.
        QVERIFY(h.text("lengthBox").toDouble() >= 20);
        QVERIFY(h.text("pathDoseBox").toDouble() > 0);

        // Under «Эволюционный» only the curve reads the clearance, and the field says so.
        auto* room = h.field("clearanceBox");
        QVERIFY(room->isEnabled());
        QVERIFY2(room->toolTip().endsWith("действует на: кривая «Доза и плавность»."), qPrintable(room->toolTip()));
        h.combo("methodBox")->setCurrentIndex(1);
        QVERIFY(room->isEnabled());
        QVERIFY2(room->toolTip().endsWith(
                     "действует на: «Наименее радиоактивный путь», «Самый плавный путь», кривая «Доза и плавность»."),
                 qPrintable(room->toolTip()));
        room->setValue(Decimal::fromParts(15, 1));
        QTest::mouseClick(h.button("button5"), Qt::LeftButton);
        QVERIFY(h.warnings.isEmpty());
        for (const double x : h.form.scene().WX)
            QVERIFY2(x >= 1.5 && x <= 10.5, qPrintable(QString::number(x)));
        QVERIFY(!h.text("pathDoseBox").isEmpty());

        const auto route = h.form.scene().WX;
        room->setValue(Decimal::fromParts(6, 0));
        QTest::mouseClick(h.button("button5"), Qt::LeftButton);
        QCOMPARE(h.warnings.size(), 1);
        QVERIFY2(h.warnings[0].contains("Строка 0") && h.warnings[0].contains("меньше 6"), qPrintable(h.warnings[0]));
        QCOMPARE(h.form.scene().WX, route);  // nothing changed

        // The curve is the optimal searches' under either method: its routes keep the
        // clearance the field shows while «Эволюционный» is chosen.
        h.combo("methodBox")->setCurrentIndex(0);
        room->setValue(Decimal::fromParts(15, 1));
        QTest::mouseClick(h.button("tradeoffButton"), Qt::LeftButton);
        QCOMPARE(h.warnings.size(), 1);
        TradeoffDialog* dialog = h.form.tradeoffDialog();
        QVERIFY(dialog && dialog->curve());
        int routes = 0;
        for (const TradeoffPoint& p : dialog->curve()->points)
            if (p.found) {
                ++routes;
                for (const double x : p.found->route)
                    QVERIFY2(x > 1.5 && x < 10.5, qPrintable(QString::number(x)));
            }
        QVERIFY(routes > 0);
    }

    // «Мера дозы» «Вдоль пути»: the optimal least route takes less dose along its path
    // than the route by the rows, and the status says which it is.
    void measureAlongThePathThroughTheControls()
    {
        const auto forget =
            qScopeGuard([] { QSettings(kSettingsOrganization, kSettingsApplication).remove(kSettingsMethodKey); });
        Harness h;
        QFile file(QStringLiteral(TRASSOMER_EXAMPLES) + "/measured.txt");
        QVERIFY(file.open(QIODevice::ReadOnly));
        h.load(file.readAll());
        h.combo("methodBox")->setCurrentIndex(1);
        QTest::mouseClick(h.button("button5"), Qt::LeftButton);
        const double byRows = h.text("pathDoseBox").toDouble();
        QSignalSpy spy(&h.form, &Form1::status);
        h.combo("measureBox")->setCurrentIndex(1);
        QTest::mouseClick(h.button("button5"), Qt::LeftButton);
        QVERIFY(h.warnings.isEmpty());
        QVERIFY(h.text("pathDoseBox").toDouble() <= byRows);
        QVERIFY(!spy.isEmpty());
        QVERIFY2(spy.last().at(0).toString().contains("по дозе вдоль пути"), qPrintable(spy.last().at(0).toString()));
    }

    void hoveringReadsTheRadiation()
    {
        Harness h;
        h.form.resize(900, 600);
        h.form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&h.form));
        h.load(kSmallScene);  // one source at (2.5, 1), radius 1
        auto* chart = h.get<ChartWidget>("chart1");
        QSignalSpy spy(&h.form, &Form1::status);
        // The widget position of the source's centre, from the plot area and the axes.
        const AxisRange& axes = chart->model()->axes;
        const QRectF area = plotArea(chart->size() * chart->devicePixelRatioF());
        const QPoint at(qRound((area.left() + (2.5 - axes.xMin) / (axes.xMax - axes.xMin) * area.width()) /
                               chart->devicePixelRatioF()),
                        qRound((area.top() + (axes.yMax - -1.0) / (axes.yMax - axes.yMin) * area.height()) /
                               chart->devicePixelRatioF()));
        const auto point = chart->chartPointAt(at);
        QVERIFY(point);
        const double pixel = (axes.xMax - axes.xMin) / area.width();
        QVERIFY(std::fabs(point->x() - 2.5) <= 2 * pixel);
        QVERIFY(std::fabs(point->y() + 1.0) <= 2 * (axes.yMax - axes.yMin) / area.height());
        QTest::mouseMove(chart, at);
        QVERIFY(!spy.isEmpty());
        const QString message = spy.last().at(0).toString();
        QVERIFY2(message.contains("строка 1"), qPrintable(message));
        const double rad = Rad(h.form.scene(), point->x(), point->y());
        QVERIFY(rad > 0.9);  // near the centre of a source of radius 1
        QVERIFY2(message.endsWith(QString::fromStdString(windowNumber(rad))), qPrintable(message));
        // Off the plot area: nothing to read.
        QTest::mouseMove(chart, QPoint(1, 1));
        QVERIFY(spy.last().at(0).toString().isEmpty());
    }

    void equalScalesAndTheColourScale()
    {
        const auto forget = qScopeGuard([] { QSettings(kSettingsOrganization, kSettingsApplication).clear(); });
        Harness h;
        h.form.resize(1100, 600);  // a wide chart: the default scales differ
        h.form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&h.form));
        h.load(kSmallScene);
        auto* chart = h.get<ChartWidget>("chart1");
        auto perUnit = [&] {
            const AxisRange a = chart->shownAxes();
            const QRectF area = plotArea(chart->size());
            return std::pair{area.width() / (a.xMax - a.xMin), area.height() / (a.yMax - a.yMin)};
        };
        const auto [fillX, fillY] = perUnit();
        QVERIFY(std::fabs(fillX - fillY) > 0.05 * fillY);
        h.get<QCheckBox>("equalScalesBox")->setChecked(true);
        const auto [x, y] = perUnit();
        QCOMPARE(x, y);
        // Nothing of the scene is cut off: the shown range holds the model's.
        const AxisRange shown = chart->shownAxes(), model = chart->model()->axes;
        QVERIFY(shown.xMin <= model.xMin && shown.xMax >= model.xMax);
        QVERIFY(shown.yMin <= model.yMin && shown.yMax >= model.yMax);

        // The colour scale: full green at the top of the bar stands for the field's
        // maximum, which the source's centre reaches (radius 1).
        const QImage img = chart->grab().toImage();
        const QRectF area = plotArea(chart->size());
        const QColor top = img.pixelColor(int(area.right() - 16), int(area.top() + 24));
        QVERIFY2(top.green() > 100 && top.red() < 40 && top.blue() < 40, qPrintable(top.name()));
        QVERIFY(h.form.view().fieldMax > 0.9 && h.form.view().fieldMax <= 1.0);
    }

    void chartOfASceneFarFromTheOriginPaints()
    {
        // Walls one double apart at 1e17 (16 apart): a step of 5, or even of 1, would
        // not move a number there. The axes take a step that does, and the chart is
        // painted with its ticks instead of freezing the window. (Wide enough for the
        // step at a glance to be 5.)
        Harness h;
        h.form.resize(1100, 600);
        h.form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&h.form));
        h.load("4 2 2 1 0\n1e17 0 1e17 4\n100000000000000016 0 100000000000000016 4\n1e17 2 1\n");
        QVERIFY(h.warnings.isEmpty());
        auto* chart = h.get<ChartWidget>("chart1");
        const QImage img = chart->grab().toImage();
        QVERIFY(!img.isNull());
        // The rows' tick marks: separate dark dashes along the left edge of the plot.
        const QRectF area = plotArea(chart->size());
        int marks = 0;
        for (int y = int(area.top()) + 1; y < int(area.bottom()); ++y)
            marks +=
                qGray(img.pixel(int(area.left()) + 3, y)) < 100 && qGray(img.pixel(int(area.left()) + 3, y - 1)) >= 100;
        QVERIFY2(marks >= 4, qPrintable(QString::number(marks)));
    }

    void viridisIsChosenShownAndRemembered()
    {
        const auto forget = qScopeGuard([] { QSettings(kSettingsOrganization, kSettingsApplication).clear(); });
        QSettings(kSettingsOrganization, kSettingsApplication).clear();
        auto barAndCentre = [](ChartWidget* chart) {
            // The top and the bottom of the colour scale's bar, and just below the
            // source's centre (clear of its marker and of the row through it).
            const QImage img = chart->grab().toImage();
            const QRectF area = plotArea(chart->size());
            const AxisRange& a = chart->model()->axes;
            const QPointF centre(area.left() + (2.5 - a.xMin) / (a.xMax - a.xMin) * area.width(),
                                 area.top() + (a.yMax - -1.0) / (a.yMax - a.yMin) * area.height());
            const double barBottom = area.top() + 22 + std::min(140.0, area.height() / 3);
            return std::array{img.pixelColor(int(area.right() - 16), int(area.top() + 24)),
                              img.pixelColor(int(area.right() - 16), int(barBottom - 3)),
                              img.pixelColor(centre.toPoint() + QPoint(0, 6))};
        };
        {
            Harness h;
            h.form.resize(1100, 600);
            h.form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&h.form));
            h.load(kSmallScene);
            auto* box = h.get<QCheckBox>("colourMapBox");
            auto* chart = h.get<ChartWidget>("chart1");
            QVERIFY(!box->isChecked());  // green unless chosen
            const auto [greenTop, greenBottom, greenCentre] = barAndCentre(chart);
            QVERIFY2(greenTop.green() > 100 && greenTop.red() < 40, qPrintable(greenTop.name()));
            QVERIFY2(greenCentre.green() > greenCentre.blue() + 60, qPrintable(greenCentre.name()));
            box->setChecked(true);
            QCOMPARE(chart->colourMap(), ColourMap::Viridis);
            // The scale and the heat map follow: violet (#440154) for the maximum,
            // yellow (#fde725) for 0; near the source's centre the field is high.
            const auto [top, bottom, centre] = barAndCentre(chart);
            QVERIFY2(top.blue() > 60 && top.green() < 30 && top.red() > 40, qPrintable(top.name()));
            QVERIFY2(bottom.red() > 200 && bottom.green() > 180 && bottom.blue() < 90, qPrintable(bottom.name()));
            QVERIFY2(centre.blue() > centre.green() && centre.red() < 100, qPrintable(centre.name()));
        }
        // The next window starts with the choice.
        Harness again;
        QVERIFY(again.get<QCheckBox>("colourMapBox")->isChecked());
        QCOMPARE(again.get<ChartWidget>("chart1")->colourMap(), ColourMap::Viridis);
        again.get<QCheckBox>("colourMapBox")->setChecked(false);
        QCOMPARE(QSettings(kSettingsOrganization, kSettingsApplication).value(kSettingsColourMapKey).toString(),
                 QStringLiteral("green"));
    }

    void loadRepaintsTheChartOnce()
    {
        Harness h;
        h.form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&h.form));
        auto* chart = h.get<ChartWidget>("chart1");
        QCoreApplication::processEvents();
        const int before = chart->renderCount();
        h.load("2 2 2 1 0\n0 0 0 2\n5 0 5 2\n2.5 1 1\n");
        QCOMPARE(h.form.redrawCount(), 6);
        QCoreApplication::processEvents();
        QCOMPARE(chart->renderCount(), before + 1);
        QVERIFY(chart->model() != nullptr);
    }

    void turnLimitFollowsTheMethodAndLimitsTheLeastRoute()
    {
        const auto forget = qScopeGuard([] {
            QSettings settings(kSettingsOrganization, kSettingsApplication);
            settings.remove(kSettingsMethodKey);
            settings.remove(kSettingsMaxTurnKey);
        });
        {
            Harness h;
            h.load(kZigzagScene);
            auto* limit = h.field("maxTurnBox");
            // The evolutionary search takes no limit; the curve marks it under either method.
            QVERIFY(limit->isEnabled());
            QVERIFY2(limit->toolTip().endsWith("«Эволюционный» действует на: кривая «Доза и плавность»."),
                     qPrintable(limit->toolTip()));
            h.combo("methodBox")->setCurrentIndex(1);
            QVERIFY(limit->isEnabled());
            QVERIFY2(limit->toolTip().endsWith(
                         "«Оптимальный» действует на: «Наименее радиоактивный путь», кривая «Доза и плавность»."),
                     qPrintable(limit->toolTip()));
            QCOMPARE(limit->valueAsDouble(), 180.0);    // no limit at first
            h.combo("measureBox")->setCurrentIndex(0);  // by the rows, which turn sharply without a limit
            h.button("button5")->click();
            const double freeTurn = h.text("turnBox").toDouble();
            QVERIFY(freeTurn > 10);
            limit->setValue(Decimal::fromParts(10, 0));
            h.button("button5")->click();
            QVERIFY(h.warnings.isEmpty());
            QCOMPARE(h.text("turnBox"), QString::fromStdString(windowNumber(sharpestTurnDeg(h.form.scene().WX))));
            QVERIFY(sharpestTurnDeg(h.form.scene().WX) <= 10);
        }
        Harness again;  // the method and the limit are remembered
        QCOMPARE(again.field("maxTurnBox")->valueAsDouble(), 10.0);

        // A limit no route keeps: the reason and the smallest limit, nothing changed.
        again.load(kJoggedScene);
        again.button("button5")->click();  // optimal, at 10°
        QCOMPARE(again.warnings.size(), 1);
        QVERIFY2(again.warnings[0].contains("10°"), qPrintable(again.warnings[0]));
        QVERIFY(again.items("listBox1").isEmpty());
    }

    // A fresh window measures the optimal least route along its path. Chosen by the rows'
    // total instead, the route on the large sample crosses discs between the rows (total
    // 0, a path dose in the hundreds) and the panel says so under the numbers; by the path
    // it does not, and the warning goes. The path dose stands first in the panel.
    void theDoseAlongThePathComesFirstAndARowRouteThatCrossesSourcesSaysSo()
    {
        Harness h;
        QFile file(QStringLiteral(TRASSOMER_EXAMPLES) + "/large.txt");
        QVERIFY(file.open(QIODevice::ReadOnly));
        h.load(file.readAll());
        QCOMPARE(h.combo("measureBox")->currentText(), QString("Вдоль пути"));
        h.combo("methodBox")->setCurrentIndex(1);
        auto* warning = h.form.findChild<QLabel*>("pathWarning");
        QVERIFY(warning);
        QFormLayout* numbers = nullptr;
        for (QFormLayout* form : h.form.findChildren<QFormLayout*>())
            if (form->indexOf(h.form.findChild<QLineEdit*>("pathDoseBox")) >= 0)
                numbers = form;
        QVERIFY(numbers);
        int pathRow = -1, totalRow = -1;
        QFormLayout::ItemRole role;
        numbers->getWidgetPosition(h.form.findChild<QLineEdit*>("pathDoseBox"), &pathRow, &role);
        numbers->getWidgetPosition(h.form.findChild<QLineEdit*>("textBox1"), &totalRow, &role);
        QVERIFY(pathRow >= 0 && pathRow < totalRow);

        h.combo("measureBox")->setCurrentIndex(0);
        QTest::mouseClick(h.button("button5"), Qt::LeftButton);
        QVERIFY(h.warnings.isEmpty());
        QCOMPARE(h.text("textBox1"), QString("0"));
        QVERIFY(!warning->isHidden());
        QVERIFY2(warning->text().contains("«Вдоль пути»") && warning->text().contains("между строками"),
                 qPrintable(warning->text()));

        h.combo("measureBox")->setCurrentIndex(1);
        QTest::mouseClick(h.button("button5"), Qt::LeftButton);
        QVERIFY(h.warnings.isEmpty());
        QVERIFY(warning->isHidden());
        QVERIFY(h.form.routeCaptionText().endsWith("по дозе вдоль пути"));
        // The sample's least path dose is about 20.5, far below the rows' route's.
        QVERIFY(h.text("pathDoseBox").replace(QLocale().decimalPoint(), ".").toDouble() < 25);
    }

    // The curve by the path measure lists and says the dose along the path, and never a
    // larger one at a larger limit.
    void tradeoffByThePathMeasure()
    {
        Harness h;
        h.load(kZigzagScene);
        h.combo("measureBox")->setCurrentIndex(1);
        QTest::mouseClick(h.button("tradeoffButton"), Qt::LeftButton);
        TradeoffDialog* dialog = h.form.tradeoffDialog();
        QVERIFY(dialog && dialog->curve());
        const TradeoffCurve& curve = *dialog->curve();
        QCOMPARE(curve.measure, DoseMeasure::Path);
        auto* table = dialog->findChild<QTableWidget*>("tradeoffTable");
        double previous = std::numeric_limits<double>::infinity();
        for (std::size_t k = 0; k < curve.points.size(); ++k) {
            if (!curve.points[k].found)
                continue;
            const double dose = curve.points[k].found->pathDose;
            QVERIFY(dose <= previous);
            previous = dose;
            QCOMPARE(table->item(static_cast<int>(k), 1)->text(), QString::fromStdString(windowNumber(dose)));
        }
        QVERIFY(dialog->findChild<QLabel*>("tradeoffNote")->text().contains("вдоль пути"));
    }

    void tradeoffViewShowsTheCurveAndPicksItsRoutes()
    {
        const auto forget =
            qScopeGuard([] { QSettings(kSettingsOrganization, kSettingsApplication).remove(kSettingsMaxTurnKey); });
        Harness h;
        QVERIFY(!h.button("tradeoffButton")->isEnabled());
        h.load(kZigzagScene);
        h.field("maxTurnBox")->setValue(Decimal::fromParts(75, 1));  // 7.5°, not a default limit
        h.button("tradeoffButton")->click();
        TradeoffDialog* dialog = h.form.tradeoffDialog();
        QVERIFY(dialog && dialog->isVisible());
        QVERIFY(dialog->curve());
        const TradeoffCurve& curve = *dialog->curve();
        // The default limits and the chosen one, each with a route (a straight line fits).
        QCOMPARE(curve.points.size(), std::size(kDefaultTurnLimits) + 1);
        auto* table = dialog->findChild<QTableWidget*>("tradeoffTable");
        QCOMPARE(table->rowCount(), static_cast<int>(curve.points.size()));
        std::size_t chosen = curve.points.size();
        for (std::size_t k = 0; k < curve.points.size(); ++k) {
            QVERIFY(curve.points[k].found);
            if (curve.points[k].maxTurnDeg == 7.5)
                chosen = k;
        }
        QVERIFY(chosen < curve.points.size());
        QVERIFY(h.items("listBox1").isEmpty());  // opening the view shows no route by itself

        // A row of the table shows its route with its numbers.
        const std::vector<double> keptRoute = h.form.scene().WX;
        table->setFocus();
        emit table->cellClicked(static_cast<int>(chosen), 0);
        const TurnLimitedRoute& r = *curve.points[chosen].found;
        QCOMPARE(h.routeSeriesCount(), 1);
        QCOMPARE(h.text("turnBox"), QString::fromStdString(windowNumber(r.sharpestTurnDeg)));
        QCOMPARE(
            h.text("textBox1"),
            QString::fromStdString(windowNumber(
                h.form.session().describeRoute(RouteCommand::Least, SearchMethod::Optimal, r.route).summary.total)));
        QCOMPARE(h.form.scene().WX, keptRoute);  // shown, not kept as the scene's route

        // A click on a point of the picture does the same.
        dialog->resize(800, 700);
        QApplication::processEvents();
        auto* plot = dialog->findChild<TradeoffPlot*>("tradeoffPlot");
        const std::vector<TradeoffChartPoint> drawn = tradeoffChartPoints(curve);
        std::optional<QPoint> at;
        for (int y = 0; y < plot->height() && !at; y += 2)
            for (int x = 0; x < plot->width() && !at; x += 2)
                if (tradeoffPointAt(drawn, plot->size(), QPointF(x, y)) == std::size_t{0})
                    at = QPoint(x, y);
        QVERIFY(at);
        QTest::mouseClick(plot, Qt::LeftButton, {}, *at);
        QCOMPARE(h.text("turnBox"), QString::fromStdString(windowNumber(curve.points[0].found->sharpestTurnDeg)));

        // The exports are offered beside the scene, named after it.
        QStringList offered;
        dialog->setSaveChooser([&](const QString&, const QString& suggested, const QString&) {
            offered << suggested;
            return QString();  // cancelled: nothing written
        });
        for (QPushButton* b : dialog->findChildren<QPushButton*>())
            if (b->text().startsWith("Сохранить"))
                QTest::mouseClick(b, Qt::LeftButton);
        const QFileInfo sceneFile(h.form.currentFile());
        const QString base = sceneFile.absoluteDir().filePath(sceneFile.completeBaseName() + " — доза и плавность");
        QCOMPARE(offered, QStringList({base + ".csv", base + ".png"}));

        // Export: the CSV as the CLI writes it, the picture as a PNG; a failure is reported.
        const QString csv = h.dir.filePath("curve.csv"), png = h.dir.filePath("curve.png");
        QVERIFY(dialog->exportCsv(csv));
        QFile f(csv);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll().toStdString(), formatTradeoffCsv(curve));
        QVERIFY(dialog->exportPng(png));
        QCOMPARE(QImage(png).size(), kDefaultTradeoffSize);
        QVERIFY(!dialog->exportCsv(h.dir.filePath("no such folder/curve.csv")));
        QCOMPARE(h.warnings.size(), 1);

        // After an edit the curve is stale: its routes are no longer shown.
        h.combo("comboBox2")->setCurrentIndex(0);
        h.field("numericUpDown6")->setValue(Decimal::fromParts(5, 0));
        QVERIFY(dialog->stale());
        const QString before = h.text("turnBox");
        emit table->cellClicked(static_cast<int>(chosen), 0);
        QCOMPARE(h.text("turnBox"), before);
        // Computed anew, it is current again.
        h.button("tradeoffButton")->click();
        QVERIFY(!dialog->stale());

        // Closed and opened again on the same scene and fields, it is the curve already
        // computed; «Пересчитать» computes it anew all the same, and so does a change of a
        // field the curve reads.
        QSignalSpy said(&h.form, &Form1::status);
        dialog->close();
        QTest::mouseClick(h.button("tradeoffButton"), Qt::LeftButton);
        QVERIFY(dialog->isVisible());
        QVERIFY(!said.isEmpty() && said.last().at(0).toString().contains("та же"));
        said.clear();
        QPushButton* recompute = nullptr;
        for (QPushButton* b : dialog->findChildren<QPushButton*>())
            if (b->text() == "Пересчитать")
                recompute = b;
        QVERIFY(recompute);
        QTest::mouseClick(recompute, Qt::LeftButton);
        QVERIFY(said.isEmpty());
        const DoseMeasure measured = dialog->curve()->measure;
        h.combo("measureBox")->setCurrentIndex(measured == DoseMeasure::Path ? 0 : 1);
        QTest::mouseClick(h.button("tradeoffButton"), Qt::LeftButton);
        QVERIFY(said.isEmpty());
        QVERIFY(dialog->curve()->measure != measured);
    }

    // The note states the grid's promise only where the session says it holds: on a
    // corridor one wide the lattice is fine enough (2h well under a degree), on one
    // 7.5 wide it is not.
    void tradeoffNoteStatesTheGridsPromiseWhereItHolds()
    {
        const std::pair<QByteArray, bool> cases[] = {{kJoggedScene, true}, {kZigzagScene, false}};
        for (const auto& [scene, promised] : cases) {
            Harness h;
            h.load(scene);
            h.combo("measureBox")->setCurrentIndex(0);  // the promise is the row measure's
            h.button("tradeoffButton")->click();
            TradeoffDialog* dialog = h.form.tradeoffDialog();
            QVERIFY(dialog && dialog->curve());
            const auto promise = tradeoffGuarantee(*dialog->curve());
            QCOMPARE(promise.has_value(), promised);
            const QString note = dialog->findChild<QLabel*>("tradeoffNote")->text();
            const QString rough = QLocale().toString(dialog->curve()->latticeSpacing, 'g', 3);
            QVERIFY2(note.contains(QStringLiteral("с шагом %1").arg(rough)), qPrintable(note));
            QCOMPARE(note.contains(QStringLiteral("меньшем на")), promised);
            if (promise)
                QVERIFY2(note.contains(QStringLiteral("меньшем на %1°, плюс %2")
                                           .arg(QLocale().toString(promise->slackDeg, 'g', 3),
                                                QLocale().toString(promise->totalBound, 'g', 3))),
                         qPrintable(note));
        }
    }

    void cancellingTheTradeoffChangesNothing()
    {
        Harness h;
        h.form.setProgressDelay(0);
        // 2000 rows with sources on alternate sides: the curve takes seconds.
        h.load("2000 2 2 3 0\n0 0 0 2000\n100 0 100 2000\n30 500 35 70 1000 35 30 1500 35\n");
        QTimer poll;
        whenProgressShows(poll, h, [](QProgressDialog* dialog) { dialog->findChild<QPushButton*>()->click(); });
        QSignalSpy status(&h.form, &Form1::status);
        QVERIFY(!h.form.showTradeoff());
        QVERIFY(!h.form.tradeoffDialog());
        QVERIFY(h.items("listBox1").isEmpty());
        QVERIFY(!status.isEmpty());
        QVERIFY(status.last().at(0).toString().contains("отменён"));
    }
};

QTEST_MAIN(WindowTest)
#include "window_test.moc"
