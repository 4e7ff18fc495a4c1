#pragma once

// The camera recorder as the recording flow calls it, with an inert default that has no
// camera.
//
// Thread contract: calls marked "worker" block and are made on a worker thread, one at a time
// per service; every other call is made on the main thread.

#include "app/model/services/capture_step.h"
#include "app/model/services/app_service.h"
#include "capture/capture_options.h"
#include "capture/recording/recording_device_loss.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace frambolt {

// The camera recorder (the microphone is recorded with it when asked).
class CameraRecorder : public AppService {
public:
    QString name() const override { return QStringLiteral("CameraCaptureService"); }
    bool isInert() const override { return true; }

    // The running camera recording lost its camera or its microphone and goes on without it
    // (main thread).
    std::function<void(const RecordingDeviceLoss&)> onRecordingDeviceLost;

    // Worker: opens the camera (and microphone) for these devices.
    virtual CaptureStep<void> prepareRecording(bool includeMicrophone,
                                               const std::optional<QString>& cameraDeviceID,
                                               const std::optional<QString>& microphoneDeviceID)
    {
        Q_UNUSED(includeMicrophone);
        Q_UNUSED(cameraDeviceID);
        Q_UNUSED(microphoneDeviceID);
        return std::unexpected(
            CaptureStepError::failed(QStringLiteral("No camera device is available.")));
    }
    virtual CaptureStep<CameraRecordingStartResult>
    startRecording(const QString& outputDirectory, VideoExportFormat format, bool includeMicrophone,
                   const std::optional<QString>& cameraDeviceID,
                   const std::optional<QString>& microphoneDeviceID)
    {
        Q_UNUSED(outputDirectory);
        Q_UNUSED(format);
        Q_UNUSED(includeMicrophone);
        Q_UNUSED(cameraDeviceID);
        Q_UNUSED(microphoneDeviceID);
        return std::unexpected(
            CaptureStepError::failed(QStringLiteral("No camera device is available.")));
    }
    virtual bool isRecording() const { return false; }
    virtual bool isPaused() const { return false; }
    virtual CaptureStep<void> pauseRecording() { return notActive(); }
    virtual CaptureStep<void> resumeRecording() { return notActive(); }
    // Worker: the finished camera file.
    virtual CaptureStep<QUrl> stopRecording()
    {
        return std::unexpected(
            CaptureStepError::failed(QStringLiteral("Camera recording is not active.")));
    }

protected:
    static CaptureStep<void> notActive()
    {
        return std::unexpected(
            CaptureStepError::failed(QStringLiteral("Camera recording is not active.")));
    }
};

} // namespace frambolt
