#pragma once

// BGRA rows to the Y'CbCr 4:2:0 planes an encoder takes, in exact integer arithmetic. Every
// exported frame goes through this once, so it has an AVX2 path that gives the same bytes as
// the plain one. Internal to the media module.
//
// Thread contract: pure.

#include "core/cpu_level.h"
#include "core/planar_picture.h"

#include <cstdint>

namespace frambolt::detail {

// The R'G'B' → Y'CbCr matrix of a colour standard and range in 16.16 fixed point; the chroma
// rows apply to the sum of a 2×2 block (hence 18 fraction bits there).
struct YuvWeights {
    int yr, yg, yb, yOffset;
    int ur, ug, ub, vr, vg, vb, cOffset;
};

YuvWeights yuvWeightsOf(ColorStandard standard, bool fullRange);

// The path the rows below take at this process's level (AVX2 or plain).
CpuLevel yuvRowsPath();

// Two rows of `width` BGRA pixels (alpha ignored; `width` even) to two rows of Y and one row
// each of Cb and Cr, the chroma from the mean of each 2×2 block. The fastest path this
// processor has.
void bgraRowsToYuv420(const std::uint8_t* top, const std::uint8_t* bottom, std::uint8_t* yTop,
                      std::uint8_t* yBottom, std::uint8_t* cbRow, std::uint8_t* crRow, int width,
                      const YuvWeights& w);

// The same, one pixel at a time: the reference the fast path is held to.
void bgraRowsToYuv420Plain(const std::uint8_t* top, const std::uint8_t* bottom, std::uint8_t* yTop,
                           std::uint8_t* yBottom, std::uint8_t* cbRow, std::uint8_t* crRow,
                           int width, const YuvWeights& w);

// Two rows of `width` premultiplied BGRA pixels laid over two rows of Y and one row each of Cb
// and Cr (source over: what shows through keeps its share of the planes' values, the chroma
// by the mean alpha of each 2×2 block); `width` even. Clear pixels leave the planes as they
// are.
void premultipliedRowsOverYuv420(const std::uint8_t* top, const std::uint8_t* bottom,
                                 std::uint8_t* yTop, std::uint8_t* yBottom, std::uint8_t* cbRow,
                                 std::uint8_t* crRow, int width, const YuvWeights& w);

} // namespace frambolt::detail
