#pragma once

// What a window asks of the recording flow: a capture selection, the stop, and whether the
// chosen devices are attached. RecordingOrchestrator is the one the application runs.
//
// Thread contract: main thread only.

#include "capture/capture_options.h"
#include "capture/recording/recording_device_loss.h"

#include <QObject>

#include <functional>

namespace frambolt {

class RecordingControl : public QObject {
    Q_OBJECT
signals:
    // isDeviceMissing() may answer differently.
    void missingDevicesChanged();

public:
    using Done = std::function<void()>;
    using QObject::QObject;

    // The user's mode picker, then the recording start or the screenshot; `done` runs once
    // the whole selection has ended.
    virtual void startCaptureSelectionFlow(CaptureMode mode, Done done = {}) = 0;
    virtual void stopRecording(Done done = {}) = 0;
    // Lists the attached devices again.
    virtual void refreshMissingDevices() = 0;
    virtual bool isDeviceMissing(RecordingDevice device) const = 0;
};

} // namespace frambolt
