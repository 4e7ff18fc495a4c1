#pragma once

// Where a recording made into a timeline lane goes: a camera recording fitted into the screen
// layer at its start, its separately recorded microphone aligned with it, an audio recording
// fitted into the timeline, and the clips built for them.
//
// Thread contract: pure functions of their arguments, except the file lengths read through
// MediaProbe's cache.

#include "project/timeline_model.h"
#include "project/zel_editor_state.h"

#include <QUrl>

#include <optional>

namespace frambolt {

struct TimelinePlacedRange {
    double start = 0;
    double duration = 0;
    bool operator==(const TimelinePlacedRange&) const = default;
};

// The file types a lane recording can be placed as.
bool isPlaceableCameraRecordingURL(const QUrl& url);
bool isPlaceableAudioRecordingURL(const QUrl& url);

// A camera recording of `recordedDuration` started at `timelineStart` inside a layer starting
// at `layerStart` (at least 0.1 s long): from the start (at the layer's start when earlier, at
// most 0.05 s before its end) to the layer's end at the latest, at least 0.05 s.
TimelinePlacedRange fittedCameraRecordingRange(double timelineStart, double recordedDuration,
                                               double layerStart, double layerDuration);

// An audio recording of `length` started at `timelineStart`, never past the timeline's end.
TimelinePlacedRange fittedAudioRecordingRange(double timelineStart, double length,
                                              double timelineDuration);

// The microphone of a camera clip: `offset` is the camera start minus the microphone start.
// A later microphone starts later on the timeline, an earlier one skips its first seconds.
// None when at most 0.05 s would remain.
struct TimelineMicrophonePlacement {
    double start = 0;
    double duration = 0;
    double sourceStartOffset = 0;
    bool operator==(const TimelineMicrophonePlacement&) const = default;
};
std::optional<TimelineMicrophonePlacement> microphonePlacement(double cameraStart,
                                                               double cameraDuration,
                                                               double microphoneLength,
                                                               double offset);

// The length an audio file placed on the timeline gets: its media length (2 s when it has
// none above 0.05 s) or the recorded length, whichever is longer.
double usableRecordedAudioLength(const QUrl& url, double recordedDuration);

// A new clip of a recorded file: the file's name, volume 1, rate 1, nothing linked; a sound
// clip carries `editorState` without annotations.
TimelineClip recordedTimelineClip(const QUrl& file, TimelinePlacedRange range,
                                  std::optional<ZelEditorState> editorState = std::nullopt);

} // namespace frambolt
