#pragma once

// Building blocks of the line and zoom blurs: premultiplied ARGB32 pixels summed as four 16-bit
// channel lanes per pixel (blue, green, red, alpha in memory order), averaged back to pixels,
// and square tiles of pixels transposed. Vector code where the CPU has SSE2; the plain loops
// below do the same arithmetic and serve the tails.
//
// Thread contract: stateless functions, callable from any thread.

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace frambolt::blur {

// Lane sums are taken modulo 2^16: adding and removing pixels in any order is exact as long as
// the final sum of a lane stays below 65536, so at most 257 taps of 255.
constexpr int kMaxTaps = 257;

// sum ÷ taps rounded to nearest, halves up. In float the bias keeps every quotient at least
// 1 ÷ (4·taps) away from a rounding edge, far more than the float error of sums below 65536.
struct Divider {
    explicit Divider(int taps)
        : inverse(1.0f / static_cast<float>(taps)), bias(0.5f + 0.25f / static_cast<float>(taps))
    {
    }
    std::uint32_t operator()(std::uint32_t sum) const
    {
        return static_cast<std::uint32_t>(static_cast<float>(sum) * inverse + bias);
    }
    float inverse;
    float bias;
};

namespace scalar {

inline void addPixel(std::uint16_t* lanes, std::uint32_t p)
{
    lanes[0] = static_cast<std::uint16_t>(lanes[0] + (p & 0xffu));
    lanes[1] = static_cast<std::uint16_t>(lanes[1] + ((p >> 8) & 0xffu));
    lanes[2] = static_cast<std::uint16_t>(lanes[2] + ((p >> 16) & 0xffu));
    lanes[3] = static_cast<std::uint16_t>(lanes[3] + (p >> 24));
}

inline void subtractPixel(std::uint16_t* lanes, std::uint32_t p)
{
    lanes[0] = static_cast<std::uint16_t>(lanes[0] - (p & 0xffu));
    lanes[1] = static_cast<std::uint16_t>(lanes[1] - ((p >> 8) & 0xffu));
    lanes[2] = static_cast<std::uint16_t>(lanes[2] - ((p >> 16) & 0xffu));
    lanes[3] = static_cast<std::uint16_t>(lanes[3] - (p >> 24));
}

inline std::uint32_t average(const std::uint16_t* lanes, const Divider& divide)
{
    return divide(lanes[0]) | divide(lanes[1]) << 8 | divide(lanes[2]) << 16 |
           divide(lanes[3]) << 24;
}

} // namespace scalar

#if defined(__SSE2__)
namespace sse {

// Eight 16-bit sums (two pixels) divided and narrowed to eight 32-bit channel values.
inline __m128i divideLanes(__m128i sums, __m128 inverse, __m128 bias)
{
    const __m128i zero = _mm_setzero_si128();
    const auto divide = [&](__m128i wide) {
        return _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(_mm_cvtepi32_ps(wide), inverse), bias));
    };
    return _mm_packs_epi32(divide(_mm_unpacklo_epi16(sums, zero)),
                           divide(_mm_unpackhi_epi16(sums, zero)));
}

// Four pixels from the lane sums of pixels 0–1 and 2–3.
inline __m128i averageFour(__m128i low, __m128i high, const Divider& divide)
{
    const __m128 inverse = _mm_set1_ps(divide.inverse);
    const __m128 bias = _mm_set1_ps(divide.bias);
    return _mm_packus_epi16(divideLanes(low, inverse, bias), divideLanes(high, inverse, bias));
}

} // namespace sse
#endif

// A source of pixels for x = 0…count−1: either a run of memory or one pixel repeated (an edge
// pixel extended beyond the image).
struct PixelRun {
    const std::uint32_t* pixels = nullptr;
    bool repeated = false;

    std::uint32_t operator[](int x) const { return repeated ? pixels[0] : pixels[x]; }
};

// lanes[x] += source[x] for x < count.
void addPixels(std::uint16_t* lanes, PixelRun source, int count);

// lanes[x] = source[x] for x < count.
void setPixels(std::uint16_t* lanes, PixelRun source, int count);

// lanes[x] += entering[x] − leaving[x], then out[x] = lanes[x] ÷ taps, for x < count.
void slideAndAverage(std::uint16_t* lanes, PixelRun entering, PixelRun leaving, std::uint32_t* out,
                     int count, const Divider& divide);

// out[x] = lanes[x] ÷ taps for x < count.
void averagePixels(const std::uint16_t* lanes, std::uint32_t* out, int count,
                   const Divider& divide);

// dst[c·dstStride + r] = src[r·srcStride + c] for r < rows, c < columns; strides in pixels.
void transposePixels(const std::uint32_t* src, std::ptrdiff_t srcStride, std::uint32_t* dst,
                     std::ptrdiff_t dstStride, int rows, int columns);

} // namespace frambolt::blur
