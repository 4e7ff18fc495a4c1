#pragma once

// YUV 4:2:0 pictures (core/planar_picture.h) that a source fills itself, one a frame, and the
// 32-bit pixels of such a picture for whatever shows it.

#include "core/planar_picture.h"

#include <QColor>
#include <QImage>
#include <QRect>
#include <QSize>

#include <memory>
#include <optional>

namespace frambolt {

// A picture to fill before it is handed on: `target` views the planes that `picture` shares.
struct WritablePlanarPicture {
    PlanarTarget target;
    PlanarPicture picture;
};

// Pictures of one size and colours on memory that released pictures gave back, so that a
// source handing out a picture a frame fills memory already in use instead of fresh memory
// that the system clears page by page. Each picture's `image` makes its 32-bit pixels
// (planarPictureImage).
//
// Thread contract: take() on one thread at a time; the pictures may be passed to and released
// on any thread, also after the pool is gone.
class PlanarPicturePool {
public:
    PlanarPicturePool(QSize size, YuvColours colours);
    ~PlanarPicturePool();
    PlanarPicturePool(const PlanarPicturePool&) = delete;
    PlanarPicturePool& operator=(const PlanarPicturePool&) = delete;

    // A picture whose planes hold what an earlier picture left; none when memory runs out.
    std::optional<WritablePlanarPicture> take();

    QSize size() const { return m_size; }
    YuvColours colours() const { return m_colours; }

    struct Memory;

private:
    QSize m_size;
    YuvColours m_colours;
    std::shared_ptr<Memory> m_memory;
};

// `picture` as 32-bit pixels (QImage::Format_RGB32), scaled to `size` (its own when empty);
// null when memory runs out.
QImage planarPictureImage(const PlanarPicture& picture, QSize size = {});

// Fills `area` of `target` (within the picture) with `colour` in the target's colours; the
// chroma of a 2×2 block that the area only partly covers takes the colour too.
void fillPlanarRect(const PlanarTarget& target, QRect area, QColor colour);

} // namespace frambolt
