/*
 * Lists capture devices, orders them and turns a remembered id into a device to record from. In
 * makeCaptureInput a fresh listing goes through inputCandidates, which puts the preferred device
 * in front, and openFirstInput then probes one candidate after another until one opens.
 * microphoneSource is a lighter path that looks the name up in a listing and opens nothing. The
 * overloads that take a ready listing or device list ask the system nothing, so their result
 * depends on their arguments alone.
 */
#include "capture/devices/capture_device_resolver.h"

#include "capture/devices/pulse_audio_source.h"
#include "capture/devices/v4l2_camera_devices.h"

#include <QCollator>
#include <QSet>

#include <algorithm>

namespace frambolt {

std::vector<CaptureDevice> CaptureDeviceResolver::availableDevices(CaptureMediaType type)
{
    if (type == CaptureMediaType::video)
        return deduplicatedDevices(listV4L2Cameras());
    const auto listing = listPulseAudioDevices();
    // A failed listing becomes an empty list and its error text is dropped, so makeCaptureInput
    // then reports no input and no error.
    return listing ? microphones(*listing) : std::vector<CaptureDevice>{};
}

std::vector<CaptureDevice>
CaptureDeviceResolver::microphones(const PulseAudioDeviceListing& listing)
{
    std::vector<CaptureDevice> devices;
    const auto microphone = [](const PulseSourceEntry& source) {
        return CaptureDevice{source.name,
                             source.description.isEmpty() ? source.name : source.description};
    };
    // The default is pushed here and again by the second loop; deduplication keeps the earlier
    // copy. Sources a, b with default b give b, a, b and finally b, a. A default that is a monitor
    // matches nothing here.
    for (const PulseSourceEntry& source : listing.sources)
        if (!source.isMonitor && source.name == listing.defaultSourceName)
            devices.push_back(microphone(source));
    for (const PulseSourceEntry& source : listing.sources)
        if (!source.isMonitor)
            devices.push_back(microphone(source));
    return deduplicatedDevices(devices);
}

std::vector<CaptureDevice>
CaptureDeviceResolver::deduplicatedDevices(const std::vector<CaptureDevice>& devices)
{
    std::vector<CaptureDevice> unique;
    // Only the id counts: of two entries with one id but different names, the first survives with
    // its name.
    QSet<QString> seen;
    for (const CaptureDevice& device : devices) {
        if (seen.contains(device.uniqueID))
            continue;
        seen.insert(device.uniqueID);
        unique.push_back(device);
    }
    return unique;
}

std::vector<MediaSourceOption>
CaptureDeviceResolver::mediaSourceOptions(const std::vector<CaptureDevice>& devices)
{
    std::vector<MediaSourceOption> options;
    options.reserve(devices.size());
    for (const CaptureDevice& device : devices)
        options.push_back({device.uniqueID, device.localizedName});
    // Sorting gives up the default-first order of the device list, so position says nothing about
    // the default afterwards.
    sortOptionsByName(options);
    return options;
}

std::vector<CaptureDevice>
CaptureDeviceResolver::inputCandidates(const std::optional<QString>& preferredID,
                                       CaptureMediaType type)
{
    return inputCandidates(preferredID, availableDevices(type));
}

std::vector<CaptureDevice>
CaptureDeviceResolver::inputCandidates(const std::optional<QString>& preferredID,
                                       const std::vector<CaptureDevice>& available)
{
    // With a, b, c available and c preferred, the list grows to c, a, b, c and is reduced to c, a,
    // b. A preferred device that is gone adds nothing, which leaves the default in front.
    std::vector<CaptureDevice> candidates;
    if (preferredID)
        for (const CaptureDevice& device : available)
            if (device.uniqueID == *preferredID)
                candidates.push_back(device);
    candidates.insert(candidates.end(), available.begin(), available.end());
    return deduplicatedDevices(candidates);
}

std::expected<std::optional<ResolvedCaptureInput>, QString>
CaptureDeviceResolver::makeCaptureInput(const std::optional<QString>& preferredID,
                                        CaptureMediaType type)
{
    // The std::function type is spelled out because openFirstInput deduces Input from it, which a
    // bare lambda would not allow.
    const std::function<std::expected<bool, QString>(const CaptureDevice&)> probe =
        [type](const CaptureDevice& device) -> std::expected<bool, QString> {
        if (type == CaptureMediaType::video)
            return probeV4L2Camera(device.uniqueID);
        // The stream is closed again when the lambda returns, so success only shows that the
        // source could be opened at that moment.
        auto stream = PulseAudioSource::open(device.uniqueID, 48000, 1);
        if (!stream)
            return std::unexpected(stream.error());
        return true;
    };
    auto opened = openFirstInput(inputCandidates(preferredID, type), probe);
    if (!opened)
        return std::unexpected(opened.error());
    // The outer result carries the last probe error; the inner optional is empty only when there
    // was no candidate to try.
    if (!*opened)
        return std::nullopt;
    return ResolvedCaptureInput{(*opened)->device};
}

std::optional<QString>
CaptureDeviceResolver::microphoneSource(const std::optional<QString>& preferredID)
{
    // Returning early spares the caller a blocking query to the sound server.
    if (!preferredID)
        return std::nullopt;
    const auto listing = listPulseAudioDevices();
    return listing ? microphoneSource(preferredID, *listing) : std::nullopt;
}

std::optional<QString>
CaptureDeviceResolver::microphoneSource(const std::optional<QString>& preferredID,
                                        const PulseAudioDeviceListing& listing)
{
    if (!preferredID)
        return std::nullopt;
    // A monitor is refused even when its name matches, so a stored id cannot turn the microphone
    // track into a recording of an output.
    const auto found = std::find_if(listing.sources.begin(), listing.sources.end(),
                                    [&](const PulseSourceEntry& source) {
                                        return !source.isMonitor && source.name == *preferredID;
                                    });
    return found != listing.sources.end() ? std::optional(found->name) : std::nullopt;
}

void sortOptionsByName(std::vector<MediaSourceOption>& options)
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Names differing only in case compare as equal, and the stable sort then keeps them in their
    // incoming order.
    std::stable_sort(options.begin(), options.end(),
                     [&](const MediaSourceOption& a, const MediaSourceOption& b) {
                         return collator.compare(a.name, b.name) < 0;
                     });
}

} // namespace frambolt
