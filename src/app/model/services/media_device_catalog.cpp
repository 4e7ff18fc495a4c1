/*
 * Builds the option lists for cameras, microphones and audio outputs. The first two list the
 * capture devices of one media type and convert them to options, while audio outputs come from the
 * media device service as options already. No list is kept between calls.
 */
#include "app/model/services/media_device_catalog.h"

#include "capture/capture_device_resolver.h"
#include "capture/media_device_service.h"
#include "core/main_thread_check.h"

namespace frambolt {

std::vector<MediaSourceOption> MediaDeviceCatalog::cameraOptions()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return CaptureDeviceResolver::mediaSourceOptions(
        CaptureDeviceResolver::availableDevices(CaptureMediaType::video));
}

std::vector<MediaSourceOption> MediaDeviceCatalog::microphoneOptions()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return CaptureDeviceResolver::mediaSourceOptions(
        CaptureDeviceResolver::availableDevices(CaptureMediaType::audio));
}

std::vector<MediaSourceOption> MediaDeviceCatalog::audioOutputOptions()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return MediaDeviceService::availableAudioOutputs();
}

} // namespace frambolt
