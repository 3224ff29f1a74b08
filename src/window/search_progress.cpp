#include "window/search_progress.h"

#include <QApplication>
#include <QCoreApplication>

namespace {
// The dialog and the window are repainted at most this often: often enough to look
// alive, seldom enough not to slow the search.
constexpr int kRepaintIntervalMs = 30;
}  // namespace

SearchProgress::SearchProgress(QWidget* parent, const QString& label, int showAfterMs)
    : m_dialog(label, QString(), 0, 100, parent)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_dialog.setWindowTitle(QStringLiteral("Трассомер"));
    m_dialog.setWindowModality(Qt::WindowModal);
    m_dialog.setMinimumDuration(showAfterMs);
    m_dialog.setAutoClose(false);
    m_dialog.setAutoReset(false);
    m_dialog.setValue(0);  // starts the timer after which the dialog appears
}

SearchProgress::~SearchProgress()
{
    m_dialog.close();
    QApplication::restoreOverrideCursor();
}

Progress SearchProgress::callback()
{
    return [this](int done, int total) { report(done, total); };
}

void SearchProgress::report(int done, int total)
{
    // The first report always goes through.
    if (m_sincePump.isValid() && m_sincePump.elapsed() < kRepaintIntervalMs && done < total)
        return;
    m_sincePump.start();
    m_dialog.setValue(total > 0 ? static_cast<int>(100LL * done / total) : 100);
    // Paint and show the dialog, but leave clicks and keys for after the search:
    // the scene must not change under it.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
