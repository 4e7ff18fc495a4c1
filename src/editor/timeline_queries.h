#pragma once

// Questions every timeline edit starts with: the clips of the screen, camera and audio
// tracks, the screen segment that owns a clip or a time, and the camera clips fitted into
// their segments. Only the first track of each kind counts; later ones are ignored.
//
// Thread contract: pure functions of their arguments.

#include "editor/clip_media_presence.h"
#include "project/timeline_model.h"
#include "project/zel_editor_state.h"

#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

namespace frambolt {

inline constexpr double kMinimumScreenSegmentDuration = 0.01; // a segment is longer
inline constexpr double kMinimumClipExtent = 0.05;            // least extent of any clip
inline constexpr double kMinimumTimelineLength = 0.1;
inline constexpr double kBoundaryTolerance = 0.0001;
inline constexpr double kPlayheadLookupTolerance = 1.0 / 240.0;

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

// Camera clips clamped into their owning segments (at least 0.05 s long, segments counted
// at least 0.1 s long), sorted by start; empty without segments.
std::vector<TimelineClip> constrainedCameraClips(const std::vector<TimelineClip>& cameraClips,
                                                 const std::vector<TimelineClip>& segments);

// The clip at time t (below 0 counts as 0): the last clip containing t, else the first
// starting within `tolerance` after t, else the last ending within `tolerance` before t,
// else the last starting at or before t, else the first. Nothing only for an empty list.
const TimelineClip* timelineClipAt(double t, const std::vector<TimelineClip>& clips,
                                   double tolerance);

// The segment style edits go to: the selected screen clip, else the playing one, else the
// one at the playhead (the later one on a boundary).
std::optional<QUuid> editorStateTargetScreenClipID(const TimelineProject& timeline,
                                                   std::optional<QUuid> selectedScreenClipID,
                                                   std::optional<QUuid> currentScreenClipID,
                                                   double playbackTime);

// A copy carrying the project-wide canvas ratio.
ZelEditorState editorStateWithGlobalCanvasRatio(ZelEditorState state,
                                                const QString& canvasRatioRawValue);

// The clip with that ID, or nothing.
const TimelineClip* findClip(const std::vector<TimelineClip>& clips, const QUuid& id);

// Stable sort by start time.
void sortClipsByStart(std::vector<TimelineClip>& clips);

} // namespace frambolt
