#pragma once

// The small buttons of a timeline row's label: show or hide everything in the row, record
// into the row, mute or unmute everything in the row. Which of them a row has, their state,
// whether they can act and their help texts.
//
// Thread contract: main thread only (reads the editing context).

#include "editor/editing_context/timeline_editing_context.h"
#include "editor/model/timeline/timeline_support_types.h"

#include <QString>

#include <optional>

namespace frambolt {

// A visibility or mute toggle; `isOn` is "all hidden" or "all muted".
struct TimelineLaneToggle {
    bool isOn = false;
    bool isEnabled = false;
    QString help;
    bool operator==(const TimelineLaneToggle&) const = default;
};

struct TimelineLaneRecordControl {
    TimelineQuickRecordingKind kind = TimelineQuickRecordingKind::audio;
    bool isRecording = false;
    bool isEnabled = false;
    QString help;
    bool operator==(const TimelineLaneRecordControl&) const = default;
};

struct TimelineLaneControls {
    std::optional<TimelineLaneToggle> visibility;    // every row
    std::optional<TimelineLaneRecordControl> record; // the camera and audio rows
    std::optional<TimelineLaneToggle> mute;          // the screen, camera and audio rows
    bool operator==(const TimelineLaneControls&) const = default;
};

// What the record buttons follow: the lane recording and the recording bar's switches.
struct TimelineLaneRecordingStatus {
    std::optional<TimelineQuickRecordingKind> activeKind;
    bool isStarting = false;
    bool isStopping = false;
    bool includeMicrophone = false;
    bool includeCamera = false;
};

TimelineLaneControls timelineLaneControls(const TimelineEditingContext& context,
                                          const EditorTimelineTrackRow& row,
                                          const TimelineLaneRecordingStatus& recording);

// Which controls the label shows: visibility when hovered or the row is hidden, record when
// hovered or recording, mute only when hovered.
struct TimelineLaneControlsShown {
    bool visibility = false;
    bool record = false;
    bool mute = false;
    bool operator==(const TimelineLaneControlsShown&) const = default;
};
TimelineLaneControlsShown timelineLaneControlsShown(const TimelineLaneControls& controls,
                                                    const EditorTimelineTrackRow& row,
                                                    bool isHovered);

} // namespace frambolt
