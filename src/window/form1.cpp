#include "window/form1.h"

#include "geometry/corridor.h"
#include "routes/route_report.h"
#include "scene/scene_file.h"
#include "text/number_text.h"
#include "view/chart_widget.h"
#include "window/numeric_up_down.h"
#include "window/search_progress.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>
#include <filesystem>

namespace {

std::filesystem::path nativePath(const QString& path)
{
#ifdef _WIN32
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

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

NumericUpDown* coordinateField(QWidget* parent, int places, double step, double minimum, double maximum,
                               double value)
{
    auto* field = new NumericUpDown(parent);
    field->setDecimalPlaces(places);
    field->setIncrement(Decimal::fromDouble(step));
    field->setRange(Decimal::fromDouble(minimum), Decimal::fromDouble(maximum));
    field->setValue(Decimal::fromDouble(value));
    return field;
}

}  // namespace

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
    , m_chooseFile([](QWidget* parent) {
        return QFileDialog::getOpenFileName(parent, QStringLiteral("Выберите файл сцены"));
    })
    , m_seed([] { return static_cast<std::uint32_t>(QDateTime::currentSecsSinceEpoch()); })
    , m_warn([this](const QString& title, const QString& text) { QMessageBox::warning(this, title, text); })
{
    InitializeComponent();
}

Form1::~Form1() = default;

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

// The two editor groups share their layout: a kind selector, X, Y and Radius fields
// with their captions, and the preview check box. Both start disabled.
Form1::PointGroup Form1::pointGroup(const QString& title, int top, const PointGroupNames& n)
{
    PointGroup g;
    g.box = new QGroupBox(title, this);
    g.box->setObjectName(n.box);
    place(g.box, 1191, top, 203, 135);
    g.kind = kindSelector(g.box);
    g.kind->setObjectName(n.kind);
    place(g.kind, 6, 19, 186, 21);
    g.x = coordinateField(g.box, 1, 0.1, -10000, 100000, 0);
    g.x->setObjectName(n.x);
    place(g.x, 6, 61, 58, 20);
    g.y = coordinateField(g.box, 0, 1, 0, 10000, 0);
    g.y->setObjectName(n.y);
    place(g.y, 70, 61, 58, 20);
    g.r = coordinateField(g.box, 1, 0.1, 0, 100000, 0.4);
    g.r->setObjectName(n.r);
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

void Form1::InitializeComponent()
{
    // Positions are given for a 6 × 13 font; scale them to the font in use.
    // The font's average width is measured over the Latin alphabet, as the layout's
    // design font was.
    const QFontMetricsF fm(font());
    const double average =
        fm.horizontalAdvance(QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ")) / 52.0;
    m_scaleX = std::max(1.0, average / 6.0);
    m_scaleY = std::max(1.0, fm.height() / 13.0);

    auto button = [this](const char* name, const QString& text, int x, int y, int w, int h) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        place(b, x, y, w, h);
        return b;
    };
    auto listBox = [this](const char* name, int x, int y, int w, int h) {
        auto* l = new QListWidget(this);
        l->setObjectName(name);
        place(l, x, y, w, h);
        return l;
    };
    auto textBox = [this](const char* name, int x, int y, int w, int h) {
        auto* t = new QLineEdit(this);
        t->setObjectName(name);
        t->setReadOnly(true);  // it only displays
        place(t, x, y, w, h);
        return t;
    };

    button1 = button("button1", QStringLiteral("Выбрать файл"), 856, 12, 314, 69);
    chart1 = new ChartWidget(this);
    chart1->setObjectName("chart1");
    place(chart1, 2, 3, 837, 603);
    button2 = button("button2", QStringLiteral("Сгенерировать случайный путь"), 856, 87, 314, 60);
    textBox1 = textBox("textBox1", 1004, 360, 166, 20);
    listBox1 = listBox("listBox1", 856, 416, 314, 82);
    button3 = button("button3", QStringLiteral("Решить обратную задачу"), 856, 153, 314, 60);
    button4 = button("button4", QStringLiteral("Самый плавный путь"), 856, 219, 314, 60);
    textBox2 = textBox("textBox2", 1004, 360, 166, 20);
    textBox2->setVisible(false);
    listBox2 = listBox("listBox2", 856, 524, 314, 82);
    label1 = designLabel(this, "label1", QStringLiteral("Радиация по пути"), 902, 363);
    label2 = designLabel(this, "label2", QStringLiteral("Радиация в точках"), 853, 400);
    label3 = designLabel(this, "label3", QStringLiteral("Косинусы углов"), 853, 508);
    button5 = button("button5", QStringLiteral("Наименее радиоактивный путь"), 856, 285, 314, 60);
    for (QPushButton* b : {button2, button3, button4, button5})
        b->setEnabled(false);

    const PointGroup add = pointGroup(QStringLiteral("Добавить точку"), 12,
                                      {"groupBox1", "comboBox1", "numericUpDown1", "numericUpDown2", "numericUpDown3",
                                       "label4", "label5", "label6", "checkBox1"});
    groupBox1 = add.box;
    comboBox1 = add.kind;
    numericUpDown1 = add.x;
    numericUpDown2 = add.y;
    numericUpDown3 = add.r;
    label4 = add.xLabel;
    label5 = add.yLabel;
    label6 = add.rLabel;
    checkBox1 = add.show;
    button6 = new QPushButton(QStringLiteral("Добавить"), groupBox1);
    button6->setObjectName("button6");
    place(button6, 6, 110, 186, 23);

    const PointGroup move = pointGroup(QStringLiteral("Подвинуть точку"), 162,
                                       {"groupBox2", "comboBox2", "numericUpDown6", "numericUpDown5",
                                        "numericUpDown4", "label9", "label8", "label7", "checkBox2"});
    groupBox2 = move.box;
    comboBox2 = move.kind;
    numericUpDown6 = move.x;
    numericUpDown5 = move.y;
    numericUpDown4 = move.r;
    label9 = move.xLabel;
    label8 = move.yLabel;
    label7 = move.rLabel;
    checkBox2 = move.show;
    comboBox3 = new QComboBox(groupBox2);
    comboBox3->setObjectName("comboBox3");
    comboBox3->setEditable(true);
    comboBox3->setInsertPolicy(QComboBox::NoInsert);
    place(comboBox3, 85, 108, 106, 21);
    label10 = designLabel(groupBox2, "label10", QStringLiteral("Номер точки"), 7, 112);

    // Stacking from back to front; textBox2 lies over textBox1.
    for (QWidget* w : std::initializer_list<QWidget*>{button1, chart1, button2, textBox1, listBox1, button3, button4,
                                                      textBox2, listBox2, label1, label2, label3, button5, groupBox1,
                                                      groupBox2})
        w->raise();
    // Keyboard order.
    const std::initializer_list<QWidget*> tabOrder{button1,        button2,        textBox1,       listBox1,
                                                   button3,        button4,        listBox2,       button5,
                                                   comboBox1,      numericUpDown1, numericUpDown2, numericUpDown3,
                                                   checkBox1,      button6,        comboBox2,      numericUpDown6,
                                                   numericUpDown5, numericUpDown4, checkBox2,      comboBox3};
    for (auto it = tabOrder.begin(); it + 1 != tabOrder.end(); ++it)
        setTabOrder(*it, *(it + 1));

    setObjectName("Form1");
    setWindowTitle(QStringLiteral("Трассомер"));
    resize(designRect(0, 0, 1405, 618).size());

    // Handlers are wired after the initial values, so building the window runs none.
    connect(button1, &QPushButton::clicked, this, &Form1::button1_Click);
    connect(button2, &QPushButton::clicked, this, &Form1::button2_Click);
    connect(button3, &QPushButton::clicked, this, &Form1::button3_Click);
    connect(button4, &QPushButton::clicked, this, &Form1::button4_Click);
    connect(button5, &QPushButton::clicked, this, &Form1::button5_Click);
    connect(button6, &QPushButton::clicked, this, &Form1::button6_Click);
    connect(comboBox1, &QComboBox::currentIndexChanged, this, &Form1::comboBox1_SelectedIndexChanged);
    connect(comboBox2, &QComboBox::currentIndexChanged, this, &Form1::comboBox2_SelectedIndexChanged);
    connect(comboBox3, &QComboBox::currentIndexChanged, this, &Form1::comboBox3_SelectedIndexChanged);
    connect(numericUpDown1, &NumericUpDown::valueChanged, this, &Form1::numericUpDown1_ValueChanged);
    connect(numericUpDown2, &NumericUpDown::valueChanged, this, &Form1::numericUpDown2_ValueChanged);
    connect(numericUpDown3, &NumericUpDown::valueChanged, this, &Form1::numericUpDown3_ValueChanged);
    connect(numericUpDown4, &NumericUpDown::valueChanged, this, &Form1::numericUpDown4_ValueChanged);
    connect(numericUpDown5, &NumericUpDown::valueChanged, this, &Form1::numericUpDown5_ValueChanged);
    connect(numericUpDown6, &NumericUpDown::valueChanged, this, &Form1::numericUpDown6_ValueChanged);
    connect(checkBox1, &QCheckBox::toggled, this, &Form1::checkBox1_CheckedChanged);
    connect(checkBox2, &QCheckBox::toggled, this, &Form1::checkBox2_CheckedChanged);
}

QString Form1::number(double value) const
{
    return QString::fromStdString(windowNumber(value, locale().decimalPoint().toStdString()));
}

// The chart shares the composed view; it repaints once the event loop runs.
void Form1::showChart()
{
    chart1->setModel(std::shared_ptr<const ChartModel>(m_view, &m_view->chart));
}

void Form1::plot()
{
    m_view = std::make_shared<SceneView>(::plot(m_scene, addPreview(), movePreview()));
    showChart();
    ++m_redraws;
}

void Form1::button1_Click()
{
    const QString path = m_chooseFile(this);
    if (path.isEmpty())
        return;  // cancelled: nothing changes
    Scene loaded;
    try {
        loaded = readSceneFile(nativePath(path), QDir::toNativeSeparators(path).toStdString());
    } catch (const SceneFileError& e) {
        m_warn(QStringLiteral("Трассомер"),
               QStringLiteral("Сцена не загружена.\n\n") + QString::fromStdString(e.what()));
        return;
    }

    groupBox1->setEnabled(true);
    groupBox2->setEnabled(true);
    button1->setEnabled(false);
    button2->setEnabled(true);
    button4->setEnabled(true);
    m_rng.srand(m_seed());
    m_scene = std::move(loaded);
    m_reportFolder = QFileInfo(path).absolutePath();
    if (m_scene.hasMeasurements()) {
        button3->setEnabled(true);
        button5->setEnabled(true);
    }
    plot();
    f1(m_scene);
    comboBox1->setCurrentIndex(0);
    comboBox2->setCurrentIndex(0);
}

void Form1::showRoute(const RouteResult& result)
{
    plot();
    listBox1->clear();
    listBox2->clear();
    addRouteSeries(*m_view, routeSeriesName(result.command), result.route, m_scene.P);
    showChart();
    const RouteSummary& s = result.summary;
    for (const double v : s.radiation)
        listBox1->addItem(number(v));
    textBox1->setText(number(s.total));
    if (s.smoothness)
        textBox2->setText(number(*s.smoothness));
    for (const double c : s.cosines)
        listBox2->addItem(number(c));
}

void Form1::runCommand(RouteCommand command)
{
    RouteResult result;
    if (command == RouteCommand::Random) {
        result = runRouteCommand(m_scene, m_rng, command);
    } else {
        SearchProgress progress(this, command == RouteCommand::Smooth ? QStringLiteral("Ищем самый плавный путь…")
                                                                      : QStringLiteral("Ищем путь по строкам…"));
        result = runRouteCommand(m_scene, m_rng, command, progress.callback());
    }
    showRoute(result);
    const auto report = writeCommandReport(m_scene, result, nativePath(m_reportFolder));
    if (report && !report->error.empty()) {
        const QString file = QDir::toNativeSeparators(QString::fromStdU16String(report->file.u16string()));
        m_warn(QStringLiteral("Отчёт не записан"),
               QStringLiteral("Маршрут показан, но отчёт «%1» записать не удалось:\n%2")
                   .arg(file, QString::fromStdString(report->error)));
    }
}

void Form1::button2_Click() { runCommand(RouteCommand::Random); }
void Form1::button3_Click() { runCommand(RouteCommand::Inverse); }
void Form1::button4_Click() { runCommand(RouteCommand::Smooth); }
void Form1::button5_Click() { runCommand(RouteCommand::Least); }
