#include "window/search_progress.h"

#include <QApplication>
#include <QCoreApplication>

SearchProgress::SearchProgress(QWidget* parent, const QString& label)
    : m_dialog(label, QString(), 0, 100, parent)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_dialog.setWindowTitle(QStringLiteral("Трассомер"));
    m_dialog.setWindowModality(Qt::WindowModal);
    m_dialog.setMinimumDuration(500);
    m_dialog.setAutoClose(false);
    m_dialog.setAutoReset(false);
    m_dialog.setValue(0);  // starts the timer after which the dialog appears
    m_sincePump.start();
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
    if (m_sincePump.elapsed() < 30 && done < total)
        return;
    m_sincePump.restart();
    m_dialog.setValue(total > 0 ? static_cast<int>(100LL * done / total) : 100);
    // Paint and show the dialog, but leave clicks and keys for after the search:
    // the scene must not change under it.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
