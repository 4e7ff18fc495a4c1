#pragma once

#include "capture/capture_device.h"
#include "capture/devices/pulse_audio_devices.h"
#include "platform/permission_types.h"

#include <expected>
#include <functional>
#include <optional>
#include <vector>

namespace frambolt {

// A device whose input could be opened, and what opening it gave (the probe result for
// `makeCaptureInput`, a running reader for a consumer that opens the device itself).
template <class Input>
struct OpenedCaptureInput {
    CaptureDevice device;
    Input input;
};

// A device that answered the probe of `makeCaptureInput`.
struct ResolvedCaptureInput {
    CaptureDevice device;
    bool operator==(const ResolvedCaptureInput&) const = default;
};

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
    static std::vector<CaptureDevice>
    deduplicatedDevices(const std::vector<CaptureDevice>& devices);
    // One option per device (id, name), sorted by name with the user's locale, ignoring
    // case; equal names keep their order. No de-duplication here.
    static std::vector<MediaSourceOption>
    mediaSourceOptions(const std::vector<CaptureDevice>& devices);

    // The devices to try, in order, for a remembered device: the preferred one while it is
    // attached, then the default, then the others, each once. `available` is a listing as
    // `availableDevices` gives it (default first).
    static std::vector<CaptureDevice> inputCandidates(const std::optional<QString>& preferredID,
                                                      CaptureMediaType type);
    static std::vector<CaptureDevice> inputCandidates(const std::optional<QString>& preferredID,
                                                      const std::vector<CaptureDevice>& available);

    // Opens the first candidate that opens. No candidate at all: no input and no error. All
    // failing: the error of the last one tried (earlier errors are dropped).
    template <class Input>
    static std::expected<std::optional<OpenedCaptureInput<Input>>, QString>
    openFirstInput(const std::vector<CaptureDevice>& candidates,
                   const std::function<std::expected<Input, QString>(const CaptureDevice&)>& open)
    {
        std::optional<QString> lastError;
        for (const CaptureDevice& device : candidates) {
            auto opened = open(device);
            if (opened)
                return OpenedCaptureInput<Input>{device, std::move(*opened)};
            lastError = opened.error();
        }
        if (lastError)
            return std::unexpected(*lastError);
        return std::nullopt;
    }

    // The first candidate that can be opened: a camera node that opens and answers as a
    // capture device ("Camera permission denied" when the user may not open it), a
    // microphone the sound server can record from.
    static std::expected<std::optional<ResolvedCaptureInput>, QString>
    makeCaptureInput(const std::optional<QString>& preferredID, CaptureMediaType type);

    // The sound server source to record the microphone from: the preferred one while the
    // server still has it as a microphone; none (the server's default source) otherwise.
    static std::optional<QString> microphoneSource(const std::optional<QString>& preferredID);
    static std::optional<QString> microphoneSource(const std::optional<QString>& preferredID,
                                                   const PulseAudioDeviceListing& listing);
};

// Sorts options by name as device lists show them (locale-aware, case-insensitive, stable).
void sortOptionsByName(std::vector<MediaSourceOption>& options);

} // namespace frambolt
