#include "render/compositor/projected_image.h"

#include "render/effects/premultiplied_pixel.h"

#include "core/cpu_level.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#if FRAMBOLT_CPU_X86
#include <immintrin.h>
#define FRAMBOLT_PROJECTED_AVX2 1
#endif

namespace frambolt {

namespace {

// Positions in the picture are 16.16 fixed point, exact enough for pictures of up to 32 767
// pixels a side; larger ones are left to the raster engine.
constexpr int kMaxPictureSide = 32000;

struct Picture {
    const std::uint32_t* bits = nullptr;
    std::int32_t stride = 0; // in pixels
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t limitX = 0; // the last column and row in 16.16
    std::int32_t limitY = 0;
};

// One run of target pixels whose picture positions step linearly: the first at (x, y), the
// next `step` further on, all 16.16; `count` pixels from the row's column `first`.
struct Run {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t stepX = 0;
    std::int32_t stepY = 0;
    int first = 0;
    int count = 0;
};

inline std::uint32_t lerp(std::uint32_t a, std::uint32_t b, std::uint32_t f) // f: 0…256
{
    const std::uint32_t g = 256 - f;
    const std::uint32_t rb = (((a & 0x00ff00ffu) * g + (b & 0x00ff00ffu) * f) >> 8) & 0x00ff00ffu;
    const std::uint32_t ag =
        ((((a >> 8) & 0x00ff00ffu) * g + ((b >> 8) & 0x00ff00ffu) * f) >> 8) & 0x00ff00ffu;
    return rb | (ag << 8);
}

inline std::uint32_t scaled(std::uint32_t p, std::uint32_t f) // f: 0…256
{
    const std::uint32_t rb = (((p & 0x00ff00ffu) * f) >> 8) & 0x00ff00ffu;
    const std::uint32_t ag = ((((p >> 8) & 0x00ff00ffu) * f) >> 8) & 0x00ff00ffu;
    return rb | (ag << 8);
}

inline std::uint32_t over(std::uint32_t src, std::uint32_t dst)
{
    return src + scaled(dst, 256 - ((src >> 24) + ((src >> 24) >> 7)));
}

// `src` over `dst` as the raster engine lays it, so laid pixels equal drawn ones.
inline std::uint32_t rasterOver(std::uint32_t src, std::uint32_t dst)
{
    if (src >= 0xff000000u)
        return src;
    return src == 0 ? dst : src + byteMul(dst, 255 - (src >> 24));
}

// The bilinear sample at (sx, sy), the picture's edge pixels repeated beyond it, laid over
// `dst` with coverage `c` (0…255).
inline std::uint32_t blendOne(const Picture& p, std::int32_t sx, std::int32_t sy, std::uint32_t c,
                              std::uint32_t dst)
{
    const std::int32_t cx = std::clamp(sx, 0, p.limitX);
    const std::int32_t cy = std::clamp(sy, 0, p.limitY);
    const std::int32_t ix = cx >> 16;
    const std::int32_t iy = cy >> 16;
    const std::uint32_t fx = std::uint32_t(cx >> 8) & 0xff;
    const std::uint32_t fy = std::uint32_t(cy >> 8) & 0xff;
    const std::int32_t right = ix + 1 < p.width ? 1 : 0;
    const std::int32_t down = iy + 1 < p.height ? p.stride : 0;
    const std::uint32_t* s = p.bits + std::ptrdiff_t(iy) * p.stride + ix;
    std::uint32_t colour = lerp(lerp(s[0], s[right], fx), lerp(s[down], s[down + right], fx), fy);
    if (c != 255)
        colour = scaled(colour, c + (c >> 7));
    return (colour >> 24) == 255 ? colour : over(colour, dst);
}

void blendRunPlain(const Picture& p, const Run& run, const uchar* mask, std::uint32_t* row)
{
    for (int i = run.first; i < run.first + run.count; ++i) {
        const int k = i - run.first;
        if (mask[i] != 0)
            row[i] = blendOne(p, run.x + k * run.stepX, run.y + k * run.stepY, mask[i], row[i]);
    }
}

// The runs of one row laid over it; `mask` and `row` start at column 0.
void blendRowPlain(const Picture& p, const Run* runs, int runCount, const uchar* mask,
                   std::uint32_t* row)
{
    for (int r = 0; r < runCount; ++r)
        blendRunPlain(p, runs[r], mask, row);
}

#if FRAMBOLT_PROJECTED_AVX2

#define FRAMBOLT_AVX2 FRAMBOLT_TARGET_AVX2

// Eight pixels are worked on as two halves of 16-bit channels, in the order that
// _mm256_unpacklo_epi8 ("a": pixels 0, 1 | 4, 5) and _mm256_unpackhi_epi8 ("b": pixels 2, 3
// | 6, 7) leave a register of pixels 0…7; _mm256_packus_epi16(a, b) puts them back in order.

// Each 32-bit lane's low 16 bits copied to the four channels of its pixel, for half a or b.
FRAMBOLT_AVX2 inline __m256i channelWeights(__m256i perPixel, bool b)
{
    const __m256i doubled = _mm256_or_si256(perPixel, _mm256_slli_epi32(perPixel, 16));
    return b ? _mm256_unpackhi_epi32(doubled, doubled) : _mm256_unpacklo_epi32(doubled, doubled);
}

FRAMBOLT_AVX2 inline __m256i widened(__m256i pixels, bool b)
{
    const __m256i zero = _mm256_setzero_si256();
    return b ? _mm256_unpackhi_epi8(pixels, zero) : _mm256_unpacklo_epi8(pixels, zero);
}

// (x·(256 − f) + y·f) >> 8 per 16-bit channel, the rounding of the plain path.
FRAMBOLT_AVX2 inline __m256i mix(__m256i x, __m256i y, __m256i f)
{
    const __m256i g = _mm256_sub_epi16(_mm256_set1_epi16(256), f);
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(x, g), _mm256_mullo_epi16(y, f)),
                             8);
}

// The two horizontal neighbours (left, right) of four pixels p, q | r, s loaded as
// [p, q | r, s], 64 bits each.
FRAMBOLT_AVX2 inline __m256i neighbourPairs(const std::uint32_t* p, const std::uint32_t* q,
                                            const std::uint32_t* r, const std::uint32_t* s)
{
    // Two pixels start anywhere in a row, so each pair is copied out rather than read through
    // a double pointer, which would claim an alignment they lack (one load each all the same).
    const auto pair = [](const std::uint32_t* first, const std::uint32_t* second) {
        double low;
        double high;
        std::memcpy(&low, first, sizeof low);
        std::memcpy(&high, second, sizeof high);
        return _mm_castpd_si128(_mm_set_pd(high, low));
    };
    return _mm256_inserti128_si256(_mm256_castsi128_si256(pair(p, q)), pair(r, s), 1);
}

// left·(256 − f) + right·f >> 8 of one half, from the neighbour pairs of its four pixels
// (neighbourPairs order); `weights` holds [256 − f, f] (16 bits each) of pixels 0…7.
FRAMBOLT_AVX2 inline __m256i horizontal(__m256i pairs, __m256i weights, bool b)
{
    const __m256i spread =
        b ? _mm256_unpackhi_epi16(weights, weights) : _mm256_unpacklo_epi16(weights, weights);
    const __m256i first =
        _mm256_mullo_epi16(widened(pairs, false), _mm256_unpacklo_epi32(spread, spread));
    const __m256i second =
        _mm256_mullo_epi16(widened(pairs, true), _mm256_unpackhi_epi32(spread, spread));
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_unpacklo_epi64(first, second),
                                              _mm256_unpackhi_epi64(first, second)),
                             8);
}

// One half sampled from its top and bottom rows.
FRAMBOLT_AVX2 inline __m256i sampleHalf(__m256i top, __m256i bottom, __m256i weightsX, __m256i fy,
                                        bool b)
{
    return mix(horizontal(top, weightsX, b), horizontal(bottom, weightsX, b),
               channelWeights(fy, b));
}

// Whether every pixel of the neighbour pairs is opaque.
FRAMBOLT_AVX2 inline bool allOpaque(__m256i a, __m256i b, __m256i c, __m256i d)
{
    const __m256i alpha = _mm256_set1_epi32(int(0xff000000u));
    const __m256i all = _mm256_and_si256(_mm256_and_si256(a, b), _mm256_and_si256(c, d));
    return _mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_and_si256(all, alpha), alpha)) == -1;
}

// A sampled half covered by `cover` and laid over the target.
FRAMBOLT_AVX2 inline __m256i coverHalf(__m256i colour, __m256i cover, __m256i dst, bool b)
{
    colour = _mm256_srli_epi16(_mm256_mullo_epi16(colour, channelWeights(cover, b)), 8);
    // The target keeps 256 − (alpha + alpha/128) of itself.
    __m256i alpha = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(colour, 0xff), 0xff);
    alpha = _mm256_add_epi16(alpha, _mm256_srli_epi16(alpha, 7));
    const __m256i keep = _mm256_sub_epi16(_mm256_set1_epi16(256), alpha);
    const __m256i kept = _mm256_srli_epi16(_mm256_mullo_epi16(widened(dst, b), keep), 8);
    return _mm256_add_epi16(colour, kept);
}

// One half sampled, covered and laid over the target.
FRAMBOLT_AVX2 inline __m256i blendHalf(__m256i top, __m256i bottom, __m256i weightsX, __m256i fy,
                                       __m256i cover, __m256i dst, bool b)
{
    return coverHalf(sampleHalf(top, bottom, weightsX, fy, b), cover, dst, b);
}

// One half of eight samples from their four neighbours (registers of pixels 0…7), with the
// rounding of the plain path.
FRAMBOLT_AVX2 inline __m256i sampleNeighbours(__m256i topLeft, __m256i topRight, __m256i bottomLeft,
                                              __m256i bottomRight, __m256i fx, __m256i fy, bool b)
{
    const __m256i wx = channelWeights(fx, b);
    return mix(mix(widened(topLeft, b), widened(topRight, b), wx),
               mix(widened(bottomLeft, b), widened(bottomRight, b), wx), channelWeights(fy, b));
}

// The pixels at `column` and `next` (0…7 each) of the eight from `at` on.
FRAMBOLT_AVX2 inline void pickNeighbours(const std::uint32_t* at, __m256i column, __m256i next,
                                         __m256i& left, __m256i& right)
{
    const __m256i from = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    left = _mm256_permutevar8x32_epi32(from, column);
    right = _mm256_permutevar8x32_epi32(from, next);
}

// Asks for the 16 pixels below `first` (column ix0 of row iy0), two and three rows down, to be
// brought to the cache: the next target row samples those rows (a picture drawn larger than
// two-thirds of its size moves down less than two of its rows from one target row to the
// next), as this row does where its line falls. Without it the first read of each new row
// waits on memory, and a tilted 1080p frame took about a third longer. Always inlined: GCC
// takes a function that only prefetches for one without effect, and drops its calls.
__attribute__((always_inline)) inline void
prefetchRowsBelow(const Picture& p, const std::uint32_t* first, std::int32_t iy0)
{
    if (iy0 + 3 >= p.height)
        return;
    for (int below = 2; below <= 3; ++below) {
        const char* at = reinterpret_cast<const char*>(first + below * std::ptrdiff_t(p.stride));
        _mm_prefetch(at, _MM_HINT_T0);
        _mm_prefetch(at + 63, _MM_HINT_T0);
    }
}

// What a row's groups clamp their positions to, set up once per row.
struct PictureEdges {
    __m256i limitX, limitY;                  // the last column and row, 16.16
    __m256i beforeLastColumn, beforeLastRow; // in whole pixels
    __m256i stride;                          // in pixels
};

FRAMBOLT_AVX2 inline PictureEdges pictureEdges(const Picture& p)
{
    return {_mm256_set1_epi32(p.limitX), _mm256_set1_epi32(p.limitY),
            _mm256_set1_epi32(p.width - 2), _mm256_set1_epi32(p.height - 2),
            _mm256_set1_epi32(p.stride)};
}

// The upper-left neighbour (ix, iy) and the weights (fx, fy: 0…256) of eight samples.
struct GroupPositions {
    __m256i ix, iy, fx, fy;
};

// Eight 16.16 positions clamped to the picture, its edge pixels repeated beyond it: a sample on
// the last column or row is taken as the full weight of the right or lower neighbour of the
// one before, which reads no pixel beyond the picture.
[[gnu::always_inline]] FRAMBOLT_AVX2 inline GroupPositions clampedPositions(__m256i sx, __m256i sy,
                                                                            const PictureEdges& e)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i full = _mm256_set1_epi32(256);
    const __m256i low = _mm256_set1_epi32(0xff);
    const __m256i cx = _mm256_min_epi32(_mm256_max_epi32(sx, zero), e.limitX);
    const __m256i cy = _mm256_min_epi32(_mm256_max_epi32(sy, zero), e.limitY);
    __m256i ix = _mm256_srai_epi32(cx, 16);
    __m256i iy = _mm256_srai_epi32(cy, 16);
    __m256i fx = _mm256_and_si256(_mm256_srai_epi32(cx, 8), low);
    __m256i fy = _mm256_and_si256(_mm256_srai_epi32(cy, 8), low);
    const __m256i lastColumn = _mm256_cmpgt_epi32(ix, e.beforeLastColumn);
    const __m256i lastRow = _mm256_cmpgt_epi32(iy, e.beforeLastRow);
    ix = _mm256_min_epi32(ix, e.beforeLastColumn);
    iy = _mm256_min_epi32(iy, e.beforeLastRow);
    fx = _mm256_or_si256(fx, _mm256_and_si256(lastColumn, full));
    fy = _mm256_or_si256(fy, _mm256_and_si256(lastRow, full));
    return {ix, iy, fx, fy};
}

// Two sampled halves (a, b) of eight pixels laid over `target`: they replace it where all eight
// are fully covered and their neighbours opaque, else are covered by `mask` (eight coverages)
// and laid over it.
[[gnu::always_inline]] FRAMBOLT_AVX2 inline void layGroup(__m256i* target, __m256i a, __m256i b,
                                                          const uchar* mask, bool replaces)
{
    if (replaces) {
        _mm256_storeu_si256(target, _mm256_packus_epi16(a, b));
        return;
    }
    __m256i cover = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(mask)));
    cover = _mm256_add_epi32(cover, _mm256_srli_epi32(cover, 7));
    const __m256i dst = _mm256_loadu_si256(target);
    _mm256_storeu_si256(target, _mm256_packus_epi16(coverHalf(a, cover, dst, false),
                                                    coverHalf(b, cover, dst, true)));
}

// The interior of a magnified run: where the eight samples come from one pair of picture rows
// (or two neighbouring pairs) and lie within seven columns, the eight pixels from the first
// column on are loaded at once and each sample's neighbours picked from them. False, and
// nothing drawn, for a group that lies wider.
[[gnu::always_inline]] FRAMBOLT_AVX2 inline bool blendNearGroup(const Picture& p,
                                                                const GroupPositions& at,
                                                                const uchar* mask, bool allCovered,
                                                                __m256i* target)
{
    // Positions step linearly along the lanes, so the extremes are at the ends; the columns
    // loaded end within the picture's row.
    const std::int32_t columnAtStart = _mm256_cvtsi256_si32(at.ix);
    const std::int32_t columnAtEnd = _mm256_extract_epi32(at.ix, 7);
    const std::int32_t rowAtStart = _mm256_cvtsi256_si32(at.iy);
    const std::int32_t rowAtEnd = _mm256_extract_epi32(at.iy, 7);
    const std::int32_t ix0 = std::min(std::min(columnAtStart, columnAtEnd), p.width - 8);
    const std::int32_t iy0 = std::min(rowAtStart, rowAtEnd);
    const std::int32_t widest = std::max(columnAtStart, columnAtEnd) - ix0;
    if (widest > 6 || std::max(rowAtStart, rowAtEnd) - iy0 > 1)
        return false;
    const __m256i column = _mm256_sub_epi32(at.ix, _mm256_set1_epi32(ix0));
    const __m256i next = _mm256_add_epi32(column, _mm256_set1_epi32(1));
    const std::uint32_t* first = p.bits + std::ptrdiff_t(iy0) * p.stride + ix0;
    prefetchRowsBelow(p, first, iy0);
    __m256i tl;
    __m256i tr;
    __m256i bl;
    __m256i br;
    pickNeighbours(first, column, next, tl, tr);
    pickNeighbours(first + p.stride, column, next, bl, br);
    // The lanes whose upper row is the second of the rows loaded.
    const __m256i lower = _mm256_cmpgt_epi32(at.iy, _mm256_set1_epi32(iy0));
    if (!_mm256_testz_si256(lower, lower)) {
        // Rows iy0 + 1 and iy0 + 2 for those lanes (iy0 + 2 exists: iy0 + 1 is at most the
        // row before the last).
        __m256i ll;
        __m256i lr;
        pickNeighbours(first + 2 * std::ptrdiff_t(p.stride), column, next, ll, lr);
        tl = _mm256_blendv_epi8(tl, bl, lower);
        tr = _mm256_blendv_epi8(tr, br, lower);
        bl = _mm256_blendv_epi8(bl, ll, lower);
        br = _mm256_blendv_epi8(br, lr, lower);
    }
    const __m256i a = sampleNeighbours(tl, tr, bl, br, at.fx, at.fy, false);
    const __m256i b = sampleNeighbours(tl, tr, bl, br, at.fx, at.fy, true);
    layGroup(target, a, b, mask, allCovered && allOpaque(tl, tr, bl, br));
    return true;
}

// Any eight samples: each sample's neighbours loaded on their own.
[[gnu::always_inline]] FRAMBOLT_AVX2 inline void
blendFarGroup(const Picture& p, const GroupPositions& at, const PictureEdges& e, const uchar* mask,
              bool allCovered, __m256i* target)
{
    alignas(32) std::int32_t offsets[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(offsets),
                       _mm256_add_epi32(_mm256_mullo_epi32(at.iy, e.stride), at.ix));
    const std::uint32_t* s = p.bits;
    const std::int32_t* o = offsets;
    const std::ptrdiff_t down = p.stride;
    const __m256i topA = neighbourPairs(s + o[0], s + o[1], s + o[4], s + o[5]);
    const __m256i topB = neighbourPairs(s + o[2], s + o[3], s + o[6], s + o[7]);
    const __m256i bottomA =
        neighbourPairs(s + o[0] + down, s + o[1] + down, s + o[4] + down, s + o[5] + down);
    const __m256i bottomB =
        neighbourPairs(s + o[2] + down, s + o[3] + down, s + o[6] + down, s + o[7] + down);
    const __m256i weightsX = _mm256_or_si256(_mm256_sub_epi32(_mm256_set1_epi32(256), at.fx),
                                             _mm256_slli_epi32(at.fx, 16));
    const __m256i a = sampleHalf(topA, bottomA, weightsX, at.fy, false);
    const __m256i b = sampleHalf(topB, bottomB, weightsX, at.fy, true);
    layGroup(target, a, b, mask, allCovered && allOpaque(topA, topB, bottomA, bottomB));
}

// The last pixels of a run, fewer than eight, from its pixel `done` on: the plain way.
inline void blendRunTail(const Picture& p, const Run& run, int done, const uchar* rowMask,
                         std::uint32_t* wholeRow)
{
    if (done >= run.count)
        return;
    const Run rest{run.x + done * run.stepX, run.y + done * run.stepY, run.stepX, run.stepY,
                   run.first + done,         run.count - done};
    blendRunPlain(p, rest, rowMask, wholeRow);
}

// Eight pixels at a time; the same results as blendRowPlain, bit for bit. Needs a picture of
// at least 2×2 pixels. A magnified run's groups take blendNearGroup where they can, the others
// blendFarGroup; groups nothing covers are skipped.
FRAMBOLT_AVX2 void blendRowAvx2(const Picture& p, const Run* runs, int runCount,
                                const uchar* rowMask, std::uint32_t* wholeRow)
{
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const PictureEdges edges = pictureEdges(p);
    for (int r = 0; r < runCount; ++r) {
        const Run& run = runs[r];
        const uchar* mask = rowMask + run.first;
        std::uint32_t* row = wholeRow + run.first;
        __m256i sx = _mm256_add_epi32(_mm256_set1_epi32(run.x),
                                      _mm256_mullo_epi32(lane, _mm256_set1_epi32(run.stepX)));
        __m256i sy = _mm256_add_epi32(_mm256_set1_epi32(run.y),
                                      _mm256_mullo_epi32(lane, _mm256_set1_epi32(run.stepY)));
        const __m256i stepX = _mm256_set1_epi32(run.stepX * 8);
        const __m256i stepY = _mm256_set1_epi32(run.stepY * 8);
        // Whether eight samples lie within seven columns (seven steps of at most 6/7 pixel
        // end less than seven columns on: the run's picture is magnified).
        const bool narrow = p.width >= 8 && std::abs(std::int64_t(run.stepX)) * 7 <= (6 << 16);
        int i = 0;
        for (; i + 8 <= run.count;
             i += 8, sx = _mm256_add_epi32(sx, stepX), sy = _mm256_add_epi32(sy, stepY)) {
            std::uint64_t covered = 0;
            std::memcpy(&covered, mask + i, 8);
            if (covered == 0)
                continue;
            const GroupPositions at = clampedPositions(sx, sy, edges);
            const bool allCovered = covered == ~std::uint64_t(0);
            auto* target = reinterpret_cast<__m256i*>(row + i);
            if (!narrow || !blendNearGroup(p, at, mask + i, allCovered, target))
                blendFarGroup(p, at, edges, mask + i, allCovered, target);
        }
        blendRunTail(p, run, i, rowMask, wholeRow);
    }
}

#undef FRAMBOLT_AVX2

#define FRAMBOLT_AVX512 FRAMBOLT_TARGET_AVX512

// GCC 12's AVX-512 intrinsics start from a deliberately undefined register, which its
// uninitialised-use warning reports at every call.
#if !defined(__clang__) // clang has no such warning
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

// The sixteen-pixel forms of the eight-pixel helpers above: a 512-bit register holds pixels
// 0…15, and _mm512_unpacklo_epi8 ("a") leaves 0, 1 | 4, 5 | 8, 9 | 12, 13 of them in 16-bit
// channels, _mm512_unpackhi_epi8 ("b") 2, 3 | 6, 7 | 10, 11 | 14, 15.
FRAMBOLT_AVX512 inline __m512i channelWeights16(__m512i perPixel, bool b)
{
    const __m512i doubled = _mm512_or_si512(perPixel, _mm512_slli_epi32(perPixel, 16));
    return b ? _mm512_unpackhi_epi32(doubled, doubled) : _mm512_unpacklo_epi32(doubled, doubled);
}

FRAMBOLT_AVX512 inline __m512i widened16(__m512i pixels, bool b)
{
    const __m512i zero = _mm512_setzero_si512();
    return b ? _mm512_unpackhi_epi8(pixels, zero) : _mm512_unpacklo_epi8(pixels, zero);
}

FRAMBOLT_AVX512 inline __m512i mix16(__m512i x, __m512i y, __m512i f)
{
    const __m512i g = _mm512_sub_epi16(_mm512_set1_epi16(256), f);
    return _mm512_srli_epi16(_mm512_add_epi16(_mm512_mullo_epi16(x, g), _mm512_mullo_epi16(y, f)),
                             8);
}

// One half of sixteen samples from their four neighbours (registers of sixteen pixels), with
// the rounding of the plain path.
FRAMBOLT_AVX512 inline __m512i sampleHalf16(__m512i topLeft, __m512i topRight, __m512i bottomLeft,
                                            __m512i bottomRight, __m512i fx, __m512i fy, bool b)
{
    const __m512i wx = channelWeights16(fx, b);
    return mix16(mix16(widened16(topLeft, b), widened16(topRight, b), wx),
                 mix16(widened16(bottomLeft, b), widened16(bottomRight, b), wx),
                 channelWeights16(fy, b));
}

// A sampled half covered by `cover` and laid over the target, as blendHalf does.
FRAMBOLT_AVX512 inline __m512i coverHalf16(__m512i colour, __m512i cover, __m512i dst, bool b)
{
    colour = _mm512_srli_epi16(_mm512_mullo_epi16(colour, channelWeights16(cover, b)), 8);
    __m512i alpha = _mm512_shufflehi_epi16(_mm512_shufflelo_epi16(colour, 0xff), 0xff);
    alpha = _mm512_add_epi16(alpha, _mm512_srli_epi16(alpha, 7));
    const __m512i keep = _mm512_sub_epi16(_mm512_set1_epi16(256), alpha);
    const __m512i kept = _mm512_srli_epi16(_mm512_mullo_epi16(widened16(dst, b), keep), 8);
    return _mm512_add_epi16(colour, kept);
}

// The picture column and row whose pixels (with the next ones) a 16.16 position samples, as
// the lanes of blendRowAvx512 work them out.
inline std::int32_t columnOf(const Picture& p, std::int32_t x)
{
    return std::min(std::clamp(x, 0, p.limitX) >> 16, p.width - 2);
}

inline std::int32_t rowOf(const Picture& p, std::int32_t y)
{
    return std::min(std::clamp(y, 0, p.limitY) >> 16, p.height - 2);
}

// The pixels at `column` and `next` (0…31 each) of the 32 from `at` on.
FRAMBOLT_AVX512 inline void pick(const std::uint32_t* at, __m512i column, __m512i next,
                                 __m512i& left, __m512i& right)
{
    const __m512i from = _mm512_loadu_si512(at);
    const __m512i to = _mm512_loadu_si512(at + 16);
    left = _mm512_permutex2var_epi32(from, column, to);
    right = _mm512_permutex2var_epi32(from, next, to);
}

// Sixteen pixels at a time where their samples come from one pair of picture rows and lie
// within 32 columns of the first (a magnified or mildly shrunk picture, the usual window):
// those columns are loaded at once and each sample's neighbours picked from them. Other
// pixels go through blendRowAvx2. The same results as blendRowPlain, bit for bit.
FRAMBOLT_AVX512 void blendRowAvx512(const Picture& p, const Run* runs, int runCount,
                                    const uchar* rowMask, std::uint32_t* wholeRow)
{
    const __m512i lane = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m512i zero = _mm512_setzero_si512();
    const __m512i limitX = _mm512_set1_epi32(p.limitX);
    const __m512i limitY = _mm512_set1_epi32(p.limitY);
    const __m512i beforeLastColumn = _mm512_set1_epi32(p.width - 2);
    const __m512i beforeLastRow = _mm512_set1_epi32(p.height - 2);
    const __m512i full = _mm512_set1_epi32(256);
    const __m512i low = _mm512_set1_epi32(0xff);
    const __m512i one = _mm512_set1_epi32(1);
    const __m512i alpha = _mm512_set1_epi32(int(0xff000000u));
    for (int r = 0; r < runCount; ++r) {
        const Run& run = runs[r];
        const uchar* mask = rowMask + run.first;
        std::uint32_t* row = wholeRow + run.first;
        const int count = run.count;
        int i = 0;
        for (; i + 16 <= count; i += 16) {
            const Run part{run.x + i * run.stepX,
                           run.y + i * run.stepY,
                           run.stepX,
                           run.stepY,
                           run.first + i,
                           16};
            std::uint64_t covered[2] = {};
            std::memcpy(covered, mask + i, 16);
            if ((covered[0] | covered[1]) == 0)
                continue;
            const __m512i sx = _mm512_add_epi32(
                _mm512_set1_epi32(part.x), _mm512_mullo_epi32(lane, _mm512_set1_epi32(part.stepX)));
            const __m512i sy = _mm512_add_epi32(
                _mm512_set1_epi32(part.y), _mm512_mullo_epi32(lane, _mm512_set1_epi32(part.stepY)));
            const __m512i cx = _mm512_min_epi32(_mm512_max_epi32(sx, zero), limitX);
            const __m512i cy = _mm512_min_epi32(_mm512_max_epi32(sy, zero), limitY);
            __m512i ix = _mm512_srai_epi32(cx, 16);
            __m512i iy = _mm512_srai_epi32(cy, 16);
            __m512i fx = _mm512_and_si512(_mm512_srai_epi32(cx, 8), low);
            __m512i fy = _mm512_and_si512(_mm512_srai_epi32(cy, 8), low);
            const __mmask16 lastColumn = _mm512_cmpgt_epi32_mask(ix, beforeLastColumn);
            const __mmask16 lastRow = _mm512_cmpgt_epi32_mask(iy, beforeLastRow);
            ix = _mm512_min_epi32(ix, beforeLastColumn);
            iy = _mm512_min_epi32(iy, beforeLastRow);
            fx = _mm512_mask_or_epi32(fx, lastColumn, fx, full);
            fy = _mm512_mask_or_epi32(fy, lastRow, fy, full);
            // Positions step linearly along the lanes, so the extremes are at the ends. They
            // are worked out again in scalar registers, the lanes' own arithmetic (wrapping
            // 32-bit sums, clamped, cut to the column and row before the last), so that the
            // picture's pixels can be loaded without waiting for the lanes.
            const std::int32_t lastX =
                std::int32_t(std::uint32_t(part.x) + 15u * std::uint32_t(part.stepX));
            const std::int32_t lastY =
                std::int32_t(std::uint32_t(part.y) + 15u * std::uint32_t(part.stepY));
            const std::int32_t columnAtStart = columnOf(p, part.x);
            const std::int32_t columnAtEnd = columnOf(p, lastX);
            const std::int32_t rowAtStart = rowOf(p, part.y);
            const std::int32_t rowAtEnd = rowOf(p, lastY);
            const std::int32_t ix0 = std::min(columnAtStart, columnAtEnd);
            const std::int32_t iy0 = std::min(rowAtStart, rowAtEnd);
            if (std::max(rowAtStart, rowAtEnd) > iy0 + 1 ||
                std::max(columnAtStart, columnAtEnd) - ix0 > 30 || ix0 + 32 > p.width) {
                blendRowAvx2(p, &part, 1, rowMask, wholeRow);
                continue;
            }
            const __m512i column = _mm512_sub_epi32(ix, _mm512_set1_epi32(ix0));
            const __m512i next = _mm512_add_epi32(column, one);
            const std::uint32_t* first = p.bits + std::ptrdiff_t(iy0) * p.stride + ix0;
            prefetchRowsBelow(p, first, iy0);
            __m512i tl;
            __m512i tr;
            __m512i bl;
            __m512i br;
            pick(first, column, next, tl, tr);
            pick(first + p.stride, column, next, bl, br);
            if (rowAtStart != rowAtEnd) {
                // The lanes whose upper row is the second of the rows loaded.
                const __mmask16 lower = _mm512_cmpgt_epi32_mask(iy, _mm512_set1_epi32(iy0));
                // Rows iy0 + 1 and iy0 + 2 for those lanes (iy0 + 2 exists: iy0 + 1 is at most
                // the row before the last).
                __m512i ll;
                __m512i lr;
                pick(first + 2 * std::ptrdiff_t(p.stride), column, next, ll, lr);
                tl = _mm512_mask_blend_epi32(lower, tl, bl);
                tr = _mm512_mask_blend_epi32(lower, tr, br);
                bl = _mm512_mask_blend_epi32(lower, bl, ll);
                br = _mm512_mask_blend_epi32(lower, br, lr);
            }
            const __m512i a = sampleHalf16(tl, tr, bl, br, fx, fy, false);
            const __m512i b = sampleHalf16(tl, tr, bl, br, fx, fy, true);
            auto* target = row + i;
            const __m512i all =
                _mm512_and_si512(_mm512_and_si512(tl, tr), _mm512_and_si512(bl, br));
            if (covered[0] == ~std::uint64_t(0) && covered[1] == ~std::uint64_t(0) &&
                _mm512_cmpeq_epi32_mask(_mm512_and_si512(all, alpha), alpha) == 0xffff) {
                // All sixteen fully covered with opaque neighbours: the samples replace the
                // target.
                _mm512_storeu_si512(target, _mm512_packus_epi16(a, b));
                continue;
            }
            __m512i cover =
                _mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(mask + i)));
            cover = _mm512_add_epi32(cover, _mm512_srli_epi32(cover, 7));
            const __m512i dst = _mm512_loadu_si512(target);
            _mm512_storeu_si512(target, _mm512_packus_epi16(coverHalf16(a, cover, dst, false),
                                                            coverHalf16(b, cover, dst, true)));
        }
        if (i < count) {
            const Run rest{run.x + i * run.stepX,
                           run.y + i * run.stepY,
                           run.stepX,
                           run.stepY,
                           run.first + i,
                           count - i};
            blendRowAvx2(p, &rest, 1, rowMask, wholeRow);
        }
    }
}

#if !defined(__clang__)
#pragma GCC diagnostic pop
#endif

#undef FRAMBOLT_AVX512

#endif

// Where the exact positions of one target row fall in the picture: for `count` target
// columns `columns[i]` (pixel centres at columns[i] + 0.5) of the row whose centre is at `py`,
// 16.16 picture positions and whether the point lies in front of the eye (w > 0). Every form
// computes each value in the same order of operations, so they agree to the bit.
struct SpanEnds {
    std::vector<double> columns;
    std::vector<std::int32_t> x;
    std::vector<std::int32_t> y;
    std::vector<std::uint8_t> inFront;
};

struct Inverse {
    double m11, m12, m13, m21, m22, m23, m31, m32, m33;
    double maxX, maxY; // the last column and row of the picture
};

// Products and sums stay separate operations (no fused multiply-add, which rounds once), so
// the vector form gives what the plain one does.
// clang (the fuzz build) has no per-function optimisation options: there it is left out.
#if defined(__clang__)
#define FRAMBOLT_SEPARATE_ROUNDING
#else
#define FRAMBOLT_SEPARATE_ROUNDING __attribute__((optimize("fp-contract=off")))
#endif

FRAMBOLT_SEPARATE_ROUNDING void spanEndsPlain(const Inverse& t, double py, SpanEnds& ends, int from,
                                              int count)
{
    for (int i = from; i < count; ++i) {
        const double x = ends.columns[size_t(i)] + 0.5;
        const double u = t.m11 * x + t.m21 * py + t.m31;
        const double v = t.m12 * x + t.m22 * py + t.m32;
        const double w = t.m13 * x + t.m23 * py + t.m33;
        const bool inFront = w > 1e-9;
        ends.inFront[size_t(i)] = inFront;
        if (!inFront)
            continue;
        ends.x[size_t(i)] = std::int32_t(std::clamp(u / w - 0.5, -1.0, t.maxX + 1) * 65536.0);
        ends.y[size_t(i)] = std::int32_t(std::clamp(v / w - 0.5, -1.0, t.maxY + 1) * 65536.0);
    }
}

#if FRAMBOLT_PROJECTED_AVX2

#define FRAMBOLT_AVX512_ENDS FRAMBOLT_TARGET_AVX512 FRAMBOLT_SEPARATE_ROUNDING

#if !defined(__clang__) // clang has no such warning
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

// m·x + fromY + offset, in the plain form's order.
FRAMBOLT_AVX512_ENDS inline __m512d alongRow(double m, __m512d x, __m512d fromY, double offset)
{
    return _mm512_add_pd(_mm512_add_pd(_mm512_mul_pd(_mm512_set1_pd(m), x), fromY),
                         _mm512_set1_pd(offset));
}

// std::clamp(value, -1, highest) · 65536 as a 16.16 position. A NaN passes the clamp as it
// passes std::clamp and converts to the integer indefinite, only where no exact point is
// used anyway.
FRAMBOLT_AVX512_ENDS inline __m256i fixedPosition(__m512d value, __m512d highest)
{
    const __m512d lowest = _mm512_set1_pd(-1.0);
    value = _mm512_mask_blend_pd(_mm512_cmp_pd_mask(value, lowest, _CMP_LT_OQ), value, lowest);
    value = _mm512_mask_blend_pd(_mm512_cmp_pd_mask(highest, value, _CMP_LT_OQ), value, highest);
    return _mm512_cvttpd_epi32(_mm512_mul_pd(value, _mm512_set1_pd(65536.0)));
}

// Eight ends at a time; points behind the eye are divided by 1 instead, and marked.
FRAMBOLT_AVX512_ENDS void spanEndsAvx512(const Inverse& t, double py, SpanEnds& ends, int count)
{
    const __m512d half = _mm512_set1_pd(0.5);
    const __m512d highestX = _mm512_set1_pd(t.maxX + 1);
    const __m512d highestY = _mm512_set1_pd(t.maxY + 1);
    const __m512d nearest = _mm512_set1_pd(1e-9);
    const __m512d one = _mm512_set1_pd(1.0);
    const __m512d yu = _mm512_set1_pd(t.m21 * py);
    const __m512d yv = _mm512_set1_pd(t.m22 * py);
    const __m512d yw = _mm512_set1_pd(t.m23 * py);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m512d x = _mm512_add_pd(_mm512_loadu_pd(ends.columns.data() + i), half);
        const __m512d u = alongRow(t.m11, x, yu, t.m31);
        const __m512d v = alongRow(t.m12, x, yv, t.m32);
        __m512d w = alongRow(t.m13, x, yw, t.m33);
        const __mmask8 inFront = _mm512_cmp_pd_mask(w, nearest, _CMP_GT_OQ);
        w = _mm512_mask_blend_pd(inFront, one, w);
        const __m256i fx = fixedPosition(_mm512_sub_pd(_mm512_div_pd(u, w), half), highestX);
        const __m256i fy = fixedPosition(_mm512_sub_pd(_mm512_div_pd(v, w), half), highestY);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(ends.x.data() + i), fx);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(ends.y.data() + i), fy);
        for (int k = 0; k < 8; ++k)
            ends.inFront[size_t(i + k)] = (inFront >> k) & 1;
    }
    spanEndsPlain(t, py, ends, i, count);
}

#if !defined(__clang__)
#pragma GCC diagnostic pop
#endif

#undef FRAMBOLT_AVX512_ENDS

#define FRAMBOLT_AVX2_ENDS FRAMBOLT_TARGET_AVX2 FRAMBOLT_SEPARATE_ROUNDING

// alongRow in four lanes.
FRAMBOLT_AVX2_ENDS inline __m256d alongRow4(double m, __m256d x, __m256d fromY, double offset)
{
    return _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(_mm256_set1_pd(m), x), fromY),
                         _mm256_set1_pd(offset));
}

// fixedPosition in four lanes, NaN alike.
FRAMBOLT_AVX2_ENDS inline __m128i fixedPosition4(__m256d value, __m256d highest)
{
    const __m256d lowest = _mm256_set1_pd(-1.0);
    value = _mm256_blendv_pd(value, lowest, _mm256_cmp_pd(value, lowest, _CMP_LT_OQ));
    value = _mm256_blendv_pd(value, highest, _mm256_cmp_pd(highest, value, _CMP_LT_OQ));
    return _mm256_cvttpd_epi32(_mm256_mul_pd(value, _mm256_set1_pd(65536.0)));
}

// Four ends at a time, as spanEndsAvx512 works out eight.
FRAMBOLT_AVX2_ENDS void spanEndsAvx2(const Inverse& t, double py, SpanEnds& ends, int count)
{
    const __m256d half = _mm256_set1_pd(0.5);
    const __m256d highestX = _mm256_set1_pd(t.maxX + 1);
    const __m256d highestY = _mm256_set1_pd(t.maxY + 1);
    const __m256d nearest = _mm256_set1_pd(1e-9);
    const __m256d one = _mm256_set1_pd(1.0);
    const __m256d yu = _mm256_set1_pd(t.m21 * py);
    const __m256d yv = _mm256_set1_pd(t.m22 * py);
    const __m256d yw = _mm256_set1_pd(t.m23 * py);
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m256d x = _mm256_add_pd(_mm256_loadu_pd(ends.columns.data() + i), half);
        const __m256d u = alongRow4(t.m11, x, yu, t.m31);
        const __m256d v = alongRow4(t.m12, x, yv, t.m32);
        __m256d w = alongRow4(t.m13, x, yw, t.m33);
        const __m256d inFront = _mm256_cmp_pd(w, nearest, _CMP_GT_OQ);
        w = _mm256_blendv_pd(one, w, inFront);
        const __m128i fx = fixedPosition4(_mm256_sub_pd(_mm256_div_pd(u, w), half), highestX);
        const __m128i fy = fixedPosition4(_mm256_sub_pd(_mm256_div_pd(v, w), half), highestY);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(ends.x.data() + i), fx);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(ends.y.data() + i), fy);
        const int front = _mm256_movemask_pd(inFront);
        for (int k = 0; k < 4; ++k)
            ends.inFront[size_t(i + k)] = (front >> k) & 1;
    }
    spanEndsPlain(t, py, ends, i, count);
}

#undef FRAMBOLT_AVX2_ENDS

#endif

#undef FRAMBOLT_SEPARATE_ROUNDING

using SpanEndsRow = void (*)(const Inverse&, double, SpanEnds&, int);

void spanEndsPlainRow(const Inverse& t, double py, SpanEnds& ends, int count)
{
    spanEndsPlain(t, py, ends, 0, count);
}

SpanEndsRow spanEndsAt(CpuLevel level)
{
#if FRAMBOLT_PROJECTED_AVX2
    switch (level) {
    case CpuLevel::avx512: return spanEndsAvx512;
    case CpuLevel::avx2: return spanEndsAvx2;
    case CpuLevel::plain: break;
    }
#endif
    (void)level;
    return spanEndsPlainRow;
}

using BlendRow = void (*)(const Picture&, const Run*, int, const uchar*, std::uint32_t*);

BlendRow blendRowAt(CpuLevel level)
{
#if FRAMBOLT_PROJECTED_AVX2
    switch (level) {
    case CpuLevel::avx512: return blendRowAvx512;
    case CpuLevel::avx2: return blendRowAvx2;
    case CpuLevel::plain: break;
    }
#endif
    (void)level;
    return blendRowPlain;
}

} // namespace

CoverageMask coverageMask(const QPainterPath& shape, const QRect& clip)
{
    CoverageMask result;
    const QRect area =
        shape.boundingRect().toAlignedRect().adjusted(-1, -1, 1, 1).intersected(clip);
    if (area.isEmpty())
        return result;
    result.topLeft = area.topLeft();
    result.mask = QImage(area.size(), QImage::Format_Alpha8);
    result.mask.fill(0);
    QPainter painter(&result.mask);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(-area.topLeft());
    painter.fillPath(shape, QColor(0, 0, 0, 255));
    return result;
}

void fillCoverage(QImage& target, const CoverageMask& coverage, const QColor& colour)
{
    if (coverage.mask.isNull() || colour.alpha() == 0)
        return;
    const std::uint32_t premultiplied = qPremultiply(colour.rgba());
    const QRect area = QRect(coverage.topLeft, coverage.mask.size()).intersected(target.rect());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const uchar* mask =
            coverage.mask.constScanLine(y - coverage.topLeft.y()) - coverage.topLeft.x();
        auto* row = reinterpret_cast<std::uint32_t*>(target.scanLine(y));
        int x = area.left();
        while (x <= area.right()) {
            // Most of a border's mask is empty: skip it 32, then eight pixels at a time.
            std::uint64_t covered[4] = {};
            if (x + 32 <= area.right() + 1) {
                std::memcpy(covered, mask + x, 32);
                if ((covered[0] | covered[1] | covered[2] | covered[3]) == 0) {
                    x += 32;
                    continue;
                }
            }
            if (x + 8 <= area.right() + 1) {
                std::memcpy(covered, mask + x, 8);
                if (covered[0] == 0) {
                    x += 8;
                    continue;
                }
            }
            const int end = std::min(x + 8, area.right() + 1);
            for (; x < end; ++x) {
                const std::uint32_t c = mask[x];
                if (c != 0)
                    row[x] = over(c == 255 ? premultiplied : scaled(premultiplied, c + (c >> 7)),
                                  row[x]);
            }
        }
    }
}

void layImage(QImage& target, const QImage& picture, QPoint topLeft, const CoverageMask& coverage,
              bool opaque)
{
    if (coverage.mask.isNull() || picture.format() != QImage::Format_ARGB32_Premultiplied)
        return;
    const QRect area = QRect(coverage.topLeft, coverage.mask.size())
                           .intersected(QRect(topLeft, picture.size()))
                           .intersected(target.rect());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const uchar* mask =
            coverage.mask.constScanLine(y - coverage.topLeft.y()) - coverage.topLeft.x();
        const auto* source =
            reinterpret_cast<const std::uint32_t*>(picture.constScanLine(y - topLeft.y())) -
            topLeft.x();
        auto* row = reinterpret_cast<std::uint32_t*>(target.scanLine(y));
        int x = area.left();
        while (x <= area.right()) {
            // A run of full coverage: the picture's pixels replace (or lie over) the row's.
            int end = x;
            for (std::uint64_t eight = 0; end + 8 <= area.right() + 1; end += 8) {
                std::memcpy(&eight, mask + end, 8);
                if (eight != ~std::uint64_t(0))
                    break;
            }
            while (end <= area.right() && mask[end] == 255)
                ++end;
            if (end > x) {
                if (opaque) {
                    std::memcpy(row + x, source + x, std::size_t(end - x) * 4);
                } else {
                    for (; x < end; ++x)
                        row[x] = rasterOver(source[x], row[x]);
                }
                x = end;
                continue;
            }
            if (const std::uint32_t c = mask[x]; c != 0)
                row[x] = rasterOver(byteMul(source[x], c), row[x]);
            ++x;
        }
    }
}

void layProjectedSamples(QImage& target, const QImage& samples, QPoint topLeft)
{
    if (samples.format() != QImage::Format_ARGB32_Premultiplied ||
        target.format() != QImage::Format_ARGB32_Premultiplied)
        return;
    const QRect area = QRect(topLeft, samples.size()).intersected(target.rect());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto* source =
            reinterpret_cast<const std::uint32_t*>(samples.constScanLine(y - topLeft.y())) -
            topLeft.x();
        auto* row = reinterpret_cast<std::uint32_t*>(target.scanLine(y));
        int x = area.left();
        while (x <= area.right()) {
            // Opaque runs replace the row's pixels; the rest lies over them as drawn.
            int end = x;
            while (end <= area.right() && source[end] >= 0xff000000u)
                ++end;
            if (end > x) {
                std::memcpy(row + x, source + x, std::size_t(end - x) * 4);
                x = end;
                continue;
            }
            if (source[x] != 0)
                row[x] = over(source[x], row[x]);
            ++x;
        }
    }
}

CpuLevel projectedImagePath()
{
    return kernelPathUpTo(CpuLevel::avx512);
}

bool drawProjectedImage(QImage& target, const QImage& picture, const QTransform& pictureToTarget,
                        const CoverageMask& coverage)
{
    bool invertible = false;
    const QTransform inverse = pictureToTarget.inverted(&invertible);
    if (!invertible || picture.isNull() || coverage.mask.isNull() ||
        picture.width() > kMaxPictureSide || picture.height() > kMaxPictureSide)
        return false;
    // A shallow copy when the picture already has this format.
    const QImage source = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    Picture p;
    p.bits = reinterpret_cast<const std::uint32_t*>(source.constBits());
    p.stride = std::int32_t(source.bytesPerLine() / 4);
    p.width = source.width();
    p.height = source.height();
    p.limitX = (p.width - 1) << 16;
    p.limitY = (p.height - 1) << 16;
    const QRect area = QRect(coverage.topLeft, coverage.mask.size()).intersected(target.rect());
    // Exact (perspective-correct) source positions every kSpan pixels, linear steps in 16.16
    // fixed point between them: invisible at the tilts a window takes, and several times
    // cheaper than a division per pixel.
    constexpr int kSpan = 16;
    // One level for the whole picture, taken once.
    const CpuLevel level = cpuLevel();
    const BlendRow blendRow = p.width >= 2 && p.height >= 2 ? blendRowAt(level) : blendRowPlain;
    // A row has at most this many spans, and one end more.
    const size_t mostEnds = size_t(area.width() / kSpan + 2);
    std::vector<Run> runs(mostEnds);

    const Inverse exact{inverse.m11(), inverse.m12(), inverse.m13(), inverse.m21(),
                        inverse.m22(), inverse.m23(), inverse.m31(), inverse.m32(),
                        inverse.m33(), p.width - 1.0, p.height - 1.0};
    const SpanEndsRow spanEnds = spanEndsAt(level);
    SpanEnds ends;
    ends.columns.resize(mostEnds);
    ends.x.resize(mostEnds);
    ends.y.resize(mostEnds);
    ends.inFront.resize(mostEnds);
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const uchar* mask =
            coverage.mask.constScanLine(y - coverage.topLeft.y()) - coverage.topLeft.x();
        auto* row = reinterpret_cast<std::uint32_t*>(target.scanLine(y));
        // Skip the uncovered ends of the row.
        int x0 = area.left();
        int x1 = area.right();
        while (x0 <= x1 && mask[x0] == 0)
            ++x0;
        while (x1 >= x0 && mask[x1] == 0)
            --x1;
        if (x0 > x1)
            continue;
        // The row's spans start at x0 and every kSpan columns after it; the last ends after x1.
        const int spanCount = (x1 - x0) / kSpan + 1;
        for (int e = 0; e <= spanCount; ++e)
            ends.columns[size_t(e)] = std::min(x0 + e * kSpan, x1 + 1);
        spanEnds(exact, y + 0.5, ends, spanCount + 1);
        if (!ends.inFront[0])
            continue;
        int runCount = 0;
        for (int e = 0; e < spanCount; ++e) {
            if (!ends.inFront[size_t(e + 1)])
                break;
            const int spanStart = int(ends.columns[size_t(e)]);
            const int n = int(ends.columns[size_t(e + 1)]) - spanStart;
            const std::int32_t ax = ends.x[size_t(e)];
            const std::int32_t ay = ends.y[size_t(e)];
            const std::int32_t bx = ends.x[size_t(e + 1)];
            const std::int32_t by = ends.y[size_t(e + 1)];
            // A whole span divides by a constant, which compiles to a multiplication.
            const std::int32_t stepX = n == kSpan ? (bx - ax) / kSpan : (bx - ax) / n;
            const std::int32_t stepY = n == kSpan ? (by - ay) / kSpan : (by - ay) / n;
            runs[size_t(runCount++)] = Run{ax, ay, stepX, stepY, spanStart, n};
        }
        blendRow(p, runs.data(), runCount, mask, row);
    }
    return true;
}

} // namespace frambolt
