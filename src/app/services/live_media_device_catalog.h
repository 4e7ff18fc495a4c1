#pragma once

// This machine's capture devices behind the model's device catalog.
//
// Thread contract: any thread; each call lists the devices afresh (the settings tabs list them
// off the GUI thread).

#include "app/model/services/media_device_catalog.h"

namespace frambolt {

// This machine's devices of each capture input, as its record lists them: cameras (V4L2
// capture nodes), microphones (the sound server's sources), audio outputs (its sinks).
class LiveMediaDeviceCatalog : public MediaDeviceCatalog {
public:
    bool isInert() const override { return false; }
    std::vector<MediaSourceOption> options(RecordingDevice device) override;
};

} // namespace frambolt
