// FramboltEditorView: the timeline bar's rows, zoom, scrolling and lane toggles.

#include "editor/frambolt_editor_view.h"

#include "editor/audio_split.h"
#include "editor/camera_track_commit.h"
#include "editor/editor_timeline.h"
#include "editor/screen_track_commit.h"
#include "editor/timeline_owned_annotations.h"
#include "editor/timeline_view_geometry.h"
#include "project/timeline_queries.h"

#include <algorithm>
#include <cmath>

namespace frambolt {

double FramboltEditorView::timelineDuration() const
{
    return m_context->timelineDuration();
}

std::vector<EditorTimelineTrackRow> FramboltEditorView::timelineRows(
    const std::optional<TimelineClipRenderWindow>& annotationRenderWindow,
    const std::optional<TimelineItemInteraction>& interaction) const
{
    // A caller may supply its own interaction; otherwise it is built from the current selection
    // and zoom cues.
    return frambolt::timelineRows(*m_context, annotationRenderWindow,
                                  interaction ? *interaction : timelineItemInteraction());
}

TimelineRowCountSummary FramboltEditorView::timelineRowCountSummary() const
{
    return frambolt::timelineRowCountSummary(*m_context);
}

TimelineItemInteraction FramboltEditorView::timelineItemInteraction() const
{
    TimelineItemInteraction interaction;
    interaction.selection = m_state.selection;
    interaction.screenRowContainsZoomCues = anyScreenSegmentHasZoomCue();
    return interaction;
}

TimelineLaneControls
FramboltEditorView::timelineLaneControls(const EditorTimelineTrackRow& row) const
{
    const TimelineQuickRecordingState& q = m_state.quickRecording;
    const EditorCaptureSourceChoice sources = captureSourceChoice();
    // The braces fill the fields by position. Three of the recording and source values in a row
    // are easy to swap unnoticed, so keep the order in step with the struct.
    return frambolt::timelineLaneControls(
        *m_context, row,
        {q.activeTimelineQuickRecordingKind, q.isStartingTimelineQuickRecording,
         q.isStoppingTimelineQuickRecording, sources.includeMicrophone, sources.includeCamera});
}

double FramboltEditorView::timelineEffectiveZoomPercent() const
{
    // The stored percentage is only an input; the one in effect also depends on the timeline's
    // duration, so it can change after an edit with the stored value untouched.
    return frambolt::timelineEffectiveZoomPercent(m_state.chrome.timelineZoomPercent,
                                                  timelineDuration());
}

double FramboltEditorView::zoomedTimelineTrackWidth() const
{
    // Uses the effective percentage, not the stored one, and the viewport width last given to
    // updateTimelineTrackViewportWidth.
    return frambolt::timelineZoomedTrackWidth(m_state.chrome.timelineTrackViewportWidth,
                                              timelineEffectiveZoomPercent());
}

void FramboltEditorView::setTimelineZoomPercent(double zoomPercent)
{
    const ChangeScope scope(*this);
    m_state.chrome.timelineZoomPercent = zoomPercent;
    // The old offset belongs to the old track width, so a new one is computed around the playback
    // time together with the zoom.
    m_state.chrome.timelineHorizontalScrollOffset =
        timelineCenteredScrollOffset(zoomPercent, m_state.chrome.timelineTrackViewportWidth,
                                     m_state.playbackTime, timelineDuration());
    emit stateChanged();
}

void FramboltEditorView::setTimelineHorizontalScrollOffset(double offset)
{
    // Compared with the stored offset, so slow scrolling is not lost: from 100.0 a move to 100.4
    // is ignored, and the next one to 100.8 is taken.
    if (std::abs(offset - m_state.chrome.timelineHorizontalScrollOffset) <= 0.5)
        return;
    const ChangeScope scope(*this);
    m_state.chrome.timelineHorizontalScrollOffset = offset;
    emit stateChanged();
}

void FramboltEditorView::updateTimelineTrackViewportWidth(double width)
{
    ChromeState& chrome = m_state.chrome;
    // A view that is not laid out yet may report zero; at least 1 is stored.
    const double viewport = std::max(width, 1.0);
    if (std::abs(viewport - chrome.timelineTrackViewportWidth) <= 0.5)
        return;
    const ChangeScope scope(*this);
    // Must be stored before the next line, because zoomedTimelineTrackWidth reads it from the
    // chrome state.
    chrome.timelineTrackViewportWidth = viewport;
    const double clamped = timelineClampedScrollOffset(chrome.timelineHorizontalScrollOffset,
                                                       viewport, zoomedTimelineTrackWidth());
    // A wider viewport can leave the old offset beyond the end of the track; it is replaced only
    // if clamping moves it by more than 0.5.
    if (std::abs(clamped - chrome.timelineHorizontalScrollOffset) > 0.5)
        chrome.timelineHorizontalScrollOffset = clamped;
    emit stateChanged();
}

// The flag is a pointer to a bool member of TimelineClip, so one method serves both muting and
// hiding.
void FramboltEditorView::toggleScreenTimelineLayers(bool TimelineClip::*flag)
{
    const ChangeScope scope(*this);
    // Copies are edited, and the timeline changes only when they are committed below.
    std::vector<TimelineClip> clips;
    for (const TimelineClip* clip : currentScreenTrackClips(m_state.editorTimeline))
        clips.push_back(*clip);
    // Tested before the undo entry is pushed, so an empty row leaves no undo step without an
    // effect.
    if (clips.empty())
        return;
    // The flag is cleared only when every clip has it. With true, false, true the first toggle
    // sets all three, and the second clears all three.
    const bool all = std::ranges::all_of(clips, [&](const TimelineClip& c) { return c.*flag; });
    pushTimelineUndoEntry(*m_context);
    for (TimelineClip& clip : clips)
        clip.*flag = !all;
    ScreenTrackCommitOptions options;
    options.normalize = true;
    applyScreenTrackClips(*m_context, std::move(clips), options);
    timelineEditDidChange();
}

void FramboltEditorView::toggleStandaloneAudioTimelineLayers(bool TimelineClip::*flag)
{
    const ChangeScope scope(*this);
    // Only standalone audio clips are taken; the sound linked to camera clips is handled by
    // toggleCameraTimelineLayers.
    std::vector<TimelineClip> clips = standaloneEditorAudioClips(m_state.editorTimeline);
    if (clips.empty())
        return;
    const bool all = std::ranges::all_of(clips, [&](const TimelineClip& c) { return c.*flag; });
    pushTimelineUndoEntry(*m_context);
    for (TimelineClip& clip : clips)
        clip.*flag = !all;
    applyStandaloneAudioTrackClips(*m_context, std::move(clips), true);
    timelineEditDidChange();
}

void FramboltEditorView::toggleCameraTimelineLayers(bool TimelineClip::*flag)
{
    const ChangeScope scope(*this);
    // The whole timeline is copied because camera and audio tracks may both change; they are then
    // committed together. The track pointers below lead into this copy and are valid until it is
    // moved away.
    TimelineProject timeline = m_state.editorTimeline;
    TimelineTrack* camera = firstTrack(timeline, TimelineTrackKind::camera);
    if (!camera || camera->clips.empty())
        return;
    const bool all =
        std::ranges::all_of(camera->clips, [&](const TimelineClip& c) { return c.*flag; });
    for (TimelineClip& clip : camera->clips)
        clip.*flag = !all;
    // The sound of the camera clips goes with them when they are muted, not when hidden.
    if (flag == &TimelineClip::isMuted) {
        if (TimelineTrack* audio = firstTrack(timeline, TimelineTrackKind::audio)) {
            for (TimelineClip& clip : audio->clips) {
                if (std::ranges::any_of(camera->clips, [&](const TimelineClip& c) {
                        // Linked sound takes the camera row's new value whatever its own was, so a
                        // clip muted separately is unmuted when the row is. Audio linked to no
                        // camera clip is left alone.
                        return isAudioClipLinked(c, clip);
                    }))
                    clip.isMuted = !all;
            }
        }
    }
    // Stored as changed: no constraining or rebuilding of linked audio.
    commitTimeline(std::move(timeline));
}

void FramboltEditorView::toggleAnnotationTimelineLayers(bool text)
{
    const ChangeScope scope(*this);
    const auto isRowKind = [text](const ZelAnnotation& annotation) {
        return (annotation.geometry.kind() == ZelAnnotationGeometry::Kind::text) == text;
    };
    // A set, so a screen clip that owns several matching annotations is listed once.
    QSet<QUuid> owners;
    bool all = true;
    for (const TimelineOwnedAnnotation& owned : timelineOwnedAnnotations(*m_context)) {
        if (!isRowKind(owned.annotation))
            continue;
        owners.insert(owned.ownerScreenClipID);
        // An annotation without a stored isHidden counts as visible. One hidden and one without a
        // value therefore give false, and the toggle hides both.
        all = all && owned.annotation.isHidden.value_or(false);
    }
    if (owners.isEmpty())
        return;
    pushTimelineUndoEntry(*m_context);
    const bool hidden = !all;
    mutateTimelineOwnerAnnotations(
        *m_context, owners, [&](const QUuid&, std::vector<EditorAnnotation>& annotations) {
            for (EditorAnnotation& annotation : annotations) {
                // The kind is tested again because an owner's list holds text and shapes together;
                // without it, hiding the text would hide that clip's shapes too.
                if ((annotation.geometry.kind() == ZelAnnotationGeometry::Kind::text) == text)
                    annotation.isHidden = hidden;
            }
        });
    timelineEditDidChange();
}

void FramboltEditorView::toggleMuteAllScreenTimelineLayers()
{
    toggleScreenTimelineLayers(&TimelineClip::isMuted);
}

void FramboltEditorView::toggleHideAllScreenTimelineLayers()
{
    toggleScreenTimelineLayers(&TimelineClip::isHidden);
}

void FramboltEditorView::toggleMuteAllCameraTimelineLayers()
{
    toggleCameraTimelineLayers(&TimelineClip::isMuted);
}

void FramboltEditorView::toggleHideAllCameraTimelineLayers()
{
    toggleCameraTimelineLayers(&TimelineClip::isHidden);
}

void FramboltEditorView::toggleMuteAllStandaloneAudioTimelineLayers()
{
    toggleStandaloneAudioTimelineLayers(&TimelineClip::isMuted);
}

void FramboltEditorView::toggleHideAllStandaloneAudioTimelineLayers()
{
    toggleStandaloneAudioTimelineLayers(&TimelineClip::isHidden);
}

void FramboltEditorView::toggleHideAllTextTimelineLayers()
{
    toggleAnnotationTimelineLayers(true);
}

void FramboltEditorView::toggleHideAllShapeTimelineLayers()
{
    // Shapes are all annotations whose geometry is not text, so a new geometry kind would fall
    // under this toggle.
    toggleAnnotationTimelineLayers(false);
}

} // namespace frambolt
