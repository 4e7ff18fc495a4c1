#pragma once

// Recognising a cursor picture: a signature of a cursor (sizes, hotspot, a hash of its pixels
// and an 8 × 8 silhouette), and the comparison of an unknown cursor with the application's
// cursor pictures drawn at the unknown cursor's own size.

#include "core/cursor_kind.h"

#include <QImage>
#include <QPointF>
#include <QSizeF>

#include <cstdint>
#include <optional>

namespace frambolt {

// Sizes and hotspot in hundredths of a point, rounded (halves away from zero); the hotspot
// from the picture's top-left corner.
struct CursorSignature {
    std::int64_t pointWidth = 0;
    std::int64_t pointHeight = 0;
    std::int64_t pixelWidth = 0; // 0 when no bitmap could be read
    std::int64_t pixelHeight = 0;
    std::int64_t hotSpotX = 0;
    std::int64_t hotSpotY = 0;
    std::optional<std::uint64_t> pixelHash;
    std::optional<std::uint64_t> shapeHash;

    bool operator==(const CursorSignature&) const = default;
    auto operator<=>(const CursorSignature&) const = default;
};

// Pure functions; the candidate cache is guarded by a mutex of its own, never held while
// drawing. Any thread.
namespace CursorSignatures {

// FNV-1a (64 bit) of the picture as premultiplied RGBA bytes, rows of 4 × width bytes; none
// for an empty picture.
std::optional<std::uint64_t> pixelHash(const QImage& image);
// Bit i (row by row from the top, left to right) set where the picture scaled to 8 × 8 has an
// alpha of 160 or more; none for an empty picture.
std::optional<std::uint64_t> shapeHash(const QImage& image);

// The signature of a cursor `image` shown at `pointSize` (the image's pixel size when
// absent) with its hotspot. None when there is no image, the size is 0.5 point or less and
// the hotspot is (0, 0): nothing to tell apart.
std::optional<CursorSignature> signature(const QImage& image, QPointF hotspot,
                                         std::optional<QSizeF> pointSize = std::nullopt);

// The application's picture of `kind` drawn at the live cursor's size, with the picture's
// hotspot scaled to that size. None when the kind has no picture or the live signature has
// no pixel size. Cached per kind and size for the life of the process.
std::optional<CursorSignature> candidateSignature(MouseTraceCursorKind kind,
                                                  const CursorSignature& live);

// The first kind, in the order of the kinds without the arrow, whose candidate has the live
// sizes, a hotspot within 1.4 points and an equal silhouette or equal pixels.
std::optional<MouseTraceCursorKind> inferredCursorKind(const CursorSignature& live);

} // namespace CursorSignatures

} // namespace frambolt
