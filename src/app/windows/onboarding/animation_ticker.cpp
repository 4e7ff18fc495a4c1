/*
 * Runs a callback from a timer that starts and stops with the host widget's visibility. An event
 * filter on the host, and on its window when that is another widget, queues follow() when either
 * is shown, hidden, minimised or reparented. follow() first moves the window's filter if the
 * window changed, then sets the timer.
 */
#include "app/windows/onboarding/animation_ticker.h"

#include <QEvent>
#include <QWidget>

#include <cmath>

namespace frambolt {

AnimationTicker::AnimationTicker(QWidget& host, int framesPerSecond, std::function<void()> tick)
    : QObject(&host), m_host(host), m_tick(std::move(tick))
{
    m_timer.setTimerType(Qt::PreciseTimer);
    // Rounded up so the rate is not exceeded: 60 a second gives 16.67, hence 17 ms. The max()
    // turns 0 or a negative rate into 1, hence 1000 ms.
    m_timer.setInterval(int(std::ceil(1000.0 / std::max(framesPerSecond, 1))));
    connect(&m_timer, &QTimer::timeout, this, [this] { m_tick(); });
    host.installEventFilter(this);
    follow();
}

bool AnimationTicker::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::WindowStateChange:
    case QEvent::ParentChange:
        // Queued: visibility flags settle after the event is delivered.
        QMetaObject::invokeMethod(this, &AnimationTicker::follow, Qt::QueuedConnection);
        break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

void AnimationTicker::follow()
{
    QWidget* window = m_host.window();
    if (window != m_watchedWindow) {
        if (m_watchedWindow)
            m_watchedWindow->removeEventFilter(this);
        // Null when the host is its own window: it already has the constructor's filter, and
        // removing that on a later move would leave the host unwatched.
        m_watchedWindow = window != &m_host ? window : nullptr;
        if (m_watchedWindow)
            m_watchedWindow->installEventFilter(this);
    }
    const bool run = m_host.isVisible() && !window->isMinimized();
    // start() on an active timer would begin its interval again and put off the next tick.
    if (run && !m_timer.isActive())
        m_timer.start();
    else if (!run)
        m_timer.stop();
}

} // namespace frambolt
