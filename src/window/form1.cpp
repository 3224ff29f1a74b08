#include "window/form1.h"

#include "routes/row_positions.h"
#include "scene/scene_file.h"
#include "text/number_text.h"
#include "view/chart_widget.h"
#include "window/numeric_up_down.h"
#include "window/search_progress.h"
#include "window/window_settings.h"

#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>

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

QString fromNativePath(const std::filesystem::path& path)
{
#ifdef _WIN32
    return QString::fromStdWString(path.native());
#else
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
#endif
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
    chart1->setModel(std::shared_ptr<const ChartModel>(m_view, &m_view->chart));
}

void Form1::plot()
{
    m_view = std::make_shared<SceneView>(::plot(m_session.scene(), preview(m_add), preview(m_move)));
    showChart();
    ++m_redraws;
}

void Form1::button1_Click()
{
    const QString path = m_chooseFile(this);
    if (path.isEmpty())
        return;  // cancelled: nothing changes
    try {
        m_session.load(nativePath(path), QDir::toNativeSeparators(path).toStdString(), m_seed());
    } catch (const SceneFileError& e) {
        m_warn(QStringLiteral("Трассомер"),
               QStringLiteral("Сцена не загружена.\n\n") + QString::fromStdString(e.what()));
        return;
    }

    m_add.box->setEnabled(true);
    m_move.box->setEnabled(true);
    button1->setEnabled(false);
    for (const auto& [button, command] : {std::pair{button2, RouteCommand::Random},
                                          std::pair{button3, RouteCommand::Inverse},
                                          std::pair{button4, RouteCommand::Smooth},
                                          std::pair{button5, RouteCommand::Least}})
        button->setEnabled(m_session.commandAvailable(command));
    plot();
    m_add.kind->setCurrentIndex(0);
    m_move.kind->setCurrentIndex(0);
}

void Form1::showRoute(const RouteResult& result)
{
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
}

SearchMethod Form1::searchMethod() const
{
    return methodBox->currentIndex() == 1 ? SearchMethod::Optimal : SearchMethod::Evolution;
}

void Form1::searchMethodChanged(int index)
{
    QSettings(kSettingsOrganization, kSettingsApplication).setValue(kSettingsMethodKey, index);
}

void Form1::runCommand(RouteCommand command)
{
    RouteResult result;
    try {
        if (command == RouteCommand::Random) {
            result = m_session.run(command, searchMethod());
        } else {
            SearchProgress progress(this, command == RouteCommand::Smooth ? QStringLiteral("Ищем самый плавный путь…")
                                                                          : QStringLiteral("Ищем путь по строкам…"));
            result = m_session.run(command, searchMethod(), progress.callback());
        }
    } catch (const ClosedRow& e) {
        m_warn(QStringLiteral("Маршрут не найден"),
               QStringLiteral("Внутри коридора нет ни одного пути: на строке %1 правая граница не правее левой.")
                   .arg(e.row()));
        return;
    }
    showRoute(result);
    const auto report = m_session.writeReport(result);
    if (report && !report->error.empty()) {
        const QString file = QDir::toNativeSeparators(fromNativePath(report->file));
        m_warn(QStringLiteral("Отчёт не записан"),
               QStringLiteral("Маршрут показан, но отчёт «%1» записать не удалось:\n%2")
                   .arg(file, QString::fromStdString(report->error)));
    }
}

void Form1::button2_Click() { runCommand(RouteCommand::Random); }
void Form1::button3_Click() { runCommand(RouteCommand::Inverse); }
void Form1::button4_Click() { runCommand(RouteCommand::Smooth); }
void Form1::button5_Click() { runCommand(RouteCommand::Least); }
