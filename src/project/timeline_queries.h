#pragma once

// Questions every reader of a timeline starts with (editing, preview, export): the clips of
// the screen, camera and audio tracks, the screen segment that owns a clip or a time, the
// camera clips fitted into their segments and where an item shows inside its owner. Only the
// first track of each kind counts; later ones are ignored.
//
// Thread contract: pure functions of their arguments.

#include "project/file_system.h"
#include "project/timeline_model.h"

#include <QUuid>

#include <optional>
#include <vector>

namespace frambolt {

inline constexpr double kMinimumScreenSegmentDuration = 0.01; // a segment is longer
inline constexpr double kMinimumClipExtent = 0.05;            // least extent of any clip
inline constexpr double kMinimumTimelineLength = 0.1;
inline constexpr double kBoundaryTolerance = 0.0001;
inline constexpr double kPlayheadLookupTolerance = 1.0 / 240.0;
inline constexpr double kPlayheadEndMargin = 0.0001; // the playhead rests this far before the end

const TimelineTrack* firstTrack(const TimelineProject& timeline, TimelineTrackKind kind);
TimelineTrack* firstTrack(TimelineProject& timeline, TimelineTrackKind kind);

// Screen segments: clips of the screen track longer than 0.01 s, in track order.
std::vector<TimelineClip> screenSegments(const TimelineProject& timeline);
// The same, sorted by start (stable).
std::vector<TimelineClip> editorScreenClips(const TimelineProject& timeline);
// Camera clips longer than 0.05 s, fitted into their segments, sorted by start.
std::vector<TimelineClip> editorCameraClips(const TimelineProject& timeline);
// Audio clips longer than 0.05 s whose file can be read, sorted by start: what playback
// reads. Offline clips are left out here only.
std::vector<TimelineClip> editorAudioClips(const TimelineProject& timeline,
                                           const FileExistence& exists = fileExistsAtURL);
// Audio clips longer than 0.05 s that belong to no screen or camera clip, sorted by start;
// offline clips stay in the list (the timeline shows them marked).
std::vector<TimelineClip> standaloneEditorAudioClips(const TimelineProject& timeline);

// The segment that owns a clip: the last segment containing its start (0.0001 s early
// counts), else the largest overlap (ties to the later start), else the last segment
// starting before it, else the first. Nothing only for an empty list.
const TimelineClip* screenSegment(const TimelineClip& clip,
                                  const std::vector<TimelineClip>& segments);

// The camera clip moved and shortened into its owning segment (segment counted at least
// 0.1 s long, clip at least 0.05 s); nothing only for an empty list.
std::optional<TimelineClip> constrainedCameraClip(const TimelineClip& clip,
                                                  const std::vector<TimelineClip>& segments);

// Camera clips clamped into their owning segments (at least 0.05 s long, segments counted
// at least 0.1 s long), sorted by start; empty without segments.
std::vector<TimelineClip> constrainedCameraClips(const std::vector<TimelineClip>& cameraClips,
                                                 const std::vector<TimelineClip>& segments);

// The clip at time t (below 0 counts as 0): the last clip containing t, else the first
// starting within `tolerance` after t, else the last ending within `tolerance` before t,
// else the last starting at or before t, else the first. Nothing only for an empty list.
const TimelineClip* timelineClipAt(double t, const std::vector<TimelineClip>& clips,
                                   double tolerance);

struct TimelineDisplayRange {
    double start = 0;
    double duration = 0;
    bool operator==(const TimelineDisplayRange&) const = default;
};

// Where an item that wants [start, start + duration] is shown inside `clip` on a timeline of
// `timelineDuration` seconds: at least 0.05 s long and ending no later than the timeline;
// without a clip only the timeline's end limits it. A value that is not a number counts as 0.
TimelineDisplayRange timelineDisplayRange(double timelineDuration, const TimelineClip* clip,
                                          double fallbackStart, double fallbackDuration);

// The clip with that ID, or nothing.
const TimelineClip* findClip(const std::vector<TimelineClip>& clips, const QUuid& id);

// Stable sort by start time.
void sortClipsByStart(std::vector<TimelineClip>& clips);

} // namespace frambolt
