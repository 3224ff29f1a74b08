/*
 * Drives the main window around a Form1: menus, title, recent files, exports, drops and the
 * window's geometry. The form holds the scene and its signals drive the rest: stateChanged leads
 * to updateState() and remember(), and fileInStep leads to watch(). Opening and closing pass
 * through mayDiscard(), which may lead into save() and from there into maySaveOverChange().
 * Changes made on disk travel from the file watcher through a short timer to fileChangedOnDisk(),
 * which compares file stamps to tell another program's write from the window's own. The questions
 * put through the four replaceable callbacks can be answered without a dialog.
 */
#include "window/main_window.h"

#include "view/chart_widget.h"
#include "window/form1.h"
#include "window/native_path.h"
#include "window/window_settings.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QSignalBlocker>
#include <QStatusBar>

#include <filesystem>

namespace {

// Length limit of the recent list; remember() drops entries from the end beyond it.
constexpr int kRecentFiles = 10;
constexpr const char* kRecentKey = "files/recent";
constexpr int kStatusMs = 8000;
constexpr const char* kExportFolderKey = "files/exportFolder";

}  // namespace

// The callbacks get dialog versions first, so the window works before a setter replaces one. The
// order in the body matters: createMenus() creates the actions that updateState() dereferences, so
// it runs before stateChanged is connected and before the closing updateState() call.
MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
    , m_form(new Form1(this))
    , m_chooseSave([this](const QString& title, const QString& suggested, const QString& filter) {
        return QFileDialog::getSaveFileName(this, title, suggested, filter);
    })
    , m_askText([this](const QString& title, const QString& label, const QString& text, bool* ok) {
        return QInputDialog::getText(this, title, label, QLineEdit::Normal, text, ok);
    })
    , m_askSave([this] {
        const auto answer =
            QMessageBox::question(this, QStringLiteral("Трассомер"), QStringLiteral("Сохранить изменения?"),
                                  QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
        // Cancel, which is also what Escape gives, becomes -1, so dismissing the question never
        // discards edits.
        return answer == QMessageBox::Save ? 1 : answer == QMessageBox::Discard ? 0 : -1;
    })
    , m_askChanged([this](const QString& text) {
        // No is the default button, so a hasty Enter neither reloads over edits nor saves over
        // another program's work.
        return QMessageBox::question(this, QStringLiteral("Трассомер"), text, QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::No) == QMessageBox::Yes;
    })
{
    // A program that writes a file often does so in several steps: the change is
    // looked at once the file has been still for a moment.
    m_settle.setSingleShot(true);
    m_settle.setInterval(300);
    // Starting a running timer restarts it, so a burst of notifications ends in one check, 300 ms
    // after the last of them.
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, [this] { m_settle.start(); });
    connect(&m_settle, &QTimer::timeout, this, &MainWindow::fileChangedOnDisk);
    connect(m_form, &Form1::fileInStep, this, &MainWindow::watch);
    setCentralWidget(m_form);
    setAcceptDrops(true);
    createMenus();
    // The form gets the same question that open() and closeEvent() ask, so a scene replaced from
    // within the form can be refused too.
    m_form->setBeforeReplace([this] { return mayDiscard(); });
    connect(m_form, &Form1::status, this,
            [this](const QString& message) { statusBar()->showMessage(message, kStatusMs); });
    connect(m_form, &Form1::stateChanged, this, &MainWindow::updateState);
    // Runs on each state change, not just after a load; remember() returns early when the file is
    // already first, which keeps this cheap.
    connect(m_form, &Form1::stateChanged, this, [this] {
        if (!m_form->currentFile().isEmpty())
            remember(m_form->currentFile());
    });
    statusBar()->showMessage(QStringLiteral("Откройте файл сцены: «Файл» → «Открыть…» или кнопка «Выбрать файл»"));
    // Its preferred size, but never larger than the screen it opens on.
    setMinimumSize(640, 420);
    // The form's hint leaves out the window's own bars, so their heights are added. The menus must
    // already exist for the menu bar's hint to count them.
    QSize size = m_form->sizeHint() + QSize(0, menuBar()->sizeHint().height() + statusBar()->sizeHint().height());
    // Leaves a margin for the window frame: with 1920 × 1040 available, the size is capped at 1824
    // × 988.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size() * 0.95);
    resize(size);
    // Where the last run was closed, if it fits a screen now (Qt moves it onto one).
    const QByteArray geometry =
        QSettings(kSettingsOrganization, kSettingsApplication).value(kSettingsGeometryKey).toByteArray();
    // Empty on a first run, when the size computed above stays. Otherwise the restored geometry
    // overrides it, so this has to come after resize().
    if (!geometry.isEmpty())
        restoreGeometry(geometry);
    updateState();
}

void MainWindow::createMenus()
{
    QMenu* file = menuBar()->addMenu(QStringLiteral("&Файл"));
    // Clicking the form's own button keeps one path for choosing a file, whether from the menu or
    // from the form.
    QAction* open = file->addAction(QStringLiteral("&Открыть…"), m_form->loadButton(), &QPushButton::click);
    open->setShortcut(QKeySequence::Open);
    m_recent = file->addMenu(QStringLiteral("Открыть &недавние"));
    connect(m_recent, &QMenu::aboutToShow, this, &MainWindow::fillRecentMenu);
    file->addSeparator();
    m_save = file->addAction(QStringLiteral("&Сохранить сцену"), this, &MainWindow::save);
    m_save->setShortcut(QKeySequence::Save);
    m_saveAs = file->addAction(QStringLiteral("Сохранить сцену &как…"), this, &MainWindow::saveAs);
    m_saveAs->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    file->addSeparator();
    m_exportImage = file->addAction(QStringLiteral("&Экспорт изображения…"), this, &MainWindow::exportImage);
    m_exportRoute = file->addAction(QStringLiteral("Экспорт &маршрута…"), this, &MainWindow::exportRoute);
    file->addSeparator();
    // Goes through close(), so closeEvent() still asks about unsaved edits; quitting the
    // application directly would skip that.
    QAction* quit = file->addAction(QStringLiteral("В&ыход"), this, &QWidget::close);
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Правка"));
    m_undo = edit->addAction(QStringLiteral("&Отменить"), this, [this] { m_form->undo(); });
    m_undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    m_redo = edit->addAction(QStringLiteral("&Повторить"), this, [this] { m_form->redo(); });
    m_redo->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});

    // The route commands: each presses its button, and is enabled as the button is.
    QMenu* route = menuBar()->addMenu(QStringLiteral("&Маршрут"));
    // Shortcuts follow the order of routeButtons(): the first gets Ctrl+1, the second Ctrl+2.
    // Ctrl+9 and Ctrl+0 belong to the view menu below, so the numbering is free of clashes for up
    // to eight buttons.
    int key = Qt::Key_1;
    for (QPushButton* button : m_form->routeButtons()) {
        QAction* a = route->addAction(button->text(), button, &QPushButton::click);
        a->setObjectName(QStringLiteral("action_") + button->objectName());
        a->setShortcut(QKeySequence(Qt::CTRL | Qt::Key(key++)));
        m_routeActions.emplace_back(a, button);
    }
    // Copies the buttons' enabled state afresh as the menu opens, in case one changed without a
    // stateChanged signal.
    connect(route, &QMenu::aboutToShow, this, &MainWindow::updateState);

    // The view: zoom and pan (also the wheel, a drag and the keys on the chart), fits.
    QMenu* view = menuBar()->addMenu(QStringLiteral("&Вид"));
    ChartWidget* chart = m_form->chart();
    m_viewActions.push_back(view->addAction(QStringLiteral("&Весь вид"), chart, &ChartWidget::showWholeView));
    m_viewActions.back()->setObjectName("action_wholeView");
    m_viewActions.back()->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
    m_viewActions.push_back(view->addAction(QStringLiteral("По &коридору"), chart, &ChartWidget::fitCorridor));
    m_viewActions.back()->setObjectName("action_fitCorridor");
    m_viewActions.back()->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_9));
    QAction* equal = view->addAction(QStringLiteral("&Равный масштаб"));
    equal->setObjectName("action_equalScales");
    equal->setCheckable(true);
    connect(equal, &QAction::toggled, this, [this](bool on) { m_form->setEqualScales(on); });
    // The check mark is read from the form each time the menu opens, as the form holds the
    // setting. The blocker keeps setChecked() from emitting toggled, which would send the value
    // straight back to the form.
    connect(view, &QMenu::aboutToShow, this, [this, equal] {
        const QSignalBlocker blocker(equal);
        equal->setChecked(m_form->equalScales());
    });
    view->addSeparator();
    // The two zoom factors are reciprocals, 0.64 and 1.5625, so one step in and one step out
    // multiply to 1. Change them together.
    m_viewActions.push_back(view->addAction(QStringLiteral("При&близить"), chart, [chart] { chart->zoomBy(0.64); }));
    m_viewActions.back()->setShortcuts({QKeySequence::ZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    m_viewActions.push_back(view->addAction(QStringLiteral("&Отдалить"), chart, [chart] { chart->zoomBy(1 / 0.64); }));
    m_viewActions.back()->setShortcut(QKeySequence::ZoomOut);
    view->addSeparator();
    // Holds its own state: nothing happens on a toggle, and exportImage() reads the check mark
    // when it runs. It stays out of m_viewActions, so it can be set before a scene is loaded.
    m_exportPreviews = view->addAction(QStringLiteral("Экспорт с &маркерами правки"));
    m_exportPreviews->setObjectName("action_exportPreviews");
    m_exportPreviews->setCheckable(true);
    m_exportPreviews->setToolTip(QStringLiteral("Экспортированное изображение показывает и маркеры "
                                                "«Добавить точку» и «Подвинуть точку»"));

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Справка"));
    help->addAction(QStringLiteral("&О программе"), this, [this] {
        QMessageBox::about(this, QStringLiteral("О программе"),
                           QStringLiteral("<b>Трассомер</b><br>Маршруты через коридор с источниками радиации: "
                                          "случайный путь, обратная задача, наименее радиоактивный и самый "
                                          "плавный путь, эволюционным или оптимальным методом."));
    });
}

// Brings the title and the actions in line with the form. It only reads the form, so it may be
// called at any time once createMenus() has run.
void MainWindow::updateState()
{
    const Session& session = m_form->session();
    const QString file = m_form->currentFile();
    // Qt replaces [*] with an asterisk while the window is marked modified and removes it
    // otherwise: "a.txt[*] — Трассомер" shows as "a.txt* — Трассомер" with unsaved edits. The
    // title is set before setWindowModified() so that the placeholder is there for it.
    setWindowTitle(file.isEmpty() ? QStringLiteral("Трассомер")
                                  : QFileInfo(file).fileName() + QStringLiteral("[*] — Трассомер"));
    setWindowModified(session.modified());
    m_save->setEnabled(session.loaded());
    m_saveAs->setEnabled(session.loaded());
    m_exportImage->setEnabled(session.loaded());
    for (QAction* a : m_viewActions)
        a->setEnabled(session.loaded());
    m_exportRoute->setEnabled(m_form->hasRoute());
    m_undo->setEnabled(session.canUndo());
    m_redo->setEnabled(session.canRedo());
    for (const auto& [action, button] : m_routeActions)
        action->setEnabled(button->isEnabled());
}

QStringList MainWindow::recentFiles() const
{
    return QSettings(kSettingsOrganization, kSettingsApplication).value(kRecentKey).toStringList();
}

// Moves the path to the front of the stored list: with a, b, c stored, remembering c gives c, a,
// b. Paths are compared as plain strings, so two spellings of one file make two entries.
void MainWindow::remember(const QString& path)
{
    QStringList files = recentFiles();
    // Avoids rewriting the settings on the frequent calls made while the same file stays open.
    if (!files.isEmpty() && files.front() == path)
        return;
    files.removeAll(path);
    files.prepend(path);
    while (files.size() > kRecentFiles)
        files.removeLast();
    QSettings(kSettingsOrganization, kSettingsApplication).setValue(kRecentKey, files);
}

// Rebuilt at each opening from the settings, so entries stored by another running window appear
// too. Each action captures its path by value because the list is local to this call.
void MainWindow::fillRecentMenu()
{
    m_recent->clear();
    const QStringList files = recentFiles();
    for (const QString& f : files)
        m_recent->addAction(QDir::toNativeSeparators(f), this, [this, f] { open(f); });
    if (files.isEmpty())
        m_recent->addAction(QStringLiteral("(пусто)"))->setEnabled(false);
}

// False means either that the user kept the current scene or that the form could not open the
// file.
bool MainWindow::open(const QString& path)
{
    if (m_form->session().loaded() && !mayDiscard())
        return false;
    return m_form->openFile(path);
}

bool MainWindow::mayDiscard()
{
    if (!m_form->session().modified())
        return true;
    switch (m_askSave()) {
    // A save that is cancelled in the file dialog, declined or failed returns false, so the
    // replacing or closing stops and the edits stay in the window.
    case 1: return save();
    case 0: return true;
    default: return false;
    }
}

// A scene without a file goes to saveAs(). Otherwise the question comes first, and a refusal
// leaves the file untouched because && then skips saveScene().
bool MainWindow::save()
{
    if (m_form->currentFile().isEmpty())
        return saveAs();
    return maySaveOverChange() && m_form->saveScene(m_form->currentFile());
}

bool MainWindow::saveAs()
{
    const QString path = m_chooseSave(QStringLiteral("Сохранить сцену"), m_form->currentFile(),
                                      QStringLiteral("Сцены (*.txt);;Все файлы (*)"));
    if (path.isEmpty())
        return false;
    // Choosing the open file again is the same as a plain save, so it gets the same check for
    // another program's change. The comparison is textual and relies on currentFile() being an
    // absolute path.
    const bool over = QFileInfo(path).absoluteFilePath() == m_form->currentFile();
    return (!over || maySaveOverChange()) && m_form->saveScene(path);
}

// Uses the error_code overloads, so a missing or inaccessible file gives no exception but the
// default stamp with exists false. The fields are filled only after both queries succeed, so a
// stamp is never half set. The tick count serves for comparison only.
FileStamp fileStamp(const QString& path)
{
    std::error_code ec;
    const std::filesystem::path file = nativePath(path);
    FileStamp stamp;
    const auto size = std::filesystem::file_size(file, ec);
    if (ec)
        return stamp;
    const auto written = std::filesystem::last_write_time(file, ec);
    if (ec)
        return stamp;
    stamp.exists = true;
    stamp.size = size;
    stamp.written = static_cast<long long>(written.time_since_epoch().count());
    return stamp;
}

// Makes the present state of the file the reference. Both stamps become equal, so the late
// notification of the window's own write finds now == m_seen in fileChangedOnDisk() and is
// ignored.
void MainWindow::watch(const QString& path)
{
    // removePaths() warns about an empty list, hence the check.
    if (!m_watcher.files().isEmpty())
        m_watcher.removePaths(m_watcher.files());
    m_watcher.addPath(path);
    m_inStep = m_seen = fileStamp(path);
    m_changedOnDisk = false;
}

// Compares the file with two stamps. Say it was loaded as A and is now B: B differs from m_seen,
// so the user is asked once. If the answer is no, another notification of B stops at m_seen; a
// return to A passes that test but equals m_inStep, which clears m_changedOnDisk without a
// question.
void MainWindow::fileChangedOnDisk()
{
    const QString path = m_form->currentFile();
    // A question runs its own event loop, so the timer can fire while one is open; m_asking
    // prevents a second question on top of it.
    if (path.isEmpty() || m_asking)
        return;
    // A program that saves by writing a new file and renaming it over the old one
    // leaves the watcher watching nothing: the name is watched again.
    if (!m_watcher.files().contains(path) && QFileInfo::exists(path))
        m_watcher.addPath(path);
    const FileStamp now = fileStamp(path);
    if (now == m_seen)
        return;  // already answered, or the window's own write
    // Recorded before asking, so the same state is not asked about twice, whatever the answer.
    m_seen = now;
    m_changedOnDisk = now != m_inStep;
    if (!now.exists || !m_changedOnDisk)
        return;  // removed (a save writes it anew), or back as it was
    const QString name = QDir::toNativeSeparators(path);
    const QString text =
        m_form->session().modified()
            ? QStringLiteral("Файл «%1» изменён другой программой. Загрузить его заново? Изменения, сделанные в "
                             "окне и не сохранённые, пропадут.")
                  .arg(name)
            : QStringLiteral("Файл «%1» изменён другой программой. Загрузить его заново?").arg(name);
    m_asking = true;
    // The text already warns that unsaved edits will be lost, so mayDiscard() is not asked as
    // well.
    const bool reload = m_askChanged(text);
    m_asking = false;
    if (reload)
        m_form->openFile(path);  // a file that no longer reads keeps the scene shown, and says why
    else
        statusBar()->showMessage(
            QStringLiteral("Файл «%1» изменён другой программой; в окне — сцена, какой она была").arg(name), kStatusMs);
}

// Takes a fresh stamp instead of trusting the watcher, since a change may be less than 300 ms old
// and not yet handled. A missing file needs no question, as there is nothing to overwrite.
// m_changedOnDisk still forces one after the user has declined to reload.
bool MainWindow::maySaveOverChange()
{
    const QString path = m_form->currentFile();
    const FileStamp now = fileStamp(path);
    if (!now.exists || (now == m_inStep && !m_changedOnDisk))
        return true;
    m_asking = true;
    const bool over = m_askChanged(
        QStringLiteral("Файл «%1» изменён другой программой после того, как сцена была загружена или сохранена. "
                       "Сохранить сцену поверх него?")
            .arg(QDir::toNativeSeparators(path)));
    m_asking = false;
    return over;
}

QString MainWindow::exportSuggestion(const QString& suffix) const
{
    // The last export's folder, else the scene's own.
    const QFileInfo scene(m_form->currentFile());
    QString folder = QSettings(kSettingsOrganization, kSettingsApplication).value(kExportFolderKey).toString();
    // A remembered folder that has since been deleted or unmounted falls back to the scene's
    // folder.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = scene.absolutePath();
    // Only the last extension is replaced: "site.v2.txt" with ".png" suggests "site.v2.png".
    return QDir(folder).filePath(scene.completeBaseName() + suffix);
}

void MainWindow::rememberExportFolder(const QString& path)
{
    QSettings(kSettingsOrganization, kSettingsApplication).setValue(kExportFolderKey, QFileInfo(path).absolutePath());
}

// Asks for the path, then the size; cancelling either writes no image. The folder is remembered as
// soon as the path is chosen, so it is kept even if the size is then cancelled or rejected.
void MainWindow::exportImage()
{
    const QString path = m_chooseSave(QStringLiteral("Экспорт изображения"), exportSuggestion(QStringLiteral(".png")),
                                      QStringLiteral("PNG (*.png);;SVG (*.svg)"));
    if (path.isEmpty())
        return;
    rememberExportFolder(path);
    // The chart's size on screen unless another is asked for.
    const QSize onScreen = m_form->chart()->size();
    bool ok = false;
    // The suggested text has the form parseImageSize() reads, so a chart of 800 × 600 can be
    // accepted unchanged.
    const QString asked = m_askText(QStringLiteral("Размер изображения"), QStringLiteral("Ширина × высота, пикселей:"),
                                    QStringLiteral("%1 × %2").arg(onScreen.width()).arg(onScreen.height()), &ok);
    if (!ok)
        return;
    const QSize size = parseImageSize(asked);
    if (!size.isValid()) {
        QMessageBox::warning(
            this, QStringLiteral("Трассомер"),
            QStringLiteral("«%1» — не размер; нужно, например, 1600 × 1200 (от 16 до 16384).").arg(asked));
        return;
    }
    m_form->exportImage(path, size, m_exportPreviews->isChecked());
}

// Turns "1600 × 1200" into QSize(1600, 1200). A failure returns a default QSize, which is -1 by
// -1, so callers test isValid().
QSize parseImageSize(const QString& text)
{
    // Accepts the multiplication sign, an asterisk, and the letter x in Latin or Cyrillic, which
    // look alike but are different characters. At most five digits a side keeps toInt() from
    // overflowing; 20000 x 100 matches here and is turned down by the range check below.
    static const QRegularExpression pattern(QStringLiteral("^\\s*(\\d{1,5})\\s*[×xXхХ*]\\s*(\\d{1,5})\\s*$"));
    const auto match = pattern.match(text);
    if (!match.hasMatch())
        return {};
    const int w = match.captured(1).toInt(), h = match.captured(2).toInt();
    constexpr int kSmallest = 16, kLargest = 16384;
    if (w < kSmallest || h < kSmallest || w > kLargest || h > kLargest)
        return {};
    return QSize(w, h);
}

void MainWindow::exportRoute()
{
    const QString path = m_chooseSave(QStringLiteral("Экспорт маршрута"), exportSuggestion(QStringLiteral(".csv")),
                                      QStringLiteral("CSV (*.csv)"));
    if (path.isEmpty())
        return;
    rememberExportFolder(path);
    m_form->exportRoute(path);
}

// Ignoring the event keeps the window open. The geometry is stored only once closing is certain,
// so a cancelled close leaves the earlier value.
void MainWindow::closeEvent(QCloseEvent* event)
{
    if (!mayDiscard()) {
        event->ignore();
        return;
    }
    // The next run opens where and as large as this one closed.
    QSettings(kSettingsOrganization, kSettingsApplication).setValue(kSettingsGeometryKey, saveGeometry());
    event->accept();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    // Only the number and kind of URLs are checked here, not the content; a file that is not a
    // scene is left for the form to refuse after the drop.
    const auto urls = event->mimeData()->urls();
    if (urls.size() == 1 && urls.front().isLocalFile())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event)
{
    const auto urls = event->mimeData()->urls();
    if (urls.size() == 1 && urls.front().isLocalFile()) {
        event->acceptProposedAction();
        // open() asks about unsaved edits itself, so a drop needs no question of its own.
        open(urls.front().toLocalFile());
    }
}
