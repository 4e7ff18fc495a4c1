#pragma once

// Rows of premultiplied ARGB pixels kept where a mask's coverage allows them: each channel
// times coverage / 255, rounded as the raster engine rounds DestinationIn with a mask of that
// coverage, so a row masked here equals the one the painter masks. For masks that are the same
// along a row (a vertical gradient), the coverage is one number per row. Integer arithmetic
// alone, with a plain and an AVX2 path that give the same bytes.
//
// Thread contract: pure functions, callable from any thread.

#include "core/cpu_level.h"

#include <cstdint>

namespace frambolt {

// row[i] = row[i] × coverage / 255, for the `width` pixels of `row`; coverage 0 … 255.
void scaleRowByCoverage(std::uint32_t* row, int width, std::uint32_t coverage);

// row[i] = (above[i] over `below`) × coverage / 255: the pixels of `above` laid over one
// colour as SourceOver rounds, then masked. `row` and `above` do not overlap.
void overColourByCoverage(std::uint32_t* row, const std::uint32_t* above, int width,
                          std::uint32_t below, std::uint32_t coverage);

// The path both take at this process's level (AVX2 or plain).
CpuLevel coverageRowsPath();

} // namespace frambolt
