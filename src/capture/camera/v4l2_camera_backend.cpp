/*
 * Adapts the media module's V4L2 reader to the camera backend interface. The lister names the
 * devices of a folder, and the opener turns one of them into a backend that owns its reader and
 * forwards each call to it.
 */
#include "capture/camera/v4l2_camera_backend.h"

#include "capture/devices/v4l2_camera_devices.h"
#include "media/v4l2_camera_reader.h"

namespace frambolt {

namespace {

class V4L2CameraBackend final : public CameraBackend {
public:
    explicit V4L2CameraBackend(std::unique_ptr<V4L2CameraReader> reader)
        : m_reader(std::move(reader))
    {
    }
    std::expected<CameraPicture, QString> readFrame() override
    {
        auto frame = m_reader->readFrame();
        if (!frame)
            return std::unexpected(frame.error().message);
        // The time is taken once the reader has returned the frame.
        return CameraPicture{std::move(*frame), std::chrono::steady_clock::now()};
    }
    // Comes from another thread while readFrame() may be waiting in the reader.
    void interrupt() override { m_reader->interrupt(); }
    QSize frameSize() const override { return m_reader->frameSize(); }
    double frameRate() const override { return m_reader->frameRate(); }
    YuvColours colours() const override { return m_reader->colours(); }

private:
    std::unique_ptr<V4L2CameraReader> m_reader;
};

} // namespace

CameraDeviceLister v4l2CameraLister(const QString& deviceFolder)
{
    // The folder is captured by value, as the lister outlives the argument; each call lists anew.
    return [deviceFolder] { return listV4L2Cameras(deviceFolder); };
}

CameraBackendOpener v4l2CameraOpener()
{
    return [](const CaptureDevice& device,
              CameraProfile profile) -> std::expected<std::unique_ptr<CameraBackend>, QString> {
        // The profile sets the size limit, 1920x1080 for recording; the rate limit is the same for
        // both.
        auto reader = V4L2CameraReader::open(device.uniqueID, maximumCameraFrameSize(profile),
                                             maximumCameraFrameRate);
        if (!reader)
            return std::unexpected(reader.error().message);
        return std::make_unique<V4L2CameraBackend>(std::move(*reader));
    };
}

} // namespace frambolt
