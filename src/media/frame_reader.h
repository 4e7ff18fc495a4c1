#pragma once

#include "core/media_time.h"
#include "core/planar_picture.h"
#include "media/records/media_error.h"
#include "media/media_probe.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <expected>
#include <memory>
#include <optional>

namespace frambolt {

// The pixels a second one decoder thread is given (FrameReaderOptions::pixelsPerSecondPerThread)
// by a reader that must keep up with real time: one thread decodes a 1080p30 stream several times
// faster than that. Each frame thread beyond a stream's need holds decoded pictures of its own
// (about 12 MB for a 1440p HEVC stream) and takes processor time without making a picture come
// any sooner, and automatic threads start one for each processor of the machine.
inline constexpr double kRealTimeDecoderThreadPixelsPerSecond = 1920.0 * 1080.0 * 30.0;

struct FrameReaderOptions {
    QSize maximumSize; // empty = the displayed size; else fit inside, aspect kept
    int threads = 0;   // decoder threads, 0 = automatic
    // With automatic threads, at most this many of the stream's pixels a second for each
    // decoder thread: a stream of no more gets one thread, one of twice as many two, and so
    // on, up to what automatic would start. 0 = no such limit.
    double pixelsPerSecondPerThread = 0;
    // How many dropped pictures' memory is kept to draw later frames into. A caller that holds
    // several frames at once (a pipeline) keeps about as many, else each frame after a burst of
    // drops is drawn into fresh memory.
    int keptPictures = 3;
    // Frames of an 8-bit 4:2:0 stream in a known matrix, shown unrotated at their decoded
    // size, are handed out as the decoder's planes (VideoFrame::planes) for a drawing that
    // works in planes; their pixels are made only when asked for. Other frames come as images.
    bool planarPictures = false;
};

struct VideoFrame {
    QImage image;       // Format_ARGB32_Premultiplied, rotated as displayed; null with planes
    MediaTime time;     // presentation time from the start of the file
    MediaTime duration; // until the next frame (or the frame's own duration)
    std::optional<PlanarPicture> planes; // see FrameReaderOptions::planarPictures
};

// The decoder threads `options` ask for a video stream of `info` on a machine of `processors`:
// options.threads when set, else as pixelsPerSecondPerThread gives (0, automatic, when that
// reaches `processors`, or when the stream's rate or size is unknown).
int decoderThreadsFor(const FrameReaderOptions& options, const MediaInfo& info, int processors);

// Decodes the first video stream of a file.
//
// frameAt() is exact: it returns the frame that is showing at the given time (the last one
// whose presentation time is not after it), by seeking to the key frame before it and
// decoding forward; a time before the first frame gives the first frame and a time past the
// end gives the last frame. nextFrame() reads on from the last returned frame.
//
// Thread contract: not thread-safe; one thread at a time (it may move between threads).
class FrameReader {
public:
    static std::expected<std::unique_ptr<FrameReader>, MediaError>
    open(const QString& path, const FrameReaderOptions& options = {});
    ~FrameReader();
    FrameReader(const FrameReader&) = delete;
    FrameReader& operator=(const FrameReader&) = delete;

    std::expected<VideoFrame, MediaError> frameAt(MediaTime time);
    // frameAt() for a first picture on screen: a frame close after a key frame is decoded
    // without frame threads, which would hold it back until several packets are in. Reading
    // on afterwards goes back to frame threads, decoding again from that key frame.
    std::expected<VideoFrame, MediaError> posterFrameAt(MediaTime time);

    // The frame after the last returned one (the first frame after opening); nullopt at the
    // end of the stream.
    std::expected<std::optional<VideoFrame>, MediaError> nextFrame();

    const MediaInfo& info() const;
    QSize outputSize() const; // size of the images handed out
    // The images of the frames returned from now on are `size` exactly (as displayed; a size
    // of another aspect stretches the picture), or the size the options give when `size` is
    // empty. The scaler is made again for a new size, so a caller changes it seldom.
    void setOutputSize(QSize size);

    struct State;

private:
    explicit FrameReader(std::unique_ptr<State> state);
    std::unique_ptr<State> m_state;
};

// The size that fits `size` inside `maximum` keeping its aspect (never enlarged; an empty
// maximum leaves it as is). Sides are at least 1.
QSize fitWithin(QSize size, QSize maximum);

} // namespace frambolt
