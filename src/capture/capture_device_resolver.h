#pragma once

#include "capture/capture_device.h"
#include "capture/pulse_audio_devices.h"
#include "platform/permission_types.h"

#include <optional>
#include <vector>

namespace frambolt {

// The one place that lists cameras and microphones and turns a remembered device id into
// the device to record from. Cameras are V4L2 capture nodes, microphones the sound server's
// sources that are not monitors of an output.
//
// Thread contract: stateless; any thread. The listings ask the system each time.
class CaptureDeviceResolver {
public:
    // The devices of a media type: the default device first (the sound server's default
    // source, when it is a microphone), then the others, each once.
    static std::vector<CaptureDevice> availableDevices(CaptureMediaType type);
    // The microphones of a listing, default first, without monitors.
    static std::vector<CaptureDevice> microphones(const PulseAudioDeviceListing& listing);
    // The list without the devices whose id was seen earlier; order kept.
    static std::vector<CaptureDevice> deduplicatedDevices(
        const std::vector<CaptureDevice>& devices);
    // One option per device (id, name), sorted by name with the user's locale, ignoring
    // case; equal names keep their order. No de-duplication here.
    static std::vector<MediaSourceOption> mediaSourceOptions(
        const std::vector<CaptureDevice>& devices);

    // The sound server source to record the microphone from: the preferred one while the
    // server still has it as a microphone; none (the server's default source) otherwise.
    static std::optional<QString> microphoneSource(const std::optional<QString>& preferredID);
    static std::optional<QString> microphoneSource(
        const std::optional<QString>& preferredID, const PulseAudioDeviceListing& listing);
};

// Sorts options by name as device lists show them (locale-aware, case-insensitive, stable).
void sortOptionsByName(std::vector<MediaSourceOption>& options);

} // namespace frambolt
