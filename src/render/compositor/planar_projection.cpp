#include "render/compositor/planar_projection.h"

#include "core/cpu_level.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#if FRAMBOLT_CPU_X86
#include <immintrin.h>
#endif

namespace frambolt {

namespace detail {

namespace {

// Positions are 16.16 fixed point: planes of up to 16 384 samples a side, and positions up to
// kReach samples beyond them (each sample is clamped to the plane; the positions a group steps
// between are not, or its steps would shrink).
constexpr int kMaxPlaneSide = 16384;
constexpr double kReach = 4096;
constexpr int kGroup = 16;

// Samples step in 24.8 fixed point from a group's 16.16 start: sample i of a group lies at
// (x >> 8) + i · (stepX >> 8), and the same down. Eight fraction bits are what the mixing
// weighs with; the step's lower bits would move the group's last sample by less than a
// sixteenth of a sample, and the next group starts exactly again.
struct GroupSteps {
    std::int32_t x, y, stepX, stepY; // 24.8

    explicit GroupSteps(const SampleStep& s)
        : x(s.x >> 8), y(s.y >> 8), stepX(s.stepX >> 8), stepY(s.stepY >> 8)
    {
    }
    std::int32_t xAt(int i) const { return x + i * stepX; }
    std::int32_t yAt(int i) const { return y + i * stepY; }
};

// mix(a, b, f): a and b weighed by 256 − f and f (0…256), rounded to a whole value; each of
// a sample's three mixes is (16-bit lanes do the same).
inline int mix(int a, int b, int f)
{
    return (a * (256 - f) + b * f + 128) >> 8;
}

// The bilinear sample at 24.8 (x, y), edge samples repeated: on the last column or row the
// full weight goes to the right or lower neighbour of the one before, so no sample beyond the
// plane is read.
inline std::uint8_t sampleAt(const PlaneView& p, std::int32_t x, std::int32_t y)
{
    const std::int32_t cx = std::clamp(x, 0, (p.width - 1) << 8);
    const std::int32_t cy = std::clamp(y, 0, (p.height - 1) << 8);
    const std::int32_t ix = std::min(cx >> 8, p.width - 2);
    const std::int32_t iy = std::min(cy >> 8, p.height - 2);
    const std::int32_t fx = cx - (ix << 8); // 0…256
    const std::int32_t fy = cy - (iy << 8);
    const std::uint8_t* upper = p.bits + std::ptrdiff_t(iy) * p.stride + ix;
    const std::uint8_t* lower = upper + p.stride;
    return std::uint8_t(mix(mix(upper[0], upper[1], fx), mix(lower[0], lower[1], fx), fy));
}

// The first column and row a group's samples reach: the positions step linearly, so the
// extremes are at the ends.
struct GroupStart {
    std::int32_t ix0, iy0;
};

inline GroupStart groupStart(const GroupSteps& g)
{
    return {std::min(g.x, g.xAt(kGroup - 1)) >> 8, std::min(g.y, g.yAt(kGroup - 1)) >> 8};
}

// Whether a group is near: its samples and their right and lower neighbours lie inside the
// plane, within sixteen columns from its first column and within one pair of rows or two
// neighbouring pairs from its first row (a magnified picture, as a window that fills the stage
// usually is). The vector forms load those columns at once and pick each sample's neighbours
// from them.
inline bool isNearGroup(const PlaneView& p, const GroupSteps& g, GroupStart start)
{
    const std::int32_t xEnd = g.xAt(kGroup - 1);
    const std::int32_t yEnd = g.yAt(kGroup - 1);
    const std::int32_t xLow = std::min(g.x, xEnd), xHigh = std::max(g.x, xEnd);
    const std::int32_t yLow = std::min(g.y, yEnd), yHigh = std::max(g.y, yEnd);
    // Inside: no clamp reached, the right and lower neighbours within the plane.
    const std::int32_t insideX = ((p.width - 2) << 8) + 255;
    const std::int32_t insideY = ((p.height - 2) << 8) + 255;
    return xLow >= 0 && yLow >= 0 && xHigh <= insideX && yHigh <= insideY &&
           (xHigh >> 8) - start.ix0 < 15 && start.ix0 + 16 <= p.width &&
           (yHigh >> 8) <= start.iy0 + 1;
}

} // namespace

void nearGroups(const PlaneView& plane, const SampleStep* steps, int count, std::uint8_t* out)
{
    for (int g = 0; g < count / kGroup; ++g) {
        const GroupSteps group(steps[g]);
        out[g] = isNearGroup(plane, group, groupStart(group)) ? 1 : 0;
    }
}

void samplePlaneRowPlain(const PlaneView& plane, const SampleStep* steps, int count,
                         std::uint8_t* out)
{
    for (int first = 0; first < count; first += kGroup) {
        const GroupSteps g(steps[first / kGroup]);
        const int n = std::min(kGroup, count - first);
        for (int i = 0; i < n; ++i)
            out[first + i] = sampleAt(plane, g.xAt(i), g.yAt(i));
    }
}

#if FRAMBOLT_CPU_X86

#define FRAMBOLT_AVX512 FRAMBOLT_TARGET_AVX512

// GCC 12's AVX-512 intrinsics start from a deliberately undefined register, which its
// uninitialised-use warning reports at every call.
#if !defined(__clang__) // clang has no such warning
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

// mix() in sixteen 16-bit lanes (AVX2, for both vector forms), with one multiply: as
// a·256 + (b − a)·f + 128, worked out modulo 2¹⁶. Its true value lies within 128…65 408, so
// the lanes' wrapped sums are that value and the logical shift rounds as mix() does.
FRAMBOLT_TARGET_AVX2 inline __m256i mix16(__m256i a, __m256i b, __m256i f)
{
    const __m256i lifted = _mm256_or_si256(_mm256_slli_epi16(a, 8), _mm256_set1_epi16(128));
    const __m256i sum = _mm256_add_epi16(lifted, _mm256_mullo_epi16(_mm256_sub_epi16(b, a), f));
    return _mm256_srli_epi16(sum, 8);
}

// Sixteen samples at a time, of each of N planes of one size at the same positions (the two
// chroma planes share theirs). Where a group's samples lie inside the planes, their
// neighbours within sixteen columns of one pair of rows or of two neighbouring pairs (a
// magnified picture, as a window that fills the stage usually is), its positions are worked
// out in 16-bit lanes from the group's first column and row, those columns are loaded at once
// and each sample's neighbours picked from them. Other groups take 32-bit lanes, which clamp,
// and gather both neighbours in a row with one 32-bit read; those whose reads would pass a
// plane's last sample go the plain way.
template <size_t N>
FRAMBOLT_AVX512 void samplePlaneRowsAvx512(const std::array<PlaneView, N>& planes,
                                           const SampleStep* steps, int count,
                                           const std::array<std::uint8_t*, N>& outs)
{
    const PlaneView& p = planes[0]; // the size of all
    const __m256i lane16 = _mm256_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m256i fraction = _mm256_set1_epi16(0xff);
    const __m256i lastOfFirstPair = _mm256_set1_epi16(255);
    const __m128i one = _mm_set1_epi8(1);
    const __m512i lane = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m512i zero = _mm512_setzero_si512();
    const __m512i limitX = _mm512_set1_epi32((p.width - 1) << 8);
    const __m512i limitY = _mm512_set1_epi32((p.height - 1) << 8);
    const __m512i lastColumn = _mm512_set1_epi32(p.width - 2);
    const __m512i lastRow = _mm512_set1_epi32(p.height - 2);
    const __m512i low = _mm512_set1_epi32(0xff);
    // Each plane's rows, and where its gathered reads start at most: a 32-bit read from the
    // lower row ends in the plane. Plain arrays: std::array<__m512i> would drop the vector
    // type's attributes (its alignment and aliasing) from the template argument.
    __m512i strides[N];
    __m512i lastReads[N];
    for (size_t k = 0; k < N; ++k) {
        strides[k] = _mm512_set1_epi32(planes[k].stride);
        lastReads[k] = _mm512_set1_epi32(
            int((planes[k].height - 2) * std::int64_t(planes[k].stride) + planes[k].width - 4));
    }
    int first = 0;
    for (; first + kGroup <= count; first += kGroup) {
        const SampleStep& step = steps[first / kGroup];
        const GroupSteps g(step);
        const auto [ix0, iy0] = groupStart(g);
        if (isNearGroup(p, g, {ix0, iy0})) {
            // From the group's first column and row: below 16 columns and 2 rows of 256.
            const __m256i relativeX = _mm256_add_epi16(
                _mm256_set1_epi16(std::int16_t(g.x - (ix0 << 8))),
                _mm256_mullo_epi16(lane16, _mm256_set1_epi16(std::int16_t(g.stepX))));
            const __m256i relativeY = _mm256_add_epi16(
                _mm256_set1_epi16(std::int16_t(g.y - (iy0 << 8))),
                _mm256_mullo_epi16(lane16, _mm256_set1_epi16(std::int16_t(g.stepY))));
            const __m256i fx = _mm256_and_si256(relativeX, fraction);
            const __m256i fy = _mm256_and_si256(relativeY, fraction);
            const __m128i column = _mm256_cvtepi16_epi8(_mm256_srli_epi16(relativeX, 8));
            const __m128i next = _mm_add_epi8(column, one);
            // The lanes whose upper row is the second one loaded take the next pair.
            const __mmask16 lower = _mm256_cmpgt_epi16_mask(relativeY, lastOfFirstPair);
            for (size_t k = 0; k < N; ++k) {
                const std::ptrdiff_t stride = planes[k].stride;
                const std::uint8_t* row = planes[k].bits + iy0 * stride + ix0;
                // The rows below are the next target rows' (a magnified picture takes each
                // row for more than one): asked for ahead, a little further along.
                if (iy0 + 3 < p.height) {
                    _mm_prefetch(reinterpret_cast<const char*>(row + 2 * stride + 64), _MM_HINT_T0);
                    _mm_prefetch(reinterpret_cast<const char*>(row + 3 * stride + 64), _MM_HINT_T0);
                }
                // A third row exists where a lane needs it: its upper row is at most the one
                // before the last.
                const std::uint8_t* third = row + (lower != 0 ? 2 : 1) * stride;
                const __m128i r0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row));
                const __m128i r1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + stride));
                const __m128i r2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(third));
                const __m128i a1 = _mm_shuffle_epi8(r1, column);
                const __m128i b1 = _mm_shuffle_epi8(r1, next);
                const __m128i a = _mm_mask_blend_epi8(lower, _mm_shuffle_epi8(r0, column), a1);
                const __m128i b = _mm_mask_blend_epi8(lower, _mm_shuffle_epi8(r0, next), b1);
                const __m128i c = _mm_mask_blend_epi8(lower, a1, _mm_shuffle_epi8(r2, column));
                const __m128i d = _mm_mask_blend_epi8(lower, b1, _mm_shuffle_epi8(r2, next));
                const __m256i top = mix16(_mm256_cvtepu8_epi16(a), _mm256_cvtepu8_epi16(b), fx);
                const __m256i bottom = mix16(_mm256_cvtepu8_epi16(c), _mm256_cvtepu8_epi16(d), fx);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(outs[k] + first),
                                 _mm256_cvtepi16_epi8(mix16(top, bottom, fy)));
            }
            continue;
        }
        const __m512i sx = _mm512_add_epi32(_mm512_set1_epi32(g.x),
                                            _mm512_mullo_epi32(lane, _mm512_set1_epi32(g.stepX)));
        const __m512i sy = _mm512_add_epi32(_mm512_set1_epi32(g.y),
                                            _mm512_mullo_epi32(lane, _mm512_set1_epi32(g.stepY)));
        const __m512i cx = _mm512_min_epi32(_mm512_max_epi32(sx, zero), limitX);
        const __m512i cy = _mm512_min_epi32(_mm512_max_epi32(sy, zero), limitY);
        const __m512i ix = _mm512_min_epi32(_mm512_srai_epi32(cx, 8), lastColumn);
        const __m512i iy = _mm512_min_epi32(_mm512_srai_epi32(cy, 8), lastRow);
        const __m256i fx = _mm512_cvtepi32_epi16(_mm512_sub_epi32(cx, _mm512_slli_epi32(ix, 8)));
        const __m256i fy = _mm512_cvtepi32_epi16(_mm512_sub_epi32(cy, _mm512_slli_epi32(iy, 8)));
        for (size_t k = 0; k < N; ++k) {
            const PlaneView& plane = planes[k];
            const __m512i stride = strides[k];
            const __m512i at = _mm512_add_epi32(_mm512_mullo_epi32(iy, stride), ix);
            if (_mm512_cmpgt_epi32_mask(at, lastReads[k]) != 0) {
                samplePlaneRowPlain(plane, &step, kGroup, outs[k] + first);
                continue;
            }
            const __m512i upper = _mm512_i32gather_epi32(at, plane.bits, 1);
            const __m512i below =
                _mm512_i32gather_epi32(_mm512_add_epi32(at, stride), plane.bits, 1);
            const __m128i a = _mm512_cvtepi32_epi8(_mm512_and_si512(upper, low));
            const __m128i b =
                _mm512_cvtepi32_epi8(_mm512_and_si512(_mm512_srli_epi32(upper, 8), low));
            const __m128i c = _mm512_cvtepi32_epi8(_mm512_and_si512(below, low));
            const __m128i d =
                _mm512_cvtepi32_epi8(_mm512_and_si512(_mm512_srli_epi32(below, 8), low));
            const __m256i top = mix16(_mm256_cvtepu8_epi16(a), _mm256_cvtepu8_epi16(b), fx);
            const __m256i bottom = mix16(_mm256_cvtepu8_epi16(c), _mm256_cvtepu8_epi16(d), fx);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(outs[k] + first),
                             _mm256_cvtepi16_epi8(mix16(top, bottom, fy)));
        }
    }
    if (first < count)
        for (size_t k = 0; k < N; ++k)
            samplePlaneRowPlain(planes[k], steps + first / kGroup, count - first, outs[k] + first);
}

#if !defined(__clang__)
#pragma GCC diagnostic pop
#endif

#undef FRAMBOLT_AVX512

#define FRAMBOLT_AVX2 FRAMBOLT_TARGET_AVX2

// 16 bytes, in order, from sixteen 16-bit lanes of 0…255.
FRAMBOLT_AVX2 inline __m128i bytesOf16(__m256i words)
{
    return _mm_packus_epi16(_mm256_castsi256_si128(words), _mm256_extracti128_si256(words, 1));
}

// 16 bytes, in order, from two registers of eight 32-bit lanes of 0…255 (lanes 0…7, 8…15).
FRAMBOLT_AVX2 inline __m128i bytesOf32(__m256i first, __m256i second)
{
    return bytesOf16(_mm256_permute4x64_epi64(_mm256_packus_epi32(first, second), 0xd8));
}

// mix() in eight 32-bit lanes, each holding a in its low and b in its high 16 bits, by the
// weights (256 − f) | f << 16: one multiply-add of each lane's pair.
FRAMBOLT_AVX2 inline __m256i mixPairs(__m256i pairs, __m256i weights)
{
    return _mm256_srli_epi32(
        _mm256_add_epi32(_mm256_madd_epi16(pairs, weights), _mm256_set1_epi32(128)), 8);
}

// The weights of mixPairs from eight 32-bit fractions f (0…256).
FRAMBOLT_AVX2 inline __m256i pairWeights(__m256i f)
{
    return _mm256_or_si256(_mm256_sub_epi32(_mm256_set1_epi32(256), f), _mm256_slli_epi32(f, 16));
}

// One group of sixteen samples whose neighbours lie inside the planes within sixteen columns
// of one pair of rows or of two neighbouring pairs, from column ix0 and row iy0 on: the
// 16-bit lanes of samplePlaneRowsAvx512, with byte blends for its masks.
template <size_t N>
FRAMBOLT_AVX2 void sampleNearGroupAvx2(const std::array<PlaneView, N>& planes, const GroupSteps& g,
                                       std::int32_t ix0, std::int32_t iy0,
                                       const std::array<std::uint8_t*, N>& outs, int first)
{
    const __m256i lane16 = _mm256_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m256i fraction = _mm256_set1_epi16(0xff);
    const __m256i relativeX =
        _mm256_add_epi16(_mm256_set1_epi16(std::int16_t(g.x - (ix0 << 8))),
                         _mm256_mullo_epi16(lane16, _mm256_set1_epi16(std::int16_t(g.stepX))));
    const __m256i relativeY =
        _mm256_add_epi16(_mm256_set1_epi16(std::int16_t(g.y - (iy0 << 8))),
                         _mm256_mullo_epi16(lane16, _mm256_set1_epi16(std::int16_t(g.stepY))));
    const __m256i fx = _mm256_and_si256(relativeX, fraction);
    const __m256i fy = _mm256_and_si256(relativeY, fraction);
    const __m128i column = bytesOf16(_mm256_srli_epi16(relativeX, 8));
    const __m128i next = _mm_add_epi8(column, _mm_set1_epi8(1));
    // The lanes whose upper row is the second one loaded, as bytes of all ones.
    const __m256i lowerWords = _mm256_cmpgt_epi16(relativeY, _mm256_set1_epi16(255));
    const __m128i lower = _mm_packs_epi16(_mm256_castsi256_si128(lowerWords),
                                          _mm256_extracti128_si256(lowerWords, 1));
    const bool anyLower = !_mm_testz_si128(lower, lower);
    for (size_t k = 0; k < N; ++k) {
        const std::ptrdiff_t stride = planes[k].stride;
        const std::uint8_t* row = planes[k].bits + iy0 * stride + ix0;
        if (iy0 + 3 < planes[0].height) {
            _mm_prefetch(reinterpret_cast<const char*>(row + 2 * stride + 64), _MM_HINT_T0);
            _mm_prefetch(reinterpret_cast<const char*>(row + 3 * stride + 64), _MM_HINT_T0);
        }
        // A third row exists where a lane needs it: its upper row is at most the one before the
        // last.
        const std::uint8_t* third = row + (anyLower ? 2 : 1) * stride;
        const __m128i r0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row));
        const __m128i r1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + stride));
        const __m128i r2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(third));
        const __m128i a1 = _mm_shuffle_epi8(r1, column);
        const __m128i b1 = _mm_shuffle_epi8(r1, next);
        const __m128i a = _mm_blendv_epi8(_mm_shuffle_epi8(r0, column), a1, lower);
        const __m128i b = _mm_blendv_epi8(_mm_shuffle_epi8(r0, next), b1, lower);
        const __m128i c = _mm_blendv_epi8(a1, _mm_shuffle_epi8(r2, column), lower);
        const __m128i d = _mm_blendv_epi8(b1, _mm_shuffle_epi8(r2, next), lower);
        const __m256i top = mix16(_mm256_cvtepu8_epi16(a), _mm256_cvtepu8_epi16(b), fx);
        const __m256i bottom = mix16(_mm256_cvtepu8_epi16(c), _mm256_cvtepu8_epi16(d), fx);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(outs[k] + first),
                         bytesOf16(mix16(top, bottom, fy)));
    }
}

// One group of sixteen samples anywhere: positions clamped as sampleAt clamps them, eight
// lanes at a time, both neighbours in a row gathered with one 32-bit read and mixed in 32-bit
// lanes. A plane whose reads would pass its last sample takes the plain way.
template <size_t N>
FRAMBOLT_AVX2 void sampleFarGroupAvx2(const std::array<PlaneView, N>& planes,
                                      const SampleStep& step,
                                      const std::array<std::uint8_t*, N>& outs, int first)
{
    const PlaneView& p = planes[0]; // the size of all
    const GroupSteps g(step);
    const __m256i zero = _mm256_setzero_si256();
    // A gathered 32-bit lane [s, s + 1, …] as s in its low and s + 1 in its high 16 bits.
    const __m256i firstTwo =
        _mm256_setr_epi8(0, -1, 1, -1, 4, -1, 5, -1, 8, -1, 9, -1, 12, -1, 13, -1, 0, -1, 1, -1, 4,
                         -1, 5, -1, 8, -1, 9, -1, 12, -1, 13, -1);
    __m256i ix[2], iy[2], weightsX[2], weightsY[2]; // lanes 0…7 and 8…15
    for (int half = 0; half < 2; ++half) {
        const __m256i index = _mm256_add_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7),
                                               _mm256_set1_epi32(8 * half));
        const __m256i sx = _mm256_add_epi32(_mm256_set1_epi32(g.x),
                                            _mm256_mullo_epi32(index, _mm256_set1_epi32(g.stepX)));
        const __m256i sy = _mm256_add_epi32(_mm256_set1_epi32(g.y),
                                            _mm256_mullo_epi32(index, _mm256_set1_epi32(g.stepY)));
        const __m256i cx =
            _mm256_min_epi32(_mm256_max_epi32(sx, zero), _mm256_set1_epi32((p.width - 1) << 8));
        const __m256i cy =
            _mm256_min_epi32(_mm256_max_epi32(sy, zero), _mm256_set1_epi32((p.height - 1) << 8));
        ix[half] = _mm256_min_epi32(_mm256_srai_epi32(cx, 8), _mm256_set1_epi32(p.width - 2));
        iy[half] = _mm256_min_epi32(_mm256_srai_epi32(cy, 8), _mm256_set1_epi32(p.height - 2));
        weightsX[half] = pairWeights(_mm256_sub_epi32(cx, _mm256_slli_epi32(ix[half], 8)));
        weightsY[half] = pairWeights(_mm256_sub_epi32(cy, _mm256_slli_epi32(iy[half], 8)));
    }
    for (size_t k = 0; k < N; ++k) {
        const PlaneView& plane = planes[k];
        const __m256i stride = _mm256_set1_epi32(plane.stride);
        // Where its gathered reads start at most: a 32-bit read from the lower row ends in the
        // plane.
        const __m256i lastRead = _mm256_set1_epi32(
            int((plane.height - 2) * std::int64_t(plane.stride) + plane.width - 4));
        const __m256i at[2] = {_mm256_add_epi32(_mm256_mullo_epi32(iy[0], stride), ix[0]),
                               _mm256_add_epi32(_mm256_mullo_epi32(iy[1], stride), ix[1])};
        const __m256i beyond = _mm256_or_si256(_mm256_cmpgt_epi32(at[0], lastRead),
                                               _mm256_cmpgt_epi32(at[1], lastRead));
        if (!_mm256_testz_si256(beyond, beyond)) {
            samplePlaneRowPlain(plane, &step, kGroup, outs[k] + first);
            continue;
        }
        const auto* base = reinterpret_cast<const int*>(plane.bits);
        __m256i mixed[2];
        for (int half = 0; half < 2; ++half) {
            const __m256i upper = _mm256_i32gather_epi32(base, at[half], 1);
            const __m256i below =
                _mm256_i32gather_epi32(base, _mm256_add_epi32(at[half], stride), 1);
            const __m256i top = mixPairs(_mm256_shuffle_epi8(upper, firstTwo), weightsX[half]);
            const __m256i bottom = mixPairs(_mm256_shuffle_epi8(below, firstTwo), weightsX[half]);
            mixed[half] =
                mixPairs(_mm256_or_si256(top, _mm256_slli_epi32(bottom, 16)), weightsY[half]);
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(outs[k] + first),
                         bytesOf32(mixed[0], mixed[1]));
    }
}

// samplePlaneRowsAvx512 in 256-bit registers, the same bytes: each group near (its samples'
// neighbours inside the planes within sixteen columns of one or two neighbouring pairs of
// rows) or far.
template <size_t N>
FRAMBOLT_AVX2 void
samplePlaneRowsAvx2(const std::array<PlaneView, N>& planes, const SampleStep* steps, int count,
                    const std::array<std::uint8_t*, N>& outs, const std::uint8_t* near)
{
    const PlaneView& p = planes[0]; // the size of all
    int first = 0;
    for (; first + kGroup <= count; first += kGroup) {
        const SampleStep& step = steps[first / kGroup];
        const GroupSteps g(step);
        const GroupStart start = groupStart(g);
        if (near ? near[first / kGroup] != 0 : isNearGroup(p, g, start))
            sampleNearGroupAvx2(planes, g, start.ix0, start.iy0, outs, first);
        else
            sampleFarGroupAvx2(planes, step, outs, first);
    }
    if (first < count)
        for (size_t k = 0; k < N; ++k)
            samplePlaneRowPlain(planes[k], steps + first / kGroup, count - first, outs[k] + first);
}

#undef FRAMBOLT_AVX2

#endif

bool samplePlaneRowVector(const PlaneView& plane, const SampleStep* steps, int count,
                          std::uint8_t* out, const std::uint8_t* near)
{
#if FRAMBOLT_CPU_X86
    switch (cpuLevel()) {
    case CpuLevel::avx512: samplePlaneRowsAvx512<1>({plane}, steps, count, {out}); return true;
    case CpuLevel::avx2: samplePlaneRowsAvx2<1>({plane}, steps, count, {out}, near); return true;
    case CpuLevel::plain: break;
    }
#endif
    (void)plane;
    (void)steps;
    (void)count;
    (void)out;
    (void)near;
    return false;
}

bool samplePlanePairRowVector(const PlaneView& first, const PlaneView& second,
                              const SampleStep* steps, int count, std::uint8_t* firstOut,
                              std::uint8_t* secondOut, const std::uint8_t* near)
{
#if FRAMBOLT_CPU_X86
    if (first.width == second.width && first.height == second.height) {
        switch (cpuLevel()) {
        case CpuLevel::avx512:
            samplePlaneRowsAvx512<2>({first, second}, steps, count, {firstOut, secondOut});
            return true;
        case CpuLevel::avx2:
            samplePlaneRowsAvx2<2>({first, second}, steps, count, {firstOut, secondOut}, near);
            return true;
        case CpuLevel::plain: break;
        }
    }
#endif
    (void)first;
    (void)second;
    (void)steps;
    (void)count;
    (void)firstOut;
    (void)secondOut;
    (void)near;
    return false;
}

namespace {

// Maps target-plane points (pixel edges at whole numbers) to source-plane points.
struct PlaneMapping {
    double m11, m12, m13, m21, m22, m23, m31, m32, m33;

    static PlaneMapping of(const QTransform& t)
    {
        return {t.m11(), t.m12(), t.m13(), t.m21(), t.m22(), t.m23(), t.m31(), t.m32(), t.m33()};
    }

    double w(double x, double y) const { return m13 * x + m23 * y + m33; }
};

// The 16.16 centre-based positions of the source points that the target points (16·g + 0.5, py)
// for g in [first, count) map to, kept within kReach of the plane. Compiled for each level
// (rowPositions; the AVX2 one spells its lanes out); divisions and separate products and sums
// round alike in every form.
// clang (the fuzz build) has no per-function optimisation options: there they are left out.
#if defined(__clang__)
#define FRAMBOLT_POSITIONS
#else
#define FRAMBOLT_POSITIONS __attribute__((optimize("O3", "fp-contract=off")))
#endif

[[gnu::always_inline]] FRAMBOLT_POSITIONS inline void
rowPositionsOf(const PlaneMapping& m, double py, int count, double width, double height,
               std::int32_t* xs, std::int32_t* ys, int first = 0)
{
    const double u0 = m.m21 * py + m.m31;
    const double v0 = m.m22 * py + m.m32;
    const double w0 = m.m23 * py + m.m33;
    for (int g = first; g < count; ++g) {
        const double px = double(g * kGroup) + 0.5;
        const double w = m.m13 * px + w0;
        double u = (m.m11 * px + u0) / w - 0.5;
        double v = (m.m12 * px + v0) / w - 0.5;
        u = u < -kReach ? -kReach : u > width + kReach ? width + kReach : u;
        v = v < -kReach ? -kReach : v > height + kReach ? height + kReach : v;
        // Rounded to the nearest: moved above zero first, where truncating is rounding down.
        constexpr std::int32_t lift = std::int32_t(kReach) << 16;
        xs[g] = std::int32_t(u * 65536.0 + (lift + 0.5)) - lift;
        ys[g] = std::int32_t(v * 65536.0 + (lift + 0.5)) - lift;
    }
}

using RowPositions = void (*)(const PlaneMapping&, double, int, double, double, std::int32_t*,
                              std::int32_t*);

FRAMBOLT_POSITIONS void rowPositionsPlain(const PlaneMapping& m, double py, int count, double width,
                                          double height, std::int32_t* xs, std::int32_t* ys)
{
    rowPositionsOf(m, py, count, width, height, xs, ys);
}

#if FRAMBOLT_CPU_X86
// Kept within reach as rowPositionsOf's ternaries keep it: below the nearest, else beyond the
// farthest. Functions of their own rather than lambdas: clang compiles a lambda without the
// target of the function around it.
[[gnu::always_inline]] FRAMBOLT_TARGET_AVX2 inline __m256d
clampedLanesAvx2(__m256d t, __m256d nearest, __m256d farthest)
{
    const __m256d beyond = _mm256_blendv_pd(t, farthest, _mm256_cmp_pd(t, farthest, _CMP_GT_OQ));
    return _mm256_blendv_pd(beyond, nearest, _mm256_cmp_pd(t, nearest, _CMP_LT_OQ));
}

[[gnu::always_inline]] FRAMBOLT_TARGET_AVX2 inline __m128i
fixedLanesAvx2(__m256d t, __m256d fixed, __m256d lifted, __m128i unlift)
{
    return _mm_sub_epi32(_mm256_cvttpd_epi32(_mm256_add_pd(_mm256_mul_pd(t, fixed), lifted)),
                         unlift);
}

// rowPositionsOf four groups at a time, the same operations in the same order on each lane (the
// compiler leaves the clamps' branches in the loop and works out one position at a time).
FRAMBOLT_POSITIONS FRAMBOLT_TARGET_AVX2 void rowPositionsAvx2(const PlaneMapping& m, double py,
                                                              int count, double width,
                                                              double height, std::int32_t* xs,
                                                              std::int32_t* ys)
{
    const double u0 = m.m21 * py + m.m31;
    const double v0 = m.m22 * py + m.m32;
    const double w0 = m.m23 * py + m.m33;
    constexpr std::int32_t lift = std::int32_t(kReach) << 16;
    const __m256d half = _mm256_set1_pd(0.5);
    const __m256d fixed = _mm256_set1_pd(65536.0);
    const __m256d lifted = _mm256_set1_pd(lift + 0.5);
    const __m256d nearest = _mm256_set1_pd(-kReach);
    const __m256d farthestX = _mm256_set1_pd(width + kReach);
    const __m256d farthestY = _mm256_set1_pd(height + kReach);
    const __m128i unlift = _mm_set1_epi32(lift);
    int g = 0;
    for (; g + 4 <= count; g += 4) {
        const __m128i columns = _mm_mullo_epi32(
            _mm_add_epi32(_mm_set1_epi32(g), _mm_setr_epi32(0, 1, 2, 3)), _mm_set1_epi32(kGroup));
        const __m256d px = _mm256_add_pd(_mm256_cvtepi32_pd(columns), half);
        const __m256d w =
            _mm256_add_pd(_mm256_mul_pd(_mm256_set1_pd(m.m13), px), _mm256_set1_pd(w0));
        const __m256d u = _mm256_sub_pd(
            _mm256_div_pd(
                _mm256_add_pd(_mm256_mul_pd(_mm256_set1_pd(m.m11), px), _mm256_set1_pd(u0)), w),
            half);
        const __m256d v = _mm256_sub_pd(
            _mm256_div_pd(
                _mm256_add_pd(_mm256_mul_pd(_mm256_set1_pd(m.m12), px), _mm256_set1_pd(v0)), w),
            half);
        _mm_storeu_si128(
            reinterpret_cast<__m128i*>(xs + g),
            fixedLanesAvx2(clampedLanesAvx2(u, nearest, farthestX), fixed, lifted, unlift));
        _mm_storeu_si128(
            reinterpret_cast<__m128i*>(ys + g),
            fixedLanesAvx2(clampedLanesAvx2(v, nearest, farthestY), fixed, lifted, unlift));
    }
    // The last groups, fewer than four, one at a time.
    rowPositionsOf(m, py, count, width, height, xs, ys, g);
}

FRAMBOLT_POSITIONS FRAMBOLT_TARGET_AVX512 void rowPositionsAvx512(const PlaneMapping& m, double py,
                                                                  int count, double width,
                                                                  double height, std::int32_t* xs,
                                                                  std::int32_t* ys)
{
    rowPositionsOf(m, py, count, width, height, xs, ys);
}
#endif

#undef FRAMBOLT_POSITIONS

RowPositions rowPositionsAt(CpuLevel level)
{
#if FRAMBOLT_CPU_X86
    switch (level) {
    case CpuLevel::avx512: return rowPositionsAvx512;
    case CpuLevel::avx2: return rowPositionsAvx2;
    case CpuLevel::plain: break;
    }
#endif
    (void)level;
    return rowPositionsPlain;
}

} // namespace

// The sample steps of all rows of one target plane, and what they were worked out for: the
// mapping's nine terms, the planes' sizes and the level.
struct PlaneRowSteps {
    std::array<double, 9> mapping{};
    std::array<int, 4> sizes{}; // the source's width and height, the target's
    CpuLevel level = CpuLevel::plain;
    std::vector<SampleStep> steps;  // height rows of `groups` each; empty until worked out
    std::vector<std::uint8_t> near; // nearGroups() of each row's steps, `groups` a row
};

namespace {

// A plane drawn into.
struct TargetPlane {
    std::uint8_t* bits = nullptr;
    int stride = 0;
};

// Row y's sample steps, `groups` of them, into out.
void rowSteps(RowPositions rowPositions, const PlaneMapping& m, const PlaneView& source, int y,
              int groups, std::int32_t* xs, std::int32_t* ys, SampleStep* out)
{
    rowPositions(m, y + 0.5, groups + 1, source.width, source.height, xs, ys);
    for (int g = 0; g < groups; ++g)
        out[g] = {xs[g], ys[g], (xs[g + 1] - xs[g]) / kGroup, (ys[g + 1] - ys[g]) / kGroup};
}

// The rows of one target plane from `source`, or of two of one size at the same positions
// (`secondSource` set, drawn into `second`). With `kept`, every row's steps are taken from it
// when it holds this drawing's, else worked out and kept there.
void drawPlanes(const PlaneView& source, const PlaneView* secondSource, const PlaneMapping& m,
                TargetPlane target, TargetPlane second, int width, int height, PlaneRowSteps* kept)
{
    const int groups = (width + kGroup - 1) / kGroup;
    std::vector<std::int32_t> xs(static_cast<size_t>(groups) + 1);
    std::vector<std::int32_t> ys(static_cast<size_t>(groups) + 1);
    const CpuLevel level = cpuLevel();
    const RowPositions rowPositions = rowPositionsAt(level);
    const std::array<double, 9> terms{m.m11, m.m12, m.m13, m.m21, m.m22,
                                      m.m23, m.m31, m.m32, m.m33};
    const std::array<int, 4> sizes{source.width, source.height, width, height};
    // Compared bit for bit: the same terms give the same positions.
    const bool reuse = kept && !kept->steps.empty() && kept->level == level &&
                       kept->sizes == sizes &&
                       std::memcmp(kept->mapping.data(), terms.data(), sizeof terms) == 0;
    std::vector<SampleStep> own;
    if (kept && !reuse) {
        kept->mapping = terms;
        kept->sizes = sizes;
        kept->level = level;
        kept->steps.assign(size_t(groups) * size_t(height), SampleStep{});
        kept->near.assign(size_t(groups) * size_t(height), 0);
    } else if (!kept) {
        own.resize(size_t(groups));
    }
    for (int y = 0; y < height; ++y) {
        const size_t at = size_t(y) * size_t(groups);
        SampleStep* steps = kept ? kept->steps.data() + at : own.data();
        std::uint8_t* near = kept ? kept->near.data() + at : nullptr;
        if (!reuse) {
            rowSteps(rowPositions, m, source, y, groups, xs.data(), ys.data(), steps);
            if (near)
                nearGroups(source, steps, width, near);
        }
        std::uint8_t* row = target.bits + std::ptrdiff_t(y) * target.stride;
        if (!secondSource) {
            if (!samplePlaneRowVector(source, steps, width, row, near))
                samplePlaneRowPlain(source, steps, width, row);
            continue;
        }
        std::uint8_t* secondRow = second.bits + std::ptrdiff_t(y) * second.stride;
        if (!samplePlanePairRowVector(source, *secondSource, steps, width, row, secondRow, near)) {
            samplePlaneRowPlain(source, steps, width, row);
            samplePlaneRowPlain(*secondSource, steps, width, secondRow);
        }
    }
}

bool usable(QSize size)
{
    return size.width() >= 4 && size.height() >= 4 && size.width() <= kMaxPlaneSide &&
           size.height() <= kMaxPlaneSide;
}

} // namespace

} // namespace detail

bool planarProjectionIsFast()
{
    return FRAMBOLT_CPU_X86 && cpuLevel() >= CpuLevel::avx2;
}

CpuLevel planarProjectionPath()
{
    return kernelPathUpTo(CpuLevel::avx512);
}

PlanarProjectionSteps::PlanarProjectionSteps()
    : m_luma(std::make_unique<detail::PlaneRowSteps>()),
      m_chroma(std::make_unique<detail::PlaneRowSteps>())
{
}

PlanarProjectionSteps::~PlanarProjectionSteps() = default;
PlanarProjectionSteps::PlanarProjectionSteps(PlanarProjectionSteps&&) noexcept = default;
PlanarProjectionSteps& PlanarProjectionSteps::operator=(PlanarProjectionSteps&&) noexcept = default;

bool drawPlanarProjection(const PlanarPicture& picture, const QTransform& pictureToTarget,
                          const PlanarTarget& target, PlanarProjectionSteps* steps)
{
    using namespace detail;
    if (!usable(picture.size) || !usable(target.size))
        return false;
    bool invertible = false;
    const QTransform toPicture = pictureToTarget.inverted(&invertible);
    if (!invertible)
        return false;
    const PlaneMapping luma = PlaneMapping::of(toPicture);
    const double tw = target.size.width();
    const double th = target.size.height();
    // The divisor is affine in target coordinates: positive at the corners, positive between.
    for (const auto& [x, y] :
         std::array<std::pair<double, double>, 4>{{{0.0, 0.0}, {tw, 0.0}, {0.0, th}, {tw, th}}})
        if (!(luma.w(x, y) > 1e-9))
            return false;
    const auto half = [](int side) { return (side + 1) / 2; };
    const PlaneView pictureLuma{picture.planes[0], picture.strides[0], picture.size.width(),
                                picture.size.height()};
    drawPlanes(pictureLuma, nullptr, luma, {target.planes[0], target.strides[0]}, {},
               target.size.width(), target.size.height(), steps ? &steps->luma() : nullptr);
    // A chroma sample stands for a 2×2 block: chroma points are half the luma ones on both
    // sides.
    const PlaneMapping chroma =
        PlaneMapping::of(QTransform::fromScale(2, 2) * toPicture * QTransform::fromScale(0.5, 0.5));
    const PlaneView cb{picture.planes[1], picture.strides[1], half(picture.size.width()),
                       half(picture.size.height())};
    const PlaneView cr{picture.planes[2], picture.strides[2], cb.width, cb.height};
    drawPlanes(cb, &cr, chroma, {target.planes[1], target.strides[1]},
               {target.planes[2], target.strides[2]}, half(target.size.width()),
               half(target.size.height()), steps ? &steps->chroma() : nullptr);
    return true;
}

} // namespace frambolt
