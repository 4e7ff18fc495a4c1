// The inspector's commands that copy part of the shown segment's look onto every layer, and the
// camera clip's layout reset: each builds a changed copy of the timeline and commits it as one
// timeline undo step and one save.

#include "editor/frambolt_editor_view.h"

#include "editor/editor_timeline.h"
#include "editor/editor_toast.h"
#include "editor/captions/look_to_all.h"
#include "editor/screen_track_commit.h"
#include "editor/timeline_undo.h"
#include "project/timeline_queries.h"
#include "render/compositor/frame_plan.h"

#include <algorithm>
#include <cmath>

namespace frambolt {

namespace {

constexpr double kRateTolerance = 0.0001;
constexpr double kPlayheadTolerance = 1.0 / 240;

const QString kAppliedBackgroundToAll = QStringLiteral("Applied background to all layers");
const QString kAppliedPresetsToAll =
    QStringLiteral("Applied presets and scene transition to all layers");
const QString kAppliedStyleToAll = QStringLiteral("Applied style to all layers");

TimelineClip* findTrackClip(TimelineTrack* track, const QUuid& id)
{
    if (!track)
        return nullptr;
    const auto it = std::ranges::find(track->clips, id, &TimelineClip::id);
    return it == track->clips.end() ? nullptr : &*it;
}

} // namespace

ZelEditorState FramboltEditorView::lookToAllTargetState(const TimelineClip& clip,
                                                        const ZelEditorState& source) const
{
    if (clip.editorState)
        return *clip.editorState;
    return m_state.currentProjectBaselineEditorState.value_or(source);
}

bool FramboltEditorView::canApplyCurrentBackgroundToAllScreenLayers() const
{
    if (currentScreenTrackClips(m_state.editorTimeline).size() < 2)
        return false;
    const ZelEditorState source = m_context->currentEditorState();
    const BackgroundStyleDescriptor wanted = backgroundStyleDescriptor(source);
    const std::optional<QUuid> owner = m_context->ownerScreenClipID();
    for (const TimelineClip* clip : currentScreenTrackClips(m_state.editorTimeline)) {
        // The segment on show has the working look, whatever its stored one says yet.
        const ZelEditorState look =
            clip->id == owner ? source : lookToAllTargetState(*clip, source);
        if (backgroundStyleDescriptor(look) != wanted)
            return true;
    }
    return false;
}

void FramboltEditorView::applyCurrentBackgroundToAllScreenLayers()
{
    ChangeScope scope(*this);
    if (currentScreenTrackClips(m_state.editorTimeline).size() < 2)
        return;
    m_context->flushCurrentEditorStateToOwnedScreenClipIfNeeded();
    const ZelEditorState source = m_context->currentEditorState();
    const BackgroundStyleDescriptor wanted = backgroundStyleDescriptor(source);
    TimelineProject copy = m_state.editorTimeline;
    TimelineTrack* screen = firstTrack(copy, TimelineTrackKind::screen);
    if (!screen)
        return;
    bool changed = false;
    for (TimelineClip& clip : screen->clips) {
        const ZelEditorState target = lookToAllTargetState(clip, source);
        if (backgroundStyleDescriptor(target) == wanted)
            continue;
        clip.editorState = mergedBackgroundState(source, target);
        changed = true;
    }
    if (changed)
        commitLookToAllTimeline(std::move(copy), kAppliedBackgroundToAll);
}

std::optional<TimelineClip> FramboltEditorView::generalInspectorContextCameraClip() const
{
    const std::vector<TimelineClip> cameras = editorCameraClips(m_state.editorTimeline);
    if (const auto& selected = m_state.selection.selectedCameraClipID) {
        const auto it = std::ranges::find(cameras, *selected, &TimelineClip::id);
        if (it != cameras.end())
            return *it;
    }
    std::optional<TimelineClip> segment = m_context->selectedScreenClip();
    const std::vector<TimelineClip> screens = editorScreenClips(m_state.editorTimeline);
    if (!segment)
        if (const TimelineClip* atPlayhead =
                timelineClipAt(m_state.playbackTime, screens, kPlayheadTolerance))
            segment = *atPlayhead;
    const TimelineClip* owner = segment ? &*segment : nullptr;
    if (const auto shown = cameraClipAt(m_state.playbackTime, owner, cameras, screens))
        return shown;
    for (const TimelineClip& camera : cameras) {
        const TimelineClip* cameraOwner = screenSegment(camera, screens);
        if (!owner || (cameraOwner && cameraOwner->id == owner->id))
            return camera;
    }
    return std::nullopt;
}

void FramboltEditorView::applyCurrentGeneralPresetsAndSceneTransitionToAllLayers()
{
    ChangeScope scope(*this);
    m_context->flushCurrentEditorStateToOwnedScreenClipIfNeeded();
    const QString ratio = m_state.canvasRatioRawValue();
    ZelEditorState source = m_context->currentEditorState();
    source.canvasRatioRawValue = ratio;
    const std::optional<TimelineClip> contextCamera = generalInspectorContextCameraClip();
    const ZelEditorState cameraSource =
        contextCamera ? cameraClipStylingState(*contextCamera, source) : source;

    TimelineProject copy = m_state.editorTimeline;
    bool changed = false;
    if (TimelineTrack* screen = firstTrack(copy, TimelineTrackKind::screen)) {
        for (TimelineClip& clip : screen->clips) {
            ZelEditorState target = lookToAllTargetState(clip, source);
            target.canvasRatioRawValue = ratio;
            ZelEditorState merged = mergedGeneralPresetsAndSceneTransitionState(source, target);
            if (clip.editorState != merged) {
                clip.editorState = std::move(merged);
                changed = true;
            }
        }
    }
    if (TimelineTrack* camera = firstTrack(copy, TimelineTrackKind::camera)) {
        for (TimelineClip& clip : camera->clips) {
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

void FramboltEditorView::applyCurrentStyleToAllScreenLayers()
{
    ChangeScope scope(*this);
    m_context->flushCurrentEditorStateToOwnedScreenClipIfNeeded();
    const ZelEditorState source = m_context->currentEditorState();
    std::optional<QUuid> ownerID = m_tracker->editorStateUIOwnerScreenClipID();
    if (!ownerID)
        ownerID = m_context->editorStateTargetScreenClipID();
    double sourceRate = 1;
    for (const TimelineClip* clip : currentScreenTrackClips(m_state.editorTimeline))
        if (clip->id == ownerID)
            sourceRate = clip->zoomPlaybackRate;

    TimelineProject copy = m_state.editorTimeline;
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

void FramboltEditorView::resetSelectedCameraClipLayout()
{
    ChangeScope scope(*this);
    const auto& selected = m_state.selection.selectedCameraClipID;
    if (!selected)
        return;
    const std::vector<TimelineClip> cameras = editorCameraClips(m_state.editorTimeline);
    const auto it = std::ranges::find(cameras, *selected, &TimelineClip::id);
    if (it == cameras.end())
        return;
    ZelEditorState state = cameraClipStylingState(*it, m_context->currentEditorState());
    resetCameraLayoutState(state);
    if (it->editorState == state)
        return;
    TimelineProject copy = m_state.editorTimeline;
    TimelineClip* clip = findTrackClip(firstTrack(copy, TimelineTrackKind::camera), *selected);
    if (!clip)
        return;
    clip->editorState = std::move(state);
    commitLookToAllTimeline(std::move(copy), {});
}

void FramboltEditorView::commitLookToAllTimeline(TimelineProject timeline, const QString& toast)
{
    pushTimelineUndoEntry(*m_context); // the whole timeline as it was: one step
    m_state.editorTimeline = std::move(timeline);
    // The segment on show already has the source look; this only matters where the copy
    // adjusted it (a legacy default zoom taking the new default).
    reloadShownSegmentLook(*m_context);
    runSaveChain();
    if (!toast.isEmpty() && m_layerDeletionHooks.showToast)
        m_layerDeletionHooks.showToast(toast, kEditorToastSeconds);
    timelineEditDidChange();
}

} // namespace frambolt
