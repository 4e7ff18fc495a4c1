#pragma once

// A recording made straight into a timeline lane. A group of EditorViewState; written only
// through the commands of the controller that owns it.
//
// Thread contract: main thread only.

#include "editor/model/timeline/timeline_support_types.h"

#include <QDateTime>

#include <optional>

namespace frambolt {

// A camera or microphone recording made straight into a timeline lane.
struct TimelineQuickRecordingState {
    std::optional<TimelineQuickRecordingKind> activeTimelineQuickRecordingKind;
    // A start is on its way (permissions, devices): the record buttons wait for it.
    bool isStartingTimelineQuickRecording = false;
    std::optional<double> activeTimelineQuickRecordingStartTime;
    bool activeTimelineCameraMicAudioRecordingStarted = false;
    std::optional<QDateTime> activeTimelineCameraStartReferenceDate;
    std::optional<QDateTime> activeTimelineCameraMicAudioStartReferenceDate;
    bool isStoppingTimelineQuickRecording = false;
};

} // namespace frambolt
