#pragma once

// The devices the capture source pickers offer.
//
// Thread contract: main thread; each call lists the devices afresh.

#include "app/model/services/app_service.h"
#include "capture/capture_device.h"

#include <QString>

#include <vector>

namespace frambolt {

// The devices the capture source pickers offer: this machine's cameras (V4L2 capture nodes),
// microphones (the sound server's sources) and audio outputs (its sinks).
class MediaDeviceCatalog : public AppService {
public:
    QString name() const override { return QStringLiteral("MediaDeviceService"); }
    virtual std::vector<MediaSourceOption> cameraOptions();
    virtual std::vector<MediaSourceOption> microphoneOptions();
    virtual std::vector<MediaSourceOption> audioOutputOptions();
};

} // namespace frambolt
