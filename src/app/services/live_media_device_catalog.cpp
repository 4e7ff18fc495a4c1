#include "app/services/live_media_device_catalog.h"

#include "capture/devices/capture_device_resolver.h"
#include "capture/devices/media_device_service.h"

namespace frambolt {

std::vector<MediaSourceOption> LiveMediaDeviceCatalog::cameraOptions()
{
    return CaptureDeviceResolver::mediaSourceOptions(
        CaptureDeviceResolver::availableDevices(CaptureMediaType::video));
}

std::vector<MediaSourceOption> LiveMediaDeviceCatalog::microphoneOptions()
{
    return CaptureDeviceResolver::mediaSourceOptions(
        CaptureDeviceResolver::availableDevices(CaptureMediaType::audio));
}

std::vector<MediaSourceOption> LiveMediaDeviceCatalog::audioOutputOptions()
{
    return MediaDeviceService::availableAudioOutputs();
}

} // namespace frambolt
