/*
 * Holds one camera subscription and at most one microphone stream, and remembers which devices
 * they ended up on so that a later request can be compared with them. m_open goes false at the
 * start of open() and true only at its end, so after a failure serves() answers no until an open()
 * succeeds. Closing the microphone alone also clears it but keeps the camera subscription.
 */
#include "capture/camera/camera_recording_devices.h"

#include "capture/audio/pulse_audio_record_stream.h"

namespace frambolt {

namespace {
using CameraError = CameraCaptureServiceError;
}

CameraRecordingDevices::CameraRecordingDevices(std::shared_ptr<CameraSource> camera,
                                               Handlers handlers)
    : m_camera(std::move(camera)), m_handlers(std::move(handlers))
{
}

CameraRecordingDevices::~CameraRecordingDevices()
{
    close();
}

bool CameraRecordingDevices::serves(bool includeMicrophone,
                                    const std::optional<QString>& cameraDeviceID,
                                    const std::optional<QString>& microphoneDeviceID) const
{
    // An ID left out matches whichever device is open: with microphone A open, asking for a
    // microphone without naming one is served, asking for B is not. The microphone ID is ignored
    // when no microphone is wanted.
    return m_open && m_camera->isRunning() && m_includeMicrophone == includeMicrophone &&
           m_cameraDeviceID && (!cameraDeviceID || *cameraDeviceID == *m_cameraDeviceID) &&
           (!(includeMicrophone && microphoneDeviceID) ||
            m_microphoneDeviceID == microphoneDeviceID);
}

void CameraRecordingDevices::closeMicrophone()
{
    m_open = false;
    m_microphone.reset();
}

std::expected<void, CameraCaptureServiceError>
CameraRecordingDevices::open(bool includeMicrophone, const std::optional<QString>& cameraDeviceID,
                             const std::optional<QString>& microphoneDeviceID)
{
    m_open = false;
    CameraSource::Subscriber subscriber{m_handlers.frameArrived, m_handlers.cameraLost};
    // Subscribing before the earlier subscription is left keeps this object subscribed throughout
    // a switch. If it fails, the earlier one is given up too.
    auto ticket = m_camera->subscribe(cameraDeviceID, CameraProfile::recording, subscriber);
    if (!ticket) {
        leaveCamera();
        return std::unexpected(
            ticket.error().code == CameraSourceError::Code::cameraUnavailable
                ? CameraError::of(CameraError::Code::cameraUnavailable)
                : CameraError::of(CameraError::Code::deviceFailed, ticket.error().message));
    }
    leaveCamera();
    m_cameraTicket = *ticket;

    std::optional<QString> microphoneID;
    if (includeMicrophone) {
        auto opened = PulseAudioRecordStream::openMicrophone(
            microphoneDeviceID, audioRate, audioChannels, m_handlers.samplesArrived,
            m_handlers.microphoneLost);
        // A failed outer result means opening went wrong; an empty inner one means there was no
        // microphone to open.
        if (!opened || !*opened) {
            leaveCamera();
            return std::unexpected(
                opened ? CameraError::of(CameraError::Code::microphoneUnavailable)
                       : CameraError::of(CameraError::Code::deviceFailed,
                                         QStringLiteral("The microphone could not be opened: %1")
                                             .arg(opened.error())));
        }
        m_microphone = std::move((*opened)->input);
        microphoneID = (*opened)->device.uniqueID;
    }
    m_includeMicrophone = includeMicrophone;
    const auto device = m_camera->activeDevice();
    m_cameraDeviceID = device ? std::optional(device->uniqueID) : cameraDeviceID;
    m_microphoneDeviceID = microphoneID;
    m_open = true;
    return {};
}

void CameraRecordingDevices::close()
{
    m_microphone.reset();
    leaveCamera();
    m_open = false;
}

void CameraRecordingDevices::leaveCamera()
{
    if (m_cameraTicket)
        m_camera->unsubscribe(*m_cameraTicket);
    // Clearing the ticket lets the destructor follow close() without unsubscribing twice.
    m_cameraTicket.reset();
}

} // namespace frambolt
