// Building the window: every control in its place, in its initial state.
#include "window/form1.h"

#include "view/chart_widget.h"
#include "window/numeric_up_down.h"
#include "window/window_settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>

#include <algorithm>
#include <initializer_list>

namespace {

// The layout's positions are given for this design font, in pixels.
constexpr double kDesignFontWidth = 6.0;
constexpr double kDesignFontHeight = 13.0;

QComboBox* kindSelector(QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->addItems({QStringLiteral("Точка радиации"), QStringLiteral("Точка левой границы"),
                   QStringLiteral("Точка правой границы")});
    box->setCurrentIndex(-1);
    return box;
}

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
    return l;
}

}  // namespace

void Form1::InitializeComponent()
{
    measureDesignFont();
    createCommands();
    createResults();
    createAddGroup();
    createMoveGroup();
    createSearchMethod();
    arrangeStackingAndTabOrder();

    setObjectName("Form1");
    setWindowTitle(QStringLiteral("Трассомер"));
    resize(designRect(0, 0, 1405, 618).size());

    // Handlers are wired after the initial values, so building the window runs none.
    connectHandlers();
}

// Positions are given for a 6 × 13 font; scale them to the font in use. The font's
// average width is measured over the Latin alphabet, as the design font's was.
void Form1::measureDesignFont()
{
    const QFontMetricsF fm(font());
    const double average =
        fm.horizontalAdvance(QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ")) / 52.0;
    m_scaleX = std::max(1.0, average / kDesignFontWidth);
    m_scaleY = std::max(1.0, fm.height() / kDesignFontHeight);
}

QRect Form1::designRect(int x, int y, int w, int h) const
{
    return QRect(qRound(x * m_scaleX), qRound(y * m_scaleY), qRound(w * m_scaleX), qRound(h * m_scaleY));
}

void Form1::place(QWidget* w, int x, int y, int width, int height) const
{
    w->setGeometry(designRect(x, y, width, height));
}

QLabel* Form1::designLabel(QWidget* parent, const char* name, const QString& text, int x, int y) const
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->move(designRect(x, y, 0, 0).topLeft());
    l->adjustSize();
    return l;
}

QPushButton* Form1::designButton(QWidget* parent, const char* name, const QString& text, int x, int y, int w,
                                 int h) const
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    place(b, x, y, w, h);
    return b;
}

// The chart and the load and route commands; only the load is enabled at first.
void Form1::createCommands()
{
    button1 = designButton(this, "button1", QStringLiteral("Выбрать файл"), 856, 12, 314, 69);
    chart1 = new ChartWidget(this);
    chart1->setObjectName("chart1");
    place(chart1, 2, 3, 837, 603);
    button2 = designButton(this, "button2", QStringLiteral("Сгенерировать случайный путь"), 856, 87, 314, 60);
    button3 = designButton(this, "button3", QStringLiteral("Решить обратную задачу"), 856, 153, 314, 60);
    button4 = designButton(this, "button4", QStringLiteral("Самый плавный путь"), 856, 219, 314, 60);
    button5 = designButton(this, "button5", QStringLiteral("Наименее радиоактивный путь"), 856, 285, 314, 60);
    for (QPushButton* b : {button2, button3, button4, button5})
        b->setEnabled(false);
}

// The route's numbers: the total, the radiation per row, the cosines, and the
// hidden smoothness box, which lies over the total.
void Form1::createResults()
{
    textBox1 = displayBox(this, "textBox1");
    place(textBox1, 1004, 360, 166, 20);
    listBox1 = listBox(this, "listBox1");
    place(listBox1, 856, 416, 314, 82);
    textBox2 = displayBox(this, "textBox2");
    place(textBox2, 1004, 360, 166, 20);
    textBox2->setVisible(false);
    listBox2 = listBox(this, "listBox2");
    place(listBox2, 856, 524, 314, 82);
    label1 = designLabel(this, "label1", QStringLiteral("Радиация по пути"), 902, 363);
    label2 = designLabel(this, "label2", QStringLiteral("Радиация в точках"), 853, 400);
    label3 = designLabel(this, "label3", QStringLiteral("Косинусы углов"), 853, 508);
}

// Both editor groups start disabled.
Form1::PointGroup Form1::createPointGroup(const QString& title, int top, const PointGroupNames& n)
{
    PointGroup g;
    g.box = new QGroupBox(title, this);
    g.box->setObjectName(n.box);
    place(g.box, 1191, top, 203, 135);
    g.kind = kindSelector(g.box);
    g.kind->setObjectName(n.kind);
    place(g.kind, 6, 19, 186, 21);
    g.x = coordinateField(g.box, n.x, 1, 0.1, -10000, 100000, 0);
    place(g.x, 6, 61, 58, 20);
    g.y = coordinateField(g.box, n.y, 0, 1, 0, 10000, 0);
    place(g.y, 70, 61, 58, 20);
    g.r = coordinateField(g.box, n.r, 1, 0.1, 0, 100000, 0.4);
    place(g.r, 134, 61, 58, 20);
    g.xLabel = designLabel(g.box, n.xLabel, "X", 6, 45);
    g.yLabel = designLabel(g.box, n.yLabel, "Y", 67, 45);
    g.rLabel = designLabel(g.box, n.rLabel, "Radius", 131, 43);
    g.show = new QCheckBox(QStringLiteral("Показать точку на экране"), g.box);
    g.show->setObjectName(n.show);
    g.show->move(designRect(6, 87, 0, 0).topLeft());
    g.show->adjustSize();
    g.box->setEnabled(false);
    return g;
}

void Form1::createAddGroup()
{
    m_add = createPointGroup(QStringLiteral("Добавить точку"), 12,
                             {"groupBox1", "comboBox1", "numericUpDown1", "numericUpDown2", "numericUpDown3", "label4",
                              "label5", "label6", "checkBox1"});
    button6 = designButton(m_add.box, "button6", QStringLiteral("Добавить"), 6, 110, 186, 23);
}

void Form1::createMoveGroup()
{
    m_move = createPointGroup(QStringLiteral("Подвинуть точку"), 162,
                              {"groupBox2", "comboBox2", "numericUpDown6", "numericUpDown5", "numericUpDown4", "label9",
                               "label8", "label7", "checkBox2"});
    comboBox3 = new QComboBox(m_move.box);
    comboBox3->setObjectName("comboBox3");
    comboBox3->setEditable(true);
    comboBox3->setInsertPolicy(QComboBox::NoInsert);
    place(comboBox3, 85, 108, 106, 21);
    label10 = designLabel(m_move.box, "label10", QStringLiteral("Номер точки"), 7, 112);
}

// Below the editor: the search method, and the sharpest turn of the shown route.
void Form1::createSearchMethod()
{
    methodLabel = designLabel(this, "methodLabel", QStringLiteral("Метод поиска"), 1191, 310);
    methodBox = new QComboBox(this);
    methodBox->setObjectName("methodBox");
    methodBox->addItems({QStringLiteral("Эволюционный"), QStringLiteral("Оптимальный")});
    methodBox->setToolTip(QStringLiteral(
        "Эволюционный — дифференциальная эволюция, как всегда: тот же результат при том же зерне.\n"
        "Оптимальный — точные и доказуемо хорошие методы без случайных чисел; случайный путь не меняется."));
    place(methodBox, 1191, 326, 203, 21);
    const int saved = QSettings(kSettingsOrganization, kSettingsApplication).value(kSettingsMethodKey, 0).toInt();
    methodBox->setCurrentIndex(saved >= 0 && saved < methodBox->count() ? saved : 0);
    turnLabel = designLabel(this, "turnLabel", QStringLiteral("Наибольший поворот, °"), 1191, 357);
    turnBox = displayBox(this, "turnBox");
    place(turnBox, 1191, 373, 203, 20);
}

void Form1::arrangeStackingAndTabOrder()
{
    // Stacking from back to front; textBox2 lies over textBox1.
    for (QWidget* w : std::initializer_list<QWidget*>{button1, chart1, button2, textBox1, listBox1, button3, button4,
                                                      textBox2, listBox2, label1, label2, label3, button5, m_add.box,
                                                      m_move.box})
        w->raise();
    const std::initializer_list<QWidget*> tabOrder{button1, button2,   textBox1,  listBox1,  button3,   button4,
                                                   listBox2, button5,  m_add.kind, m_add.x,  m_add.y,   m_add.r,
                                                   m_add.show, button6, m_move.kind, m_move.x, m_move.y, m_move.r,
                                                   m_move.show, comboBox3, methodBox};
    for (auto it = tabOrder.begin(); it + 1 != tabOrder.end(); ++it)
        setTabOrder(*it, *(it + 1));
}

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
}
