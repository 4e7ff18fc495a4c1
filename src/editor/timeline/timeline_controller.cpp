/*
 * Hands one commit port to the timeline's parts. The view also takes the zoom cue part, so that
 * member has to be constructed before it.
 */
#include "editor/timeline/timeline_controller.h"

namespace frambolt {

TimelineController::TimelineController(EditorCommitPort& editor,
                                       EditorStateWriter<TimelineViewportState> viewport,
                                       std::function<EditorCaptureSourceChoice()> captureSources)
    : m_editor(editor), m_edits(editor), m_deletion(editor), m_zoomCues(editor),
      m_view(editor, std::move(viewport), m_zoomCues, std::move(captureSources)), m_lanes(editor),
      m_recordings(editor)
{
}

} // namespace frambolt
