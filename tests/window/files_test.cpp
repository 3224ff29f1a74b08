// Files and menus: opening scene after scene, saving, undo and redo, export, and
// the main window's menus, title and questions.
#include "window_fixture.h"

#include "scene/scene_file.h"
#include "window/main_window.h"
#include "window/window_settings.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QSvgRenderer>

#include <cmath>
#include <filesystem>
#include <utility>

namespace {

const QByteArray kMeasured = "4 2 2 1 1\n0 0 0 4\n10 0 10 4\n5 2 3\n0 1 2 1 0\n";

QByteArray slurp(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Writes the bytes into the file, replacing it.
void spill(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
}

}  // namespace

class FilesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void cleanup() { QSettings(kSettingsOrganization, kSettingsApplication).clear(); }

    void aSecondSceneReplacesTheWholeRun()
    {
        Harness h;
        h.load(kMeasured);
        h.button("button2")->click();
        h.button("button5")->click();
        h.combo("comboBox2")->setCurrentIndex(1);  // left boundary, point 1 in the fields
        h.field("numericUpDown6")->setValue(Decimal::fromDouble(2));
        const QString firstFolder = h.form.reportFolder();

        QDir(h.dir.path()).mkpath("other");
        h.chosen = h.writeFile("other/second.txt", "2 2 2 1 0\n1 0 1 2\n6 0 6 2\n3.5 1 2\n");
        h.seed = 99;
        const int redraws = h.form.redrawCount();
        h.button("button1")->click();
        QVERIFY(h.warnings.isEmpty());
        QCOMPARE(h.form.scene().N, 2);
        QCOMPARE(h.form.scene().XR, (std::vector<double>{3.5}));
        QCOMPARE(h.form.session().rng().state(), 99u);
        QVERIFY(h.form.reportFolder() != firstFolder);
        QCOMPARE(QFileInfo(h.form.currentFile()).fileName(), QString("second.txt"));
        // As a first load: both kinds selected anew, source 1 in the fields, 3 + 3 redraws.
        QCOMPARE(h.combo("comboBox2")->currentIndex(), 0);
        QCOMPARE(h.field("numericUpDown6")->value(), Decimal::fromDouble(3.5));
        QCOMPARE(h.field("numericUpDown4")->value(), Decimal::fromDouble(2));
        QCOMPARE(h.form.redrawCount(), redraws + 6);
        // Nothing of the first scene's routes is left.
        QVERIFY(h.items("listBox1").isEmpty());
        QVERIFY(h.text("textBox1").isEmpty());
        QCOMPARE(h.routeSeriesCount(), 0);
        QVERIFY(!h.button("button3")->isEnabled());
        QVERIFY(h.button("button1")->isEnabled());
        QVERIFY(!h.form.session().canUndo());

        // A file that cannot be used leaves the second scene as it is.
        h.chosen = h.writeFile("bad.txt", "2 2 2 1 0\n0 0 x");
        h.button("button1")->click();
        QCOMPARE(h.warnings.size(), 1);
        QCOMPARE(h.form.scene().XR, (std::vector<double>{3.5}));
        QCOMPARE(QFileInfo(h.form.currentFile()).fileName(), QString("second.txt"));
    }

    void undoAndRedoFollowInTheChartAndTheFields()
    {
        Harness h;
        h.load("2 2 2 1 0\n0 0 0 2\n5 0 5 2\n2.5 1 1.23456789012345678\n");
        const std::vector<double> radii = h.form.scene().RR;
        h.field("numericUpDown4")->setValue(Decimal::fromDouble(2));
        QCOMPARE(h.form.scene().RR[0], 2.0);
        const int redraws = h.form.redrawCount();
        QVERIFY(h.form.undo());
        QCOMPARE(h.form.scene().RR, radii);
        QCOMPARE(h.field("numericUpDown4")->value(), Decimal::fromDouble(radii[0]));
        QCOMPARE(h.form.redrawCount(), redraws + 1);
        QVERIFY(h.form.redo());
        QCOMPARE(h.form.scene().RR[0], 2.0);
        QCOMPARE(h.field("numericUpDown4")->value(), Decimal::fromDouble(2));
        QVERIFY(!h.form.redo());

        // An undone add shortens the point list again.
        h.combo("comboBox1")->setCurrentIndex(0);
        h.button("button6")->click();
        h.combo("comboBox2")->setCurrentIndex(1);
        h.combo("comboBox2")->setCurrentIndex(0);
        QCOMPARE(h.combo("comboBox3")->count(), 2);
        h.form.undo();
        QCOMPARE(h.combo("comboBox3")->count(), 1);
        QCOMPARE(h.form.scene().M(), 1);
    }

    void savedScenesReadBackAndUnwritableFilesAreKept()
    {
        Harness h;
        h.load(kMeasured);
        h.combo("comboBox1")->setCurrentIndex(1);
        h.field("numericUpDown2")->setValue(Decimal::fromDouble(7));
        h.button("button6")->click();  // N raised to 7
        const QString saved = h.dir.filePath("saved.txt");
        QVERIFY(h.form.saveScene(saved));
        QVERIFY(!h.form.session().modified());
        const Scene back = readSceneFile(std::filesystem::path(saved.toStdString()), "saved");
        QCOMPARE(back.N, 7);
        QCOMPARE(back.YTL, h.form.scene().YTL);
        QCOMPARE(back.WR, (std::vector<double>{0, 1, 2, 1, 0, 0, 0, 0}));

        QDir(h.dir.path()).mkpath("taken.txt/inside");
        QVERIFY(!h.form.saveScene(h.dir.filePath("taken.txt")));
        QCOMPARE(h.warnings.size(), 1);
        QVERIFY2(h.warnings[0].contains("taken.txt"), qPrintable(h.warnings[0]));
        QCOMPARE(QFileInfo(h.form.currentFile()).fileName(), QString("saved.txt"));
    }

    void exportsTheRouteAndThePicture()
    {
        Harness h;
        h.load(kMeasured);
        QVERIFY(!h.form.hasRoute());
        h.button("button3")->click();
        const QString csv = h.dir.filePath("route.csv");
        QVERIFY(h.form.exportRoute(csv));
        const QList<QByteArray> rows = slurp(csv).split('\n');
        QCOMPARE(rows[0], QByteArray("row,x,radiation,measured,cosine,path_dose,length"));
        QCOMPARE(rows.size(), 5 + 2);  // header, rows 0 … 4, and the empty piece after the last line end
        const QList<QByteArray> first = rows[1].split(',');
        QCOMPARE(first.size(), 7);
        QCOMPARE(first[5], QByteArray("0"));  // no path yet on row 0
        QCOMPARE(first[6], QByteArray("0"));
        // Row 4's dose and length along the path are the route's, as the window shows them.
        const QList<QByteArray> lastRow = rows[5].split(',');
        for (const auto& [column, box] : {std::pair{5, "pathDoseBox"}, std::pair{6, "lengthBox"}}) {
            const double shown = h.form.findChild<QLineEdit*>(box)->text().replace(',', '.').toDouble();
            QVERIFY2(std::fabs(lastRow[column].toDouble() - shown) <= 1e-13 * (1 + std::fabs(shown)), box);
        }
        QCOMPARE(first[0], QByteArray("0"));
        QCOMPARE(first[1].toDouble(), h.form.scene().WX[0]);
        QCOMPARE(first[3], QByteArray("0"));  // measured on row 0
        QCOMPARE(first[4], QByteArray(""));   // no turn at an end
        QVERIFY(!rows[2].split(',')[4].isEmpty());

        const QString png = h.dir.filePath("chart.png");
        QVERIFY(h.form.exportImage(png, QSize(400, 300)));
        QCOMPARE(QImage(png).size(), QSize(400, 300));
        const QString svg = h.dir.filePath("chart.svg");
        QVERIFY(h.form.exportImage(svg, QSize(400, 300)));
        QVERIFY(slurp(svg).contains("<svg"));
        QSvgRenderer renderer(svg);
        QVERIFY(renderer.isValid());
        QCOMPARE(renderer.viewBox(), QRect(0, 0, 400, 300));
        QVERIFY(slurp(svg).contains("<image"));  // the chart as the window paints it
    }

    void imageSizesAsTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QSize>("size");
        QTest::newRow("with ×") << "1600 × 1200" << QSize(1600, 1200);
        QTest::newRow("with x, no spaces") << "800x600" << QSize(800, 600);
        QTest::newRow("Cyrillic х") << "640 х 480" << QSize(640, 480);
        QTest::newRow("too small") << "8 × 8" << QSize();
        QTest::newRow("too large") << "20000 × 100" << QSize();
        QTest::newRow("one number") << "1600" << QSize();
        QTest::newRow("negative") << "-5 × 10" << QSize();
    }
    void imageSizesAsTyped()
    {
        QFETCH(QString, typed);
        QFETCH(QSize, size);
        QCOMPARE(parseImageSize(typed), size);
    }

    void exportsAtTheChosenSizeFromTheMenu()
    {
        MainWindow w;
        QTemporaryDir dir;
        const QString scene = dir.filePath("scene.txt");
        spill(scene, kMeasured);
        QVERIFY(w.open(scene));
        const QString png = dir.filePath("picture.png");
        w.setSaveChooser([&](const QString&, const QString&, const QString&) { return png; });
        w.setTextQuestion([](const QString&, const QString&, const QString&, bool* ok) {
            *ok = true;
            return QString("321 × 123");
        });
        QAction* exportImage = nullptr;
        for (QAction* a : w.menuBar()->actions()[0]->menu()->actions())
            if (a->text().contains("изображения"))
                exportImage = a;
        QVERIFY(exportImage);
        exportImage->trigger();
        QCOMPARE(QImage(png).size(), QSize(321, 123));
    }

    void exportDialogsStartInTheScenesFolderThenTheLastExports()
    {
        MainWindow w;
        QTemporaryDir sceneDir, exportDir;
        const QString scene = sceneDir.filePath("corridor.txt");
        spill(scene, kMeasured);
        QVERIFY(w.open(scene));
        QStringList suggested;
        QString chosen = exportDir.filePath("first.png");
        w.setSaveChooser([&](const QString&, const QString& suggestion, const QString&) {
            suggested << suggestion;
            return chosen;
        });
        w.setTextQuestion([](const QString&, const QString&, const QString&, bool* ok) {
            *ok = true;
            return QString("200 × 150");
        });
        QAction* exportImage = nullptr;
        QAction* exportRoute = nullptr;
        for (QAction* a : w.menuBar()->actions()[0]->menu()->actions()) {
            if (a->text().contains("изображения"))
                exportImage = a;
            if (a->text().contains("маршрута"))
                exportRoute = a;
        }
        QVERIFY(exportImage && exportRoute);
        // The first export of the scene is offered beside it, named after it.
        exportImage->trigger();
        QCOMPARE(QFileInfo(suggested.value(0)).absolutePath(), QFileInfo(scene).absolutePath());
        QCOMPARE(QFileInfo(suggested.value(0)).fileName(), QString("corridor.png"));
        QVERIFY(QFileInfo::exists(chosen));
        // Then in the folder exported to last, for pictures and routes alike.
        exportImage->trigger();
        QCOMPARE(QFileInfo(suggested.value(1)).absolutePath(), QFileInfo(exportDir.path()).absoluteFilePath());
        w.form().findChild<QPushButton*>("button2")->click();
        chosen = exportDir.filePath("route.csv");
        exportRoute->trigger();
        QCOMPARE(QFileInfo(suggested.value(2)).absolutePath(), QFileInfo(exportDir.path()).absoluteFilePath());
        QCOMPARE(QFileInfo(suggested.value(2)).fileName(), QString("corridor.csv"));
    }

    void undoKeysUndoTheSceneWhileAFieldHasFocus()
    {
        // After a typed edit the field keeps the focus; Ctrl+Z and Ctrl+Shift+Z still
        // mean the scene, as the menu says, not the field's own text.
        MainWindow w;
        QTemporaryDir dir;
        const QString path = dir.filePath("scene.txt");
        spill(path, kMeasured);
        QVERIFY(w.open(path));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* radius = w.form().findChild<NumericUpDown*>("numericUpDown4");
        QVERIFY(radius);
        const double before = w.form().scene().RR[0];
        radius->setFocus();
        radius->selectAll();
        QTest::keyClicks(radius, "2");
        QTest::keyClick(radius, Qt::Key_Enter);
        QCOMPARE(w.form().scene().RR[0], 2.0);
        QVERIFY(radius->hasFocus());
        QTest::keyClick(radius, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(w.form().scene().RR[0], before);
        QTest::keyClick(radius, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(w.form().scene().RR[0], 2.0);

        // While the user types, Ctrl+Z takes the typing back and leaves the scene; the
        // next one undoes the scene's last edit.
        const QString shown = radius->findChild<QLineEdit*>()->text();
        radius->selectAll();
        QTest::keyClicks(radius, "7");
        QCOMPARE(radius->findChild<QLineEdit*>()->text(), QString("7"));
        QTest::keyClick(radius, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(w.form().scene().RR[0], 2.0);
        QCOMPARE(radius->value(), Decimal::fromDouble(2));
        QCOMPARE(radius->findChild<QLineEdit*>()->text(), shown);
        QTest::keyClick(radius, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(w.form().scene().RR[0], before);
    }

    // Another program changes the open file: the window offers to load it again (no:
    // the scene stays as shown) and asks before it saves over that change; its own
    // saves ask nothing.
    void aFileChangedByAnotherProgramIsOfferedAgainAndNeverSavedOverUnasked()
    {
        MainWindow w;
        QTemporaryDir dir;
        const QString path = dir.filePath("scene.txt");
        spill(path, kMeasured);
        QStringList asked;
        bool answer = false;
        w.setChangedFileQuestion([&](const QString& text) {
            asked << text;
            return answer;
        });
        QAction* save = nullptr;
        for (QAction* a : w.findChildren<QAction*>())
            if (a->text() == QStringLiteral("&Сохранить сцену"))
                save = a;
        QVERIFY(save);
        QVERIFY(w.open(path));

        w.form().findChild<NumericUpDown*>("numericUpDown6")->setValue(Decimal::fromDouble(1));
        save->trigger();  // the window's own write
        QTest::qWait(700);
        QVERIFY2(asked.isEmpty(), qPrintable(asked.join('\n')));

        const QByteArray other = "2 2 2 1 0\n1 0 1 2\n6 0 6 2\n3.5 1 2\n";
        spill(path, other);
        QTRY_COMPARE(asked.size(), 1);
        QVERIFY2(asked[0].contains("scene.txt") && asked[0].contains("Загрузить"), qPrintable(asked[0]));
        QCOMPARE(w.form().scene().N, 4);  // "no": the scene stays as shown
        save->trigger();
        QCOMPARE(asked.size(), 2);
        QVERIFY2(asked[1].contains("Сохранить"), qPrintable(asked[1]));
        QCOMPARE(slurp(path), other);  // "no": the other program's file is kept

        answer = true;
        spill(path, "3 2 2 0 0\n1 0 1 3\n6 0 6 3\n");
        QTRY_COMPARE(asked.size(), 3);
        QCOMPARE(w.form().scene().N, 3);  // loaded again
        save->trigger();
        QTest::qWait(700);
        QCOMPARE(asked.size(), 3);  // in step with the file again: nothing to ask
    }

    // «Выбрать файл» starts where the open scene is, and in a new run where the last
    // scene opened was.
    void theOpenDialogStartsInTheLastScenesFolder()
    {
        QTemporaryDir dir;
        QDir(dir.path()).mkpath("scenes");
        const QString path = dir.filePath("scenes/scene.txt");
        spill(path, kMeasured);
        {
            MainWindow w;
            QVERIFY(w.form().openFolder().isEmpty() || QFileInfo(w.form().openFolder()).isDir());
            QVERIFY(w.open(path));
            QCOMPARE(w.form().openFolder(), QFileInfo(path).absolutePath());
        }
        MainWindow next;  // a new run
        QCOMPARE(next.form().openFolder(), QFileInfo(path).absolutePath());
        dir.remove();
        QDir(dir.path()).removeRecursively();
        MainWindow gone;  // the folder is no more: the working folder
        QVERIFY(gone.form().openFolder().isEmpty());
    }

    // The clearance, the dose measure and the window's size come back in the next run.
    void theSearchOptionsAndTheWindowsSizeAreRemembered()
    {
        {
            MainWindow w;
            w.resize(900, 640);
            w.form().findChild<NumericUpDown*>("clearanceBox")->setTypedValue(Decimal::fromParts(125, 2));
            w.form().findChild<QComboBox*>("measureBox")->setCurrentIndex(1);
            QCloseEvent close;
            QApplication::sendEvent(&w, &close);
            QVERIFY(close.isAccepted());
        }
        MainWindow next;
        QCOMPARE(next.form().findChild<NumericUpDown*>("clearanceBox")->value(), Decimal::fromParts(125, 2));
        QCOMPARE(next.form().findChild<QComboBox*>("measureBox")->currentIndex(), 1);
        QCOMPARE(next.size(), QSize(900, 640));
        QCOMPARE(next.form().searchOptions().clearance, 1.25);
        QCOMPARE(next.form().searchOptions().measure, DoseMeasure::Path);
    }

    void mainWindowTitleMenusAndQuestions()
    {
        MainWindow w;
        QTemporaryDir dir;
        const QString path = dir.filePath("scene.txt");
        spill(path, kMeasured);
        int asked = 0, answer = -1;
        w.setSaveQuestion([&] {
            ++asked;
            return answer;
        });
        QCOMPARE(w.windowTitle(), QString("Трассомер"));
        auto* routeAction = w.findChild<QAction*>("action_button3");
        QVERIFY(routeAction);
        QVERIFY(w.menuBar()->actions().size() >= 4);

        QVERIFY(w.open(path));
        QCOMPARE(w.windowTitle(), QString("scene.txt[*] — Трассомер"));
        QVERIFY(!w.isWindowModified());
        QCOMPARE(w.recentFiles().value(0), QFileInfo(path).absoluteFilePath());
        w.menuBar()->actions()[2]->menu()->aboutToShow();  // "Маршрут"
        QVERIFY(routeAction->isEnabled());

        // An edit marks the title; closing asks, and "cancel" keeps the window.
        w.form().findChild<NumericUpDown*>("numericUpDown6")->setValue(Decimal::fromDouble(1));
        QVERIFY(w.isWindowModified());
        QCloseEvent close;
        QApplication::sendEvent(&w, &close);
        QCOMPARE(asked, 1);
        QVERIFY(!close.isAccepted());
        // Opening another file asks too; "discard" opens it.
        answer = 0;
        QVERIFY(w.open(path));
        QCOMPARE(asked, 2);
        QVERIFY(!w.isWindowModified());
        QCloseEvent again;
        QApplication::sendEvent(&w, &again);
        QCOMPARE(asked, 2);  // nothing to lose: no question
        QVERIFY(again.isAccepted());
    }
};

QTEST_MAIN(FilesTest)
#include "files_test.moc"
