/*
 * Holds the shared state of one wait behind m_mutex. sent() and cancel() change it and wake the
 * waiter, while waitFor() in the header judges how the wait ended and failureOf() words the
 * result. A worker thread sleeps on m_changed; the application's thread polls through
 * runEventsUntil() so that its events keep running.
 */
#include "capture/wayland/desktop_wait.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

namespace frambolt {

QString desktopWaitStepName(DesktopWaitStep step)
{
    switch (step) {
    case DesktopWaitStep::chooser: return QStringLiteral("its chooser");
    case DesktopWaitStep::streamStart: return QStringLiteral("the start of the stream");
    case DesktopWaitStep::still: return QStringLiteral("a still of the screen");
    }
    return {};
}

bool isOnApplicationThread()
{
    QCoreApplication* app = QCoreApplication::instance();
    // Without an application object this is false, so waitFor() blocks on the condition variable
    // instead of running an event loop.
    return app && QThread::currentThread() == app->thread();
}

// A later call replaces the step and restarts its clock. The wake-up matters because a waiter may
// be asleep without a deadline, or until the previous one.
void DesktopWait::sent(DesktopWaitStep step, std::optional<std::chrono::milliseconds> deadline)
{
    std::lock_guard lock(m_mutex);
    m_step = step;
    m_deadline = deadline;
    m_sentAt = std::chrono::steady_clock::now();
    m_changed.notify_all();
}

void DesktopWait::cancel()
{
    std::lock_guard lock(m_mutex);
    m_cancelled = true;
    m_changed.notify_all();
}

std::optional<DesktopWaitStep> DesktopWait::step() const
{
    std::lock_guard lock(m_mutex);
    return m_step;
}

bool DesktopWait::cancelled() const
{
    std::lock_guard lock(m_mutex);
    return m_cancelled;
}

// Takes m_mutex itself, so it must be called with the mutex released.
ScreenCastFailure DesktopWait::failureOf(End end) const
{
    if (end == End::cancelled)
        return {ScreenCastFailure::Kind::cancelled,
                QStringLiteral("Frambolt stopped waiting for the desktop.")};
    std::lock_guard lock(m_mutex);
    // Rounds up, so a deadline of 1500 ms is told as 2 s rather than 1 s.
    const auto seconds =
        m_deadline ? std::chrono::ceil<std::chrono::seconds>(*m_deadline).count() : 0;
    const QString what = m_step ? desktopWaitStepName(*m_step) : QStringLiteral("its answer");
    return {ScreenCastFailure::Kind::refused,
            QStringLiteral("The desktop did not answer: %1 did not come within %2 s. Its "
                           "screen-sharing service may have stopped; try again, or log in again "
                           "if it keeps happening.")
                .arg(what)
                .arg(seconds)};
}

void DesktopWait::runEventsUntil(const std::function<bool()>& done)
{
    while (true) {
        {
            // The lock ends with this block, before the event loop runs: a handler run there may
            // call sent(), cancel() or answer(), which take the same mutex.
            std::lock_guard lock(m_mutex);
            if (done())
                return;
        }
        // Up to 50 ms of the loop, asleep while no event comes: the answer, a cancel and the
        // deadline are looked at again after each turn.
        QEventLoop loop;
        QTimer::singleShot(50, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

} // namespace frambolt
