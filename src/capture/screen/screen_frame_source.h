#pragma once

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

#include <chrono>
#include <expected>
#include <memory>

namespace frambolt {

// Where a screen capture stream takes its pictures from: the X server (a root rectangle or a
// window) or a desktop's screen-cast stream (PipeWire). The stream asks for one picture per
// frame slot of its own clock, whatever the source's own pace.
//
// Thread contract: grab() and isGone() on the stream's grab thread (and its caller's thread
// before the capture starts); makeBuffer() on the frame pool's thread too.
class ScreenFrameSource {
public:
    virtual ~ScreenFrameSource() = default;

    // The picture now, in `reuse` when it fits; `pixelsReadAt`, when given, is set to when the
    // pixels were read where the source knows it better than the caller.
    virtual std::expected<QImage, QString>
    grab(QImage reuse, std::chrono::steady_clock::time_point* pixelsReadAt) = 0;
    // Whether the source is gone for good (the recorded window closed, the desktop stopped
    // sharing): a failed grab then ends the stream.
    virtual bool isGone() const = 0;
    // A frame buffer of `size` to grab into (memory the source fills fastest).
    virtual QImage makeBuffer(QSize size) const = 0;
};

// A stream of pictures the owner opened for a recording (a desktop's screen cast) and where its
// pictures lie on the desktop (pixels, root space: y grows downward).
struct OpenedScreenStream {
    std::shared_ptr<ScreenFrameSource> pictures;
    QRect frame;
    // Where screen space starts (root space): the bottom edge of the monitor the frame lies on.
    double referenceHeight = 0;
};

} // namespace frambolt
