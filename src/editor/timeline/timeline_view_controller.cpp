// TimelineViewController: the timeline bar's rows, lane controls, zoom and scrolling.

#include "editor/timeline/timeline_view_controller.h"
#include "editor/timeline/timeline_zoom_cue_controller.h"

#include "editor/timeline/audio_split.h"
#include "editor/clips/camera_track_commit.h"
#include "editor/model/timeline/editor_timeline.h"
#include "editor/clips/screen_track_commit.h"
#include "editor/editing_context/timeline_owned_annotations.h"
#include "editor/model/timeline/timeline_view_geometry.h"
#include "core/main_thread_check.h"
#include "project/timeline_queries.h"

#include <algorithm>
#include <cmath>

namespace frambolt {

// Keeps references to the editor port and the zoom cue source without owning them, so both must
// outlive the controller. The viewport writer and the capture source callback are moved in.
TimelineViewController::TimelineViewController(
    EditorCommitPort& editor, EditorStateWriter<TimelineViewportState> viewport,
    const ZoomCuePresence& zoomCues, std::function<EditorCaptureSourceChoice()> captureSources)
    : m_editor(editor), m_timelineViewport(std::move(viewport)), m_zoomCues(zoomCues),
      m_captureSources(std::move(captureSources))
{
}

EditorCaptureSourceChoice TimelineViewController::captureSourceChoice() const
{
    return m_captureSources ? m_captureSources() : EditorCaptureSourceChoice{};
}

double TimelineViewController::timelineDuration() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return context().timelineDuration();
}

std::vector<EditorTimelineTrackRow> TimelineViewController::timelineRows(
    const std::optional<TimelineClipRenderWindow>& annotationRenderWindow,
    const std::optional<TimelineItemInteraction>& interaction) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // A given interaction replaces the editor's own and is not merged with it, so a caller that
    // adds a hover should start from timelineItemInteraction to keep the selection and zoom cues.
    return frambolt::timelineRows(context(), annotationRenderWindow,
                                  interaction ? *interaction : timelineItemInteraction());
}

TimelineRowCountSummary TimelineViewController::timelineRowCountSummary() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return frambolt::timelineRowCountSummary(context());
}

TimelineItemInteraction TimelineViewController::timelineItemInteraction() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    TimelineItemInteraction interaction;
    interaction.selection = m_editor.state().selection;
    interaction.screenRowContainsZoomCues = m_zoomCues.anyScreenSegmentHasZoomCue();
    return interaction;
}

TimelineLaneControls
TimelineViewController::timelineLaneControls(const EditorTimelineTrackRow& row) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const TimelineQuickRecordingState& q = m_editor.state().quickRecording;
    const EditorCaptureSourceChoice sources = captureSourceChoice();
    // The capture choices are fetched on each call, so the controls follow a changed microphone or
    // camera choice without being told.
    return frambolt::timelineLaneControls(
        context(), row,
        {q.activeTimelineQuickRecordingKind, q.isStartingTimelineQuickRecording,
         q.isStoppingTimelineQuickRecording, sources.includeMicrophone, sources.includeCamera});
}

double TimelineViewController::timelineEffectiveZoomPercent() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return frambolt::timelineEffectiveZoomPercent(
        m_editor.state().timelineViewport.timelineZoomPercent, timelineDuration());
}

double TimelineViewController::zoomedTimelineTrackWidth() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return frambolt::timelineZoomedTrackWidth(
        m_editor.state().timelineViewport.timelineTrackViewportWidth,
        timelineEffectiveZoomPercent());
}

void TimelineViewController::setTimelineZoomPercent(double zoomPercent)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const EditorChangeScope scope(m_editor);
    m_timelineViewport.write()->timelineZoomPercent = zoomPercent;
    // Computed from the new zoom passed in, together with the stored viewport width and playhead
    // time, so that zoom and offset change together before the one announcement.
    m_timelineViewport.write()->timelineHorizontalScrollOffset = timelineCenteredScrollOffset(
        zoomPercent, m_editor.state().timelineViewport.timelineTrackViewportWidth,
        m_editor.state().playbackTime, timelineDuration());
    m_editor.announceStateChanged();
}

void TimelineViewController::setTimelineHorizontalScrollOffset(double offset)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // The distance is measured from the stored offset, which an ignored call leaves alone, so
    // small steps add up: from 100, a call with 100.3 is dropped and a following 100.6 is written.
    // The value is stored as given, without clamping.
    if (std::abs(offset - m_editor.state().timelineViewport.timelineHorizontalScrollOffset) <= 0.5)
        return;
    const EditorChangeScope scope(m_editor);
    m_timelineViewport.write()->timelineHorizontalScrollOffset = offset;
    m_editor.announceStateChanged();
}

void TimelineViewController::updateTimelineTrackViewportWidth(double width)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Zero and negative widths count as 1, so the stored viewport width stays positive.
    const double viewport = std::max(width, 1.0);
    if (std::abs(viewport - m_editor.state().timelineViewport.timelineTrackViewportWidth) <= 0.5)
        return;
    const EditorChangeScope scope(m_editor);
    auto timelineViewport = m_timelineViewport.write();
    // Stored before the clamp, because zoomedTimelineTrackWidth reads the width from the editor's
    // state. Going from 1000 to 600 at an effective 200 %, the clamp must see a track of 1200 and
    // not the earlier 2000.
    timelineViewport->timelineTrackViewportWidth = viewport;
    const double clamped = timelineClampedScrollOffset(
        timelineViewport->timelineHorizontalScrollOffset, viewport, zoomedTimelineTrackWidth());
    if (std::abs(clamped - timelineViewport->timelineHorizontalScrollOffset) > 0.5)
        timelineViewport->timelineHorizontalScrollOffset = clamped;
    m_editor.announceStateChanged();
}

void TimelineViewController::selectTimelineClip(
    const std::optional<EditorTimelineSelectionTarget>& target, bool seekToClipStart)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_editor.selectTimelineClip(target, seekToClipStart);
}

// Centres the segment's midpoint in the viewport, as far as the ends of the track allow. With a
// viewport of 1000 at 200 %, the track is 2000 wide and the offset at most 1000; a segment from 40
// to 60 s of 100 s spans 800 to 1200, giving 1000 - 500 = 500. An unknown id or a missing screen
// track leaves the offset alone.
void TimelineViewController::scrollTimelineToScreenClip(const QUuid& id)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const EditorChangeScope scope(m_editor);
    const TimelineTrack* track =
        firstTrack(m_editor.state().editorTimeline, TimelineTrackKind::screen);
    if (!track)
        return;
    const auto clip = std::ranges::find(track->clips, id, &TimelineClip::id);
    if (clip == track->clips.end())
        return;
    const double duration = context().timelineDuration();
    // Both edges are divided by the duration below, so a length of practically zero has to leave
    // first.
    if (duration <= 0.0001)
        return;
    const double viewport =
        std::max(m_editor.state().timelineViewport.timelineTrackViewportWidth, 1.0);
    const double width =
        timelineZoomedTrackWidth(viewport, m_editor.state().timelineViewport.timelineZoomPercent);
    // At 100 % the track is as wide as the viewport, so there is nothing to scroll and the offset
    // becomes 0.
    const double maximum = std::max(width - viewport, 0.0);
    double offset = 0;
    if (maximum > 0) {
        const double start = clip->startTime;
        // A segment shorter than 0.05 s is measured as 0.05 s long.
        const double end = std::max(start + std::max(clip->duration, 0.05), start);
        const double x1 = width * std::clamp(start / duration, 0.0, 1.0);
        // The end is cut at the timeline's length, so a segment running past it is centred on the
        // part that lies inside.
        const double x2 = width * std::clamp(std::min(end, duration) / duration, 0.0, 1.0);
        offset = std::clamp((x1 + std::max(x1, x2)) / 2 - viewport / 2, 0.0, maximum);
    }
    m_timelineViewport.write()->timelineHorizontalScrollOffset = offset;
    m_editor.announceStateChanged();
}

// Zooms below 100 count as 100 and widths below 1 as 1, so the track is never narrower than the
// viewport: 800 at 150 gives 1200, and 800 at 50 stays 800.
double timelineZoomedTrackWidth(double viewportWidth, double zoomPercent)
{
    return std::max(viewportWidth, 1.0) * std::max(zoomPercent, 100.0) / 100.0;
}

} // namespace frambolt
