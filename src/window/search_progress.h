#pragma once

#include "common/progress.h"

#include <QObject>
#include <QProgressDialog>
#include <QTimer>

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

// Thrown through a search when the user cancels it.
struct SearchCancelled {};

// Runs long work (a search, a load) on a worker thread while the window waits: a busy cursor at once,
// after showAfterMs a modal dialog with the percentage done and "Отмена", and no
// input to the window meanwhile (clicks and keys are dropped, not kept for later).
class SearchProgress : public QObject {
    Q_OBJECT
public:
    static constexpr int kDefaultShowAfterMs = 500;
    enum class Cancel { Allowed, NotOffered };
    SearchProgress(QWidget* parent, const QString& label, int showAfterMs = kDefaultShowAfterMs,
                   Cancel cancel = Cancel::Allowed);
    ~SearchProgress() override;
    SearchProgress(const SearchProgress&) = delete;
    SearchProgress& operator=(const SearchProgress&) = delete;

    // For the search, on any thread: records the work done and the stage it is at
    // (shown under the label); its stop token is raised by «Отмена».
    Progress callback();
    // The words of the stage the work told last (empty before the first).
    QString stage() const;
    // Runs work on a worker thread and returns when it is over, rethrowing what it threw
    // (SearchCancelled for the Cancelled of a search the user cancelled).
    void run(const std::function<void()>& work);

    QProgressDialog& dialog() { return m_dialog; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showProgress();
    // The width of the stage's line, in pixels: longer stages are cut short.
    int stageWidth() const;

    QString m_label;
    QProgressDialog m_dialog;
    QTimer m_show;
    QTimer m_poll;
    std::atomic<int> m_done{0};
    std::atomic<int> m_total{0};
    std::atomic<bool> m_cancelled{false};
    mutable std::mutex m_stageLock;
    std::optional<Stage> m_stage;
};
