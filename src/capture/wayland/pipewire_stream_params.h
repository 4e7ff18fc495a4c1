#pragma once

// The parameters a screen-cast consumer offers its producer, built into a caller's storage: the
// video formats taken, and once a format is chosen, the buffers and the metadata asked beside
// the picture (its header, the pointer, the crop of a window's stream).

#include <cstddef>
#include <cstdint>
#include <span>

struct spa_pod;
struct spa_pod_builder;

namespace frambolt {

// The largest pointer shape the cursor metadata block is asked for: desktops offer a fixed block
// (256x256 pixels, 384x384) and the two sides agree only where the ranges meet.
constexpr int largestCursorBlockSide = 1024;
// The bytes of a cursor metadata block for a shape of `side` x `side` pixels.
std::int32_t cursorMetaBlockSize(int side);

// The raw video formats taken (BGRx, BGRA, RGBx, RGBA), any size and rate.
const spa_pod* videoFormatParam(spa_pod_builder& builder);

// The buffers (shared memory or DMA-BUF) and metadata asked for once a format is chosen; at most
// `params.size()` (4) are written, and the count is returned.
std::size_t bufferParams(spa_pod_builder& builder, std::span<const spa_pod*> params);

} // namespace frambolt
