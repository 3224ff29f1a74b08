#include "window/search_progress.h"
#include "window/search_words.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QWindow>

#include <algorithm>
#include <exception>
#include <thread>

namespace {
// How often the dialog shows the work done: often enough to look alive.
constexpr int kRepaintIntervalMs = 50;
// The stage's line is cut to about this many characters (or the label's width where
// that is wider): the dialog grows to fit its text, and a long stage (the curve names
// the stages of two limits at once) would move «Отмена» from under the pointer.
constexpr int kStageChars = 60;
}  // namespace

SearchProgress::SearchProgress(QWidget* parent, const QString& label, int showAfterMs, Cancel cancel)
    : m_label(label)
    , m_dialog(label, QStringLiteral("Отмена"), 0, 100, parent)
{
    if (cancel == Cancel::NotOffered) {
        m_dialog.setCancelButton(nullptr);
        m_dialog.setRange(0, 0);  // a busy bar: the work does not say how far it is
    }
    // The stage's line is as wide from the start as it will ever be.
    auto* text = new QLabel(label);
    text->setAlignment(Qt::AlignCenter);
    text->setMinimumWidth(stageWidth());
    m_dialog.setLabel(text);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_dialog.setWindowTitle(QStringLiteral("Трассомер"));
    m_dialog.setWindowModality(Qt::WindowModal);
    m_dialog.setMinimumDuration(INT_MAX);  // shown by m_show, not by its own guess
    m_dialog.setAutoClose(false);
    m_dialog.setAutoReset(false);
    m_dialog.reset();
    connect(&m_dialog, &QProgressDialog::canceled, this, [this] { m_cancelled = true; });
    m_show.setSingleShot(true);
    m_show.setInterval(showAfterMs);
    connect(&m_show, &QTimer::timeout, this, [this] {
        m_dialog.show();
        showProgress();
    });
    m_poll.setInterval(kRepaintIntervalMs);
    connect(&m_poll, &QTimer::timeout, this, &SearchProgress::showProgress);
}

SearchProgress::~SearchProgress()
{
    m_dialog.close();
    QApplication::restoreOverrideCursor();
}

Progress SearchProgress::callback()
{
    return Progress(
        [this](int done, int total) {
            m_done.store(done, std::memory_order_relaxed);
            m_total.store(total, std::memory_order_relaxed);
        },
        [this](const Stage& stage) {
            const std::lock_guard lock(m_stageLock);
            m_stage = stage;
        },
        StopToken(&m_cancelled));
}

QString SearchProgress::stage() const
{
    const std::lock_guard lock(m_stageLock);
    return m_stage ? stageText(*m_stage, m_dialog.locale().decimalPoint()) : QString();
}

int SearchProgress::stageWidth() const
{
    const QFontMetrics fm(m_dialog.font());
    return std::max(fm.horizontalAdvance(m_label), kStageChars * fm.averageCharWidth());
}

void SearchProgress::showProgress()
{
    const int total = m_total.load(std::memory_order_relaxed);
    const int done = m_done.load(std::memory_order_relaxed);
    if (!m_dialog.isVisible())
        return;
    // The label keeps its lines and the stage's line its width, so that the dialog does
    // not jump as the words change.
    const QString stage = QFontMetrics(m_dialog.font()).elidedText(this->stage(), Qt::ElideRight, stageWidth());
    const QString text = m_label + QLatin1Char('\n') + (stage.isEmpty() ? QStringLiteral(" ") : stage);
    if (m_dialog.labelText() != text)
        m_dialog.setLabelText(text);
    if (m_dialog.maximum() > 0)
        m_dialog.setValue(total > 0 ? static_cast<int>(100LL * done / total) : 0);
}

void SearchProgress::run(const std::function<void()>& work)
{
    QEventLoop loop;
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    qApp->installEventFilter(this);
    m_show.start();
    m_poll.start();
    loop.exec();
    worker.join();
    m_poll.stop();
    m_show.stop();
    qApp->removeEventFilter(this);
    if (!failure)
        return;
    // The work answers the stop with Cancelled; the window hears it as the user's cancel.
    try {
        std::rethrow_exception(failure);
    } catch (const Cancelled&) {
        if (m_cancelled.load(std::memory_order_relaxed))
            throw SearchCancelled{};
        throw;
    }
}

// While the search runs only the dialog takes input; everything else is dropped.
bool SearchProgress::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
    case QEvent::Drop:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Close: {
        // The window system hands a click to the dialog's window before its widgets:
        // dropping it there would drop every click on «Отмена».
        if (watched->isWindowType() && watched == static_cast<QObject*>(m_dialog.windowHandle()))
            return false;
        for (auto* o = watched; o; o = o->parent())
            if (o == &m_dialog)
                return false;
        if (event->type() == QEvent::Close)
            event->ignore();
        return true;
    }
    default: return false;
    }
}
