#pragma once

// What a window asks of the recording flow: a capture selection, the stop, and whether the
// chosen devices are attached. RecordingOrchestrator is the one the application runs.
//
// Thread contract: main thread only.

#include "capture/capture_options.h"
#include "capture/recording/recording_device_loss.h"

#include <QObject>

#include <QString>

#include <functional>
#include <optional>

namespace frambolt {

class RecordingControl : public QObject {
    Q_OBJECT
signals:
    // isDeviceMissing() may answer differently.
    void missingDevicesChanged();
    // windowRecordingRefusal() may answer differently.
    void windowRecordingRefusalChanged();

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
    // Asks the desktop again, off this thread, whether it records single windows.
    virtual void refreshWindowRecordingRefusal() {}
    // Why this desktop records no single window, a sentence for the user; none when it does
    // or has not said yet.
    virtual std::optional<QString> windowRecordingRefusal() const { return std::nullopt; }
};

} // namespace frambolt
