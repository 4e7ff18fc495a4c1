/*
 * Finds the record of the requested input and runs its device lister; without a lister the list is
 * empty.
 */
#include "app/services/live_media_device_catalog.h"

namespace frambolt {

std::vector<MediaSourceOption> LiveMediaDeviceCatalog::options(RecordingDevice device)
{
    const RecordingInputRecord& input = recordingInputRecord(device);
    return input.attachedDevices ? input.attachedDevices() : std::vector<MediaSourceOption>{};
}

} // namespace frambolt
