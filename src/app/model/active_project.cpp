/*
 * Guards the current timeline and editor session with main-thread checks and emits the matching
 * signal after each store, without comparing the old and new values.
 */
#include "app/model/active_project.h"

#include "core/main_thread_check.h"

namespace frambolt {

const TimelineProject& ActiveProject::timeline() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_timeline;
}

void ActiveProject::setTimeline(TimelineProject timeline)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Stored before the signal, so a directly connected slot reads the new timeline.
    m_timeline = std::move(timeline);
    emit timelineChanged();
}

const std::optional<EditorSession>& ActiveProject::editorSession() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_editorSession;
}

void ActiveProject::setEditorSession(EditorSession session)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_editorSession = std::move(session);
    emit editorSessionChanged();
}

} // namespace frambolt
