// The inspector's commands that copy part of the shown segment's look onto every layer, and the
// camera clip's layout reset: each builds a changed copy of the timeline and commits it as one
// timeline undo step and one save.

#include "editor/captions/captions_controller.h"

#include "editor/editor_state_tracker.h"
#include "editor/editing_context/timeline_editing_context.h"

#include "editor/model/timeline/editor_timeline.h"
#include "editor/model/workspace/editor_toast.h"
#include "editor/model/captions/look_to_all.h"
#include "editor/timeline/general_inspector_context.h"
#include "editor/clips/screen_track_commit.h"
#include "editor/timeline/timeline_undo.h"
#include "core/main_thread_check.h"
#include "project/timeline_queries.h"
#include "render/compositor/frame_plan.h"

#include <algorithm>
#include <cmath>

namespace frambolt {

namespace {

// Rates closer than this count as equal, so rounding noise in a stored rate records no undo step:
// against a source rate of 1.5, a segment at 1.50005 is left alone and one at 1.501 is rewritten.
constexpr double kRateTolerance = 0.0001;

const QString kAppliedBackgroundToAll = QStringLiteral("Applied background to all layers");
const QString kAppliedPresetsToAll =
    QStringLiteral("Applied presets and scene transition to all layers");
const QString kAppliedStyleToAll = QStringLiteral("Applied style to all layers");

// Points into the track's own clip vector, so the caller edits the clip in place; the pointer
// holds only while that vector is neither resized nor destroyed. A null track and an unknown id
// both give null.
TimelineClip* findTrackClip(TimelineTrack* track, const QUuid& id)
{
    if (!track)
        return nullptr;
    const auto it = std::ranges::find(track->clips, id, &TimelineClip::id);
    return it == track->clips.end() ? nullptr : &*it;
}

} // namespace

// Returned by value, so callers may adjust the result without touching the clip. Where it falls
// through to `source`, the clip already matches the look being copied.
ZelEditorState CaptionsController::lookToAllTargetState(const TimelineClip& clip,
                                                        const ZelEditorState& source) const
{
    if (clip.editorState)
        return *clip.editorState;
    return m_editor.state().currentProjectBaselineEditorState.value_or(source);
}

// Reads only: unlike the command it does not flush the working look into its segment, so the loop
// has to put that look in place of the stored one for the segment on show.
bool CaptionsController::canApplyCurrentBackgroundToAllScreenLayers() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (currentScreenTrackClips(m_editor.state().editorTimeline).size() < 2)
        return false;
    const ZelEditorState source = m_editor.timelineContext().currentEditorState();
    const BackgroundStyleDescriptor wanted = backgroundStyleDescriptor(source);
    // Without an owner this is empty and equals no clip id, so each segment is then judged by its
    // resolved look.
    const std::optional<QUuid> owner = m_editor.timelineContext().ownerScreenClipID();
    for (const TimelineClip* clip : currentScreenTrackClips(m_editor.state().editorTimeline)) {
        // The segment on show has the working look, whatever its stored one says yet.
        const ZelEditorState look =
            clip->id == owner ? source : lookToAllTargetState(*clip, source);
        if (backgroundStyleDescriptor(look) != wanted)
            return true;
    }
    return false;
}

void CaptionsController::applyCurrentBackgroundToAllScreenLayers()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    EditorChangeScope scope(m_editor);
    if (currentScreenTrackClips(m_editor.state().editorTimeline).size() < 2)
        return;
    // The flush comes before the timeline is copied. The copy then carries the shown segment's
    // working look, and committing it cannot put an older stored look back.
    m_editor.timelineContext().flushCurrentEditorStateToOwnedScreenClipIfNeeded();
    const ZelEditorState source = m_editor.timelineContext().currentEditorState();
    const BackgroundStyleDescriptor wanted = backgroundStyleDescriptor(source);
    TimelineProject copy = m_editor.state().editorTimeline;
    TimelineTrack* screen = firstTrack(copy, TimelineTrackKind::screen);
    if (!screen)
        return;
    bool changed = false;
    for (TimelineClip& clip : screen->clips) {
        // A segment whose resolved background already matches is skipped even when it has no look
        // of its own, so it goes on borrowing from the project baseline or the source.
        const ZelEditorState target = lookToAllTargetState(clip, source);
        if (backgroundStyleDescriptor(target) == wanted)
            continue;
        // The resolved look is the base of the merge, so a segment that had none of its own gets a
        // complete stored look here, not just a background.
        clip.editorState = mergedBackgroundState(source, target);
        changed = true;
    }
    if (changed)
        commitLookToAllTimeline(std::move(copy), kAppliedBackgroundToAll);
}

std::optional<TimelineClip> CaptionsController::generalInspectorContextCameraClip() const
{
    return frambolt::generalInspectorContextCameraClip(m_editor.timelineContext());
}

void CaptionsController::applyCurrentGeneralPresetsAndSceneTransitionToAllLayers()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    EditorChangeScope scope(m_editor);
    m_editor.timelineContext().flushCurrentEditorStateToOwnedScreenClipIfNeeded();
    // The ratio is set on the source and on each segment's target below, so the merged look has
    // the project's ratio whichever of the two the merge takes it from.
    const QString ratio = m_editor.state().canvasRatioRawValue();
    ZelEditorState source = m_editor.timelineContext().currentEditorState();
    source.canvasRatioRawValue = ratio;
    // With no camera clip in context, the shown segment's look supplies the camera layout.
    const std::optional<TimelineClip> contextCamera = generalInspectorContextCameraClip();
    const ZelEditorState cameraSource =
        contextCamera ? cameraClipStylingState(*contextCamera, source) : source;

    // Both tracks are changed in this one copy and share one flag, so segments and camera clips
    // land in a single undo step. Either track may be absent without stopping the other.
    TimelineProject copy = m_editor.state().editorTimeline;
    bool changed = false;
    if (TimelineTrack* screen = firstTrack(copy, TimelineTrackKind::screen)) {
        for (TimelineClip& clip : screen->clips) {
            ZelEditorState target = lookToAllTargetState(clip, source);
            target.canvasRatioRawValue = ratio;
            ZelEditorState merged = mergedGeneralPresetsAndSceneTransitionState(source, target);
            // An empty optional never equals a value, so a clip without a look of its own counts
            // as changed here and gets the merged look stored.
            if (clip.editorState != merged) {
                clip.editorState = std::move(merged);
                changed = true;
            }
        }
    }
    if (TimelineTrack* camera = firstTrack(copy, TimelineTrackKind::camera)) {
        for (TimelineClip& clip : camera->clips) {
            // Two looks take part: the layout comes from `cameraSource`, while the shown segment's
            // look is only the fallback base for a camera clip that has neither its own look nor a
            // baseline.
            ZelEditorState merged =
                mergedCameraLayoutState(cameraSource, lookToAllTargetState(clip, source));
            if (clip.editorState != merged) {
                clip.editorState = std::move(merged);
                changed = true;
            }
        }
    }
    if (changed)
        commitLookToAllTimeline(std::move(copy), kAppliedPresetsToAll);
}

void CaptionsController::applyCurrentStyleToAllScreenLayers()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    EditorChangeScope scope(m_editor);
    m_editor.timelineContext().flushCurrentEditorStateToOwnedScreenClipIfNeeded();
    const ZelEditorState source = m_editor.timelineContext().currentEditorState();
    // The tracker's owner is asked first; the target segment is used only when the tracker has
    // none.
    std::optional<QUuid> ownerID =
        m_editor.timelineContext().tracker().editorStateUIOwnerScreenClipID();
    if (!ownerID)
        ownerID = m_editor.timelineContext().editorStateTargetScreenClipID();
    // Stays 1 when no segment has the owner's id.
    double sourceRate = 1;
    for (const TimelineClip* clip : currentScreenTrackClips(m_editor.state().editorTimeline))
        if (clip->id == ownerID)
            sourceRate = clip->zoomPlaybackRate;

    TimelineProject copy = m_editor.state().editorTimeline;
    TimelineTrack* screen = firstTrack(copy, TimelineTrackKind::screen);
    if (!screen || screen->clips.size() < 2)
        return;
    bool changed = false;
    for (TimelineClip& clip : screen->clips) {
        ZelEditorState merged = mergedVisualStyleState(source, lookToAllTargetState(clip, source));
        if (clip.editorState != merged) {
            clip.editorState = std::move(merged);
            changed = true;
        }
        if (std::abs(clip.zoomPlaybackRate - sourceRate) > kRateTolerance) {
            clip.zoomPlaybackRate = sourceRate;
            changed = true;
        }
    }
    if (changed)
        commitLookToAllTimeline(std::move(copy), kAppliedStyleToAll);
}

void CaptionsController::resetSelectedCameraClipLayout()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    EditorChangeScope scope(m_editor);
    const auto& selected = m_editor.state().selection.selectedCameraClipID;
    if (!selected)
        return;
    const std::vector<TimelineClip> cameras = editorCameraClips(m_editor.state().editorTimeline);
    const auto it = std::ranges::find(cameras, *selected, &TimelineClip::id);
    if (it == cameras.end())
        return;
    // The styling state stands for what the clip shows now, including anything it borrows, so the
    // comparison below tells whether the reset would change the clip's look.
    const ZelEditorState before =
        cameraClipStylingState(*it, m_editor.timelineContext().currentEditorState());
    ZelEditorState state = before;
    resetCameraLayoutState(state);
    // A reset that changes nothing leaves a borrowing clip borrowing.
    if (state == before)
        return;
    TimelineProject copy = m_editor.state().editorTimeline;
    // Looked up again in the copy, because `it` points into the separate list `cameras` and a
    // change made through it would never reach the timeline.
    TimelineClip* clip = findTrackClip(firstTrack(copy, TimelineTrackKind::camera), *selected);
    if (!clip)
        return;
    clip->editorState = std::move(state);
    // The empty text makes this commit silent: the undo step and the save happen, the toast does
    // not.
    commitLookToAllTimeline(std::move(copy), {});
}

// Shared last step of the four commands above. It records an undo step and saves without checking
// for a difference, so callers must call it only after finding one. The order matters: the undo
// entry is taken from the timeline still in the state, so it has to precede the assignment, and
// the reload and the save have to follow it to work with the new timeline.
void CaptionsController::commitLookToAllTimeline(TimelineProject timeline, const QString& toast)
{
    pushTimelineUndoEntry(m_editor.timelineContext()); // the whole timeline as it was: one step
    m_editor.timelineContext().state().editorTimeline = std::move(timeline);
    // The segment on show already has the source look; this only matters where the copy
    // adjusted it (a legacy default zoom taking the new default).
    reloadShownSegmentLook(m_editor.timelineContext());
    m_editor.saveThroughSaveChain();
    if (!toast.isEmpty())
        m_editor.showToast(toast, kEditorToastSeconds);
    m_editor.timelineEditDidChange();
}

} // namespace frambolt
