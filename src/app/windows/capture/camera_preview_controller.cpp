/*
 * Keeps a camera subscription in step with start() and stop() by queuing the opens and closes on a
 * single worker thread. Both calls raise the generation on the main thread, and queued work
 * compares it with its own number before it opens, keeps or reports anything. Pictures reach
 * latestFrame() through a slot under a mutex, while status changes are handed back to the
 * controller's thread.
 */
#include "app/windows/capture/camera_preview_controller.h"

#include "core/main_thread_check.h"
#include "core/thread_hand_off.h"

namespace frambolt {

namespace {

const QString kCameraUnavailable = QStringLiteral("Camera unavailable");

} // namespace

CameraPreviewController::CameraPreviewController(std::shared_ptr<CameraSource> source,
                                                 QObject* parent)
    : QObject(parent), m_source(std::move(source))
{
    // One thread keeps the work in order and confines m_ticket to it; an expiry of -1 keeps that
    // thread alive between tasks.
    m_worker.setMaxThreadCount(1);
    m_worker.setExpiryTimeout(-1);
}

CameraPreviewController::~CameraPreviewController()
{
    stop();
    // Queued work uses this object, so it has to finish before the members go.
    m_worker.waitForDone();
}

void CameraPreviewController::runOnWorker(std::function<void()> work)
{
    ++m_pending;
    startOnPool(m_worker, [this, work = std::move(work)] {
        work();
        --m_pending;
    });
}

void CameraPreviewController::setPreferredCameraID(const std::optional<QString>& cameraID)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_preferredCameraID = cameraID;
    if (m_active)
        start();
}

void CameraPreviewController::start()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_active = true;
    const quint64 generation = ++m_generation;
    runOnWorker([this, generation, cameraID = m_preferredCameraID] {
        // An earlier subscription is given back even when this start is already outdated. For
        // example, start() takes generation 1 and stop() raises it to 2: the queued open sees 2,
        // not 1, and returns.
        if (m_ticket) {
            m_source->unsubscribe(*m_ticket);
            m_ticket.reset();
        }
        if (m_generation.load() != generation)
            return;
        CameraSource::Subscriber subscriber;
        subscriber.onFrame = [this](const CameraFrame& frame) {
            // At most the size the preview opens the camera for, also while a recording has
            // it open larger.
            QImage image = frame.image(maximumCameraFrameSize(CameraProfile::preview));
            // The conversion above runs outside the lock, so a reader waits only for a move.
            std::lock_guard lock(m_frameMutex);
            m_frame = std::move(image);
            ++m_serial;
        };
        subscriber.onFailure = [this, generation](const QString&) {
            invokeOnThreadOf(this, [this, generation] {
                // Compared again here, as a stop may come between the failure and this call.
                if (m_generation.load() == generation)
                    setStatusText(kCameraUnavailable);
            });
        };
        auto ticket = m_source->subscribe(cameraID, CameraProfile::preview, subscriber);
        if (ticket && m_generation.load() != generation) {
            // Stopped while the camera was opening: give it back at once.
            m_source->unsubscribe(*ticket);
            return;
        }
        if (ticket)
            m_ticket = *ticket;
        const bool opened = ticket.has_value();
        invokeOnThreadOf(this, [this, generation, opened] {
            if (m_generation.load() == generation)
                setStatusText(opened ? std::nullopt : std::optional(kCameraUnavailable));
        });
    });
}

void CameraPreviewController::stop()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_active = false;
    ++m_generation;
    runOnWorker([this] {
        if (m_ticket) {
            m_source->unsubscribe(*m_ticket);
            m_ticket.reset();
        }
        std::lock_guard lock(m_frameMutex);
        // m_serial is kept, so numbers go on rising over a restart.
        m_frame = QImage();
    });
}

QImage CameraPreviewController::latestFrame(quint64* serial) const
{
    std::lock_guard lock(m_frameMutex);
    if (serial)
        *serial = m_serial;
    return m_frame;
}

void CameraPreviewController::setStatusText(std::optional<QString> text)
{
    if (m_statusText == text)
        return;
    m_statusText = std::move(text);
    emit statusTextChanged();
}

} // namespace frambolt
