#pragma once

#include "capture/camera/camera_recording_records.h"
#include "capture/camera/camera_source.h"

#include <QString>

#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <optional>

namespace frambolt {

class PulseAudioRecordStream;

// The camera and the microphone a camera recording records from, kept open between
// recordings: a subscription to the shared camera source for the recording's profile and,
// when asked, a record stream of the microphone.
//
// Thread contract: main thread. The handlers it is given run on the camera source's and the
// sound server's threads, from the open on until close() (or closeMicrophone() for the
// microphone's) returns.
class CameraRecordingDevices {
public:
    struct Handlers {
        std::function<void(const CameraFrame&)> frameArrived;
        std::function<void(const QString&)> cameraLost;
        std::function<void(const float* samples, int frames,
                           std::chrono::steady_clock::time_point capturedAt)>
            samplesArrived;
        std::function<void(const QString&)> microphoneLost;
    };

    // Sound as the microphone is recorded: mono at 48 kHz.
    static constexpr int audioRate = 48000;
    static constexpr int audioChannels = 1;

    CameraRecordingDevices(std::shared_ptr<CameraSource> camera, Handlers handlers);
    ~CameraRecordingDevices();
    CameraRecordingDevices(const CameraRecordingDevices&) = delete;
    CameraRecordingDevices& operator=(const CameraRecordingDevices&) = delete;

    // Whether what is open serves a preparation for these devices: the camera still runs and
    // the same devices (none: whichever is open) with the same microphone choice are asked for.
    bool serves(bool includeMicrophone, const std::optional<QString>& cameraDeviceID,
                const std::optional<QString>& microphoneDeviceID) const;
    // Closes the microphone; the devices count as not open until the next open().
    void closeMicrophone();
    // Subscribes to the camera (in place of an earlier subscription) and opens the microphone
    // when asked. A microphone asked for that cannot be opened fails it.
    std::expected<void, CameraCaptureServiceError>
    open(bool includeMicrophone, const std::optional<QString>& cameraDeviceID,
         const std::optional<QString>& microphoneDeviceID);
    // Closes the microphone and leaves the camera.
    void close();

    CameraSource& camera() const { return *m_camera; }
    bool hasMicrophone() const { return m_microphone != nullptr; }
    std::optional<QString> cameraDeviceID() const { return m_cameraDeviceID; }
    std::optional<QString> microphoneDeviceID() const { return m_microphoneDeviceID; }

private:
    void leaveCamera();

    std::shared_ptr<CameraSource> m_camera;
    Handlers m_handlers;
    bool m_open = false;
    bool m_includeMicrophone = false;
    std::optional<QString> m_cameraDeviceID;
    std::optional<QString> m_microphoneDeviceID;
    std::optional<int> m_cameraTicket;
    std::unique_ptr<PulseAudioRecordStream> m_microphone;
};

} // namespace frambolt
