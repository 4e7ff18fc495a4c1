/*
 * The delay lives in the timer's own interval: each failure rewrites it, a postponed try reuses
 * it, and a success resets it.
 */
#include "editor/document/save_retry_schedule.h"

#include "core/main_thread_check.h"

#include <algorithm>
#include <utility>

namespace frambolt {

SaveRetrySchedule::SaveRetrySchedule(std::function<void()> tryAgain)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(kFirstIntervalMs);
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer,
                     [tryAgain = std::move(tryAgain)] { tryAgain(); });
}

void SaveRetrySchedule::followSave(bool saved, bool wasSaved)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (saved) {
        m_timer.stop();
        m_timer.setInterval(kFirstIntervalMs);
        return;
    }
    if (m_stopped)
        return;
    // A failure while a try was waiting (an edit's save failed too) moves the try on.
    const int next =
        wasSaved ? kFirstIntervalMs : std::min(m_timer.interval() * 2, kLongestIntervalMs);
    // Starting with a value also stores it as the interval that the next failure doubles: 500,
    // 1000, 2000 and so on reach 16000 at the sixth failure in a row and stay there.
    m_timer.start(next);
}

void SaveRetrySchedule::tryLater()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (!m_stopped)
        m_timer.start();
}

void SaveRetrySchedule::stop()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_stopped = true;
    m_timer.stop();
}

} // namespace frambolt
