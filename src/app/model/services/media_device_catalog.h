#pragma once

// The devices the capture source pickers offer.
//
// Thread contract: any thread; each call lists the devices afresh (the settings tabs list them
// off the GUI thread).

#include "app/model/services/app_service.h"
#include "capture/capture_device.h"
#include "capture/recording/recording_input_records.h"

#include <QString>

#include <vector>

namespace frambolt {

// The devices the capture source pickers offer for each capture input (cameras, microphones,
// audio outputs). The inert default lists none; the shell installs this machine's
// (app/services' LiveMediaDeviceCatalog).
class MediaDeviceCatalog : public AppService {
public:
    QString name() const override { return QStringLiteral("MediaDeviceService"); }
    bool isInert() const override { return true; }
    virtual std::vector<MediaSourceOption> options(RecordingDevice device)
    {
        (void)device;
        return {};
    }
};

} // namespace frambolt
