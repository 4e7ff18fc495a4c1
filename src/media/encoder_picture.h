#pragma once

#include "core/planar_picture.h"
#include "media/records/media_error.h"

#include <QImage>
#include <QSize>

#include <expected>
#include <memory>

struct AVFrame;

namespace frambolt {

struct VideoEncoderSettings;

// The size an encoder uses for `requested`: each side rounded down to even, at least 2.
QSize evenEncoderSize(QSize requested);

// A video frame already in the picture layout a video encoder takes: YUV 4:2:0 at the
// encoder's size, in its colours and range. Converting is the costly part of appending a
// frame, so callers that produce frames on several threads convert there and hand the
// encoder ready pictures. Copies share the pixels.
class EncoderPicture {
public:
    EncoderPicture() = default;

    bool isNull() const { return !m_frame; }
    QSize size() const;

private:
    friend class EncoderPictureConverter;
    friend class Encoder;
    explicit EncoderPicture(std::shared_ptr<const AVFrame> frame) : m_frame(std::move(frame)) {}
    std::shared_ptr<const AVFrame> m_frame;
};

// Converts QImages (32-bit, alpha ignored: premultiplied pixels show over black) to the
// pictures of an encoder opened with the same video settings, scaling them to its size when
// they differ; chroma is the mean of each 2×2 block. The result is the same as the encoder's
// own conversion of that image.
// Picture memory is recycled once every picture that used it is gone.
//
// Thread contract: not thread-safe; one converter per thread. The pictures it makes may be
// passed to and released on any thread, also after the converter is gone.
class EncoderPictureConverter {
public:
    // `threads` > 1 scales each frame that needs scaling in horizontal slices on that many
    // threads.
    explicit EncoderPictureConverter(const VideoEncoderSettings& settings, int threads = 1);
    ~EncoderPictureConverter();
    EncoderPictureConverter(const EncoderPictureConverter&) = delete;
    EncoderPictureConverter& operator=(const EncoderPictureConverter&) = delete;

    std::expected<EncoderPicture, MediaError> convert(const QImage& image);
    // The same for a picture in YUV 4:2:0 planes. One of the encoder's size and colours is
    // taken as it is, its planes shared (the encoder copies what it needs as it takes it);
    // another goes through its 32-bit pixels.
    std::expected<EncoderPicture, MediaError> convert(const PlanarPicture& picture);

    // A picture of the encoder's size to draw into instead: `target` views its planes (in
    // the converter's colours), to be written before `picture` is handed on.
    struct DrawablePicture {
        EncoderPicture picture;
        PlanarTarget target;
    };
    std::expected<DrawablePicture, MediaError> drawablePicture();
    // Lays `overlay` (ARGB32 premultiplied, of the picture's size) over `target`'s planes
    // within `area` (widened to whole 2×2 blocks), source over.
    void layOverlay(const PlanarTarget& target, const QImage& overlay, QRect area) const;

    QSize pictureSize() const;

    struct State;

private:
    std::unique_ptr<State> m_state;
};

} // namespace frambolt
