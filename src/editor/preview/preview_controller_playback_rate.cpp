// PreviewController: playback rates of clips and the zoom animation timing picker.

#include "editor/preview/preview_controller.h"

#include "core/enum_cases.h"
#include "editor/clips/clip_playback_rate.h"
#include "editor/editor_state_tracker.h"
#include "editor/editing_context/timeline_editing_context.h"

namespace frambolt {

void PreviewController::applyZoomPlaybackRateToScreenClip(const QUuid& clipID, double playbackRate,
                                                          bool shouldAutosave)
{
    const EditorChangeScope scope(m_editor);
    frambolt::applyZoomPlaybackRateToScreenClip(m_editor.timelineContext(), clipID, playbackRate,
                                                shouldAutosave);
    m_editor.timelineEditDidChange();
}

void PreviewController::applyPlaybackRateToCameraClip(const QUuid& clipID, double playbackRate,
                                                      bool shouldAutosave)
{
    const EditorChangeScope scope(m_editor);
    frambolt::applyPlaybackRateToCameraClip(m_editor.timelineContext(), clipID, playbackRate,
                                            shouldAutosave);
    m_editor.timelineEditDidChange();
}

ZoomAnimationTiming PreviewController::zoomAnimationTiming() const
{
    return m_editor.state().zoom.working().mediaZoomAnimationTiming;
}

void PreviewController::setZoomAnimationTiming(ZoomAnimationTiming timing)
{
    const EditorChangeScope scope(m_editor);
    m_editor.timelineContext().state().zoom.applyZoomAnimationTiming(timing);
    // The look changed: its undo step (coalesced) and its save.
    TimelineEditingContext& context = m_editor.timelineContext();
    context.tracker().editorStateChanged(context.currentEditorState());
    m_editor.announceStateChanged();
}

} // namespace frambolt
