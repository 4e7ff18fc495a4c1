#pragma once

// The pointer a screen-cast stream sends beside its picture (PipeWire's cursor metadata: a
// struct spa_meta_cursor, maybe followed by a struct spa_meta_bitmap and its pixels, in one
// block of the buffer). The block comes from another process, so every offset and size in it
// is checked against the block before anything is read.

#include <QImage>
#include <QPoint>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace frambolt {

struct PipeWireCursor {
    bool visible = false; // a pointer over the picture (its id is not 0)
    QPoint position;      // of the hotspot, in stream pixels
    QPoint hotspot;       // within the shape
    // The shape when this block carries one (ARGB32 premultiplied), else null: the last stays.
    QImage shape;
};

// None when the block holds no pointer word at all (too small, or no pointer this frame: a
// consumer keeps what it had).
std::optional<PipeWireCursor> decodePipeWireCursor(const std::uint8_t* block, std::size_t size);

} // namespace frambolt
