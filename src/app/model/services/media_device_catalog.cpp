#include "app/model/services/media_device_catalog.h"

#include "capture/devices/capture_device_resolver.h"
#include "capture/devices/media_device_service.h"

namespace frambolt {

std::vector<MediaSourceOption> MediaDeviceCatalog::cameraOptions()
{
    return CaptureDeviceResolver::mediaSourceOptions(
        CaptureDeviceResolver::availableDevices(CaptureMediaType::video));
}

std::vector<MediaSourceOption> MediaDeviceCatalog::microphoneOptions()
{
    return CaptureDeviceResolver::mediaSourceOptions(
        CaptureDeviceResolver::availableDevices(CaptureMediaType::audio));
}

std::vector<MediaSourceOption> MediaDeviceCatalog::audioOutputOptions()
{
    return MediaDeviceService::availableAudioOutputs();
}

} // namespace frambolt
