/*
 * Keeps per-channel running sums for a blur, four 16-bit lanes per pixel, and transposes pixel
 * blocks. setPixels starts the sums, addPixels grows them, slideAndAverage moves the window by one
 * run and writes the result, and averagePixels reads the sums unchanged. With SSE2 four pixels are
 * handled at a time and scalar loops finish the rest; without it the scalar loops do everything,
 * so a change to one path needs the same change in the other.
 */
#include "render/effects/blur_lanes.h"

#include <algorithm>

namespace frambolt::blur {

namespace {

#if defined(__SSE2__)

// A repeated run spreads its first pixel over all four positions and ignores x; otherwise four
// pixels from x on must be readable, with no alignment needed.
inline __m128i loadPixels(PixelRun source, int x)
{
    return source.repeated ? _mm_set1_epi32(static_cast<int>(source.pixels[0]))
                           : _mm_loadu_si128(reinterpret_cast<const __m128i*>(source.pixels + x));
}

inline __m128i loadLanes(const std::uint16_t* lanes)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(lanes));
}

inline void storeLanes(std::uint16_t* lanes, __m128i v)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes), v);
}

using sse::divideLanes;

#endif

} // namespace

void addPixels(std::uint16_t* lanes, PixelRun source, int count)
{
    int x = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    // x carries over into the scalar loop: for count 10 the blocks start at 0 and 4, and pixels 8
    // and 9 are left to it.
    for (; x + 4 <= count; x += 4) {
        const __m128i p = loadPixels(source, x);
        std::uint16_t* l = lanes + 4 * x;
        // Interleaving with zero widens bytes to 16 bits: the low half holds pixels x and x + 1,
        // the high half the next two. A lane holds at most 65535, which is 257 additions of 255.
        storeLanes(l, _mm_add_epi16(loadLanes(l), _mm_unpacklo_epi8(p, zero)));
        storeLanes(l + 8, _mm_add_epi16(loadLanes(l + 8), _mm_unpackhi_epi8(p, zero)));
    }
#endif
    for (; x < count; ++x)
        scalar::addPixel(lanes + 4 * x, source[x]);
}

void setPixels(std::uint16_t* lanes, PixelRun source, int count)
{
    int x = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; x + 4 <= count; x += 4) {
        const __m128i p = loadPixels(source, x);
        storeLanes(lanes + 4 * x, _mm_unpacklo_epi8(p, zero));
        storeLanes(lanes + 4 * x + 8, _mm_unpackhi_epi8(p, zero));
    }
#endif
    // Clears only the tail, since the vector loop has already overwritten the lanes before it.
    // addPixel accumulates, so old sums would otherwise leak into the new ones.
    std::fill(lanes + 4 * x, lanes + 4 * count, std::uint16_t(0));
    for (; x < count; ++x)
        scalar::addPixel(lanes + 4 * x, source[x]);
}

// The leaving pixels must already be part of the sums, or a lane wraps below zero to a large
// value. A lane at 600 with 30 entering and 90 leaving becomes 540, and that new sum is averaged.
// The window before the first slide is therefore not written here; averagePixels can supply it.
void slideAndAverage(std::uint16_t* lanes, PixelRun entering, PixelRun leaving, std::uint32_t* out,
                     int count, const Divider& divide)
{
    int x = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128 inverse = _mm_set1_ps(divide.inverse);
    const __m128 bias = _mm_set1_ps(divide.bias);
    for (; x + 4 <= count; x += 4) {
        const __m128i in = loadPixels(entering, x);
        const __m128i gone = loadPixels(leaving, x);
        std::uint16_t* l = lanes + 4 * x;
        const __m128i low = _mm_sub_epi16(_mm_add_epi16(loadLanes(l), _mm_unpacklo_epi8(in, zero)),
                                          _mm_unpacklo_epi8(gone, zero));
        const __m128i high =
            _mm_sub_epi16(_mm_add_epi16(loadLanes(l + 8), _mm_unpackhi_epi8(in, zero)),
                          _mm_unpackhi_epi8(gone, zero));
        storeLanes(l, low);
        storeLanes(l + 8, high);
        // Packing puts the low half first, which restores pixel order, and saturates each average
        // to 0…255.
        _mm_storeu_si128(
            reinterpret_cast<__m128i*>(out + x),
            _mm_packus_epi16(divideLanes(low, inverse, bias), divideLanes(high, inverse, bias)));
    }
#endif
    for (; x < count; ++x) {
        std::uint16_t* l = lanes + 4 * x;
        scalar::addPixel(l, entering[x]);
        scalar::subtractPixel(l, leaving[x]);
        out[x] = scalar::average(l, divide);
    }
}

void averagePixels(const std::uint16_t* lanes, std::uint32_t* out, int count, const Divider& divide)
{
    int x = 0;
#if defined(__SSE2__)
    const __m128 inverse = _mm_set1_ps(divide.inverse);
    const __m128 bias = _mm_set1_ps(divide.bias);
    for (; x + 4 <= count; x += 4) {
        const std::uint16_t* l = lanes + 4 * x;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x),
                         _mm_packus_epi16(divideLanes(loadLanes(l), inverse, bias),
                                          divideLanes(loadLanes(l + 8), inverse, bias)));
    }
#endif
    for (; x < count; ++x)
        out[x] = scalar::average(lanes + 4 * x, divide);
}

// Strides count pixels, not bytes. The source pixel at row 2, column 5 lands at dst[5 * dstStride
// + 2], so dstStride must be at least rows, and the two buffers must not overlap because source
// pixels are still read after writing has begun.
void transposePixels(const std::uint32_t* src, std::ptrdiff_t srcStride, std::uint32_t* dst,
                     std::ptrdiff_t dstStride, int rows, int columns)
{
    // Tiles small enough that the rows read and the rows written stay in the first-level cache.
    constexpr int kTile = 32;
    for (int r0 = 0; r0 < rows; r0 += kTile) {
        const int r1 = std::min(rows, r0 + kTile);
        for (int c0 = 0; c0 < columns; c0 += kTile) {
            const int c1 = std::min(columns, c0 + kTile);
            // Shared by both row loops: with 70 rows the last tile covers 64 to 69, of which 64 to
            // 67 go in a group of four and 68 and 69 one by one.
            int r = r0;
#if defined(__SSE2__)
            for (; r + 4 <= r1; r += 4) {
                int c = c0;
                for (; c + 4 <= c1; c += 4) {
                    const std::uint32_t* s = src + r * srcStride + c;
                    const auto load = [s, srcStride](int i) {
                        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i * srcStride));
                    };
                    const __m128i a = load(0), b = load(1), cc = load(2), d = load(3);
                    // A 4 × 4 transpose in two steps: 32-bit interleaving gives a0 b0 a1 b1 and c0
                    // d0 c1 d1, then joining their lower 64-bit halves gives a0 b0 c0 d0, the
                    // first output row.
                    const __m128i abLow = _mm_unpacklo_epi32(a, b);
                    const __m128i abHigh = _mm_unpackhi_epi32(a, b);
                    const __m128i cdLow = _mm_unpacklo_epi32(cc, d);
                    const __m128i cdHigh = _mm_unpackhi_epi32(cc, d);
                    std::uint32_t* t = dst + c * dstStride + r;
                    const auto store = [t, dstStride](int i, __m128i v) {
                        _mm_storeu_si128(reinterpret_cast<__m128i*>(t + i * dstStride), v);
                    };
                    store(0, _mm_unpacklo_epi64(abLow, cdLow));
                    store(1, _mm_unpackhi_epi64(abLow, cdLow));
                    store(2, _mm_unpacklo_epi64(abHigh, cdHigh));
                    store(3, _mm_unpackhi_epi64(abHigh, cdHigh));
                }
                // Columns left when the tile's width is not a multiple of four, still for the same
                // four rows.
                for (; c < c1; ++c)
                    for (int i = 0; i < 4; ++i)
                        dst[c * dstStride + r + i] = src[(r + i) * srcStride + c];
            }
#endif
            for (; r < r1; ++r)
                for (int c = c0; c < c1; ++c)
                    dst[c * dstStride + r] = src[r * srcStride + c];
        }
    }
}

} // namespace frambolt::blur
