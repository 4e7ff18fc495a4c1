// PreviewController: playback rates of clips and the zoom animation timing picker.

#include "editor/preview/preview_controller.h"

#include "core/enum_cases.h"
#include "editor/clips/clip_playback_rate.h"
#include "editor/editor_state_tracker.h"
#include "editor/editing_context/timeline_editing_context.h"
#include "core/main_thread_check.h"

namespace frambolt {

// The free function makes the edit on the timeline context; this command adds the thread check,
// the change scope and the notice to the editor.
void PreviewController::applyZoomPlaybackRateToScreenClip(const QUuid& clipID, double playbackRate,
                                                          bool shouldAutosave)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const EditorChangeScope scope(m_editor);
    // The namespace qualifier is needed: without it the name would resolve to this member
    // function.
    frambolt::applyZoomPlaybackRateToScreenClip(m_editor.timelineContext(), clipID, playbackRate,
                                                shouldAutosave);
    m_editor.timelineEditDidChange();
}

void PreviewController::applyPlaybackRateToCameraClip(const QUuid& clipID, double playbackRate,
                                                      bool shouldAutosave)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const EditorChangeScope scope(m_editor);
    frambolt::applyPlaybackRateToCameraClip(m_editor.timelineContext(), clipID, playbackRate,
                                            shouldAutosave);
    // Sent after the clip has its new rate and while the scope is still open, as for screen clips.
    m_editor.timelineEditDidChange();
}

ZoomAnimationTiming PreviewController::zoomAnimationTiming() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_editor.state().zoom.working().mediaZoomAnimationTiming;
}

void PreviewController::setZoomAnimationTiming(ZoomAnimationTiming timing)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const EditorChangeScope scope(m_editor);
    // Written through the timeline context's state; zoomAnimationTiming() reads the working value
    // back.
    m_editor.timelineContext().state().zoom.applyZoomAnimationTiming(timing);
    // The look changed: its undo step (coalesced) and its save.
    TimelineEditingContext& context = m_editor.timelineContext();
    // The tracker is handed the state as it stands after the change, so this has to follow
    // applyZoomAnimationTiming().
    context.tracker().editorStateChanged(context.currentEditorState());
    m_editor.announceStateChanged();
}

} // namespace frambolt
