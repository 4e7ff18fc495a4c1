#pragma once

// Whole-frame pictures kept after they were handed out, so that a renderer drawing frame
// after frame draws into memory it already has instead of fresh pages the system must hand
// out and clear for every frame. A picture is drawn into again only once nobody else holds
// it (the receiver has let the frame go).
//
// Thread contract: a pool belongs to one thread. The pictures it keeps may be held and let go
// on any thread.

#include <QImage>
#include <QSize>

#include <vector>

namespace frambolt {

// Whether `canvas`, an earlier picture, may be drawn into in place of new memory for a
// picture of `size` and `format`: nobody else holds it any more and it has that size and
// format. Once true it stays true on this thread, and what the last other holder did with
// the pixels is visible here.
bool isFreeCanvas(const QImage& canvas, const QSize& size,
                  QImage::Format format = QImage::Format_ARGB32_Premultiplied);

class CanvasPool {
public:
    static constexpr std::size_t kCapacity = 5;

    // A kept picture of `size` (ARGB32 premultiplied) that nobody else holds, no longer
    // kept; a null image when there is none. Its pixels are whatever it showed last.
    QImage take(const QSize& size);

    // Keeps (shares) `picture` for a later take(). Pictures of another size are let go (the
    // stage changed); a full pool lets its oldest free picture go, or keeps nothing more
    // while all of them are held elsewhere. Keep a picture only once it is drawn: drawing
    // into a shared picture copies it first.
    void keep(const QImage& picture);

    std::size_t size() const { return m_pictures.size(); }

private:
    std::vector<QImage> m_pictures; // oldest first
};

} // namespace frambolt
