/*
 * Shares one camera among its subscribers through a single reading thread. Subscribing opens or
 * reopens the backend when needed, readLoop() hands each picture to the registered callbacks, and
 * the last unsubscribe closes it. m_controlMutex covers whole open and close sequences, while
 * m_mutex covers the state the reading thread also touches. The control mutex is taken first, and
 * m_mutex must be free while the thread is joined. Callbacks run with m_mutex held, so they must
 * not call the getters, which lock it too.
 */
#include "capture/camera/camera_source.h"

#include "capture/devices/capture_device_resolver.h"
#include "capture/camera/v4l2_camera_backend.h"
#include "core/real_time_thread_priority.h"
#include "media/frame_reader.h"
#include "media/planar_picture_pool.h"

#include <pthread.h>

namespace frambolt {

QSize maximumCameraFrameSize(CameraProfile profile)
{
    return profile == CameraProfile::recording ? QSize(1920, 1080) : QSize(640, 480);
}

QImage CameraFrame::image(QSize within) const
{
    // An empty size would leave nothing to scale, so the result is a null QImage.
    if (picture.size.isEmpty())
        return {};
    return planarPictureImage(picture, fitWithin(picture.size, within));
}

CameraSource::CameraSource(CameraDeviceLister lister, CameraBackendOpener opener)
    : m_lister(std::move(lister)), m_opener(std::move(opener))
{
}

CameraSource::~CameraSource()
{
    // close() expects this lock. It joins the reading thread, so the last reference must not be
    // dropped inside a callback.
    std::lock_guard control(m_controlMutex);
    close();
}

std::shared_ptr<CameraSource> makeSystemCameraSource()
{
    return std::make_shared<CameraSource>(v4l2CameraLister(), v4l2CameraOpener());
}

std::expected<int, CameraSourceError>
CameraSource::subscribe(const std::optional<QString>& preferredID, CameraProfile profile,
                        Subscriber subscriber)
{
    std::lock_guard control(m_controlMutex);
    std::optional<CaptureDevice> device;
    std::optional<CameraProfile> current;
    {
        // The reading thread clears m_device when a read fails, so both values are copied under
        // the lock.
        std::lock_guard lock(m_mutex);
        device = m_device;
        current = m_profile;
    }
    // A running recording profile also serves a smaller request; only the step up to recording
    // reopens the camera.
    bool reopen =
        !m_backend || !device || (profile == CameraProfile::recording && current != profile);
    if (!reopen && preferredID && device && *preferredID != device->uniqueID) {
        // Another camera was chosen: switch when it is attached, else keep this one.
        for (const CaptureDevice& attached : m_lister())
            reopen = reopen || attached.uniqueID == *preferredID;
    }
    if (reopen) {
        // A switch of camera keeps the recording profile, so a running recording does not fall to
        // 640x480.
        const CameraProfile wanted =
            current == CameraProfile::recording ? CameraProfile::recording : profile;
        const std::optional<QString> preferred =
            preferredID ? preferredID : (device ? std::optional(device->uniqueID) : std::nullopt);
        if (auto opened = open(preferred, wanted); !opened) {
            // Whoever was watching keeps the camera it had, if it can still be opened.
            if (device)
                (void)open(device->uniqueID, current.value_or(wanted));
            return std::unexpected(opened.error());
        }
    }
    // Registered only after a successful open, so a failed call leaves no entry behind. Tickets
    // count up from 1 and are not reused.
    std::lock_guard lock(m_mutex);
    const int ticket = m_nextTicket++;
    m_subscribers.emplace(ticket, Entry{profile, std::move(subscriber)});
    return ticket;
}

void CameraSource::unsubscribe(int ticket)
{
    std::lock_guard control(m_controlMutex);
    bool empty = false;
    {
        // Waits for a callback in progress, which is why none runs once this method returns.
        std::lock_guard lock(m_mutex);
        m_subscribers.erase(ticket);
        empty = m_subscribers.empty();
    }
    // Called after m_mutex is released: close() locks it again and joins a thread that may be
    // waiting for it.
    if (empty)
        close();
}

std::expected<void, CameraSourceError> CameraSource::open(const std::optional<QString>& preferredID,
                                                          CameraProfile profile)
{
    // The old stream must end first: the device may be the same one, and assigning to a joinable
    // std::thread terminates the process.
    close();
    const auto candidates = CaptureDeviceResolver::inputCandidates(preferredID, m_lister());
    const std::function<std::expected<std::unique_ptr<CameraBackend>, QString>(
        const CaptureDevice&)>
        openOne = [&](const CaptureDevice& device) { return m_opener(device, profile); };
    auto opened = CaptureDeviceResolver::openFirstInput(candidates, openOne);
    if (!opened)
        return std::unexpected(
            CameraSourceError{CameraSourceError::Code::openFailed, opened.error()});
    // Success without a device means there was none to open, which is a different error from a
    // failed open.
    if (!*opened)
        return std::unexpected(CameraSourceError{CameraSourceError::Code::cameraUnavailable, {}});
    m_backend = std::move((*opened)->input);
    {
        std::lock_guard lock(m_mutex);
        m_device = (*opened)->device;
        m_profile = profile;
        m_frameSize = m_backend->frameSize();
        m_frameRate = m_backend->frameRate();
        m_colours = m_backend->colours();
    }
    // The thread borrows the backend by reference; close() joins it before destroying the backend.
    m_thread = std::thread([this, backend = m_backend.get()] { readLoop(*backend); });
    return {};
}

void CameraSource::close()
{
    if (!m_backend)
        return;
    {
        // Set before the interrupt, so that readLoop() takes the failed read for a close and does
        // not call onFailure.
        std::lock_guard lock(m_mutex);
        m_closing = true;
    }
    m_backend->interrupt();
    if (m_thread.joinable())
        m_thread.join();
    m_backend.reset();
    std::lock_guard lock(m_mutex);
    m_closing = false;
    m_device.reset();
    m_profile.reset();
    m_frameSize = QSize();
    m_frameRate = 0;
}

void CameraSource::readLoop(CameraBackend& backend)
{
    // A camera delivers its frames at its own pace and drops those nobody read in time.
    raiseCurrentThreadForRealTimeWork();
    pthread_setname_np(pthread_self(), "camera-source");
    while (true) {
        // Read without the lock, so getters and subscribers are not held up while waiting for a
        // frame.
        auto picture = backend.readFrame();
        std::lock_guard lock(m_mutex);
        if (!picture) {
            // An interrupted read ends quietly: the source is being closed.
            if (m_closing)
                return;
            for (auto& [ticket, entry] : m_subscribers)
                if (entry.subscriber.onFailure)
                    entry.subscriber.onFailure(picture.error());
            // The backend and the finished thread stay until the next close(); subscribers stay
            // registered and get frames again after a reopen.
            m_device.reset(); // the next subscriber opens a camera afresh
            return;
        }
        // The steady clock has no date, so the picture's age is taken off the wall clock: 40 ms
        // old at 12:00:00.100 gives 12:00:00.060.
        const auto sinceCaptured = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - picture->capturedAt);
        const CameraFrame frame{std::move(picture->picture), picture->capturedAt,
                                QDateTime::currentDateTimeUtc().addMSecs(-sinceCaptured.count())};
        for (auto& [ticket, entry] : m_subscribers)
            if (entry.subscriber.onFrame)
                entry.subscriber.onFrame(frame);
    }
}

std::optional<CaptureDevice> CameraSource::activeDevice() const
{
    std::lock_guard lock(m_mutex);
    return m_device;
}

QSize CameraSource::frameSize() const
{
    std::lock_guard lock(m_mutex);
    return m_frameSize;
}

double CameraSource::frameRate() const
{
    std::lock_guard lock(m_mutex);
    return m_frameRate;
}

// close() does not reset the colours, so the last camera's remain readable.
YuvColours CameraSource::pictureColours() const
{
    std::lock_guard lock(m_mutex);
    return m_colours;
}

// False after a failed read too, even while subscribers are still registered.
bool CameraSource::isRunning() const
{
    std::lock_guard lock(m_mutex);
    return m_device.has_value();
}

} // namespace frambolt
