/*
 * Drives the editing part of a form through its widgets, as a user would, and checks what reaches
 * the scene, the chart and the lists; the later tests exercise Decimal and the NumericUpDown field
 * without the form. A form test builds its own Harness, loads a scene text, sets combos and fields
 * by object name, clicks a button and then reads h.form.scene() or h.form.view(). Much of it turns
 * on timing: a field change writes the point and redraws, while the per-row boundary tables (GL,
 * GR) wait for an add or a route calculation. No test depends on state left by another, apart from
 * the default locale set at the start.
 */
#include "window_fixture.h"

#include "geometry/corridor.h"

#include <QCheckBox>
#include <QWheelEvent>

namespace {

// Goes through fromDouble, which keeps 15 significant digits (see decimalRejectsAndRounds), so
// dec(0.1) equals the decimal 0.1 and field values can be compared exactly.
Decimal dec(double v)
{
    return Decimal::fromDouble(v);
}

// Rows 0 … 10; left boundary (0, 0), (0, 5), (0, 10); right (10, 2), (10, 10);
// one source at (5, 5) radius 1.
const QByteArray kScene = "10 3 2 1 0\n0 0 0 5 0 10\n10 2 10 10\n5 5 1\n";

}  // namespace

// Holds no data members, so the slots can run alone or in any order. Qt Test calls the private
// slots by itself and skips the helpers above them, which are private but not slots; a slot named
// with the suffix _data supplies the rows for its namesake.
class EditorTest : public QObject {
    Q_OBJECT

    void add(Harness& h, int kind, double x, double y, double r = 0.4)
    {
        // Kinds are 0 source, 1 left boundary, 2 right boundary; comboBox2 numbers them the same
        // way for moving. The three fields are x, y and radius, and the radius is set for boundary
        // kinds too, where it has no effect on the point.
        h.combo("comboBox1")->setCurrentIndex(kind);
        h.field("numericUpDown1")->setValue(dec(x));
        h.field("numericUpDown2")->setValue(dec(y));
        h.field("numericUpDown3")->setValue(dec(r));
        h.button("button6")->click();
    }
    void selectMove(Harness& h, int kind, int point)
    {
        // Kind first: comboBox3 lists the points of the chosen kind, so an index set before it
        // would refer to the wrong list. The index is zero-based while the items read from "1".
        h.combo("comboBox2")->setCurrentIndex(kind);
        h.combo("comboBox3")->setCurrentIndex(point);
    }
    int rowLines(Harness& h)
    {
        // Counts the pink dashed series, one per row line. Rows run from 0 to N, so a full chart
        // gives N + 1.
        int n = 0;
        for (const Series& s : h.form.view().chart.series())
            n += s.dash == DashStyle::Dash && s.color == named_colors::Pink;
        return n;
    }

private slots:
    // The C locale fixes the decimal point that the expected texts such as "2.6" rely on. It has
    // to be set before any widget exists, since widgets take up the default locale when they are
    // created.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void duplicateBoundaryYIsRefusedButTheTableRefreshed()
    {
        Harness h;
        h.load(kScene);
        // Move left point 1 to x 2: the table still says 0 until something refreshes it.
        selectMove(h, 1, 0);
        h.field("numericUpDown6")->setValue(dec(2));
        QCOMPARE(h.form.scene().XTL[0], 2.0);
        QCOMPARE(h.form.scene().GL[0], 0.0);
        // Taken after the move so that the difference covers the add alone: its three setValue
        // calls account for the 3 expected below, and the refused click for none.
        const int redraws = h.form.redrawCount();
        add(h, 1, 7, 5);  // y 5 is taken on the left
        QCOMPARE(h.form.scene().TL(), 3);
        QCOMPARE(h.form.scene().GL[0], 2.0);
        // The add itself redraws nothing (only the field changes did).
        QCOMPARE(h.form.redrawCount(), redraws + 3);
        // The same y is fine on the other boundary and for a source.
        add(h, 2, 9, 5);
        QCOMPARE(h.form.scene().TR(), 3);
        add(h, 0, 9, 5);
        QCOMPARE(h.form.scene().M(), 2);
    }

    void twoClicksAddTwoSourcesButOneBoundaryPoint()
    {
        Harness h;
        h.load(kScene);
        add(h, 0, 3, 4, 1.5);
        // A second click with unchanged fields. Sources may coincide, so M goes 1, 2, 3; the
        // repeated left point below is refused because y 7 is then taken, so TL stops at 3 + 1 =
        // 4.
        h.button("button6")->click();
        QCOMPARE(h.form.scene().M(), 3);
        QCOMPARE(h.form.scene().XR[1], h.form.scene().XR[2]);
        QCOMPARE(h.form.scene().RR[2], 1.5);
        add(h, 1, 1, 7);
        h.button("button6")->click();
        QCOMPARE(h.form.scene().TL(), 4);
    }

    void addingBeyondTheLastRowRaisesN_data()
    {
        QTest::addColumn<QByteArray>("scene");
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("y");
        QTest::addColumn<int>("N");
        QTest::newRow("left at 12") << kScene << 1 << 12.0 << 12;
        QTest::newRow("right at 12") << kScene << 2 << 12.0 << 12;
        QTest::newRow("source at 12") << kScene << 0 << 12.0 << 10;
        QTest::newRow("left inside") << kScene << 1 << 3.0 << 10;
        // Here the old last point, not the added one, raises N: the add at y 3 makes the form look
        // at the whole left boundary, whose end at 12.7 gives the whole row 12.
        QTest::newRow("12.7 already on the left")
            << QByteArray("10 2 2 1 0\n0 0 0 12.7\n10 0 10 10\n5 5 1\n") << 1 << 3.0 << 12;
    }
    void addingBeyondTheLastRowRaisesN()
    {
        QFETCH(QByteArray, scene);
        QFETCH(int, kind);
        QFETCH(double, y);
        QFETCH(int, N);
        Harness h;
        h.load(scene);
        add(h, kind, 1, y);
        QCOMPARE(h.form.scene().N, N);
        // Row lines and tables must grow along with N. For N = 12 that means 13 of each, rows 0 to
        // 12; a table left at 11 entries would be overrun by the calculation started below.
        QCOMPARE(rowLines(h), N + 1);
        QCOMPARE(h.form.scene().GL.size(), std::size_t(N + 1));
        QCOMPARE(h.form.scene().PX.size(), std::size_t(N + 1));
        // The raised rows are usable at once.
        h.button("button4")->click();
        QCOMPARE(h.items("listBox1").size(), N + 1);
    }

    void addedBoundaryPointIsSortedIn()
    {
        Harness h;
        h.load(kScene);
        add(h, 2, 7, 0);  // below the right boundary's other points
        QCOMPARE(h.form.scene().YTR, (std::vector<double>{0, 2, 10}));
        QCOMPARE(h.form.scene().XTR, (std::vector<double>{7, 10, 10}));
        QCOMPARE(h.form.scene().GR[0], 7.0);
        // Row 1 lies halfway between (7, 0) and (10, 2): 7 + 3 * 1 / 2 = 8.5. This shows that the
        // table was interpolated after the sort.
        QCOMPARE(h.form.scene().GR[1], 8.5);
    }

    void noKindSelectedAddsNothing()
    {
        Harness h;
        h.load(kScene);
        selectMove(h, 1, 1);
        h.field("numericUpDown6")->setValue(dec(-3));  // left point 2 moved, table stale
        // Text that matches no item stands for no kind being chosen.
        h.combo("comboBox1")->setEditText("что-то");
        const Scene before = h.form.scene();
        const int redraws = h.form.redrawCount();
        h.button("button6")->click();
        QCOMPARE(h.form.scene().M(), before.M());
        QCOMPARE(h.form.scene().TL(), before.TL());
        QCOMPARE(h.form.scene().TR(), before.TR());
        QCOMPARE(h.form.redrawCount(), redraws);
        QCOMPARE(h.form.scene().GL[5], -3.0);  // but the table was refreshed
    }

    void moveFieldsWriteThePoint()
    {
        Harness h;
        h.load(kScene);
        // Calculates a route, which fills listBox1 and adds a route series. Without it the later
        // checks for emptied results would pass trivially.
        h.button("button2")->click();
        const QStringList radiation = h.items("listBox1");
        // A preview changes nothing in the scene: the route and its numbers stay.
        h.get<QCheckBox>("checkBox2")->setChecked(true);
        QCOMPARE(h.routeSeriesCount(), 1);
        QCOMPARE(h.items("listBox1"), radiation);
        selectMove(h, 0, 0);
        // The move fields are x (6), y (5) and radius (4). Each change is written into the scene
        // at once, with no button to confirm it.
        h.field("numericUpDown6")->setValue(dec(6.5));
        h.field("numericUpDown5")->setValue(dec(7));
        h.field("numericUpDown4")->setValue(dec(2.25));
        QCOMPARE(h.form.scene().XR[0], 6.5);
        QCOMPARE(h.form.scene().YR[0], 7.0);
        QCOMPARE(h.form.scene().RR[0], 2.25);
        // The scene changed: the route's line and its numbers went together.
        QCOMPARE(h.routeSeriesCount(), 0);
        QVERIFY(h.items("listBox1").isEmpty());
        QVERIFY(h.items("listBox2").isEmpty());
        QVERIFY(h.text("textBox1").isEmpty());
        QVERIFY(h.text("turnBox").isEmpty());
        // Selecting a boundary copies its point in and disables the radius.
        selectMove(h, 2, 1);
        QCOMPARE(h.field("numericUpDown6")->value(), dec(10));
        QCOMPARE(h.field("numericUpDown5")->value(), dec(10));
        QVERIFY(!h.field("numericUpDown4")->isEnabled());
        QCOMPARE(h.field("numericUpDown4")->value(), dec(2.25));  // keeps its last value
    }

    void movingOntoAnotherYRevertsAndStoresNothing()
    {
        Harness h;
        h.load(kScene);
        selectMove(h, 1, 0);
        const Scene before = h.form.scene();
        // The third left point already has y 10. The field must go back to the stored 0 as well,
        // or it would show a value the scene doesn't hold.
        h.field("numericUpDown5")->setValue(dec(10));
        QCOMPARE(h.field("numericUpDown5")->value(), dec(0));
        QCOMPARE(h.form.scene().YTL, before.YTL);
    }

    void movingPastANeighbourLeavesTheBoundaryUnsorted()
    {
        Harness h;
        h.load(kScene);
        const std::vector<double> GL = h.form.scene().GL;
        selectMove(h, 1, 0);
        // Point 1 goes from y 0 to y 7, past its neighbour at 5. Only an equal y is refused, and
        // the points are not reordered, so the selected index still means the same point when x is
        // set next.
        h.field("numericUpDown5")->setValue(dec(7));
        h.field("numericUpDown6")->setValue(dec(4));
        QCOMPARE(h.form.scene().YTL, (std::vector<double>{7, 5, 10}));
        QCOMPARE(h.form.scene().N, 10);
        QCOMPARE(h.form.scene().GL, GL);  // moving never refreshes the table
        // The smoothest route refreshes it first and so uses the moved boundary.
        h.button("button4")->click();
        // A copy, so running f1 on it leaves the form's scene alone. Equal tables mean the form
        // had already rebuilt GL from the moved points; the last check makes sure that this
        // changed something.
        Scene moved = h.form.scene();
        f1(moved);
        QCOMPARE(h.form.scene().GL, moved.GL);
        QVERIFY(h.form.scene().GL != GL);
    }

    void theMoveListFollowsAnAdd()
    {
        Harness h;
        h.load(kScene);
        add(h, 0, 1, 1);
        // The new source can be chosen at once; the selected point stays the same.
        QCOMPARE(h.combo("comboBox3")->count(), 2);
        QCOMPARE(h.combo("comboBox3")->itemText(1), QString("2"));
        QCOMPARE(h.combo("comboBox3")->currentIndex(), 0);
        QCOMPARE(h.field("numericUpDown6")->value(), dec(5));
        // An add of another kind leaves the list alone.
        add(h, 1, 1, 7);
        QCOMPARE(h.combo("comboBox3")->count(), 2);
    }

    void previewsFollowTheCheckBoxes()
    {
        Harness h;
        h.load(kScene);
        // Previews are appended after the scene's own series, so base is both the count without
        // previews and the index of the first preview.
        const int base = h.form.view().ch;
        h.get<QCheckBox>("checkBox1")->setChecked(true);
        QCOMPARE(h.form.view().ch, base + 2);  // source kind: marker and circle
        h.combo("comboBox1")->setCurrentIndex(1);
        QCOMPARE(h.form.view().ch, base + 1);  // boundary kind: marker only
        QVERIFY(!h.field("numericUpDown3")->isEnabled());
        h.get<QCheckBox>("checkBox2")->setChecked(true);
        // The add preview is now one marker, and the move preview of the selected source brings a
        // marker and a circle: 1 + 2 = 3.
        QCOMPARE(h.form.view().ch, base + 3);
        // The add marker sits at base and the move marker follows it. The chart plots y negated,
        // so source y 5 appears as -5.
        const Series& moveMarker = h.form.view().chart[base + 1];
        QCOMPARE(moveMarker.color, named_colors::Brown);
        QCOMPARE(moveMarker.xs[0], 5.0);
        QCOMPARE(moveMarker.ys[0], -5.0);
        h.field("numericUpDown1")->setValue(dec(3));
        QCOMPARE(h.form.view().chart[base].xs[0], 3.0);
        h.get<QCheckBox>("checkBox1")->setChecked(false);
        h.get<QCheckBox>("checkBox2")->setChecked(false);
        QCOMPARE(h.form.view().ch, base);
    }

    void pointOutsideAFieldsRangeIsShownAsItIs()
    {
        Harness h;
        // Loading copies the first source into the move fields, and a field change writes back to
        // the scene. If a field clamped what it was given, merely showing the point could alter
        // it, so both the field and the scene are checked.
        h.load("10 2 2 1 0\n-20000 0 -20000 10\n10 0 10 10\n5 -5 200000\n");
        QCOMPARE(h.field("numericUpDown5")->value(), dec(-5));
        QCOMPARE(h.form.scene().YR[0], -5.0);
        QCOMPARE(h.form.scene().RR[0], 200000.0);
        selectMove(h, 1, 0);
        QCOMPARE(h.field("numericUpDown6")->value(), dec(-20000));
        QCOMPARE(h.form.scene().XTL[0], -20000.0);
    }

    void noPointNumberSelectedStoresNothing()
    {
        Harness h;
        h.load(kScene);
        // The scene has one source, so "7" names no point. The three writes below must neither
        // land on source 1 nor index past the end.
        h.combo("comboBox3")->setEditText("7");
        const Scene before = h.form.scene();
        h.field("numericUpDown6")->setValue(dec(1));
        h.field("numericUpDown5")->setValue(dec(1));
        h.field("numericUpDown4")->setValue(dec(1));
        QCOMPARE(h.form.scene().XR, before.XR);
        QCOMPARE(h.form.scene().YR, before.YR);
        QCOMPARE(h.form.scene().RR, before.RR);
    }

    void listsGrowPastAHundredAdds()
    {
        Harness h;
        h.load(kScene);
        h.combo("comboBox1")->setCurrentIndex(0);
        for (int k = 0; k < 150; ++k)
            h.button("button6")->click();
        QCOMPARE(h.form.scene().M(), 151);
        // Setting the index it already has would signal nothing, so the detour through the left
        // boundary is what makes the list fill again: 1 loaded + 150 added = 151.
        h.combo("comboBox2")->setCurrentIndex(1);
        h.combo("comboBox2")->setCurrentIndex(0);
        QCOMPARE(h.combo("comboBox3")->count(), 151);
    }

    void typedValuesStayInRangeAndKeepDecimals()
    {
        NumericUpDown f;
        f.setDecimalPlaces(1);
        f.setRange(dec(0), dec(10));
        f.setIncrement(dec(0.1));
        int changes = 0;
        connect(&f, &NumericUpDown::valueChanged, [&] { ++changes; });
        f.setValue(dec(2.55));  // kept unrounded, shown with one place
        QCOMPARE(f.text(), QString("2.6"));
        QCOMPARE(f.valueAsDouble(), 2.55);
        f.setValue(Decimal::parse("2.550").value());  // equal decimals: no change
        QCOMPARE(changes, 1);
        // Steps start from the stored 2.55, not from the shown 2.6, giving 2.65 rather than 2.7.
        // The next call would reach 2.65 + 100 * 0.1 = 12.65 and stops at the maximum 10.
        f.stepBy(1);
        QCOMPARE(f.value(), dec(2.65));
        f.stepBy(100);
        QCOMPARE(f.value(), dec(10));
    }

    void decimalTextAndConversions_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("places");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<double>("asDouble");
        QTest::newRow("half away from zero") << "2.25" << 1 << "2.3" << 2.25;
        QTest::newRow("negative half") << "-2.25" << 1 << "-2.3" << -2.25;
        QTest::newRow("padded") << "7" << 1 << "7.0" << 7.0;
        QTest::newRow("rounds to zero") << "-0.04" << 1 << "0.0" << -0.04;
        QTest::newRow("whole places") << "12.5" << 0 << "13" << 12.5;
        QTest::newRow("comma typed") << "3,5" << 1 << "3.5" << 3.5;
        QTest::newRow("trailing zeros") << "1.500" << 2 << "1.50" << 1.5;
    }
    void decimalTextAndConversions()
    {
        QFETCH(QString, typed);
        QFETCH(int, places);
        QFETCH(QString, shown);
        QFETCH(double, asDouble);
        // The second argument names a further decimal separator; the rows show that the point
        // stays accepted beside it.
        const auto d = Decimal::parse(typed.toStdString(), ",");
        QVERIFY(d.has_value());
        QCOMPARE(QString::fromStdString(d->toFixed(places)), shown);
        QCOMPARE(d->toDouble(), asDouble);
    }

    void decimalRejectsAndRounds()
    {
        // Empty text, a lone sign, a second point, exponents, letters and a 19-digit number are
        // all refused with an empty optional rather than a partial value.
        for (const char* bad : {"", "-", "1.2.3", "1e5", "abc", "1234567890123456789"})
            QVERIFY2(!Decimal::parse(bad).has_value(), bad);
        // One third is cut to 15 digits. The magnitude is not limited the same way: 1e20 converts
        // from a double and prints all 21 digits, although typed text of 19 digits is refused.
        QCOMPARE(Decimal::fromDouble(1.0 / 3.0).toDouble(), 0.333333333333333);
        QCOMPARE(Decimal::fromDouble(1e20).toDouble(), 1e20);
        QCOMPARE(QString::fromStdString(Decimal::fromDouble(1e20).toFixed(1)), QString("100000000000000000000.0"));
        QVERIFY(Decimal::fromDouble(2.5) == Decimal::parse("2.50").value());
        QVERIFY(Decimal::fromDouble(-1) < Decimal::fromDouble(0.5));
    }

    void theWheelMovesOnlyAFocusedField()
    {
        QWidget holder;
        auto* other = new QLineEdit(&holder);
        auto* f = new NumericUpDown(&holder);
        f->move(0, 40);
        f->setRange(dec(0), dec(100));
        f->setValue(dec(5));
        holder.show();
        QVERIFY(QTest::qWaitForWindowExposed(&holder));
        // Focus starts on the other widget, so the first wheel event reaches a field without
        // focus. The event is sent straight to f, which leaves focus as the one difference between
        // the two calls.
        other->setFocus();
        auto wheel = [&] {
            // An angle delta of 120 is one notch, which is one step: 5 becomes 6 once the field
            // has focus.
            QWheelEvent up(QPointF(5, 5), f->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120), Qt::NoButton,
                           Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(f, &up);
        };
        wheel();
        QCOMPARE(f->value(), dec(5));  // scrolling past it moves nothing
        f->setFocus();
        QVERIFY(f->hasFocus());
        wheel();
        QCOMPARE(f->value(), dec(6));
    }

    void aFieldIsWideEnoughForItsValues()
    {
        NumericUpDown f;
        f.setDecimalPlaces(1);
        f.setRange(dec(-10000), dec(100000));
        const QFontMetrics fm(f.font());
        QVERIFY(f.sizeHint().width() > fm.horizontalAdvance("-10000.0"));
        QVERIFY(f.sizeHint().width() > fm.horizontalAdvance("100000.0"));
        // setValue beyond the maximum widens the range instead of clamping, unlike stepping and
        // typing. The size hint has to follow, or the new value would be cut off.
        f.setValue(dec(150000000));  // from a scene: the range widens, and so does the field
        QVERIFY(f.sizeHint().width() > fm.horizontalAdvance("150000000.0"));
    }

    void typedValueIsClampedToTheRange()
    {
        NumericUpDown f;
        f.setDecimalPlaces(1);
        f.setRange(dec(0), dec(100));
        f.setValue(dec(5));
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        int changes = 0;
        // Connected after the initial setValue, so the counter sees typed changes alone.
        connect(&f, &NumericUpDown::valueChanged, [&] { ++changes; });
        auto* edit = f.findChild<QLineEdit*>();
        edit->selectAll();
        QTest::keyClicks(edit, "250");
        // Return commits the typed text; 250 is above the maximum and becomes 100, reported as a
        // single change.
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(f.value(), dec(100));
        QCOMPARE(changes, 1);
        edit->selectAll();
        QTest::keyClicks(edit, "42.75");
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(f.value(), dec(42.75));  // kept, shown as 42.8
        QCOMPARE(f.text(), QString("42.8"));
        // Confirming the shown text again changes nothing.
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(f.value(), dec(42.75));
        QCOMPARE(changes, 2);
    }
};

QTEST_MAIN(EditorTest)
#include "editor_test.moc"
