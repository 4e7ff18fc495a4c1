#include "render/effects/image_blend.h"

#include "core/cpu_level.h"

#include <algorithm>
#include <cstdint>

namespace frambolt {

namespace {

// x / 255 rounded, as the raster engine divides: exact for 0 … 255 · 255.
[[gnu::always_inline]] inline int32_t divideBy255(int32_t x)
{
    return (x + (x >> 8) + 0x80) >> 8;
}

[[gnu::always_inline]] inline int32_t argbChannel(uint32_t pixel, int shift)
{
    return int32_t((pixel >> shift) & 0xff);
}

[[gnu::always_inline]] inline uint32_t packArgb(int32_t a, int32_t r, int32_t g, int32_t b)
{
    return (uint32_t(a & 0xff) << 24) | (uint32_t(r & 0xff) << 16) | (uint32_t(g & 0xff) << 8) |
           uint32_t(b & 0xff);
}

// The alpha that Screen and Overlay leave: Sa + Da − Sa·Da.
[[gnu::always_inline]] inline int32_t mixedAlpha(int32_t da, int32_t sa)
{
    return 255 - divideBy255((255 - sa) * (255 - da));
}

// result · ca + dest · (255 − ca), channel by channel: a blend at partial opacity.
[[gnu::always_inline]] inline uint32_t interpolateArgb(uint32_t result, int32_t ca, uint32_t dest)
{
    const int32_t ica = 255 - ca;
    const auto mix = [&](int shift) {
        return divideBy255(argbChannel(result, shift) * ca + argbChannel(dest, shift) * ica);
    };
    return packArgb(mix(24), mix(16), mix(8), mix(0));
}

struct ScreenOp {
    [[gnu::always_inline]] static uint32_t blend(uint32_t d, uint32_t s)
    {
        const auto op = [&](int shift) {
            return 255 - divideBy255((255 - argbChannel(d, shift)) * (255 - argbChannel(s, shift)));
        };
        return packArgb(mixedAlpha(argbChannel(d, 24), argbChannel(s, 24)), op(16), op(8), op(0));
    }
};

struct OverlayOp {
    [[gnu::always_inline]] static uint32_t blend(uint32_t d, uint32_t s)
    {
        const int32_t da = argbChannel(d, 24), sa = argbChannel(s, 24);
        const auto op = [&](int shift) {
            const int32_t dc = argbChannel(d, shift), sc = argbChannel(s, shift);
            const int32_t rest = sc * (255 - da) + dc * (255 - sa);
            const int32_t dark = 2 * sc * dc + rest;
            const int32_t light = sa * da - 2 * (da - dc) * (sa - sc) + rest;
            return divideBy255(2 * dc < da ? dark : light);
        };
        return packArgb(mixedAlpha(da, sa), op(16), op(8), op(0));
    }
};

template <typename Op>
[[gnu::always_inline]] inline void
blendModeRow(uint32_t* __restrict dest, const uint32_t* __restrict src, int length, int32_t ca)
{
    if (ca == 255) {
        for (int i = 0; i < length; ++i)
            dest[i] = Op::blend(dest[i], src[i]);
    } else {
        for (int i = 0; i < length; ++i)
            dest[i] = interpolateArgb(Op::blend(dest[i], src[i]), ca, dest[i]);
    }
}

// The rows' loops, which the compiler vectorises, compiled for the plain level and for AVX2
// (blendRows picks); integer arithmetic, so both give the same bytes.
[[gnu::always_inline]] inline void blendRowsOf(QImage& target, const QImage& source,
                                               ImageBlendMode mode, int32_t ca)
{
    const int width = target.width();
    for (int y = 0; y < target.height(); ++y) {
        auto* dest = reinterpret_cast<uint32_t*>(target.scanLine(y));
        const auto* src = reinterpret_cast<const uint32_t*>(source.constScanLine(y));
        switch (mode) {
        case ImageBlendMode::Screen: blendModeRow<ScreenOp>(dest, src, width, ca); break;
        case ImageBlendMode::Overlay: blendModeRow<OverlayOp>(dest, src, width, ca); break;
        }
    }
}

void blendRowsPlain(QImage& target, const QImage& source, ImageBlendMode mode, int32_t ca)
{
    blendRowsOf(target, source, mode, ca);
}

#if FRAMBOLT_CPU_X86
FRAMBOLT_TARGET_AVX2 void blendRowsAvx2(QImage& target, const QImage& source, ImageBlendMode mode,
                                        int32_t ca)
{
    blendRowsOf(target, source, mode, ca);
}
#endif

void blendRows(QImage& target, const QImage& source, ImageBlendMode mode, int32_t ca)
{
#if FRAMBOLT_CPU_X86
    if (cpuLevel() >= CpuLevel::avx2) {
        blendRowsAvx2(target, source, mode, ca);
        return;
    }
#endif
    blendRowsPlain(target, source, mode, ca);
}

} // namespace

CpuLevel imageBlendPath()
{
    return kernelPathUpTo(CpuLevel::avx2);
}

bool blendImage(QImage& target, const QImage& source, ImageBlendMode mode, double opacity)
{
    if (target.format() != QImage::Format_ARGB32_Premultiplied ||
        source.format() != QImage::Format_ARGB32_Premultiplied || target.size() != source.size())
        return false;
    // The painter keeps its opacity in whole 256ths (rounded down) and scales the full
    // coverage of a picture's pixels (255) by it.
    const int intOpacity = int(std::clamp(opacity, 0.0, 1.0) * 256);
    const int32_t ca = (255 * intOpacity) >> 8;
    if (ca == 0 || target.isNull())
        return true;
    blendRows(target, source, mode, ca);
    return true;
}

} // namespace frambolt
