#pragma once

#include "routes/progress.h"

#include <QElapsedTimer>
#include <QProgressDialog>

// Keeps the window alive while a search runs on the UI thread: a busy cursor at
// once, and after showAfterMs (half a second unless told) a modal dialog with the
// percentage done. The search reports through callback(); user input waits until
// the search is over.
class SearchProgress {
public:
    static constexpr int kDefaultShowAfterMs = 500;
    SearchProgress(QWidget* parent, const QString& label, int showAfterMs = kDefaultShowAfterMs);
    ~SearchProgress();
    SearchProgress(const SearchProgress&) = delete;
    SearchProgress& operator=(const SearchProgress&) = delete;

    Progress callback();

private:
    void report(int done, int total);

    QProgressDialog m_dialog;
    QElapsedTimer m_sincePump;
};
