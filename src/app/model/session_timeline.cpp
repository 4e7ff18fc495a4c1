/*
 * Holds the session's timeline on the main thread; setting one replaces it whole and signals even
 * when it is equal.
 */
#include "app/model/session_timeline.h"

#include "core/main_thread_check.h"

namespace frambolt {

const TimelineProject& SessionTimeline::timeline() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_timeline;
}

void SessionTimeline::setTimeline(TimelineProject timeline)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_timeline = std::move(timeline);
    emit changed();
}

} // namespace frambolt
