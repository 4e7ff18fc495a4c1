#include "app/services/live_media_device_catalog.h"

#include "capture/devices/capture_device_resolver.h"
#include "capture/devices/media_device_service.h"
#include "core/main_thread_check.h"

namespace frambolt {

std::vector<MediaSourceOption> LiveMediaDeviceCatalog::cameraOptions()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return CaptureDeviceResolver::mediaSourceOptions(
        CaptureDeviceResolver::availableDevices(CaptureMediaType::video));
}

std::vector<MediaSourceOption> LiveMediaDeviceCatalog::microphoneOptions()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return CaptureDeviceResolver::mediaSourceOptions(
        CaptureDeviceResolver::availableDevices(CaptureMediaType::audio));
}

std::vector<MediaSourceOption> LiveMediaDeviceCatalog::audioOutputOptions()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return MediaDeviceService::availableAudioOutputs();
}

} // namespace frambolt
