#pragma once

#include "capture/camera/camera_source.h"

#include <QImage>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

namespace frambolt {

// The camera bubble's live picture: a subscriber of the process's camera source at the
// preview profile. The source's thread drops each picture into a latest-frame slot; the
// bubble's own timer paints from it, so a slow paint only skips pictures. Opening and closing
// the camera run on a worker thread of the controller's, in the order asked; a stop raises
// the generation, and a start that completes after its stop unsubscribes at once.
//
// Status texts: none while the preview runs or before it starts, "Camera unavailable" when
// no camera opens or the camera breaks.
//
// Thread contract: main thread only, except latestFrame() (any thread).
class CameraPreviewController : public QObject {
    Q_OBJECT
public:
    explicit CameraPreviewController(std::shared_ptr<CameraSource> source,
                                     QObject* parent = nullptr);
    ~CameraPreviewController() override;

    // Stores the camera and, while active, reopens the preview on it.
    void setPreferredCameraID(const std::optional<QString>& cameraID);
    void start();
    void stop();
    bool isActive() const { return m_active; }
    const std::optional<QString>& statusText() const { return m_statusText; }

    // The newest picture and its number (0 before the first).
    QImage latestFrame(quint64* serial = nullptr) const;
    // Opens and closes still queued or running on the worker.
    int pendingDeviceWork() const { return m_pending.load(); }

signals:
    void statusTextChanged();

private:
    void setStatusText(std::optional<QString> text);
    void runOnWorker(std::function<void()> work);

    std::shared_ptr<CameraSource> m_source;
    std::optional<QString> m_preferredCameraID;
    bool m_active = false;
    std::optional<QString> m_statusText;
    std::atomic<quint64> m_generation{0};
    std::optional<int> m_ticket; // worker thread only
    mutable std::mutex m_frameMutex;
    QImage m_frame;       // guarded by m_frameMutex
    quint64 m_serial = 0; // guarded by m_frameMutex
    std::atomic<int> m_pending{0};
    QThreadPool m_worker;
};

} // namespace frambolt
