#pragma once

#include "core/planar_picture.h"
#include "media/records/media_error.h"

#include <QSize>
#include <QString>

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <vector>

namespace frambolt {

// How a camera can deliver its picture: a size at a frame rate in one of the two formats
// every V4L2 camera offers (motion JPEG, or packed 4:2:2 YUYV).
struct CameraMode {
    enum class PixelFormat { mjpeg, yuyv };
    PixelFormat pixelFormat = PixelFormat::mjpeg;
    QSize size;
    double frameRate = 30;

    bool operator==(const CameraMode&) const = default;
};

// The mode to open for a picture of at most `maxSize` at `maxFrameRate`: among the modes
// that fit, those reaching full motion (the limit, or 24 fps when the limit is higher) come
// first, then the largest picture, then the higher rate, then motion JPEG (less data on the
// bus). A mode faster than the limit counts at the limit and is opened at it. None when no
// mode fits.
std::optional<CameraMode> chooseCameraMode(const std::vector<CameraMode>& modes, QSize maxSize,
                                           double maxFrameRate);

// The sentence for a failure to open a camera node with the system error `errorNumber`:
// "Camera permission denied" when the user may not open it, "No camera device is
// available." when it is gone, a busy or generic sentence otherwise.
QString cameraOpenErrorText(int errorNumber);

// The MJPEG and YUYV modes a V4L2 capture node reports; empty when it cannot be asked.
std::vector<CameraMode> listCameraModes(const QString& nodePath);

// Reads a V4L2 camera through FFmpeg's "v4l2" input, decodes each frame and hands it out in
// YUV 4:2:0 planes of the camera's colours (an encoder takes them without converting; the
// picture's `image` gives its 32-bit pixels to whatever shows it).
//
// Thread contract: one thread reads; interrupt() may be called from any thread.
class V4L2CameraReader {
public:
    // Opens the node in the mode chooseCameraMode picks for the limits (the driver's own
    // mode when it lists none).
    static std::expected<std::unique_ptr<V4L2CameraReader>, MediaError>
    open(const QString& nodePath, QSize maxSize, double maxFrameRate = 30);
    ~V4L2CameraReader();
    V4L2CameraReader(const V4L2CameraReader&) = delete;
    V4L2CameraReader& operator=(const V4L2CameraReader&) = delete;

    // Blocks until the next frame has been captured and decoded. A frame the decoder
    // rejects is skipped; after interrupt() the call fails with `cancelled`.
    std::expected<PlanarPicture, MediaError> readFrame();
    // Makes a blocked or later readFrame() return at once.
    void interrupt();

    QSize frameSize() const;
    double frameRate() const;
    YuvColours colours() const;

    struct State;

private:
    explicit V4L2CameraReader(std::unique_ptr<State> state);
    std::unique_ptr<State> m_state;
};

} // namespace frambolt
