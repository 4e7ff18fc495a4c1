#pragma once

#include "capture/camera/camera_recording_records.h"
#include "capture/camera/camera_source.h"
#include "capture/capture_options.h"
#include "capture/recording/recording_device_loss.h"
#include "media/encoder.h"

#include <QDateTime>
#include <QDir>
#include <QUrl>

#include <expected>
#include <functional>
#include <memory>
#include <optional>

namespace frambolt {

// Records the camera, and the microphone beside it, into "camera-<stamp>.mov", or for MP4
// into "camera-<stamp>-source.mov" that the stop copies into "camera-<stamp>.mp4" (no
// re-encoding). Pictures come from the process's camera source (H.264 at the camera's own
// size, each at the moment it arrived); the microphone is recorded as AAC. The file starts
// with the first picture, and paused spans are left out of picture and sound alike.
// A camera or microphone that goes away while recording ends nothing: the file keeps what was
// recorded, the picture holds its last frame and the sound is silent from then on, both to the
// end of the recording, and `onDeviceLost` says so. Neither is ever replaced by another device.
//
// Thread contract: main thread, except stopRecording(), which waits for the file to be
// completed and converted and so belongs on a worker thread. Pictures and sound arrive on
// threads of their own; encoding runs on the service's encode thread.
class CameraCaptureService {
public:
    explicit CameraCaptureService(std::shared_ptr<CameraSource> camera);
    ~CameraCaptureService();
    CameraCaptureService(const CameraCaptureService&) = delete;
    CameraCaptureService& operator=(const CameraCaptureService&) = delete;

    // Installed by the owner before a recording; called on the camera's or the sound server's
    // thread, once per device and recording, at most a few milliseconds after the loss.
    std::function<void(const RecordingDeviceLoss&)> onDeviceLost;

    // Makes sure the camera (and, when asked, the microphone) is open for these devices;
    // the same devices again change nothing. A microphone that was asked for but cannot be
    // opened fails the preparation: a camera file is never silently recorded without sound.
    std::expected<void, CameraCaptureServiceError>
    prepareRecording(bool includeMicrophone, const std::optional<QString>& cameraDeviceID,
                     const std::optional<QString>& microphoneDeviceID);
    std::expected<CameraRecordingStartResult, CameraCaptureServiceError>
    startRecording(const QDir& outputDirectory, VideoExportFormat exportFormat,
                   bool includeMicrophone, const std::optional<QString>& cameraDeviceID,
                   const std::optional<QString>& microphoneDeviceID);
    std::expected<void, CameraCaptureServiceError> pauseRecording();
    std::expected<void, CameraCaptureServiceError> resumeRecording();
    // The finished file in the requested container.
    std::expected<QUrl, CameraCaptureServiceError> stopRecording();
    // Releases the camera and the microphone unless a recording runs.
    void stopPreparedSession();

    bool isRecording() const;
    bool isPaused() const;
    // The moment the recording was asked to start, and the wall-clock time of the first
    // picture written (none until it is written): the camera clip's start.
    std::optional<QDateTime> requestedRecordingStartedAt() const;
    std::optional<QDateTime> recordingStartedAt() const;
    std::optional<QString> configuredCameraDeviceID() const;
    std::optional<QString> configuredMicrophoneDeviceID() const;
    CameraRecordingStats stats() const;

    struct State;

private:
    std::unique_ptr<State> m_state;
};

} // namespace frambolt
