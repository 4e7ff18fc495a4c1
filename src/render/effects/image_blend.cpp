/*
 * Composites whole pictures row by row in integer arithmetic: Screen or Overlay of one picture
 * into another, or two SourceOver steps in one go. blendImage checks its inputs and turns the
 * opacity into a weight of 0 … 255, then blendRows picks the plain or the AVX2 rows; stackOver
 * checks and picks for itself. The AVX2 rows leave the end of a row to the plain loops, so the
 * scalar and vector formulas must change together or one row would mix two results.
 */
#include "render/effects/image_blend.h"

#include "core/cpu_level.h"

#include <algorithm>
#include <cstdint>

#if FRAMBOLT_CPU_X86
#include <immintrin.h>
#endif

namespace frambolt {

namespace {

// x / 255 rounded, as the raster engine divides: exact for 0 … 255 · 255.
[[gnu::always_inline]] inline int32_t divideBy255(int32_t x)
{
    // The largest product, 65025, becomes 65025 + 254 + 128 = 65407, and the shift leaves 255.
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
    // One product means one rounding. Two alphas of 128 give 127 · 127 = 16129, which divides to
    // 63 and leaves 192; if either alpha is 255 the result is 255.
    return 255 - divideBy255((255 - sa) * (255 - da));
}

// result · ca + dest · (255 − ca), channel by channel: a blend at partial opacity.
[[gnu::always_inline]] inline uint32_t interpolateArgb(uint32_t result, int32_t ca, uint32_t dest)
{
    const int32_t ica = 255 - ca;
    const auto mix = [&](int shift) {
        // The weights add up to 255, so the sum never passes 255 · 255. A result of 200 and a dest
        // of 100 at ca 127 make 25400 + 12800 = 38200, which gives 150.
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

// Overlay doubles the product of the colours where the destination is below half its alpha, and
// the product of their complements elsewhere. At 2·dc = da both formulas come to sc·da + rest, so
// the side a tie falls on does not alter the pixel.
struct OverlayOp {
    [[gnu::always_inline]] static uint32_t blend(uint32_t d, uint32_t s)
    {
        const int32_t da = argbChannel(d, 24), sa = argbChannel(s, 24);
        const auto op = [&](int shift) {
            const int32_t dc = argbChannel(d, shift), sc = argbChannel(s, shift);
            // The share of each pixel that the other leaves uncovered, 0 when both are opaque.
            // With a transparent source it is dc · 255 and the other terms vanish, so the
            // destination comes back unchanged.
            const int32_t rest = sc * (255 - da) + dc * (255 - sa);
            const int32_t dark = 2 * sc * dc + rest;
            const int32_t light = sa * da - 2 * (da - dc) * (sa - sc) + rest;
            // For opaque pixels with sc 100, a dc of 100 takes dark, 20000, and gives 78; a dc of
            // 200 takes light, 65025 − 2 · 55 · 155 = 47975, and gives 188.
            return divideBy255(2 * dc < da ? dark : light);
        };
        return packArgb(mixedAlpha(da, sa), op(16), op(8), op(0));
    }
};

// above + below · (255 − above's alpha) / 255, channel by channel: SourceOver.
[[gnu::always_inline]] inline uint32_t overArgb(uint32_t above, uint32_t below)
{
    const uint32_t a = 255 - (above >> 24);
    // Red and blue are multiplied in one 32-bit word: each product stays in its own 16 bits, even
    // with the rounding terms added. Alpha and green follow in the same way, but their results
    // stay in the upper bytes, where they belong.
    uint32_t t = (below & 0xff00ff) * a;
    t = ((t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8) & 0xff00ff;
    uint32_t x = ((below >> 8) & 0xff00ff) * a;
    x = (x + ((x >> 8) & 0xff00ff) + 0x800080) & 0xff00ff00;
    // For premultiplied pixels no byte carries into the next: an alpha of 128 over a white `below`
    // makes at most 128 + 127 = 255.
    return above + (x | t);
}

// The pointers carry no __restrict because `dest` may be `bottom`; that works since each pixel is
// read before the same index is written.
[[gnu::always_inline]] inline void stackOverRow(uint32_t* dest, const uint32_t* bottom,
                                                const uint32_t* middle, const uint32_t* top,
                                                int length)
{
    for (int i = 0; i < length; ++i)
        dest[i] = overArgb(top[i], overArgb(middle[i], bottom[i]));
}

template <typename Op>
[[gnu::always_inline]] inline void
blendModeRow(uint32_t* __restrict dest, const uint32_t* __restrict src, int length, int32_t ca)
{
    // At 255 the interpolation would hand back the blend unchanged, so this loop leaves it out.
    if (ca == 255) {
        for (int i = 0; i < length; ++i)
            dest[i] = Op::blend(dest[i], src[i]);
    } else {
        for (int i = 0; i < length; ++i)
            dest[i] = interpolateArgb(Op::blend(dest[i], src[i]), ca, dest[i]);
    }
}

// The plain path: a pixel at a time, integer arithmetic.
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
// The AVX2 path: eight pixels a step, each channel widened to 16 bits. Every product and sum
// below is the plain path's, taken modulo 2^16; for premultiplied pixels (no channel above its
// alpha) the value a channel keeps lies in 0 … 255 · 255 + 382, so the wrap never shows and
// the bytes are the plain path's.
[[gnu::always_inline]] FRAMBOLT_TARGET_AVX2 inline __m256i divideBy255x16(__m256i x)
{
    // The shifts are logical because sums above 32767 have the top bit set; an arithmetic shift
    // would treat them as negative.
    const __m256i half = _mm256_set1_epi16(0x80);
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(x, _mm256_srli_epi16(x, 8)), half),
                             8);
}

// Each pixel's alpha in all four of its channels.
[[gnu::always_inline]] FRAMBOLT_TARGET_AVX2 inline __m256i alphaOf(__m256i x)
{
    // After widening, alpha is the last of a pixel's four lanes; 0xff copies lane 3 of each group
    // over all four.
    return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(x, 0xff), 0xff);
}

// 255 − (255 − d)(255 − s) / 255 for every channel: Screen's colour and both modes' alpha.
[[gnu::always_inline]] FRAMBOLT_TARGET_AVX2 inline __m256i screenOf(__m256i d, __m256i s)
{
    const __m256i full = _mm256_set1_epi16(255);
    return _mm256_sub_epi16(full, divideBy255x16(_mm256_mullo_epi16(_mm256_sub_epi16(full, d),
                                                                    _mm256_sub_epi16(full, s))));
}

[[gnu::always_inline]] FRAMBOLT_TARGET_AVX2 inline __m256i overlayOf(__m256i d, __m256i s)
{
    // Both formulas are worked out for every lane and one is dropped. The dropped one may wrap:
    // with all values 255, dark would be 130050, but 2·dc is not below da, so light is kept.
    const __m256i full = _mm256_set1_epi16(255);
    const __m256i da = alphaOf(d), sa = alphaOf(s);
    const __m256i rest = _mm256_add_epi16(_mm256_mullo_epi16(s, _mm256_sub_epi16(full, da)),
                                          _mm256_mullo_epi16(d, _mm256_sub_epi16(full, sa)));
    const __m256i dark = _mm256_add_epi16(_mm256_slli_epi16(_mm256_mullo_epi16(s, d), 1), rest);
    const __m256i light = _mm256_add_epi16(
        _mm256_sub_epi16(
            _mm256_mullo_epi16(sa, da),
            _mm256_slli_epi16(_mm256_mullo_epi16(_mm256_sub_epi16(da, d), _mm256_sub_epi16(sa, s)),
                              1)),
        rest);
    // 2·dc < da picks the dark half.
    const __m256i isDark = _mm256_cmpgt_epi16(da, _mm256_slli_epi16(d, 1));
    // The signed compare is right because both sides are at most 510. Its lanes are all ones or
    // all zeros, so the byte-wise blend takes both bytes of a lane from the same formula.
    const __m256i colour = divideBy255x16(_mm256_blendv_epi8(light, dark, isDark));
    // The alpha lanes (every fourth) take Sa + Da − Sa·Da.
    return _mm256_blend_epi16(colour, screenOf(da, sa), 0x88);
}

// result · ca + dest · (255 − ca) / 255 for every channel.
[[gnu::always_inline]] FRAMBOLT_TARGET_AVX2 inline __m256i interpolateOf(__m256i result, __m256i ca,
                                                                         __m256i d)
{
    const __m256i ica = _mm256_sub_epi16(_mm256_set1_epi16(255), ca);
    return divideBy255x16(
        _mm256_add_epi16(_mm256_mullo_epi16(result, ca), _mm256_mullo_epi16(d, ica)));
}

template <bool overlay>
[[gnu::always_inline]] FRAMBOLT_TARGET_AVX2 inline __m256i
blendModeHalfAvx2(__m256i d, __m256i s, int32_t ca, __m256i opacity)
{
    const __m256i r = overlay ? overlayOf(d, s) : screenOf(d, s);
    return ca == 255 ? r : interpolateOf(r, opacity, d);
}

template <bool overlay>
FRAMBOLT_TARGET_AVX2 void blendModeRowAvx2(uint32_t* __restrict dest,
                                           const uint32_t* __restrict src, int length, int32_t ca)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i opacity = _mm256_set1_epi16(int16_t(ca));
    int i = 0;
    // Whole blocks only, so no load or store runs past the row: 20 pixels take two steps and leave
    // 4 for the plain loop.
    for (; i + 8 <= length; i += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        // A transparent source leaves the destination as it is in both modes at any opacity;
        // sparse layers (stars, thin lines) are mostly that.
        if (_mm256_testz_si256(s, s))
            continue;
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dest + i));
        // Unpacking works within each 128-bit half, so `low` holds pixels 0, 1, 4 and 5 and `high`
        // the others; the pack works within the same halves and restores their order.
        const __m256i low = blendModeHalfAvx2<overlay>(_mm256_unpacklo_epi8(d, zero),
                                                       _mm256_unpacklo_epi8(s, zero), ca, opacity);
        const __m256i high = blendModeHalfAvx2<overlay>(_mm256_unpackhi_epi8(d, zero),
                                                        _mm256_unpackhi_epi8(s, zero), ca, opacity);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dest + i), _mm256_packus_epi16(low, high));
    }
    if (overlay)
        blendModeRow<OverlayOp>(dest + i, src + i, length - i, ca);
    else
        blendModeRow<ScreenOp>(dest + i, src + i, length - i, ca);
}

// above + below · (255 − above's alpha) / 255 on 16-bit lanes.
[[gnu::always_inline]] FRAMBOLT_TARGET_AVX2 inline __m256i overOf(__m256i above, __m256i below)
{
    const __m256i rest = _mm256_sub_epi16(_mm256_set1_epi16(255), alphaOf(above));
    return _mm256_add_epi16(above, divideBy255x16(_mm256_mullo_epi16(below, rest)));
}

FRAMBOLT_TARGET_AVX2 void stackOverRowAvx2(uint32_t* dest, const uint32_t* bottom,
                                           const uint32_t* middle, const uint32_t* top, int length)
{
    const __m256i zero = _mm256_setzero_si256();
    int i = 0;
    for (; i + 8 <= length; i += 8) {
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bottom + i));
        const __m256i m = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(middle + i));
        const __m256i t = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(top + i));
        const __m256i low =
            overOf(_mm256_unpacklo_epi8(t, zero),
                   overOf(_mm256_unpacklo_epi8(m, zero), _mm256_unpacklo_epi8(b, zero)));
        const __m256i high =
            overOf(_mm256_unpackhi_epi8(t, zero),
                   overOf(_mm256_unpackhi_epi8(m, zero), _mm256_unpackhi_epi8(b, zero)));
        // All three blocks are loaded before this store, which keeps `dest` free to be `bottom`.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dest + i), _mm256_packus_epi16(low, high));
    }
    stackOverRow(dest + i, bottom + i, middle + i, top + i, length - i);
}

FRAMBOLT_TARGET_AVX2 void blendRowsAvx2(QImage& target, const QImage& source, ImageBlendMode mode,
                                        int32_t ca)
{
    const int width = target.width();
    for (int y = 0; y < target.height(); ++y) {
        auto* dest = reinterpret_cast<uint32_t*>(target.scanLine(y));
        const auto* src = reinterpret_cast<const uint32_t*>(source.constScanLine(y));
        // A further mode needs its own branch here as well as in the switch of blendRowsOf, as the
        // else draws whatever is not Overlay as Screen.
        if (mode == ImageBlendMode::Overlay)
            blendModeRowAvx2<true>(dest, src, width, ca);
        else
            blendModeRowAvx2<false>(dest, src, width, ca);
    }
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

bool stackOver(QImage& target, const QImage& bottom, const QImage& middle, const QImage& top)
{
    // `target` is in the list so that its own format is checked too. Every check precedes the
    // first write, so a false return leaves `target` as it was; a null picture has no valid format
    // and ends here.
    for (const QImage* image : {static_cast<const QImage*>(&target), &bottom, &middle, &top})
        if (image->format() != QImage::Format_ARGB32_Premultiplied ||
            image->size() != target.size())
            return false;
    const int width = target.width();
    for (int y = 0; y < target.height(); ++y) {
        const auto row = [y](const QImage& image) {
            return reinterpret_cast<const uint32_t*>(image.constScanLine(y));
        };
        // scanLine detaches `target` if its pixels are shared, so it comes before the source rows
        // are looked up: when `target` is `bottom`, both pointers then refer to the same buffer.
        auto* dest = reinterpret_cast<uint32_t*>(target.scanLine(y));
#if FRAMBOLT_CPU_X86
        if (cpuLevel() >= CpuLevel::avx2) {
            stackOverRowAvx2(dest, row(bottom), row(middle), row(top), width);
            continue;
        }
#endif
        stackOverRow(dest, row(bottom), row(middle), row(top), width);
    }
    return true;
}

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
    // An opacity of 0.5 becomes 128 and then 32640 >> 8 = 127, while 1 becomes 256 and gives the
    // full 255. Anything below 2 / 256 comes to 0, which counts as success with nothing drawn.
    const int32_t ca = (255 * intOpacity) >> 8;
    if (ca == 0 || target.isNull())
        return true;
    blendRows(target, source, mode, ca);
    return true;
}

} // namespace frambolt
