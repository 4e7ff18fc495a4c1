#pragma once

// What a finished recording leaves behind, carried between the steps that stop the recorders,
// build the recording's timeline and save the capture: file locations and measurements only,
// never media data, and never stored. Also the rules that settle those measurements.

#include "project/mouse_trace_file.h"
#include "project/timeline_model.h"

#include <QString>
#include <QUrl>

#include <optional>
#include <vector>

namespace frambolt {

// A recorded video to re-encode in the background once the capture is saved, with the label
// that names it in the log ("screen" or "camera").
struct RecordingOptimizationTarget {
    QUrl url;
    QString label;

    bool operator==(const RecordingOptimizationTarget&) const = default;
};

// The outcome of stopping the screen recorder.
struct ScreenRecordingArtifact {
    QUrl url;                                 // the finished recording
    double duration = 0.1;                    // seconds, never below 0.1
    std::optional<QUrl> mouseTraceSidecarURL; // only when a pointer trace was recorded

    bool operator==(const ScreenRecordingArtifact&) const = default;
};

// The outcome of stopping the camera recorder.
struct CameraRecordingArtifact {
    QUrl url;                   // standardized
    double duration = 0;        // seconds, loaded from the file; 0 when it cannot be read
    bool hasAudioTrack = false; // false also when the file's tracks cannot be read

    // The artifact of the camera file at `url`, measured from the file. Reads the file's
    // header; a file that cannot be read still gives an artifact (duration 0, no audio).
    static CameraRecordingArtifact measured(const QUrl& url);
    bool operator==(const CameraRecordingArtifact&) const = default;
};

// Where a capture ended up after it was saved to the Desktop.
struct DesktopCapturePersistenceResult {
    // The primary file's copy on the Desktop; when no Desktop folder exists, the capture file
    // where it was recorded (standardized).
    QUrl primaryURL;
    std::vector<RecordingOptimizationTarget> optimizationTargets;

    bool operator==(const DesktopCapturePersistenceResult&) const = default;
};

// The settled length of a finished screen recording in seconds: the tracked length, or the
// file's when it is at most 0.25 s longer; the file's when nothing was tracked; never below
// 0.1 s. A file much longer than the tracked length does not lengthen it.
double resolvedScreenRecordingDuration(double latestDuration, double measuredDuration);

// The trace with one copy of its last sample at `endTime` when the recording runs more than
// 0.1 ms past it; otherwise unchanged.
std::vector<MouseTraceSample> extendedMouseTraceSamples(std::vector<MouseTraceSample> samples,
                                                        double endTime);

// The length of a media file in seconds; 0 when it cannot be read or is not a positive,
// finite number. Blocks while the file's header is read.
double loadedMediaDuration(const QUrl& url);

// The recorded videos of a recording's timeline worth re-encoding: the first clip of the first
// screen track ("screen"), then the first clip of the first camera track ("camera"); a clip
// whose file is a still image (png, jpg, jpeg, heic, tif, tiff, webp, gif, bmp, in any case)
// is left out. URLs are standardized.
std::vector<RecordingOptimizationTarget>
optimizationTargetsForRecordingTimeline(const TimelineProject& timeline);

} // namespace frambolt
