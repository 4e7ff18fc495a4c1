#pragma once

// Which of the inputs the user chose for a recording are not attached, and how the start asks
// about them. A chosen device that is gone is never replaced without the user's word.
//
// Thread contract: stateless; any thread.

#include "app/model/state/app_model_state.h"
#include "app/model/state/capture_input_record.h"
#include "capture/capture_device.h"
#include "capture/recording/recording_device_loss.h"

#include <QString>

#include <vector>

namespace frambolt {

// A chosen input that is not attached: what it is and the name it was chosen by.
struct MissingRecordingDevice {
    RecordingDevice device = RecordingDevice::microphone;
    QString name;
    bool operator==(const MissingRecordingDevice&) const = default;
};

// The switched-on inputs whose chosen device is not among the attached ones, in the order
// camera, microphone, system audio. An input with no chosen device (or the default output)
// follows the system's default and is never missing.
std::vector<MissingRecordingDevice> missingChosenDevices(const CapturePreferences& preferences,
                                                         const AttachedCaptureDevices& attached);

// The start's question about missing devices: its title, its text and its confirm button.
QString missingDevicesTitle(const std::vector<MissingRecordingDevice>& missing);
QString missingDevicesMessage(const std::vector<MissingRecordingDevice>& missing);
QString missingDevicesConfirmLabel();

} // namespace frambolt
