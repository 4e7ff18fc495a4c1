#pragma once

#include "capture/camera/camera_backend.h"

#include <QDateTime>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

namespace frambolt {

// One camera picture as the source hands it out.
struct CameraFrame {
    PlanarPicture picture;                            // YUV 4:2:0, in the camera's colours
    std::chrono::steady_clock::time_point capturedAt; // the moment the picture shows
    QDateTime capturedAtWall;                         // the same moment on the wall clock (UTC)

    // The picture as 32-bit BGRA pixels (QImage::Format_RGB32), fitted within `within` when
    // given: every pixel converted costs, so a preview asks for no more than it shows. Null
    // without a picture.
    QImage image(QSize within = {}) const;
};

struct CameraSourceError {
    enum class Code {
        cameraUnavailable, // no camera is attached
        openFailed,        // every camera tried failed; `message` is the last one's reason
    };
    Code code = Code::cameraUnavailable;
    QString message;

    QString description() const
    {
        return code == Code::cameraUnavailable ? QStringLiteral("No camera device is available.")
                                               : message;
    }
    bool operator==(const CameraSourceError&) const = default;
};

// The process's one reader of the camera. A V4L2 camera streams to one client only, so the
// recording bar's preview, the camera recorder and the editor all subscribe here and get the
// same pictures. The camera is opened for the first subscriber and closed after the last
// one left; a subscriber asking for a larger profile, or for another attached camera,
// reopens it (the others follow, with a short gap).
//
// Thread contract: subscribe and unsubscribe on any thread, one at a time (they are
// serialised); they block while the camera opens or closes and must not be called from a
// frame callback. Frame and failure callbacks run on the source's reading thread, one at a
// time, and should return quickly; after unsubscribe() returns none of that subscriber's
// callbacks runs.
class CameraSource {
public:
    struct Subscriber {
        std::function<void(const CameraFrame&)> onFrame;
        std::function<void(const QString&)> onFailure; // the camera broke; reading ended
    };

    CameraSource(CameraDeviceLister lister, CameraBackendOpener opener);
    ~CameraSource();
    CameraSource(const CameraSource&) = delete;
    CameraSource& operator=(const CameraSource&) = delete;

    // Starts or keeps the camera running for a new subscriber and returns its ticket. The
    // camera is the preferred one while attached (kept when none is preferred), else the
    // default one, else any other that opens.
    std::expected<int, CameraSourceError> subscribe(const std::optional<QString>& preferredID,
                                                    CameraProfile profile, Subscriber subscriber);
    void unsubscribe(int ticket);

    std::optional<CaptureDevice> activeDevice() const;
    QSize frameSize() const; // empty while closed
    double frameRate() const;
    YuvColours pictureColours() const;
    bool isRunning() const;

private:
    struct Entry {
        CameraProfile profile;
        Subscriber subscriber;
    };

    std::expected<void, CameraSourceError> open(const std::optional<QString>& preferredID,
                                                CameraProfile profile);
    void close();
    void readLoop(CameraBackend& backend);

    CameraDeviceLister m_lister;
    CameraBackendOpener m_opener;

    std::mutex m_controlMutex; // serialises subscribe/unsubscribe (opening and closing)
    mutable std::mutex m_mutex;
    std::map<int, Entry> m_subscribers;       // guarded by m_mutex
    int m_nextTicket = 1;                     // guarded by m_mutex
    std::unique_ptr<CameraBackend> m_backend; // replaced under m_controlMutex
    std::optional<CaptureDevice> m_device;    // guarded by m_mutex
    std::optional<CameraProfile> m_profile;   // guarded by m_mutex
    QSize m_frameSize;                        // guarded by m_mutex
    double m_frameRate = 0;                   // guarded by m_mutex
    YuvColours m_colours;                     // guarded by m_mutex
    bool m_closing = false;                   // guarded by m_mutex
    std::thread m_thread;
};

// A source over the system's V4L2 cameras. The application makes one and hands it to every
// reader (the bar's preview, the recorder, the editors' lane recordings).
std::shared_ptr<CameraSource> makeSystemCameraSource();

} // namespace frambolt
