/*
 * Multiplies a row of pixels by one coverage value, either as it stands or after laying it over a
 * single colour. Both public calls test the CPU level once per row and hand over to a wrapper. The
 * plain and AVX2 wrappers share one inlined loop, so a change to a loop reaches both paths.
 */
#include "render/effects/coverage_rows.h"

#include "render/effects/premultiplied_pixel.h"

namespace frambolt {

namespace {

// `above` over `below`, as the raster engine's SourceOver rounds.
[[gnu::always_inline]] inline std::uint32_t overPixel(std::uint32_t above, std::uint32_t below)
{
    // The plain addition relies on `above` being premultiplied: no channel exceeds its alpha, so
    // the share of `below` still fits the byte and nothing carries into the next channel.
    return above + byteMul(below, 255 - (above >> 24));
}

// Each loop is compiled once for the plain level and once for AVX2, which the compiler
// vectorises.
[[gnu::always_inline]] inline void scaleRowOf(std::uint32_t* __restrict row, int width,
                                              std::uint32_t a)
{
    for (int i = 0; i < width; ++i)
        row[i] = byteMul(row[i], a);
}

[[gnu::always_inline]] inline void overColourOf(std::uint32_t* __restrict row,
                                                const std::uint32_t* __restrict above, int width,
                                                std::uint32_t below, std::uint32_t a)
{
    for (int i = 0; i < width; ++i)
        row[i] = byteMul(overPixel(above[i], below), a);
}

void scaleRowPlain(std::uint32_t* __restrict row, int width, std::uint32_t a)
{
    scaleRowOf(row, width, a);
}

void overColourPlain(std::uint32_t* __restrict row, const std::uint32_t* __restrict above,
                     int width, std::uint32_t below, std::uint32_t a)
{
    overColourOf(row, above, width, below, a);
}

#if FRAMBOLT_CPU_X86
// The loop takes on this function's AVX2 target only because its body is inlined here, not called.
FRAMBOLT_TARGET_AVX2 void scaleRowAvx2(std::uint32_t* __restrict row, int width, std::uint32_t a)
{
    scaleRowOf(row, width, a);
}

FRAMBOLT_TARGET_AVX2 void overColourAvx2(std::uint32_t* __restrict row,
                                         const std::uint32_t* __restrict above, int width,
                                         std::uint32_t below, std::uint32_t a)
{
    overColourOf(row, above, width, below, a);
}
#endif

} // namespace

void scaleRowByCoverage(std::uint32_t* row, int width, std::uint32_t coverage)
{
#if FRAMBOLT_CPU_X86
    if (cpuLevel() >= CpuLevel::avx2) {
        scaleRowAvx2(row, width, coverage);
        return;
    }
#endif
    scaleRowPlain(row, width, coverage);
}

void overColourByCoverage(std::uint32_t* row, const std::uint32_t* above, int width,
                          std::uint32_t below, std::uint32_t coverage)
{
#if FRAMBOLT_CPU_X86
    if (cpuLevel() >= CpuLevel::avx2) {
        overColourAvx2(row, above, width, below, coverage);
        return;
    }
#endif
    overColourPlain(row, above, width, below, coverage);
}

// The ceiling matches the level tested in the two functions above; they have to change together.
CpuLevel coverageRowsPath()
{
    return kernelPathUpTo(CpuLevel::avx2);
}

} // namespace frambolt
