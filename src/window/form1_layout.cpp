// Building the window: every control in its place, in its initial state. Layouts
// place them: the chart takes the free space, and a panel beside it (behind a
// splitter, scrolling when the window is short) holds the commands, the route's
// numbers and the scene editor.
#include "window/form1.h"

#include "view/chart_widget.h"
#include "window/numeric_up_down.h"
#include "window/point_numbers.h"
#include "window/window_settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QSplitter>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <initializer_list>

namespace {

// A kind selector whose entry positions carry the meaning. pointKindAt turns the chosen index into
// a PointKind, while selectHandle and addPointAt cast a kind to int to choose an entry. The order
// of the three texts must therefore match the numeric values of PointKind, and a new kind needs
// its entry at the matching position.
QComboBox* kindSelector(QWidget* parent, const char* name)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    // An editable box would by default append what is typed and confirmed with Enter as a new
    // entry, and an index past the three kinds would stand for none of them. NoInsert keeps the
    // list as it is filled here.
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->addItems({QStringLiteral("Точка радиации"), QStringLiteral("Точка левой границы"),
                   QStringLiteral("Точка правой границы")});
    // Adding entries to an empty combo box makes the first one current, so the choice is cleared
    // again and the user has to pick a kind.
    box->setCurrentIndex(-1);
    return box;
}

// A number field set up in a fixed order: the places, step and range first, the starting value
// last, when the limits it has to fit are already in force. The limits arrive as doubles and are
// turned into Decimal here, so callers can write plain literals.
NumericUpDown* coordinateField(QWidget* parent, const char* name, int places, double step, double minimum,
                               double maximum, double value)
{
    auto* field = new NumericUpDown(parent);
    field->setObjectName(name);
    field->setDecimalPlaces(places);
    field->setIncrement(Decimal::fromDouble(step));
    field->setRange(Decimal::fromDouble(minimum), Decimal::fromDouble(maximum));
    field->setValue(Decimal::fromDouble(value));
    return field;
}

// Read-only and not disabled, the box still takes the focus and its number can be selected and
// copied, which is why such boxes also have a place in arrangeTabOrder.
QLineEdit* displayBox(QWidget* parent, const char* name)
{
    auto* t = new QLineEdit(parent);
    t->setObjectName(name);
    t->setReadOnly(true);  // it only displays
    return t;
}

QListWidget* listBox(QWidget* parent, const char* name)
{
    auto* l = new QListWidget(parent);
    l->setObjectName(name);
    // Keeps a few rows visible when the panel is short; the height beyond that comes from the
    // stretch createCommands gives both lists.
    l->setMinimumHeight(80);
    return l;
}

// The buddy ties a caption to its field, so that assistive technology can read the caption as the
// field's name. It has to exist before its label does, hence fields are created first throughout.
// Without one the label is plain text, as the route caption is.
QLabel* label(QWidget* parent, const char* name, const QString& text, QWidget* buddy = nullptr)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    if (buddy)
        l->setBuddy(buddy);
    return l;
}

QPushButton* commandButton(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    // One and a half times the natural height, multiplied before dividing because the arithmetic
    // is in integers: a hint of 25 gives 75 / 2 = 37, while 3 / 2 taken first would be 1 and
    // change nothing.
    b->setMinimumHeight(b->sizeHint().height() * 3 / 2);
    return b;
}

}  // namespace

// Builds the window in an order its helpers depend on. The chart comes first because
// createViewOptions applies the saved scale and colours to it. The commands come before the search
// method because updateCommandTips, which both call, writes to the five command buttons. Tab order
// and connections come last, as they touch controls from every group.
void Form1::InitializeComponent()
{
    setObjectName("Form1");
    setWindowTitle(QStringLiteral("Трассомер"));

    chart1 = new ChartWidget(this);
    chart1->setObjectName("chart1");
    chart1->setMinimumSize(240, 200);
    chart1->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    // Made without a parent: the scroll area takes ownership in setWidget below, once the panel
    // has its layout and contents.
    auto* panel = new QWidget;
    panel->setObjectName("panel");
    auto* columns = new QHBoxLayout(panel);
    // The columns share the width 3 to 2, so 500 pixels to divide become 300 for the commands and
    // 200 for the editor, unless a column's minimum width asks for more.
    columns->addLayout(createCommands(panel), 3);
    auto* editor = new QVBoxLayout;
    createAddGroup(panel);
    createMoveGroup(panel);
    editor->addWidget(m_add.box);
    editor->addWidget(m_move.box);
    editor->addLayout(createSearchMethod(panel));
    // Takes up the spare height, so the groups stay together at the top of their column and do not
    // spread apart.
    editor->addStretch(1);
    columns->addLayout(editor, 2);

    m_panelScroll = new QScrollArea;
    m_panelScroll->setObjectName("panelScroll");
    m_panelScroll->setWidget(panel);
    // Lets the panel grow with the visible area instead of staying at its size hint; the two lists
    // then receive the extra height of a tall window.
    m_panelScroll->setWidgetResizable(true);
    m_panelScroll->setFrameShape(QFrame::NoFrame);
    // The panel never scrolls sideways: it keeps its width and the chart gives way.
    m_panelScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A scroll area does not take its minimum width from the widget inside it. With the horizontal
    // bar switched off, anything narrower than the panel would be cut off out of reach, so the
    // width is summed here: a panel needing 400 pixels and a bar of 16 give 420. It is measured
    // after the panel is filled; a control added later would not be counted.
    m_panelScroll->setMinimumWidth(panel->minimumSizeHint().width() +
                                   m_panelScroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4);

    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setObjectName("splitter");
    // Above the chart, what the route on show is (or that the scene changed under it).
    auto* chartColumn = new QWidget;
    chartColumn->setObjectName("chartColumn");
    auto* chartLayout = new QVBoxLayout(chartColumn);
    chartLayout->setContentsMargins(0, 0, 0, 0);
    chartLayout->setSpacing(2);
    m_routeCaption = label(chartColumn, "routeCaption", QString());
    // Without wrapping, the label's minimum width would be that of its whole text, and a long
    // caption would force the chart's column wider. Wrapped, it grows downwards and takes the
    // height from the chart.
    m_routeCaption->setWordWrap(true);
    m_routeCaption->setTextInteractionFlags(Qt::TextSelectableByMouse);
    chartLayout->addWidget(m_routeCaption);
    chartLayout->addWidget(chart1, 1);
    setRouteCaption({});
    m_splitter->addWidget(chartColumn);
    m_splitter->addWidget(m_panelScroll);
    // The indexes follow the two addWidget calls above: 0 is the chart's column, 1 the panel. When
    // the window is resized the chart takes the change, and the panel keeps its width while it
    // can.
    m_splitter->setStretchFactor(0, 1);
    m_splitter->setStretchFactor(1, 0);
    // Dragging the splitter stops at either side's minimum size and cannot fold the chart or the
    // commands away.
    m_splitter->setCollapsible(0, false);
    m_splitter->setCollapsible(1, false);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    outer->addWidget(m_splitter);

    // Qt links tab order only between widgets of the same window, so this has to wait until the
    // panel has been placed in the splitter.
    arrangeTabOrder();
    // Handlers are wired after the initial values, so building the window runs none.
    connectHandlers();
}

// The load and route commands, and the route's numbers; only the load is enabled at first.
QLayout* Form1::createCommands(QWidget* panel)
{
    // The layout has no owner until the caller adds it to the panel's columns, but the controls
    // are children of the panel from the start.
    auto* column = new QVBoxLayout;
    button1 = commandButton(panel, "button1", QStringLiteral("Выбрать файл"));
    button2 = commandButton(panel, "button2", QStringLiteral("Сгенерировать случайный путь"));
    button3 = commandButton(panel, "button3", QStringLiteral("Решить обратную задачу"));
    button4 = commandButton(panel, "button4", QStringLiteral("Самый плавный путь"));
    button5 = commandButton(panel, "button5", QStringLiteral("Наименее радиоактивный путь"));
    for (QPushButton* b : {button1, button2, button3, button4, button5})
        column->addWidget(b);
    for (QPushButton* b : {button2, button3, button4, button5})
        b->setEnabled(false);
    // At this point methodBox is still null, so the call sets the tips of the five buttons and
    // returns early. createSearchMethod calls it again for the remaining controls.
    updateCommandTips();

    // The total, with the hidden smoothness box beside it, and the sharpest turn.
    textBox1 = displayBox(panel, "textBox1");
    // This box joins no layout. If it were visible it would sit at the panel's top left corner,
    // over the buttons.
    textBox2 = displayBox(panel, "textBox2");
    textBox2->setVisible(false);
    turnBox = displayBox(panel, "turnBox");
    turnBox->setToolTip(QStringLiteral("Наибольшее изменение направления пути между двумя соседними шагами"));
    label1 = label(panel, "label1", QStringLiteral("Радиация по пути"), textBox1);
    turnLabel = label(panel, "turnLabel", QStringLiteral("Наибольший поворот, °"), turnBox);
    pathDoseBox = displayBox(panel, "pathDoseBox");
    pathDoseBox->setToolTip(QStringLiteral("Доза, набранная на всём нарисованном пути: интеграл радиации по его "
                                           "длине, а не сумма в точках строк"));
    pathDoseLabel = label(panel, "pathDoseLabel", QStringLiteral("Доза вдоль пути"), pathDoseBox);
    lengthBox = displayBox(panel, "lengthBox");
    lengthBox->setToolTip(QStringLiteral("Длина нарисованного пути в единицах сцены"));
    lengthLabel = label(panel, "lengthLabel", QStringLiteral("Длина пути"), lengthBox);
    // Wide enough for a number of 15 digits with sign and exponent.
    for (QLineEdit* box : {textBox1, turnBox, pathDoseBox, lengthBox})
        box->setMinimumWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("-0.00000000000000")));
    auto* numbers = new QFormLayout;
    // The default growth policy depends on the platform's style, and some styles keep fields at
    // their size hint. This one lets the number boxes fill the width everywhere.
    numbers->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    // The dose a walker takes first, the rows' total beside it.
    numbers->addRow(pathDoseLabel, pathDoseBox);
    numbers->addRow(label1, textBox1);
    numbers->addRow(turnLabel, turnBox);
    numbers->addRow(lengthLabel, lengthBox);
    column->addSpacing(6);
    column->addLayout(numbers);
    // A route chosen by the rows' total that takes far more along the path says so.
    pathWarning = new QLabel(panel);
    pathWarning->setObjectName("pathWarning");
    pathWarning->setWordWrap(true);
    pathWarning->setStyleSheet(QStringLiteral("color: #a04000;"));
    // A hidden widget takes no room in its layout, so the lists sit directly below the numbers
    // until there is a warning to show.
    pathWarning->setVisible(false);
    column->addWidget(pathWarning);

    listBox1 = listBox(panel, "listBox1");
    listBox1->setToolTip(QStringLiteral("Радиация на каждой строке пути, от строки 0"));
    listBox2 = listBox(panel, "listBox2");
    // The angle lies between the direction back to the previous point and the direction on to the
    // next. On a straight stretch these are opposite, 180°, and the cosine is −1. A turn of 60°
    // leaves 120° between them and gives −0.5; a turn of 90° gives 0.
    listBox2->setToolTip(QStringLiteral("Косинус угла между направлениями на предыдущую и следующую точку пути "
                                        "в каждой внутренней строке: −1 — прямо, ближе к 1 — крутой поворот"));
    label2 = label(panel, "label2", QStringLiteral("Радиация в точках"), listBox1);
    label3 = label(panel, "label3", QStringLiteral("Косинусы углов"), listBox2);
    column->addWidget(label2);
    // Both lists have stretch 1, so they divide the column's spare height equally.
    column->addWidget(listBox1, 1);
    column->addWidget(label3);
    column->addWidget(listBox2, 1);
    return column;
}

// Both editor groups share their controls: a kind selector, X, Y and Radius fields
// with their captions, and the preview check box. Both start disabled.
Form1::PointGroup Form1::createPointGroup(QWidget* panel, const QString& title, const PointGroupNames& n)
{
    // The group is returned by value and holds only pointers. The widgets belong to g.box, and
    // through it to the panel, so copying the struct into m_add or m_move duplicates no control.
    PointGroup g;
    g.box = new QGroupBox(title, panel);
    g.box->setObjectName(n.box);
    g.kind = kindSelector(g.box, n.kind);
    g.x = coordinateField(g.box, n.x, 1, 0.1, -10000, 100000, 0);
    // Y counts rows, hence no decimal places and a step of 1; X and the radius move in tenths.
    g.y = coordinateField(g.box, n.y, 0, 1, 0, 10000, 0);
    g.r = coordinateField(g.box, n.r, 1, 0.1, 0, 100000, 0.4);
    g.xLabel = label(g.box, n.xLabel, "X", g.x);
    g.yLabel = label(g.box, n.yLabel, "Y", g.y);
    g.rLabel = label(g.box, n.rLabel, "Radius", g.r);
    g.show = new QCheckBox(QStringLiteral("Показать точку на экране"), g.box);
    g.show->setObjectName(n.show);
    // The shared controls fill rows 0 to 3 of three columns. Row 4 is left to the callers:
    // createAddGroup puts its button there, createMoveGroup its number selector. Another shared
    // row would have to move both.
    auto* grid = new QGridLayout(g.box);
    grid->addWidget(g.kind, 0, 0, 1, 3);
    grid->addWidget(g.xLabel, 1, 0);
    grid->addWidget(g.yLabel, 1, 1);
    grid->addWidget(g.rLabel, 1, 2);
    grid->addWidget(g.x, 2, 0);
    grid->addWidget(g.y, 2, 1);
    grid->addWidget(g.r, 2, 2);
    grid->addWidget(g.show, 3, 0, 1, 3);
    // Disabling the box greys out all its children without changing their own flags. A radius
    // field switched off by a kind handler therefore stays off when the box is enabled again.
    g.box->setEnabled(false);
    return g;
}

void Form1::createAddGroup(QWidget* panel)
{
    m_add = createPointGroup(panel, QStringLiteral("Добавить точку"),
                             {"groupBox1", "comboBox1", "numericUpDown1", "numericUpDown2", "numericUpDown3", "label4",
                              "label5", "label6", "checkBox1"});
    button6 = new QPushButton(QStringLiteral("Добавить"), m_add.box);
    button6->setObjectName("button6");
    button6->setToolTip(QStringLiteral("Добавить точку выбранного вида с этими координатами; точка границы "
                                       "с уже занятой координатой Y не добавляется"));
    // layout() returns the base type. The cast is unchecked and relies on createPointGroup having
    // given the box a QGridLayout; with another layout there, the call would be undefined
    // behaviour.
    static_cast<QGridLayout*>(m_add.box->layout())->addWidget(button6, 4, 0, 1, 3);
}

void Form1::createMoveGroup(QWidget* panel)
{
    // The numbers in these names run backwards compared with the add group: X is numericUpDown6, Y
    // is numericUpDown5 and Radius is numericUpDown4, with labels 9, 8 and 7. The handlers in
    // connectHandlers follow the same pairing, so reordering the names alone would mislead whoever
    // looks a control up by name.
    m_move = createPointGroup(panel, QStringLiteral("Подвинуть точку"),
                              {"groupBox2", "comboBox2", "numericUpDown6", "numericUpDown5", "numericUpDown4", "label9",
                               "label8", "label7", "checkBox2"});
    comboBox3 = new QComboBox(m_move.box);
    comboBox3->setObjectName("comboBox3");
    comboBox3->setEditable(true);
    // A number can be typed as well as picked, but text that matches no entry must not become one:
    // the entries stand for the chosen kind's points, and comboBox2_SelectedIndexChanged sets
    // their count through m_pointNumbers.
    comboBox3->setInsertPolicy(QComboBox::NoInsert);
    m_pointNumbers = new PointNumbers(comboBox3);
    comboBox3->setModel(m_pointNumbers);
    // Sized for seven digits rather than by measuring every entry, and the list of
    // numbers lays out one entry for all: a million of them cost nothing to show.
    comboBox3->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    comboBox3->setMinimumContentsLength(7);
    // The popup is a QListView by default. Should it be some other view, the cast gives null and
    // only this speed-up is skipped.
    if (auto* list = qobject_cast<QListView*>(comboBox3->view()))
        list->setUniformItemSizes(true);
    label10 = label(m_move.box, "label10", QStringLiteral("Номер точки"), comboBox3);
    auto* grid = static_cast<QGridLayout*>(m_move.box->layout());
    grid->addWidget(label10, 4, 0);
    grid->addWidget(comboBox3, 4, 1, 1, 2);
}

// The search method and the turn limit, remembered between runs, the trade-off view's
// button, and the view's options below them.
QLayout* Form1::createSearchMethod(QWidget* panel)
{
    methodBox = new QComboBox(panel);
    methodBox->setObjectName("methodBox");
    // The list gets its full length first and is then filled by methodIndex, so each name lands at
    // its method's index whatever the order of the lines below. A method added to
    // kSearchMethodNames without a line here would appear as a blank entry.
    QStringList methods(static_cast<qsizetype>(kSearchMethodNames.size()));
    methods[methodIndex(SearchMethod::Evolution)] = QStringLiteral("Эволюционный");
    methods[methodIndex(SearchMethod::Optimal)] = QStringLiteral("Оптимальный");
    methodBox->addItems(methods);
    methodBox->setToolTip(QStringLiteral(
        "Эволюционный — дифференциальная эволюция, как всегда: тот же результат при том же зерне.\n"
        "Оптимальный — точные и доказуемо хорошие методы без случайных чисел; случайный путь не меняется."));
    const int saved = QSettings(kSettingsOrganization, kSettingsApplication).value(kSettingsMethodKey, 0).toInt();
    // The stored number may not fit the present list, so it is checked at both ends: with two
    // entries, 0 and 1 are taken, while −1 or 2 falls back to Evolution. Text that is not a number
    // has already become 0 in toInt.
    methodBox->setCurrentIndex(saved >= 0 && saved < methodBox->count() ? saved : methodIndex(SearchMethod::Evolution));
    methodLabel = label(panel, "methodLabel", QStringLiteral("Метод поиска"), methodBox);
    maxTurnBox = new NumericUpDown(panel);
    maxTurnBox->setObjectName("maxTurnBox");
    // fromParts takes the digits and the number of decimal places: (1, 2) is 0.01 and (180, 0) is
    // 180.
    maxTurnBox->setRange(Decimal::fromParts(1, 2), Decimal::fromParts(180, 0));
    maxTurnBox->setDecimalPlaces(2);
    maxTurnBox->setIncrement(Decimal::fromParts(1, 0));
    {
        const double savedTurn =
            QSettings(kSettingsOrganization, kSettingsApplication).value(kSettingsMaxTurnKey, 180.0).toDouble();
        // The limit is stored as a double, and going through text with two places brings it back
        // to what the field can show: 45.5 becomes "45.50".
        const auto value = Decimal::parse(QString::number(savedTurn, 'f', 2).toStdString());
        // The range is tested on the stored double, before rounding, so 180.004 is refused
        // although it would round to 180.00. NaN fails both comparisons, and like text that does
        // not parse it gives 180, which means no limit.
        maxTurnBox->setValue(value && savedTurn >= 0.01 && savedTurn <= 180 ? *value : Decimal::fromParts(180, 0));
    }
    maxTurnLabel = label(panel, "maxTurnLabel", QStringLiteral("Наибольший поворот не более, °"), maxTurnBox);
    clearanceBox = new NumericUpDown(panel);
    clearanceBox->setObjectName("clearanceBox");
    clearanceBox->setRange(Decimal::fromParts(0, 0), Decimal::fromParts(100000, 0));
    clearanceBox->setDecimalPlaces(3);
    clearanceBox->setIncrement(Decimal::fromParts(1, 1));
    {
        // The clearance of the last run, as its field held it (a value the field cannot
        // hold is not taken).
        const QString savedClearance =
            QSettings(kSettingsOrganization, kSettingsApplication).value(kSettingsClearanceKey, "0").toString();
        const auto value = Decimal::parse(savedClearance.toStdString());
        // The parse result is tested first, as it is empty when the text is not a number and must
        // not be dereferenced then. Both ends of the range are accepted, so 0 and 100000 pass;
        // anything outside starts the field at 0.
        clearanceBox->setValue(value && !(*value < clearanceBox->minimum()) && !(*value > clearanceBox->maximum())
                                   ? *value
                                   : Decimal::fromParts(0, 0));
    }
    clearanceLabel = label(panel, "clearanceLabel", QStringLiteral("Отступ от стен"), clearanceBox);
    measureBox = new QComboBox(panel);
    measureBox->setObjectName("measureBox");
    measureBox->addItems({QStringLiteral("По строкам"), QStringLiteral("Вдоль пути")});
    {
        // The setting is the entry's index, written by the handler in connectHandlers. Changing
        // the order of the two entries would change the meaning of choices already saved.
        const int savedMeasure =
            QSettings(kSettingsOrganization, kSettingsApplication).value(kSettingsMeasureKey, 1).toInt();
        measureBox->setCurrentIndex(savedMeasure == 0 ? 0 : 1);  // along the path unless the rows were chosen
    }
    measureLabel = label(panel, "measureLabel", QStringLiteral("Мера дозы"), measureBox);
    tradeoffButton = new QPushButton(QStringLiteral("Доза и плавность…"), panel);
    tradeoffButton->setObjectName("tradeoffButton");
    // The second call, with methodBox now set, goes on to the option fields and the trade-off
    // button. It dereferences all of them, so it must stay below the creation of tradeoffButton.
    updateCommandTips();
    // Must run before the layout below is filled, since it creates the two check boxes added at
    // its end.
    createViewOptions(panel);
    auto* box = new QVBoxLayout;
    box->addWidget(methodLabel);
    box->addWidget(methodBox);
    box->addWidget(maxTurnLabel);
    box->addWidget(maxTurnBox);
    box->addWidget(clearanceLabel);
    box->addWidget(clearanceBox);
    box->addWidget(measureLabel);
    box->addWidget(measureBox);
    box->addWidget(tradeoffButton);
    box->addSpacing(6);
    box->addWidget(equalScalesBox);
    box->addWidget(colourMapBox);
    return box;
}

// "Вид": how the chart shows the scene, remembered between runs.
void Form1::createViewOptions(QWidget* panel)
{
    // Equal scales keep circles round; by default the picture fills the chart.
    equalScalesBox = new QCheckBox(QStringLiteral("Равный масштаб по осям"), panel);
    equalScalesBox->setObjectName("equalScalesBox");
    equalScalesBox->setToolTip(QStringLiteral("Единица по X и строка занимают одинаково точек экрана: "
                                              "круги источников остаются кругами"));
    equalScalesBox->setChecked(
        QSettings(kSettingsOrganization, kSettingsApplication).value(kSettingsEqualScalesKey, false).toBool());
    // The toggled handler is not connected yet, so ticking the box does not reach the chart; the
    // saved state is passed on by hand.
    chart1->setEqualScales(equalScalesBox->isChecked());
    // A perceptual colour map against the scene's own green.
    colourMapBox = new QCheckBox(QStringLiteral("Шкала viridis"), panel);
    colourMapBox->setObjectName("colourMapBox");
    colourMapBox->setToolTip(QStringLiteral("Перцептивно равномерная шкала цветов: жёлтый — 0, тёмно-фиолетовый — "
                                            "наибольшая радиация; равные шаги радиации видны как равные шаги цвета.\n"
                                            "Без отметки — зелёная карта сцены"));
    // The map is stored as a word. Only "viridis" ticks the box, so a missing or unknown word
    // gives the green map.
    colourMapBox->setChecked(QSettings(kSettingsOrganization, kSettingsApplication)
                                 .value(kSettingsColourMapKey, QStringLiteral("green"))
                                 .toString() == QStringLiteral("viridis"));
    chart1->setColourMap(colourMapBox->isChecked() ? ColourMap::Viridis : ColourMap::Green);
}

// Keyboard order follows the panel from top to bottom.
void Form1::arrangeTabOrder()
{
    // A control added to the window needs its place in this list as well. All the pointers must be
    // set by now; textBox2 is left out because it is never laid out or shown here.
    const std::initializer_list<QWidget*> order{
        button1,    button2,      button3,    button4,        button5,        pathDoseBox, textBox1,  turnBox,
        lengthBox,  listBox1,     listBox2,   m_add.kind,     m_add.x,        m_add.y,     m_add.r,   m_add.show,
        button6,    m_move.kind,  m_move.x,   m_move.y,       m_move.r,       m_move.show, comboBox3, methodBox,
        maxTurnBox, clearanceBox, measureBox, tradeoffButton, equalScalesBox, colourMapBox};
    // Links each control to the one after it: button1 to button2, button2 to button3, and so on,
    // 29 links for the 30 entries. The test looks one entry ahead, so the list must not be empty.
    for (auto it = order.begin(); it + 1 != order.end(); ++it)
        setTabOrder(*it, *(it + 1));
}

// Connects each control to its handler, once, after all of them exist. The signals also fire when
// code changes a value, and the editor depends on it: selecting a point writes its fields, and the
// fields' own handlers then store and redraw.
void Form1::connectHandlers()
{
    connect(button1, &QPushButton::clicked, this, &Form1::button1_Click);
    connect(button2, &QPushButton::clicked, this, &Form1::button2_Click);
    connect(button3, &QPushButton::clicked, this, &Form1::button3_Click);
    connect(button4, &QPushButton::clicked, this, &Form1::button4_Click);
    connect(button5, &QPushButton::clicked, this, &Form1::button5_Click);
    connect(button6, &QPushButton::clicked, this, &Form1::button6_Click);
    connect(m_add.kind, &QComboBox::currentIndexChanged, this, &Form1::comboBox1_SelectedIndexChanged);
    connect(m_move.kind, &QComboBox::currentIndexChanged, this, &Form1::comboBox2_SelectedIndexChanged);
    connect(comboBox3, &QComboBox::currentIndexChanged, this, &Form1::comboBox3_SelectedIndexChanged);
    connect(m_add.x, &NumericUpDown::valueChanged, this, &Form1::numericUpDown1_ValueChanged);
    connect(m_add.y, &NumericUpDown::valueChanged, this, &Form1::numericUpDown2_ValueChanged);
    connect(m_add.r, &NumericUpDown::valueChanged, this, &Form1::numericUpDown3_ValueChanged);
    connect(m_move.r, &NumericUpDown::valueChanged, this, &Form1::numericUpDown4_ValueChanged);
    connect(m_move.y, &NumericUpDown::valueChanged, this, &Form1::numericUpDown5_ValueChanged);
    connect(m_move.x, &NumericUpDown::valueChanged, this, &Form1::numericUpDown6_ValueChanged);
    connect(m_add.show, &QCheckBox::toggled, this, &Form1::checkBox1_CheckedChanged);
    connect(m_move.show, &QCheckBox::toggled, this, &Form1::checkBox2_CheckedChanged);
    connect(methodBox, &QComboBox::currentIndexChanged, this, &Form1::searchMethodChanged);
    connect(chart1, &ChartWidget::pointHovered, this, &Form1::showRadiationAt);
    // Form1::setEqualScales only ticks the box. This handler carries the change to the chart and
    // the settings, so a click and a call from code have the same effect; setting the state the
    // box already has emits nothing.
    connect(equalScalesBox, &QCheckBox::toggled, this, [this](bool equal) {
        chart1->setEqualScales(equal);
        QSettings(kSettingsOrganization, kSettingsApplication).setValue(kSettingsEqualScalesKey, equal);
    });
    connect(colourMapBox, &QCheckBox::toggled, this, [this](bool viridis) {
        chart1->setColourMap(viridis ? ColourMap::Viridis : ColourMap::Green);
        QSettings(kSettingsOrganization, kSettingsApplication)
            .setValue(kSettingsColourMapKey, viridis ? QStringLiteral("viridis") : QStringLiteral("green"));
    });
    connect(chart1, &ChartWidget::hoverLeft, this, [this] { emit status(QString()); });
    // The three handle signals form one edit. The press selects the point in the move group and
    // opens an edit group in the session, each drag writes to the move fields as long as that
    // point is still the selected one, and the release closes the group.
    connect(chart1, &ChartWidget::handlePressed, this, &Form1::selectHandle);
    connect(chart1, &ChartWidget::handleDragged, this, &Form1::dragHandle);
    connect(chart1, &ChartWidget::handleReleased, this, &Form1::releaseHandle);
    connect(chart1, &ChartWidget::radiusWheel, this, &Form1::wheelRadius);
    connect(chart1, &ChartWidget::rimDragged, this, &Form1::dragRim);
    // The chart asks for the selection through this callback, and the answer is worked out from
    // the move group each time, so there is no second copy to keep in step. The cast through int
    // requires HandleKind and PointKind to number their kinds alike; dragHandle compares them in
    // the same way.
    chart1->setSelection([this]() -> std::optional<Handle> {
        const auto target = moveTarget();
        if (!target || !m_session.loaded())
            return std::nullopt;
        return Handle{static_cast<HandleKind>(static_cast<int>(target->kind)), target->index};
    });
    connect(chart1, &ChartWidget::contextMenuAt, this, &Form1::chartMenu);
    connect(maxTurnBox, &NumericUpDown::valueChanged, this, [this] {
        QSettings(kSettingsOrganization, kSettingsApplication)
            .setValue(kSettingsMaxTurnKey, maxTurnBox->valueAsDouble());
    });
    // Saved as text with the field's own three decimal places, which createSearchMethod parses
    // straight back to a Decimal without passing through a double.
    connect(clearanceBox, &NumericUpDown::valueChanged, this, [this] {
        QSettings(kSettingsOrganization, kSettingsApplication)
            .setValue(kSettingsClearanceKey, QString::fromStdString(clearanceBox->value().toFixed(3)));
    });
    connect(measureBox, &QComboBox::currentIndexChanged, this, [](int index) {
        QSettings(kSettingsOrganization, kSettingsApplication).setValue(kSettingsMeasureKey, index);
    });
    // The lambda drops the checked flag that clicked carries, so it cannot end up as an argument
    // of showTradeoff.
    connect(tradeoffButton, &QPushButton::clicked, this, [this] { showTradeoff(); });
}

// What a command does, and while it is disabled, why.
void Form1::updateCommandTips()
{
    // For the five command buttons only the tips are set here, not whether they are enabled; for
    // the option fields and the trade-off button this method decides both. It has to run again
    // whenever the scene or the method changes.
    const bool loaded = m_session.loaded();
    // The scene is asked about measurements only once one is loaded. As measured implies loaded,
    // the nested choices below have three outcomes: no hint, the hint about measurements for a
    // scene without them, or the hint to open a file.
    const bool measured = loaded && m_session.scene().hasMeasurements();
    const QString needScene = QStringLiteral("\n\nСначала откройте файл сцены.");
    const QString needMeasurements = QStringLiteral("\n\nНужна сцена с замерами радиации (FF = 1).");
    button1->setToolTip(QStringLiteral("Открыть файл сцены (Ctrl+O). Открыть другую сцену можно в любой момент."));
    button2->setToolTip(QStringLiteral("Случайный путь через коридор; пишет отчёт «Случайный маршрут.txt» "
                                       "рядом с файлом сцены (Ctrl+1).") +
                        (loaded ? QString() : needScene));
    button3->setToolTip(QStringLiteral("Восстановить путь по радиации, замеренной вдоль него (Ctrl+2).") +
                        (measured ? QString()
                         : loaded ? needMeasurements
                                  : needScene));
    button4->setToolTip(QStringLiteral("Путь, у которого самый крутой поворот наименьший; первый в запуске "
                                       "пишется в «Плавный маршрут.txt» (Ctrl+3).") +
                        (loaded ? QString() : needScene));
    button5->setToolTip(QStringLiteral("Путь с наименьшей суммарной радиацией (Ctrl+4); оптимальным методом — "
                                       "среди путей, что нигде не поворачивают круче предела.") +
                        (measured ? QString()
                         : loaded ? needMeasurements
                                  : needScene));
    if (!methodBox)  // the search group is made after the commands
        return;
    // A field is enabled while a command of the window reads it under the method, and
    // its tip names those commands.
    const SearchMethod method = searchMethod();
    // The pointer to member chooses which flag of OptionUse to test, so one function serves the
    // turn limit, the clearance and the measure. The call with std::nullopt in place of a command
    // asks about the trade-off curve.
    const auto readBy = [method](bool OptionUse::*use) {
        QStringList names;
        if (optionUse(RouteCommand::Least, method).*use)
            names << QStringLiteral("«Наименее радиоактивный путь»");
        if (optionUse(RouteCommand::Smooth, method).*use)
            names << QStringLiteral("«Самый плавный путь»");
        if (optionUse(std::nullopt, method).*use)
            names << QStringLiteral("кривая «Доза и плавность»");
        return names;
    };
    const auto setUse = [&](QWidget* field, const QString& tip, bool OptionUse::*use) {
        // The names serve twice: joined, they tell the user what the field acts on, and an empty
        // list is what disables it. The scene plays no part, so these options can be set before a
        // file is opened.
        const QStringList names = readBy(use);
        // arg applies to this literal alone, as it binds before the +, so a percent sign in the
        // tip would stay untouched. Both texts go in with one call, so nothing inside the method's
        // name can be taken for a placeholder.
        field->setToolTip(tip + QStringLiteral("\n\nПри методе «%1» действует на: %2.")
                                    .arg(methodBox->currentText(), names.join(QStringLiteral(", "))));
        field->setEnabled(!names.isEmpty());
    };
    setUse(maxTurnBox,
           QStringLiteral("Наименее радиоактивный путь оптимальным методом нигде не поворачивает круче этого "
                          "предела; 180 — без ограничения. Кривая «доза и плавность» отмечает его точкой."),
           &OptionUse::maxTurn);
    setUse(clearanceBox,
           QStringLiteral("Самый плавный и наименее радиоактивный пути оптимальным методом и кривая «доза и "
                          "плавность» держатся дальше этого расстояния от обеих стен на каждой строке; 0 — строго "
                          "внутри коридора. Строка уже двух отступов не даёт пути."),
           &OptionUse::clearance);
    setUse(measureBox,
           QStringLiteral("Что наименьшим делают наименее радиоактивный путь оптимальным методом и кривая «доза и "
                          "плавность»:\nпо строкам — сумму радиации в точках строк (как всегда);\nвдоль пути — дозу, "
                          "набранную на всём нарисованном пути (интеграл радиации по его длине)."),
           &OptionUse::measure);
    tradeoffButton->setToolTip(QStringLiteral("Как наименьшая доза падает с ростом допустимого поворота: кривая, "
                                              "её точки и их пути (Ctrl+5).") +
                               (loaded ? QString() : needScene));
    tradeoffButton->setEnabled(loaded);
}

// Room for the whole panel and a chart of its design size beside it; the main window
// opens no larger than the screen.
QSize Form1::sizeHint() const
{
    // Asks the panel itself, because a scroll area caps its own size hint and would report less
    // than a tall panel needs.
    const QSize panel = m_panelScroll->widget()->sizeHint();
    // The 8 covers the outer layout's margins of 4 above and below. A panel of 500 by 700 gives
    // 1340 by 708; one only 400 high gives 1340 by 618, as the height does not go below 610 plus
    // margins.
    return QSize(panel.width() + 840, std::max(panel.height(), 610) + 8);
}
