#include "render/effects/picture_cross_fade.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace frambolt {

namespace {

// Compiled once for the plain level and once for AVX2, which the compiler vectorises.
[[gnu::always_inline]] inline void crossFadeRowsOf(const QImage& from, const QImage& to, double p,
                                                   int top, int rows, QImage& out)
{
    const auto wTo = std::uint16_t(std::lround(std::clamp(p, 0.0, 1.0) * 256));
    const auto wFrom = std::uint16_t(std::lround((1 - p) * (1 - p) * 256));
    const std::size_t bytes = std::size_t(from.width()) * 4;
    for (int y = 0; y < rows; ++y) {
        const uchar* __restrict a = from.constScanLine(top + y);
        const uchar* __restrict b = to.constScanLine(top + y);
        uchar* __restrict o = out.scanLine(y);
        for (std::size_t i = 0; i < bytes; ++i)
            o[i] = uchar(std::uint16_t(a[i] * wFrom + b[i] * wTo) >> 8);
    }
}

void crossFadeRowsPlain(const QImage& from, const QImage& to, double p, int top, int rows,
                        QImage& out)
{
    crossFadeRowsOf(from, to, p, top, rows, out);
}

#if FRAMBOLT_CPU_X86
FRAMBOLT_TARGET_AVX2 void crossFadeRowsAvx2(const QImage& from, const QImage& to, double p, int top,
                                            int rows, QImage& out)
{
    crossFadeRowsOf(from, to, p, top, rows, out);
}
#endif

} // namespace

void crossFadeRows(const QImage& from, const QImage& to, double p, int top, int rows, QImage& out)
{
#if FRAMBOLT_CPU_X86
    if (cpuLevel() >= CpuLevel::avx2) {
        crossFadeRowsAvx2(from, to, p, top, rows, out);
        return;
    }
#endif
    crossFadeRowsPlain(from, to, p, top, rows, out);
}

CpuLevel pictureCrossFadePath()
{
    return kernelPathUpTo(CpuLevel::avx2);
}

} // namespace frambolt
