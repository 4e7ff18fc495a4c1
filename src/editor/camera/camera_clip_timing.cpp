/*
 * Builds bounded start-time and trim models of a camera clip, and commits slider and trim-handle
 * edits through the timeline controller. The free functions are plain arithmetic on a clip and its
 * segment or recording; CameraClipTiming feeds them from the current editor timeline at each call.
 * The first value that differs from the stored one opens a timeline drag edit, and the matching
 * end call closes it. One flag tracks that edit for slider and trim alike. A trim drag also keeps
 * the model it began with, so beginTrimDrag has to come before moveTrimDrag.
 */
#include "editor/camera/camera_clip_timing.h"

#include "editor/editor_read_port.h"
#include "editor/timeline/timeline_trims.h"
#include "editor/clips/clip_source_durations.h"
#include "core/main_thread_check.h"
#include "project/timeline_queries.h"
#include "editor/timeline/timeline_controller.h"

#include <algorithm>
#include <cmath>

namespace frambolt {

namespace {

// Used for timeline seconds and recording seconds alike; a difference up to this size counts as no
// change.
constexpr double kCameraTimingTolerance = 0.0001;

std::optional<TimelineClip> cameraTimingClipOfID(const TimelineProject& timeline, const QUuid& id)
{
    const std::vector<TimelineClip> clips = editorCameraClips(timeline);
    const auto it = std::ranges::find(clips, id, &TimelineClip::id);
    // The result is a copy, so it outlives the local list but does not follow later edits.
    return it == clips.end() ? std::nullopt : std::optional(*it);
}

} // namespace

double CameraClipStartTimeModel::latestStart() const
{
    // A 3 s clip in a segment from 10 to 14 gives 11. The max keeps the result from falling below
    // segmentStart, so it can serve as the upper bound of a clamp.
    return std::max(segmentStart, segmentEnd - duration);
}

bool CameraClipStartTimeModel::canMove() const
{
    return latestStart() - segmentStart > kCameraTimingTolerance;
}

bool CameraClipStartTimeModel::canReset() const
{
    return std::abs(startTime - segmentStart) > kCameraTimingTolerance;
}

std::optional<CameraClipStartTimeModel> cameraClipStartTimeModel(const TimelineProject& timeline,
                                                                 const TimelineClip& clip)
{
    const std::vector<TimelineClip> segments = screenSegments(timeline);
    const TimelineClip* segment = screenSegment(clip, segments);
    if (!segment)
        return std::nullopt;
    CameraClipStartTimeModel model;
    model.clipID = clip.id;
    model.segmentStart = segment->startTime;
    model.segmentEnd = segment->startTime + std::max(segment->duration, kMinimumClipExtent);
    // The cap comes first and the floor last: a 6 s clip in a 4 s segment counts as 4 s, which
    // leaves it no room to move.
    model.duration = std::max(std::min(model.segmentEnd - model.segmentStart, clip.duration),
                              kMinimumClipExtent);
    // latestStart() reads the segment bounds and the duration, so those fields must be filled in
    // before this line.
    model.startTime = std::min(model.latestStart(), std::max(model.segmentStart, clip.startTime));
    return model;
}

double CameraClipTrimModel::timelineLength() const
{
    // A trim from 2 to 8 at rate 2 lasts 3 s on the timeline.
    return std::max((trimEnd - trimStart) / playbackRate, kMinimumClipExtent);
}

double cameraClipMinimumSourceSpan(double playbackRate, double sourceDuration)
{
    return std::min(minimumSourceDuration(playbackRate), std::max(sourceDuration, 0.0));
}

std::optional<CameraClipTrimModel> cameraClipTrimModel(const TimelineClip& clip,
                                                       double sourceDuration)
{
    // Written as a negated comparison so that a not-a-number length is turned away too.
    if (!(sourceDuration > kMinimumClipExtent))
        return std::nullopt;
    CameraClipTrimModel model;
    model.clipID = clip.id;
    model.sourceDuration = sourceDuration;
    model.playbackRate = clampedPlaybackRate(clip.zoomPlaybackRate);
    model.minimumSpan = cameraClipMinimumSourceSpan(clip.zoomPlaybackRate, sourceDuration);
    // std::max would pass a not-a-number offset through, so it is replaced by 0 first.
    const double offset = std::isnan(clip.sourceStartOffset) ? 0.0 : clip.sourceStartOffset;
    // Leaves room for the minimum span: an offset of 12 in a 10 s recording with a 0.05 s span
    // becomes 9.95.
    model.trimStart =
        std::min(std::max(offset, 0.0), std::max(sourceDuration - model.minimumSpan, 0.0));
    const double used = screenClipSourceDuration(clip);
    model.trimEnd = std::min(sourceDuration,
                             std::max(model.trimStart + model.minimumSpan, model.trimStart + used));
    return model;
}

TrimHandle cameraTrimHandleAt(double pressX, double startHandleX, double endHandleX)
{
    return std::abs(pressX - startHandleX) > std::abs(pressX - endHandleX) ? TrimHandle::end
                                                                           : TrimHandle::start;
}

std::pair<double, double> cameraTrimDraggedRange(const CameraClipTrimModel& began,
                                                 TrimHandle handle, double delta)
{
    const double d = std::isfinite(delta) ? delta : 0.0;
    if (handle == TrimHandle::start) {
        // With a trim from 2 to 8 and a 0.05 s span, a delta of 7 stops the start at 7.95; the
        // other edge stays put.
        const double start = std::min(std::max(began.trimStart + d, 0.0),
                                      std::max(began.trimEnd - began.minimumSpan, 0.0));
        return {start, began.trimEnd};
    }
    const double end = std::max(std::min(began.trimEnd + d, began.sourceDuration),
                                began.trimStart + began.minimumSpan);
    return {began.trimStart, end};
}

CameraClipTiming::CameraClipTiming(const EditorReadPort& reads, TimelineController& timeline)
    : m_reads(reads), m_timeline(timeline)
{
}

std::optional<CameraClipStartTimeModel> CameraClipTiming::startTimeModel(const QUuid& clipID) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const TimelineProject& timeline = m_reads.state().editorTimeline;
    const auto clip = cameraTimingClipOfID(timeline, clipID);
    return clip ? cameraClipStartTimeModel(timeline, *clip) : std::nullopt;
}

std::optional<CameraClipTrimModel> CameraClipTiming::trimModel(const QUuid& clipID) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const auto clip = cameraTimingClipOfID(m_reads.state().editorTimeline, clipID);
    return clip ? cameraClipTrimModel(*clip, sourceDurationForCameraClip(*clip)) : std::nullopt;
}

// Called for every changed value of a gesture; the flag lets only the first one begin the edit.
void CameraClipTiming::openStep()
{
    if (m_stepOpen)
        return;
    m_stepOpen = true;
    m_timeline.edits().beginTimelineDragEdit(std::nullopt);
}

// Does nothing after a gesture that changed nothing, so it never ends an edit that openStep did
// not begin.
void CameraClipTiming::closeStep()
{
    if (!m_stepOpen)
        return;
    m_stepOpen = false;
    m_timeline.edits().endTimelineDragEdit();
}

void CameraClipTiming::changeStartTime(const QUuid& clipID, double startTime)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const auto model = startTimeModel(clipID);
    if (!model || !std::isfinite(startTime))
        return;
    const double start = std::clamp(startTime, model->segmentStart, model->latestStart());
    const auto clip = cameraTimingClipOfID(m_reads.state().editorTimeline, clipID);
    // Compares with the stored clip, not the bounded model. A clip stored at 9 in a segment
    // starting at 10 shows 10, and setting 10 still commits the correction.
    if (std::abs(start - clip->startTime) <= kCameraTimingTolerance &&
        std::abs(model->duration - clip->duration) <= kCameraTimingTolerance)
        return;
    openStep();
    m_timeline.edits().applyTimelineRangeToCameraClip(clipID, start, model->duration, false);
}

void CameraClipTiming::endStartTimeEdit()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    closeStep();
}

void CameraClipTiming::resetStartTime(const QUuid& clipID)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const auto model = startTimeModel(clipID);
    if (!model)
        return;
    // Closing right after the change makes the reset a step of its own; if the clip is already
    // there, no step was opened and the close has no effect.
    changeStartTime(clipID, model->segmentStart);
    closeStep();
}

void CameraClipTiming::beginTrimDrag(const QUuid& clipID, TrimHandle handle)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Stays empty when the clip has no trim model, and the moves that follow are then ignored.
    m_trim = trimModel(clipID);
    m_trimHandle = handle;
}

void CameraClipTiming::moveTrimDrag(double delta)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (!m_trim)
        return;
    // Works from the range at the press because delta is the whole distance: moves of 5 and then 6
    // give 6, not 11.
    const auto [start, end] = cameraTrimDraggedRange(*m_trim, m_trimHandle, delta);
    // Read afresh to compare with what the timeline holds now, and to stop if the clip has gone
    // during the drag.
    const auto now = trimModel(m_trim->clipID);
    if (!now)
        return;
    if (std::abs(now->trimStart - start) <= kCameraTimingTolerance &&
        std::abs(now->trimEnd - end) <= kCameraTimingTolerance)
        return;
    openStep();
    m_timeline.edits().applyTrimRangeToCameraClip(m_trim->clipID, m_trim->sourceDuration, start,
                                                  end, false);
}

void CameraClipTiming::endTrimDrag()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_trim.reset();
    closeStep();
}

} // namespace frambolt
