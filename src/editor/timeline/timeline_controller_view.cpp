// TimelineController: the timeline bar's rows, zoom, scrolling and lane toggles.

#include "editor/timeline/timeline_controller.h"

#include "editor/audio/audio_split.h"
#include "editor/clips/camera_track_commit.h"
#include "editor/timeline/editor_timeline.h"
#include "editor/clips/screen_track_commit.h"
#include "editor/timeline/timeline_owned_annotations.h"
#include "editor/timeline/timeline_view_geometry.h"
#include "project/timeline_queries.h"

#include <algorithm>
#include <cmath>

namespace frambolt {

// `captureSources` may be empty, which is why it is tested at each use and not here.
TimelineController::TimelineController(EditorCommitPort& editor,
                                       std::function<EditorCaptureSourceChoice()> captureSources,
                                       QObject* parent)
    : QObject(parent), m_editor(editor), m_captureSources(std::move(captureSources))
{
}

TimelineController::~TimelineController() = default;

EditorCaptureSourceChoice TimelineController::captureSourceChoice() const
{
    // Calling an empty std::function throws, so an unset source yields a default choice instead.
    return m_captureSources ? m_captureSources() : EditorCaptureSourceChoice{};
}

double TimelineController::timelineDuration() const
{
    return context().timelineDuration();
}

// A given interaction replaces the editor's own entirely; the two are not merged. Without one, the
// rows reflect the current selection.
std::vector<EditorTimelineTrackRow> TimelineController::timelineRows(
    const std::optional<TimelineClipRenderWindow>& annotationRenderWindow,
    const std::optional<TimelineItemInteraction>& interaction) const
{
    return frambolt::timelineRows(context(), annotationRenderWindow,
                                  interaction ? *interaction : timelineItemInteraction());
}

TimelineRowCountSummary TimelineController::timelineRowCountSummary() const
{
    return frambolt::timelineRowCountSummary(context());
}

// A snapshot by value: later selection changes do not reach an interaction already handed out.
TimelineItemInteraction TimelineController::timelineItemInteraction() const
{
    TimelineItemInteraction interaction;
    interaction.selection = m_editor.state().selection;
    interaction.screenRowContainsZoomCues = anyScreenSegmentHasZoomCue();
    return interaction;
}

TimelineLaneControls
TimelineController::timelineLaneControls(const EditorTimelineTrackRow& row) const
{
    const TimelineQuickRecordingState& q = m_editor.state().quickRecording;
    // Asked once, so the microphone and camera values come from the same answer.
    const EditorCaptureSourceChoice sources = captureSourceChoice();
    return frambolt::timelineLaneControls(
        context(), row,
        {q.activeTimelineQuickRecordingKind, q.isStartingTimelineQuickRecording,
         q.isStoppingTimelineQuickRecording, sources.includeMicrophone, sources.includeCamera});
}

double TimelineController::timelineEffectiveZoomPercent() const
{
    // The stored percentage is not used as it stands: the effective one also depends on the
    // timeline's length, so it can change when clips do.
    return frambolt::timelineEffectiveZoomPercent(m_editor.state().chrome.timelineZoomPercent,
                                                  timelineDuration());
}

double TimelineController::zoomedTimelineTrackWidth() const
{
    return frambolt::timelineZoomedTrackWidth(m_editor.state().chrome.timelineTrackViewportWidth,
                                              timelineEffectiveZoomPercent());
}

// Stores the zoom and an offset computed from the playhead together, so that observers get one
// notice and do not see the new zoom with the old offset.
void TimelineController::setTimelineZoomPercent(double zoomPercent)
{
    const EditorChangeScope scope(m_editor);
    m_editor.workingState().chrome.timelineZoomPercent = zoomPercent;
    m_editor.workingState().chrome.timelineHorizontalScrollOffset = timelineCenteredScrollOffset(
        zoomPercent, m_editor.state().chrome.timelineTrackViewportWidth,
        m_editor.state().playbackTime, timelineDuration());
    m_editor.announceStateChanged();
}

void TimelineController::setTimelineHorizontalScrollOffset(double offset)
{
    // Measured against the stored offset, so small steps add up: from 100, a move to 100.4 is
    // dropped, while 100.6 is stored. Returning before the scope opens also avoids a notice.
    if (std::abs(offset - m_editor.state().chrome.timelineHorizontalScrollOffset) <= 0.5)
        return;
    const EditorChangeScope scope(m_editor);
    m_editor.workingState().chrome.timelineHorizontalScrollOffset = offset;
    m_editor.announceStateChanged();
}

void TimelineController::updateTimelineTrackViewportWidth(double width)
{
    ChromeState& chrome = m_editor.workingState().chrome;
    // At least 1, so a bar not yet laid out, with width 0, gives no zero width to the calculations
    // that follow.
    const double viewport = std::max(width, 1.0);
    if (std::abs(viewport - chrome.timelineTrackViewportWidth) <= 0.5)
        return;
    const EditorChangeScope scope(m_editor);
    // Must be stored before the next step, because `zoomedTimelineTrackWidth` reads the viewport
    // width from the state.
    chrome.timelineTrackViewportWidth = viewport;
    const double clamped = timelineClampedScrollOffset(chrome.timelineHorizontalScrollOffset,
                                                       viewport, zoomedTimelineTrackWidth());
    // A narrower track can leave the old offset past its end. Differences up to 0.5 are tolerated,
    // so the offset may stay that little beyond the limit.
    if (std::abs(clamped - chrome.timelineHorizontalScrollOffset) > 0.5)
        chrome.timelineHorizontalScrollOffset = clamped;
    m_editor.announceStateChanged();
}

// `flag` is a pointer to a member, so one method serves both hiding and muting. The row acts as
// one switch: if every clip has the flag it is cleared on all, otherwise it is set on all. Flags
// of on, off, on become all on, and the next call turns them all off.
void TimelineController::toggleScreenTimelineLayers(bool TimelineClip::*flag)
{
    const EditorChangeScope scope(m_editor);
    std::vector<TimelineClip> clips;
    for (const TimelineClip* clip : currentScreenTrackClips(m_editor.state().editorTimeline))
        clips.push_back(*clip);
    if (clips.empty())
        return;
    const bool all = std::ranges::all_of(clips, [&](const TimelineClip& c) { return c.*flag; });
    // Comes after the check for an empty row, so toggling nothing leaves no undo step, and before
    // the commit, so the entry holds the old flags.
    pushTimelineUndoEntry(context());
    for (TimelineClip& clip : clips)
        clip.*flag = !all;
    ScreenTrackCommitOptions options;
    options.normalize = true;
    applyScreenTrackClips(context(), std::move(clips), options);
    m_editor.timelineEditDidChange();
}

// The same switch for the standalone clips. Linked audio clips are not in this list, so they
// neither count in the test nor change.
void TimelineController::toggleStandaloneAudioTimelineLayers(bool TimelineClip::*flag)
{
    const EditorChangeScope scope(m_editor);
    std::vector<TimelineClip> clips = standaloneEditorAudioClips(m_editor.state().editorTimeline);
    if (clips.empty())
        return;
    const bool all = std::ranges::all_of(clips, [&](const TimelineClip& c) { return c.*flag; });
    pushTimelineUndoEntry(context());
    for (TimelineClip& clip : clips)
        clip.*flag = !all;
    applyStandaloneAudioTrackClips(context(), std::move(clips), true);
    m_editor.timelineEditDidChange();
}

void TimelineController::toggleCameraTimelineLayers(bool TimelineClip::*flag)
{
    const EditorChangeScope scope(m_editor);
    // Edited as a copy: the early return below leaves the editor untouched, and the result is
    // stored in one step at the end. `camera` and `audio` point into this copy and must not be
    // used once it has been moved.
    TimelineProject timeline = m_editor.state().editorTimeline;
    TimelineTrack* camera = firstTrack(timeline, TimelineTrackKind::camera);
    if (!camera || camera->clips.empty())
        return;
    // Decided from the camera clips before any of them changes. The linked audio has no say and
    // simply takes the same value.
    const bool all =
        std::ranges::all_of(camera->clips, [&](const TimelineClip& c) { return c.*flag; });
    for (TimelineClip& clip : camera->clips)
        clip.*flag = !all;
    // The sound of the camera clips goes with them when they are muted, not when hidden.
    if (flag == &TimelineClip::isMuted) {
        if (TimelineTrack* audio = firstTrack(timeline, TimelineTrackKind::audio)) {
            for (TimelineClip& clip : audio->clips) {
                // An audio clip follows as soon as one camera clip is linked to it; other audio
                // clips keep their own setting.
                if (std::ranges::any_of(camera->clips, [&](const TimelineClip& c) {
                        return isAudioClipLinked(c, clip);
                    }))
                    clip.isMuted = !all;
            }
        }
    }
    // Stored as changed: no constraining or rebuilding of linked audio.
    m_editor.commitTimeline(std::move(timeline));
}

// With `text` true this covers text annotations, with false those of every other kind, so the two
// rows never act on the same annotation.
void TimelineController::toggleAnnotationTimelineLayers(bool text)
{
    const EditorChangeScope scope(m_editor);
    const auto isRowKind = [text](const ZelAnnotation& annotation) {
        return (annotation.geometry.kind() == ZelAnnotationGeometry::Kind::text) == text;
    };
    // Annotations are stored with their screen clips, so the owners with at least one matching
    // annotation are gathered here to limit the rewrite to them.
    QSet<QUuid> owners;
    bool all = true;
    for (const TimelineOwnedAnnotation& owned : timelineOwnedAnnotations(context())) {
        if (!isRowKind(owned.annotation))
            continue;
        owners.insert(owned.ownerScreenClipID);
        // An unset `isHidden` counts as visible, so a single annotation without the value makes
        // the next toggle hide the row.
        all = all && owned.annotation.isHidden.value_or(false);
    }
    if (owners.isEmpty())
        return;
    pushTimelineUndoEntry(context());
    // Fixed before the rewrite, so that all owners get the same value.
    const bool hidden = !all;
    mutateTimelineOwnerAnnotations(
        context(), owners, [&](const QUuid&, std::vector<EditorAnnotation>& annotations) {
            // The list holds all annotations of an owner, so the kind has to be checked again;
            // without that, hiding the text would hide shapes too.
            for (EditorAnnotation& annotation : annotations) {
                if ((annotation.geometry.kind() == ZelAnnotationGeometry::Kind::text) == text)
                    annotation.isHidden = hidden;
            }
        });
    m_editor.timelineEditDidChange();
}

void TimelineController::toggleMuteAllScreenTimelineLayers()
{
    toggleScreenTimelineLayers(&TimelineClip::isMuted);
}

void TimelineController::toggleHideAllScreenTimelineLayers()
{
    toggleScreenTimelineLayers(&TimelineClip::isHidden);
}

void TimelineController::toggleMuteAllCameraTimelineLayers()
{
    toggleCameraTimelineLayers(&TimelineClip::isMuted);
}

void TimelineController::toggleHideAllCameraTimelineLayers()
{
    toggleCameraTimelineLayers(&TimelineClip::isHidden);
}

void TimelineController::toggleMuteAllStandaloneAudioTimelineLayers()
{
    toggleStandaloneAudioTimelineLayers(&TimelineClip::isMuted);
}

void TimelineController::toggleHideAllStandaloneAudioTimelineLayers()
{
    toggleStandaloneAudioTimelineLayers(&TimelineClip::isHidden);
}

void TimelineController::toggleHideAllTextTimelineLayers()
{
    toggleAnnotationTimelineLayers(true);
}

void TimelineController::toggleHideAllShapeTimelineLayers()
{
    toggleAnnotationTimelineLayers(false);
}

// Centres the clip in the bar as far as the track's ends allow. An unknown ID, or a timeline
// without a screen track, leaves the offset alone.
void TimelineController::scrollTimelineToScreenClip(const QUuid& id)
{
    const EditorChangeScope scope(m_editor);
    const TimelineTrack* track =
        firstTrack(m_editor.state().editorTimeline, TimelineTrackKind::screen);
    if (!track)
        return;
    const auto clip = std::ranges::find(track->clips, id, &TimelineClip::id);
    if (clip == track->clips.end())
        return;
    const double duration = context().timelineDuration();
    // The positions below are divided by the duration, so a timeline of practically no length
    // stops here.
    if (duration <= 0.0001)
        return;
    const double viewport = std::max(m_editor.state().chrome.timelineTrackViewportWidth, 1.0);
    const double width =
        timelineZoomedTrackWidth(viewport, m_editor.state().chrome.timelineZoomPercent);
    // The furthest the track can scroll. When it fits the viewport this is 0, and the offset goes
    // back to 0.
    const double maximum = std::max(width - viewport, 0.0);
    double offset = 0;
    if (maximum > 0) {
        const double start = clip->startTime;
        // A clip of zero or negative length is treated as 0.05 s long, so its end does not fall
        // before its start.
        const double end = std::max(start + std::max(clip->duration, 0.05), start);
        const double x1 = width * std::clamp(start / duration, 0.0, 1.0);
        const double x2 = width * std::clamp(std::min(end, duration) / duration, 0.0, 1.0);
        // With a viewport of 800, a track of 1600 and 100 s in all, a clip from 40 to 60 lies at
        // 640 to 960. Its middle is 800, which gives an offset of 400. For a clip from 0 to 10 the
        // middle is 80, and the result of -320 is raised to 0.
        offset = std::clamp((x1 + std::max(x1, x2)) / 2 - viewport / 2, 0.0, maximum);
    }
    m_editor.workingState().chrome.timelineHorizontalScrollOffset = offset;
    m_editor.announceStateChanged();
}

double timelineZoomedTrackWidth(double viewportWidth, double zoomPercent)
{
    // Zoom below 100 counts as 100, so the track is not narrower than the viewport: 800 at 250
    // gives 2000, and 800 at 50 stays 800.
    return std::max(viewportWidth, 1.0) * std::max(zoomPercent, 100.0) / 100.0;
}

} // namespace frambolt
