// The chart as an instrument: zoom and pan with the wheel and the keys, picking and
// dragging points, the context menu, and exports of the view with their axes.
#include "window_fixture.h"

#include "scene/scene_writer.h"
#include "view/chart_painter.h"
#include "view/chart_widget.h"
#include "view/scene_view.h"
#include "view/view_transform.h"

#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QSvgRenderer>
#include <QTimer>
#include <QWheelEvent>
#include <QXmlStreamReader>

#include <cmath>

namespace {

Decimal dec(double v)
{
    return Decimal::fromDouble(v);
}

// Rows 0 … 10; left boundary (0, 0), (0, 5), (0, 10); right (10, 2), (10, 10);
// sources at (5, 5) radius 1 and (7, 2) radius 1.
const QByteArray kScene = "10 3 2 2 0\n0 0 0 5 0 10\n10 2 10 10\n5 5 1 7 2 1\n";

// A corridor 60 wide over rows 0 … 3000 with one source of radius 5 at (30, 1500).
const QByteArray kLongScene = "3000 2 2 1 0\n0 0 0 3000\n60 0 60 3000\n30 1500 5\n";

void wheel(QWidget* w, QPointF at, int notches, Qt::KeyboardModifiers modifiers = {})
{
    QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, modifiers,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
}

// Pixels of the picture within `radius` of the point that are clearly green (the heat map).
int greenAround(const QImage& image, QPointF centre, int radius)
{
    int n = 0;
    for (int y = int(centre.y()) - radius; y <= int(centre.y()) + radius; ++y)
        for (int x = int(centre.x()) - radius; x <= int(centre.x()) + radius; ++x) {
            if (!image.rect().contains(x, y))
                continue;
            const QColor c = image.pixelColor(x, y);
            n += c.green() > c.red() + 40 && c.green() > c.blue() + 40;
        }
    return n;
}

// A corridor 60 wide over rows 0 … 300 with 40 000 sources of radius 0.5 … 2: their
// circles take about a second to paint.
QByteArray manySources()
{
    constexpr int kSources = 40000;
    QByteArray text = QByteArray::number(300) + " 2 2 " + QByteArray::number(kSources) + " 0\n0 0 0 300\n60 0 60 300\n";
    for (int k = 0; k < kSources; ++k) {
        const int x = (k * 37) % 600, y = (k * 101) % 3000, r = 5 + (k * 7) % 16;  // tenths
        text += QByteArray::number(x / 10.0) + ' ' + QByteArray::number(y / 10.0) + ' ' + QByteArray::number(r / 10.0) +
                '\n';
    }
    return text;
}

// The chart's picture as the painter gives it at once for what the chart shows, as an
// exported picture is painted (with alpha), in the format the chart keeps.
QImage paintedAtOnce(const ChartWidget& chart)
{
    QImage image(chart.picture().size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    const AxisRange axes = chart.shownAxes();
    if (chart.showsRegion()) {
        double max = chart.shownFieldMax();  // the scale the chart shows
        const Series field = chart.regionField(axes, image.size(), max);
        ChartLayers layers;
        layers.field = &field;
        layers.rowLeft = chart.scene()->GL;
        layers.rowRight = chart.scene()->GR;
        paintChart(image, *chart.model(), axes, chart.colourMap(), layers);
    } else {
        paintChart(image, *chart.model(), axes, chart.colourMap(), ChartLayers{});
    }
    return image.convertToFormat(chart.picture().format());
}

}  // namespace

class ChartViewTest : public QObject {
    Q_OBJECT

    ChartWidget* shown(Harness& h)
    {
        h.form.resize(1400, 820);
        h.form.show();
        if (!QTest::qWaitForWindowExposed(&h.form))
            qFatal("the window did not show");
        return h.form.chart();
    }

private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void theWheelZoomsAboutThePointerAndTheKeysPan()
    {
        Harness h;
        h.load(kScene);
        ChartWidget* chart = shown(h);
        QVERIFY(!chart->zoom());  // the whole view on load
        const AxisRange whole = chart->shownAxes();
        const QPointF at(chart->width() * 0.3, chart->height() * 0.6);
        const QPointF before = *chart->chartPointAt(at);
        wheel(chart, at, 2);
        const AxisRange in = chart->shownAxes();
        // Two notches in: 0.8² of the width and of the height, the point still under the pointer.
        QVERIFY(std::fabs((in.xMax - in.xMin) / (whole.xMax - whole.xMin) - 0.64) < 1e-9);
        QVERIFY(std::fabs((in.yMax - in.yMin) / (whole.yMax - whole.yMin) - 0.64) < 1e-9);
        const QPointF after = *chart->chartPointAt(at);
        QVERIFY(std::fabs(after.x() - before.x()) < 1e-9 && std::fabs(after.y() - before.y()) < 1e-9);
        // Ctrl: the rows only.
        wheel(chart, at, 1, Qt::ControlModifier);
        const AxisRange rows = chart->shownAxes();
        QCOMPARE(rows.xMax - rows.xMin, in.xMax - in.xMin);
        QVERIFY(std::fabs((rows.yMax - rows.yMin) / (in.yMax - in.yMin) - 0.8) < 1e-9);
        // The arrows move by a tenth, Home brings the whole view back.
        chart->setFocus();
        QTest::keyClick(chart, Qt::Key_Right);
        const AxisRange moved = chart->shownAxes();
        QVERIFY(std::fabs(moved.xMin - rows.xMin - (rows.xMax - rows.xMin) / 10) < 1e-9);
        QTest::keyClick(chart, Qt::Key_Home);
        QVERIFY(!chart->zoom());
        QCOMPARE(chart->shownAxes().xMin, whole.xMin);
        // The whole view paints the scene's own picture, as before any zoom.
        QVERIFY(!chart->showsRegion());
    }

    void dragOnEmptySpacePans()
    {
        Harness h;
        h.load(kScene);
        ChartWidget* chart = shown(h);
        const QPointF per = chart->pixelsPerUnit();
        // Far from every point: (2.5, row 8).
        const QPoint from = chart->positionOf(2.5, -8).toPoint();
        const AxisRange before = chart->shownAxes();
        QTest::mousePress(chart, Qt::LeftButton, {}, from);
        QTest::mouseMove(chart, from + QPoint(100, 50));
        QTest::mouseRelease(chart, Qt::LeftButton, {}, from + QPoint(100, 50));
        const AxisRange after = chart->shownAxes();
        // The picture follows the pointer: 100 px right shows what lay 100 px to the left.
        QVERIFY(std::fabs((before.xMin - after.xMin) - 100 / per.x()) < 1e-9);
        QVERIFY(std::fabs((after.yMax - before.yMax) - 50 / per.y()) < 1e-9);
        QCOMPARE(h.form.scene().XR[0], 5.0);  // nothing in the scene moved
    }

    void aZoomedLongCorridorShowsItsFieldInDetail()
    {
        Harness h;
        h.load(kLongScene);
        ChartWidget* chart = shown(h);
        QVERIFY(chart->zoom());  // such a corridor opens fitted to its width
        chart->showWholeView();
        // In the whole view the corridor is a sliver and the 200 × 200 samples lie 15
        // rows apart: the source of radius 5 leaves at most a trace.
        const QImage whole = chart->grab().toImage();
        // What the window keeps without alpha is what an export paints with it.
        QCOMPARE(chart->picture(), paintedAtOnce(*chart));
        const int greenWhole = greenAround(whole, chart->positionOf(30, -1500), 40);
        // Zoomed about the source until the corridor fills the chart.
        for (int k = 0; k < 16; ++k)
            wheel(chart, chart->positionOf(30, -1500), 1);
        QVERIFY(chart->showsRegion());
        const QPointF per = chart->pixelsPerUnit();
        QVERIFY(per.x() > 5);  // a unit of x is several pixels
        const QImage zoomed = chart->grab().toImage();
        QCOMPARE(chart->picture(), paintedAtOnce(*chart));
        // The disc of radius 5 is green in full: most pixels within 3 units of its centre.
        const int reach = int(3 * std::min(per.x(), per.y()));
        const int greenZoomed = greenAround(zoomed, chart->positionOf(30, -1500), reach);
        QVERIFY2(greenZoomed > (2 * reach + 1) * (2 * reach + 1) / 2,
                 qPrintable(QString("%1 of %2").arg(greenZoomed).arg((2 * reach + 1) * (2 * reach + 1))));
        QVERIFY(greenZoomed > 10 * std::max(greenWhole, 1));
        // The colour scale tells the largest radiation seen: 5 at the source's centre.
        QVERIFY(chart->shownFieldMax() > 4.5 && chart->shownFieldMax() <= 5);
        // "По коридору": x from a little left of 0 to a little right of 60.
        chart->fitCorridor();
        const AxisRange fit = chart->shownAxes();
        QVERIFY(fit.xMin < 0 && fit.xMin > -5 && fit.xMax > 60 && fit.xMax < 65);
    }

    // Tens of thousands of circles are painted on a worker thread: the chart shows the
    // rest at once, answers the keys meanwhile, and ends with the very picture the
    // painter gives for what is shown; a view changed meanwhile wins over the old one.
    void veryManySourcesArePaintedAsideAndEndAsTheWholePicture()
    {
        Harness h;
        h.load(manySources());
        ChartWidget* chart = shown(h);
        QVERIFY(!chart->pictureComplete());
        QVERIFY(chart->picture() != paintedAtOnce(*chart));  // no circles yet
        QTRY_VERIFY_WITH_TIMEOUT(chart->pictureComplete(), 120000);
        QCOMPARE(chart->picture(), paintedAtOnce(*chart));

        // Zoomed twice while the first zoom's picture is painted: the second is shown.
        chart->setFocus();
        QTest::keyClick(chart, Qt::Key_Plus);
        QVERIFY(chart->showsRegion());
        chart->repaint();
        QVERIFY(!chart->pictureComplete());
        QVERIFY(chart->picture() != paintedAtOnce(*chart));
        QTest::keyClick(chart, Qt::Key_Plus);
        const AxisRange second = chart->shownAxes();
        QTRY_VERIFY_WITH_TIMEOUT(chart->pictureComplete(), 120000);
        QCOMPARE(chart->shownAxes().xMin, second.xMin);
        QCOMPARE(chart->picture(), paintedAtOnce(*chart));
    }

    // A chart closed while its picture is painted waits for the painting to stop.
    void aChartClosedWhilePaintingGoesCleanly()
    {
        auto h = std::make_unique<Harness>();
        h->load(manySources());
        ChartWidget* chart = shown(*h);
        QVERIFY(!chart->pictureComplete());
        h.reset();
        QTest::qWait(50);  // a picture posted by then would reach a chart that is gone
    }

    void hoverHighlightsAndAClickSelectsNearestPoint()
    {
        Harness h;
        h.load(kScene);
        ChartWidget* chart = shown(h);
        // Right boundary point 2 (10, 10), hovered a few pixels off.
        const QPoint near = chart->positionOf(10, -10).toPoint() + QPoint(3, -2);
        QTest::mouseMove(chart, near);
        QVERIFY(chart->hovered());
        QCOMPARE(int(chart->hovered()->kind), int(HandleKind::RightPoint));
        QCOMPARE(chart->hovered()->index, 1);
        QTest::mouseClick(chart, Qt::LeftButton, {}, near);
        QCOMPARE(selectedIndex(h.combo("comboBox2")), 2);
        QCOMPARE(selectedIndex(h.combo("comboBox3")), 1);
        QCOMPARE(h.field("numericUpDown6")->value(), dec(10));
        QCOMPARE(h.field("numericUpDown5")->value(), dec(10));
        // A click changes nothing in the scene and leaves nothing to undo.
        QVERIFY(!h.form.session().canUndo());
        // Away from every point nothing is hovered.
        QTest::mouseMove(chart, chart->positionOf(2.5, -8).toPoint());
        QVERIFY(!chart->hovered());
    }

    void aDragIsOneUndoStepAndTheSameAsTypingTheFinalValues()
    {
        Harness h;
        h.load(kScene);
        ChartWidget* chart = shown(h);
        const QPoint from = chart->positionOf(5, -5).toPoint();
        const QPoint to = chart->positionOf(3.5, -7.25).toPoint();
        QTest::mousePress(chart, Qt::LeftButton, {}, from);
        for (int k = 1; k <= 5; ++k)
            QTest::mouseMove(chart, from + (to - from) * k / 5);
        QTest::mouseRelease(chart, Qt::LeftButton, {}, to);
        const Scene dragged = h.form.scene();
        // Where the pointer let go, to within a pixel.
        const QPointF per = chart->pixelsPerUnit();
        QVERIFY(std::fabs(dragged.XR[0] - 3.5) <= 1 / per.x());
        QVERIFY(std::fabs(dragged.YR[0] - 7.25) <= 1 / per.y());
        QCOMPARE(dragged.RR[0], 1.0);  // a source keeps its radius
        // Typed into the move fields of another window: the same scene.
        Harness typed;
        typed.load(kScene);
        typed.combo("comboBox2")->setCurrentIndex(0);
        typed.combo("comboBox3")->setCurrentIndex(0);
        for (const char* name : {"numericUpDown6", "numericUpDown5"}) {
            NumericUpDown* field = typed.field(name);
            auto* edit = field->findChild<QLineEdit*>();
            edit->selectAll();
            QTest::keyClicks(edit, QString::fromStdString(h.field(name)->value().toFixed(9)));
            QTest::keyClick(edit, Qt::Key_Return);
        }
        QCOMPARE(typed.form.scene().XR, dragged.XR);
        QCOMPARE(typed.form.scene().YR, dragged.YR);
        // One undo brings the source back and leaves nothing more to undo.
        QVERIFY(h.form.undo());
        QCOMPARE(h.form.scene().XR[0], 5.0);
        QCOMPARE(h.form.scene().YR[0], 5.0);
        QVERIFY(!h.form.session().canUndo());
    }

    void aZoomedDragsPicturesAreThoseAFreshChartPaints()
    {
        // A chart redrawn at every step of a drag keeps its storage from one picture to
        // the next; what it shows is still what a window that never drew anything shows
        // of the scene and the view where the drag ended.
        Harness h;
        h.load(kScene);
        ChartWidget* chart = shown(h);
        for (int k = 0; k < 3; ++k)
            wheel(chart, chart->positionOf(5, -5), 1);
        QVERIFY(chart->showsRegion());
        const QPoint from = chart->positionOf(5, -5).toPoint();
        QTest::mousePress(chart, Qt::LeftButton, {}, from);
        QImage during;
        for (int k = 1; k <= 6; ++k) {
            QTest::mouseMove(chart, from + QPoint(9 * k, 5 * k));
            chart->repaint();
            if (k == 3)
                during = chart->grab().toImage();
        }
        QTest::mouseRelease(chart, Qt::LeftButton, {}, from + QPoint(54, 30));
        QTest::mouseMove(chart, chart->positionOf(3, -7.5).toPoint());  // nothing hovered
        QVERIFY(!chart->hovered());
        const QImage dragged = chart->grab().toImage();
        QVERIFY(dragged != during);  // the source moved and the picture with it

        Harness fresh;
        fresh.load(QByteArray(formatScene(h.form.scene()).c_str()));
        ChartWidget* other = shown(fresh);
        QCOMPARE(fresh.form.scene().XR, h.form.scene().XR);
        QCOMPARE(fresh.form.scene().YR, h.form.scene().YR);
        other->setZoom(chart->zoom());
        QCOMPARE(other->shownAxes().xMin, chart->shownAxes().xMin);
        QCOMPARE(other->shownAxes().yMax, chart->shownAxes().yMax);
        const QImage picture = other->grab().toImage();
        QCOMPARE(other->shownFieldMax(), chart->shownFieldMax());
        QCOMPARE(picture.size(), dragged.size());
        QVERIFY(picture == dragged);
    }

    void aBoundaryPointDraggedOntoAnotherYKeepsItsOwn()
    {
        Harness h;
        h.load(kScene);
        ChartWidget* chart = shown(h);
        // Left point 2 (0, 5) dragged to row 10, the y of left point 3: refused, as typed.
        const QPoint from = chart->positionOf(0, -5).toPoint();
        const QPoint to = chart->positionOf(1, -10).toPoint();
        QTest::mousePress(chart, Qt::LeftButton, {}, from);
        QTest::mouseMove(chart, to);
        QTest::mouseRelease(chart, Qt::LeftButton, {}, to);
        QCOMPARE(h.form.scene().YTL[1], 5.0);
        QVERIFY(std::fabs(h.form.scene().XTL[1] - 1) <= 1 / chart->pixelsPerUnit().x());
        // Dragged to a free row (a little off row 7): it takes that whole row, x where let go.
        const QPoint free = chart->positionOf(2, -7.2).toPoint();
        QTest::mousePress(chart, Qt::LeftButton, {}, chart->positionOf(h.form.scene().XTL[1], -5).toPoint());
        QTest::mouseMove(chart, free);
        QTest::mouseRelease(chart, Qt::LeftButton, {}, free);
        QCOMPARE(h.form.scene().YTL[1], 7.0);
        QVERIFY(std::fabs(h.form.scene().XTL[1] - 2) <= 1 / chart->pixelsPerUnit().x());
    }

    void shiftWheelChangesASourcesRadius()
    {
        Harness h;
        h.load(kScene);
        ChartWidget* chart = shown(h);
        const QPointF at = chart->positionOf(7, -2);
        // Radius 1: steps of a tenth; two notches up, one down: 1.1, 1.2, 1.1.
        wheel(chart, at, 1, Qt::ShiftModifier);
        wheel(chart, at, 1, Qt::ShiftModifier);
        wheel(chart, at, -1, Qt::ShiftModifier);
        QCOMPARE(h.form.scene().RR[1], 1.1);
        QCOMPARE(h.form.scene().RR[0], 1.0);
        QVERIFY(!chart->zoom());  // Shift+wheel does not zoom
        // Each notch is a step of its own.
        QVERIFY(h.form.undo());
        QCOMPARE(h.form.scene().RR[1], 1.2);
    }

    void theSelectedSourcesRimDragsItsRadius()
    {
        // Source 1 of radius r at (5, 5), source 2 of radius 1 at (7, 2); source 1's rim
        // dragged from its right to `to` units from the centre. The radius goes through
        // the radius field as typed: a negative source keeps its sign, and the field takes
        // no typed value below the lowest it has held (−1 here), as typing "-1.5" shows.
        struct Case {
            double r, to, expected;
        };
        for (const Case c : {Case{1, 1.5, 1.5}, Case{1, 0.6, 0.6}, Case{-1, 0.5, -0.5}, Case{-1, 1.5, -1}}) {
            Harness h;
            h.load(QByteArray("10 3 2 2 0\n0 0 0 5 0 10\n10 2 10 10\n5 5 ") + QByteArray::number(c.r) + " 7 2 1\n");
            ChartWidget* chart = shown(h);
            QTest::mouseClick(chart, Qt::LeftButton, {}, chart->positionOf(5, -5).toPoint());  // selects source 1
            QCOMPARE(selectedIndex(h.combo("comboBox3")), 0);
            // On its rim, right of the centre: the rim is hovered, not a point.
            const QPoint rim = chart->positionOf(6, -5).toPoint();
            QTest::mouseMove(chart, chart->positionOf(3, -7.5).toPoint());
            QTest::mouseMove(chart, rim);
            QVERIFY(!chart->hovered());
            QVERIFY(chart->rimHovered());
            QCOMPARE(chart->rimAt(rim), std::optional<int>(0));
            // Source 2's rim is no handle while it is not selected.
            QVERIFY(!chart->rimAt(chart->positionOf(8, -2).toPoint()));
            // Dragged up and to the right, in steps.
            const QPoint to = chart->positionOf(5 + c.to * std::cos(0.6), -5 + c.to * std::sin(0.6)).toPoint();
            QTest::mousePress(chart, Qt::LeftButton, {}, rim);
            for (int k = 1; k <= 4; ++k)
                QTest::mouseMove(chart, rim + (to - rim) * k / 4);
            QTest::mouseRelease(chart, Qt::LeftButton, {}, to);
            const Scene dragged = h.form.scene();
            const QPointF per = chart->pixelsPerUnit();
            QVERIFY2(std::fabs(dragged.RR[0] - c.expected) <= 1 / std::min(per.x(), per.y()),
                     qPrintable(QString("%1 → %2").arg(c.to).arg(dragged.RR[0])));
            QCOMPARE(dragged.XR, (std::vector<double>{5, 7}));  // the centres stay
            QCOMPARE(dragged.YR, (std::vector<double>{5, 2}));
            QCOMPARE(dragged.RR[1], 1.0);
            QCOMPARE(h.field("numericUpDown4")->value().toDouble(), dragged.RR[0]);
            // Typed into the radius field of another window: the same scene.
            Harness typed;
            typed.load(QByteArray("10 3 2 2 0\n0 0 0 5 0 10\n10 2 10 10\n5 5 ") + QByteArray::number(c.r) + " 7 2 1\n");
            typed.combo("comboBox2")->setCurrentIndex(0);
            typed.combo("comboBox3")->setCurrentIndex(0);
            auto* edit = typed.field("numericUpDown4")->findChild<QLineEdit*>();
            edit->selectAll();
            QTest::keyClicks(edit, QString::number(c.r < 0 ? -c.to : c.to));
            QTest::keyClick(edit, Qt::Key_Return);
            QVERIFY(std::fabs(typed.form.scene().RR[0] - c.expected) <= 1 / std::min(per.x(), per.y()));
            // One undo brings the radius back and leaves nothing more to undo (where it changed).
            if (dragged.RR[0] != c.r) {
                QVERIFY(h.form.undo());
                QCOMPARE(h.form.scene().RR[0], c.r);
            }
            QVERIFY(!h.form.session().canUndo());
        }
    }

    void aPressOnAnUnselectedRimPansAndAPointNearItsRimIsStillAPoint()
    {
        // kScene and a third source of radius 0.05 at (3, 8), a few pixels across.
        Harness h;
        h.load("10 3 2 3 0\n0 0 0 5 0 10\n10 2 10 10\n5 5 1 7 2 1 3 8 0.05\n");
        ChartWidget* chart = shown(h);
        QTest::mouseClick(chart, Qt::LeftButton, {}, chart->positionOf(5, -5).toPoint());  // selects source 1
        // Source 2's rim: a pan, nothing in the scene changes.
        const QPoint from = chart->positionOf(8, -2).toPoint();
        const AxisRange before = chart->shownAxes();
        QTest::mousePress(chart, Qt::LeftButton, {}, from);
        QTest::mouseMove(chart, from + QPoint(30, 10));
        QTest::mouseRelease(chart, Qt::LeftButton, {}, from + QPoint(30, 10));
        QVERIFY(chart->shownAxes().xMin != before.xMin);
        QCOMPARE(h.form.scene().RR, (std::vector<double>{1, 1, 0.05}));
        QVERIFY(!h.form.session().canUndo());
        // Source 3 selected: a press near its rim is also near its centre, which wins.
        chart->showWholeView();
        const QPoint centre = chart->positionOf(3, -8).toPoint();
        QTest::mouseClick(chart, Qt::LeftButton, {}, centre);
        QCOMPARE(selectedIndex(h.combo("comboBox3")), 2);
        QVERIFY(chart->rimAt(centre + QPoint(4, 0)));  // within reach of the rim …
        QTest::mouseMove(chart, centre + QPoint(4, 0));
        QVERIFY(chart->hovered());  // … and of the point
        QVERIFY(!chart->rimHovered());
        QTest::mousePress(chart, Qt::LeftButton, {}, centre + QPoint(4, 0));
        QTest::mouseMove(chart, centre + QPoint(24, 0));
        QTest::mouseRelease(chart, Qt::LeftButton, {}, centre + QPoint(24, 0));
        QCOMPARE(h.form.scene().RR[2], 0.05);
        QVERIFY(h.form.scene().XR[2] > 3);  // the source moved
    }

    void theContextMenuAddsAPointWhereItWasOpened()
    {
        Harness h;
        h.load(kScene);
        ChartWidget* chart = shown(h);
        h.field("numericUpDown3")->setValue(dec(2.5));  // the add group's radius
        const QPoint at = chart->positionOf(4, -8).toPoint();
        QTimer::singleShot(0, [] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu) {
                menu->actions().at(0)->trigger();  // "Добавить источник здесь"
                menu->close();
            }
        });
        QContextMenuEvent e(QContextMenuEvent::Mouse, at, chart->mapToGlobal(at));
        QApplication::sendEvent(chart, &e);
        QCOMPARE(h.form.scene().M(), 3);
        QVERIFY(std::fabs(h.form.scene().XR[2] - 4) <= 1 / chart->pixelsPerUnit().x());
        QVERIFY(std::fabs(h.form.scene().YR[2] - 8) <= 1 / chart->pixelsPerUnit().y());
        QCOMPARE(h.form.scene().RR[2], 2.5);
        // A boundary point lands on the nearest row, through the same rules: row 5 is
        // the left boundary's already, so nothing is added there.
        QVERIFY(!h.form.addPointAt(PointKind::LeftPoint, 3, -5.2, 0.05));
        QVERIFY(h.form.addPointAt(PointKind::LeftPoint, 1, -7.4, 0.05));
        QCOMPARE(h.form.scene().YTL, (std::vector<double>{0, 5, 7, 10}));
    }

    void theSvgExportIsVectorWithAxesAndNoPreviewUnlessAsked()
    {
        Harness h;
        h.load(kScene);
        shown(h);
        h.button("button2")->click();                     // a random route
        h.get<QCheckBox>("checkBox2")->setChecked(true);  // the move preview
        const QString svg = h.dir.filePath("chart.svg");
        QVERIFY(h.form.exportImage(svg, QSize(800, 600)));
        QFile f(svg);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&f);
        int lines = 0, images = 0;
        QStringList texts;
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            const QString name = xml.name().toString();
            lines += name == "polyline" || name == "path" || name == "line";
            images += name == "image";
            if (name == "text")
                texts << xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
        }
        QVERIFY(!xml.hasError());
        // The route, two boundaries, eleven rows, two circles, and the ticks: lines of their own.
        QVERIFY2(lines >= 1 + 2 + 11 + 2, qPrintable(QString::number(lines)));
        QCOMPARE(images, 1);  // the heat map only
        // Readable axis numbers: rows 0 and 10 along the left, and the colour scale's caption.
        QVERIFY2(texts.contains("0") && texts.contains("10"), qPrintable(texts.join('|')));
        QVERIFY(texts.contains(QStringLiteral("радиация")));
        // No brown preview marker in the PNG unless asked for.
        const QString png = h.dir.filePath("chart.png"), withPreview = h.dir.filePath("preview.png");
        QVERIFY(h.form.exportImage(png, QSize(800, 600)));
        QVERIFY(h.form.exportImage(withPreview, QSize(800, 600), true));
        const auto brown = [](const QImage& image) {
            int n = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    n += image.pixelColor(x, y) == QColor(165, 42, 42);
            return n;
        };
        QCOMPARE(brown(QImage(png)), 0);
        QVERIFY(brown(QImage(withPreview)) > 20);
    }
};

QTEST_MAIN(ChartViewTest)
#include "chart_view_test.moc"
