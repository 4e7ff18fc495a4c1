#pragma once

#include "capture/capture_device.h"
#include "capture/devices/pulse_audio_devices.h"

#include <optional>
#include <vector>

namespace frambolt {

// The audio outputs whose sound a recording can take as system audio: the sound server's
// sinks, each recorded through the source that monitors it.
//
// Thread contract: stateless; any thread. Each call asks the sound server afresh.
class MediaDeviceService {
public:
    // The id that stands for whatever output is the default at recording time.
    static inline const QString defaultOutputID = QStringLiteral("default");

    // One option per sink (id the sink name, name its description), sorted by name; empty
    // when the sound server cannot be asked.
    static std::vector<MediaSourceOption> availableAudioOutputs();
    static std::vector<MediaSourceOption> audioOutputs(const PulseAudioDeviceListing& listing);

    // The sound server source that records the output `outputID`: its sink's monitor. None,
    // "default" and an output that is gone record the default output's monitor.
    static QString systemAudioMonitorSource(const std::optional<QString>& outputID);
    static QString systemAudioMonitorSource(const std::optional<QString>& outputID,
                                            const PulseAudioDeviceListing& listing);
};

} // namespace frambolt
