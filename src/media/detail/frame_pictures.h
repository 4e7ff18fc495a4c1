#pragma once

// The pictures a frame reader hands out of its decoded frames. Internal to the media module.

#include "core/planar_picture.h"
#include "media/detail/ffmpeg_handles.h"
#include "media/detail/recycled_images.h"
#include "media/records/media_error.h"

#include <QImage>
#include <QSize>

#include <cstddef>
#include <expected>
#include <memory>
#include <optional>

namespace frambolt::detail {

// Makes decoded frames into images of a set size (before rotation), rotated as displayed and
// drawn into memory dropped images gave back; or, when asked for and the frame allows, hands
// out the decoder's planes as they are.
//
// Thread contract: not thread-safe; one thread at a time, as its reader. The planes' images
// may be drawn on any thread.
class FramePictures {
public:
    // `planar`: 8-bit 4:2:0 frames in a known matrix, unrotated at their decoded size, come as
    // planes. `kept`: how many dropped images' memory is kept.
    FramePictures(bool planar, int rotation, QSize size, std::size_t kept);

    QSize size() const { return m_size; } // before rotation
    void setSize(QSize size) { m_size = size; }

    // The frame's planes, sharing the decoder's buffers, when it is to be handed out so.
    std::optional<PlanarPicture> planesOf(const AVFrame* frame) const;
    // The frame's ARGB32 premultiplied pixels at size(), rotated as displayed.
    std::expected<QImage, MediaError> imageOf(const AVFrame* frame);

private:
    bool m_planar = false;
    int m_rotation = 0;
    QSize m_size;
    SwsPtr m_sws;
    // The images handed out are drawn into memory that dropped ones gave back.
    std::shared_ptr<RecycledImages> m_images;
};

} // namespace frambolt::detail
