#pragma once

#include <QFileSystemWatcher>
#include <QMainWindow>
#include <QSize>
#include <QStringList>
#include <QTimer>

#include <cstdint>

#include <functional>
#include <utility>
#include <vector>

class Form1;

// "1600 × 1200" (or 1600x1200) as a picture size of 16 … 16384 pixels a side; an
// invalid size for anything else.
QSize parseImageSize(const QString& text);
// What tells one state of a file from another on disk: its size and the time of its
// last write, to the system's precision; none for a file that is not there.
struct FileStamp {
    bool exists = false;
    std::uintmax_t size = 0;
    long long written = 0;
    bool operator==(const FileStamp&) const = default;
};
FileStamp fileStamp(const QString& path);

class QAction;
class QMenu;
class QPushButton;

// The program's window: Form1 with a menu bar ("Файл", "Правка", "Вид", "Маршрут",
// "Справка"), a status bar, recent files, drops of scene files, and a question
// before unsaved edits are lost.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);

    Form1& form() { return *m_form; }
    // How the window asks for a file to save or export to (default: a dialog); an
    // empty result means cancelled. filter is a file dialog filter.
    using SaveChooser = std::function<QString(const QString& title, const QString& suggested, const QString& filter)>;
    void setSaveChooser(SaveChooser chooser) { m_chooseSave = std::move(chooser); }
    // How the window asks for a line of text (the size of an exported picture).
    using TextQuestion =
        std::function<QString(const QString& title, const QString& label, const QString& text, bool* ok)>;
    void setTextQuestion(TextQuestion ask) { m_askText = std::move(ask); }
    // How the window asks whether to save edits: 1 save, 0 discard, −1 cancel.
    void setSaveQuestion(std::function<int()> ask) { m_askSave = std::move(ask); }
    // How the window asks a yes-or-no question about the open file changed by another
    // program (load it again? save over it?): true for yes.
    void setChangedFileQuestion(std::function<bool(const QString& text)> ask) { m_askChanged = std::move(ask); }

    bool open(const QString& path);
    QStringList recentFiles() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void createMenus();
    void updateState();
    void fillRecentMenu();
    void remember(const QString& path);
    // Whether the scene may be replaced or the window closed: unsaved edits are
    // saved or given up as the user says.
    bool mayDiscard();
    bool save();
    bool saveAs();
    void exportImage();
    void exportRoute();
    // Where an export is suggested: the last export's folder, or the scene's.
    QString exportSuggestion(const QString& suffix) const;
    void rememberExportFolder(const QString& path);
    // The open file as the window last read or wrote it, and what became of it since:
    // another program's change is offered to be loaded again, and asked about before
    // the window saves over it.
    void watch(const QString& path);
    void fileChangedOnDisk();
    bool maySaveOverChange();

    Form1* m_form;
    QMenu* m_recent = nullptr;
    QAction* m_save = nullptr;
    QAction* m_saveAs = nullptr;
    QAction* m_exportImage = nullptr;
    QAction* m_exportRoute = nullptr;
    QAction* m_undo = nullptr;
    QAction* m_redo = nullptr;
    std::vector<QAction*> m_viewActions;
    QAction* m_exportPreviews = nullptr;
    // Each route action with the button it presses.
    std::vector<std::pair<QAction*, QPushButton*>> m_routeActions;
    SaveChooser m_chooseSave;
    TextQuestion m_askText;
    std::function<int()> m_askSave;
    std::function<bool(const QString&)> m_askChanged;
    QFileSystemWatcher m_watcher;
    QTimer m_settle;               // a change is looked at once the writing program is done
    FileStamp m_inStep;            // the watched file as the window last read or wrote it
    FileStamp m_seen;              // as it was when the user last answered about a change
    bool m_changedOnDisk = false;  // changed by another program and not loaded again
    bool m_asking = false;
};
