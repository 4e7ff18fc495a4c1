#pragma once

// The timeline a stopped recording opens as: one screen clip, a camera clip when the camera
// recorded, and an audio clip linked to it when the camera file carries the microphone. All
// clips start at 0 and share one length, and each begins at the point of its file that
// matches the recording's common start, so screen, camera and microphone play in step.

#include "capture/recording/recording_artifacts.h"
#include "project/timeline_model.h"

#include <QDateTime>
#include <QUrl>
#include <QUuid>

#include <optional>
#include <vector>

namespace frambolt {

struct RecordingTimelineInputs {
    ScreenRecordingArtifact screen;
    std::optional<CameraRecordingArtifact> camera; // none when the camera did not record
    // (screen URL, "screen") first, then (camera URL, "camera") when the camera stopped.
    std::vector<RecordingOptimizationTarget> optimizationTargets;
    // What the recording's start noted: the planned start of capture and the moments the
    // screen and camera recorders started.
    std::optional<QDateTime> timelineStartedAt;
    std::optional<QDateTime> screenRecordingStartedAt;
    std::optional<QDateTime> cameraRecordingStartedAt;
    bool includesCamera = false;
    bool includesMicrophone = false;
    QDateTime endedAt; // when the stop happened
    bool autoGenerateCaptionsAfterRecording = false;
    bool autoCleanMicAudioAfterRecording = false;
};

// Where each file's clip begins and how long all clips are, in seconds.
struct RecordingClipTiming {
    double clipDuration = 0.1;
    double screenOffset = 0;
    double cameraOffset = 0;
    bool operator==(const RecordingClipTiming&) const = default;
};

struct RecordingTimelineAssembly {
    TimelineProject timeline;
    double clipDuration = 0.1; // the capture preview's preferred duration
    std::vector<QUuid> autoCaptionSourceClipIDs;
    std::vector<QUuid> autoCleanAudioSourceClipIDs;
    // The optimisation targets' URLs other than the screen file, in their order.
    std::vector<QUrl> auxiliaryArtifactURLs;
};

// The common length: the shortest of what the screen file holds past its offset, the wall
// clock from the common start to the stop, and (when its length is known) what the camera
// file holds past its offset; each counted only above 0.1 s; 0.1 s when none is. Without a
// screen start the screen file's own length (at least 0.1 s) and no offsets.
RecordingClipTiming recordingClipTiming(const RecordingTimelineInputs& inputs);

RecordingTimelineAssembly assembleRecordingTimeline(const RecordingTimelineInputs& inputs);

} // namespace frambolt
