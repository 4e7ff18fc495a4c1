/*
 * Offers the sound server's sinks as options and maps a chosen one to the source that records it.
 * The option ids are sink names, which systemAudioMonitorSource later looks up in a new listing,
 * so a sink may have vanished in between. Whatever cannot be resolved falls back to
 * PulseAudioSource::systemAudioDevice(), so the lookup reports no error.
 */
#include "capture/devices/media_device_service.h"

#include "capture/devices/capture_device_resolver.h"
#include "capture/devices/pulse_audio_source.h"

#include <algorithm>

namespace frambolt {

std::vector<MediaSourceOption> MediaDeviceService::availableAudioOutputs()
{
    const auto listing = listPulseAudioDevices();
    return listing ? audioOutputs(*listing) : std::vector<MediaSourceOption>{};
}

std::vector<MediaSourceOption>
MediaDeviceService::audioOutputs(const PulseAudioDeviceListing& listing)
{
    std::vector<MediaSourceOption> options;
    for (const PulseSinkEntry& sink : listing.sinks)
        options.push_back({sink.name, sink.description.isEmpty() ? sink.name : sink.description});
    sortOptionsByName(options);
    return options;
}

QString MediaDeviceService::systemAudioMonitorSource(const std::optional<QString>& outputID)
{
    // Handled before listing, so the default output costs no round trip to the server.
    if (!outputID || *outputID == defaultOutputID)
        return PulseAudioSource::systemAudioDevice();
    const auto listing = listPulseAudioDevices();
    return listing ? systemAudioMonitorSource(outputID, *listing)
                   : PulseAudioSource::systemAudioDevice();
}

QString MediaDeviceService::systemAudioMonitorSource(const std::optional<QString>& outputID,
                                                     const PulseAudioDeviceListing& listing)
{
    if (!outputID || *outputID == defaultOutputID)
        return PulseAudioSource::systemAudioDevice();
    const auto sink = std::find_if(listing.sinks.begin(), listing.sinks.end(),
                                   [&](const PulseSinkEntry& s) { return s.name == *outputID; });
    // A sink that reports no monitor name is treated like one that is gone, since there is no
    // source to open for it.
    if (sink == listing.sinks.end() || sink->monitorSourceName.isEmpty())
        return PulseAudioSource::systemAudioDevice();
    return sink->monitorSourceName;
}

} // namespace frambolt
