/*
 * Turns volume and mute requests into a changed copy of the timeline and puts that copy in place
 * only if something differs. Mute goes through commitTimeline, while volume carries out the undo,
 * replace and save steps itself, because a slider drag needs them at different moments.
 * m_dragClipID links the drag calls: it is set once the drag has its undo step and cleared on
 * release or reset.
 */
#include "editor/audio/clip_audio_controller.h"

#include "editor/clips/screen_track_commit.h"
#include "editor/editing_context/timeline_editing_context.h"
#include "core/main_thread_check.h"

namespace frambolt {

ClipAudioController::ClipAudioController(EditorCommitPort& editor, QObject* parent)
    : QObject(parent), m_editor(editor)
{
}

bool ClipAudioController::setClipAudioVolume(AudioLevelClipKind kind, const QUuid& clipID,
                                             double volume, bool pushUndoSnapshot,
                                             bool shouldAutosave)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    auto changed = timelineWithClipVolume(m_editor.state().editorTimeline, kind, clipID, volume);
    if (!changed)
        return false;
    EditorChangeScope scope(m_editor);
    // Must come before the timeline is replaced, or the undo entry would hold the new level
    // instead of the old one.
    if (pushUndoSnapshot)
        pushTimelineUndoEntry(m_editor.timelineContext());
    m_editor.timelineContext().state().editorTimeline = std::move(*changed);
    if (shouldAutosave)
        m_editor.timelineContext().runSaveChain();
    m_editor.timelineEditDidChange();
    return true;
}

void ClipAudioController::setClipMuted(AudioLevelClipKind kind, const QUuid& clipID, bool isMuted)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (auto changed =
            timelineWithClipMuted(m_editor.state().editorTimeline, kind, clipID, isMuted))
        m_editor.commitTimeline(std::move(*changed));
}

bool ClipAudioController::audioVolumeSliderMutationShouldPushUndo(const QUuid& clipID)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (m_dragClipID == clipID)
        return false;
    // Marks the drag on asking, whether or not a change follows; dragAudioVolume marks it only
    // after a successful change.
    m_dragClipID = clipID;
    return true;
}

void ClipAudioController::dragAudioVolume(AudioLevelClipKind kind, const QUuid& clipID,
                                          double volume)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // The mark is set only when a step is recorded, so an unchanged first value keeps the
    // step for the first real change of the drag.
    const bool isFirst = m_dragClipID != clipID;
    // From a level of 1.0, the values 1.0, 0.8, 0.6 give no step for the first, an undo entry
    // holding 1.0 for the second and none for the third.
    if (setClipAudioVolume(kind, clipID, volume, isFirst, false) && isFirst)
        m_dragClipID = clipID;
}

void ClipAudioController::finishAudioVolumeDrag()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (!m_dragClipID)
        return; // the drag changed nothing: nothing to save
    m_dragClipID.reset();
    EditorChangeScope scope(m_editor);
    m_editor.timelineContext().runSaveChain();
    m_editor.announceStateChanged();
}

void ClipAudioController::resetAudioVolume(AudioLevelClipKind kind, const QUuid& clipID)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Forgets the drag, so a later slider value for this clip records its own undo step after the
    // reset's.
    m_dragClipID.reset();
    setClipAudioVolume(kind, clipID, 1.0, true, true);
}

} // namespace frambolt
