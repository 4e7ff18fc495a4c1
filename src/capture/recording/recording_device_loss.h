#pragma once

#include "capture/recording/recording_input_records.h"

#include <QString>

#include <optional>
#include <vector>

namespace frambolt {

// An input that went away during a recording. The recording goes on without it: its sound
// track is silent from `at` on, a camera's picture ends there.
struct RecordingDeviceLoss {
    RecordingDevice device = RecordingDevice::microphone;
    double at = 0; // seconds into the recording (its pauses left out)
    bool operator==(const RecordingDeviceLoss&) const = default;
};

// "Microphone", "System audio", "Camera".
QString recordingDeviceTitle(RecordingDevice device);
// What the HUD says the moment it happens: "Microphone disconnected".
QString recordingDeviceLostNotice(RecordingDevice device);
// What the capture preview card says of a take, one line per lost input, in the order they
// were lost: "Microphone lost from 0:05 to the end". Empty without losses.
QString recordingDeviceLossSummary(const std::vector<RecordingDeviceLoss>& losses);

} // namespace frambolt
