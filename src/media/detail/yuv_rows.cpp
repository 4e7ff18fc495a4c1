#include "media/detail/yuv_rows.h"

#include "core/cpu_level.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>

#if FRAMBOLT_CPU_X86
#include <immintrin.h>
#define FRAMBOLT_YUV_AVX2 1
#endif

namespace frambolt::detail {

YuvWeights yuvWeightsOf(ColorStandard standard, bool fullRange)
{
    double kr = 0.2126, kb = 0.0722;
    if (standard == ColorStandard::bt601) {
        kr = 0.299;
        kb = 0.114;
    } else if (standard == ColorStandard::bt2020) {
        kr = 0.2627;
        kb = 0.0593;
    }
    const double kg = 1 - kr - kb;
    const double lumaScale = fullRange ? 1.0 : 219.0 / 255.0;
    const double chromaScale = fullRange ? 1.0 : 224.0 / 255.0;
    const auto fixed = [](double value) { return int(std::lround(value * 65536)); };
    const double cb = chromaScale / (2 * (1 - kb));
    const double cr = chromaScale / (2 * (1 - kr));
    return {fixed(lumaScale * kr),  fixed(lumaScale * kg),
            fixed(lumaScale * kb),  ((fullRange ? 0 : 16) << 16) + (1 << 15),
            fixed(-cb * kr),        fixed(-cb * kg),
            fixed(cb * (1 - kb)),   fixed(cr * (1 - kr)),
            fixed(-cr * kg),        fixed(-cr * kb),
            (128 << 18) + (1 << 17)};
}

// The loops the compiler vectorises are compiled once for each level (FRAMBOLT_PER_LEVEL): their
// bodies are always inlined into a function for the plain level and one for AVX2, so the
// level in force picks one and FRAMBOLT_CPU reaches them too. No calls inside, so debug builds
// optimise them as well: recording converts every frame as it comes.
// clang has no per-function optimisation level (it ignores "optimize" with a warning) and takes
// standard attributes only before the GNU ones.
#if defined(__clang__)
#define FRAMBOLT_OPTIMISED
#else
#define FRAMBOLT_OPTIMISED __attribute__((optimize("O3")))
#endif
#define FRAMBOLT_VECTORISED [[gnu::always_inline]] FRAMBOLT_OPTIMISED inline

namespace {

// Written so the compiler vectorises both loops.
FRAMBOLT_VECTORISED void bgraRowsToYuv420Loops(const std::uint8_t* top, const std::uint8_t* bottom,
                                               std::uint8_t* yTop, std::uint8_t* yBottom,
                                               std::uint8_t* cbRow, std::uint8_t* crRow, int width,
                                               const YuvWeights& w)
{
    const int yr = w.yr, yg = w.yg, yb = w.yb, yo = w.yOffset;
    for (int x = 0; x < width; ++x) {
        const int a = (yr * top[4 * x + 2] + yg * top[4 * x + 1] + yb * top[4 * x] + yo) >> 16;
        const int b =
            (yr * bottom[4 * x + 2] + yg * bottom[4 * x + 1] + yb * bottom[4 * x] + yo) >> 16;
        yTop[x] = std::uint8_t(a < 0 ? 0 : a > 255 ? 255 : a);
        yBottom[x] = std::uint8_t(b < 0 ? 0 : b > 255 ? 255 : b);
    }
    const int ur = w.ur, ug = w.ug, ub = w.ub, vr = w.vr, vg = w.vg, vb = w.vb, co = w.cOffset;
    for (int x = 0; x < width / 2; ++x) {
        const int b = top[8 * x] + top[8 * x + 4] + bottom[8 * x] + bottom[8 * x + 4];
        const int g = top[8 * x + 1] + top[8 * x + 5] + bottom[8 * x + 1] + bottom[8 * x + 5];
        const int r = top[8 * x + 2] + top[8 * x + 6] + bottom[8 * x + 2] + bottom[8 * x + 6];
        const int cb = (ur * r + ug * g + ub * b + co) >> 18;
        const int cr = (vr * r + vg * g + vb * b + co) >> 18;
        cbRow[x] = std::uint8_t(cb < 0 ? 0 : cb > 255 ? 255 : cb);
        crRow[x] = std::uint8_t(cr < 0 ? 0 : cr > 255 ? 255 : cr);
    }
}

// Written like bgraRowsToYuv420Loops, for the compiler to vectorise. A share of 255 − alpha
// of a value is taken as share · 257 / 65536, which keeps a clear pixel's value exactly.
FRAMBOLT_VECTORISED void premultipliedRowsOverYuv420Loops(const std::uint8_t* top,
                                                          const std::uint8_t* bottom,
                                                          std::uint8_t* yTop, std::uint8_t* yBottom,
                                                          std::uint8_t* cbRow, std::uint8_t* crRow,
                                                          int width, const YuvWeights& w)
{
    const int yr = w.yr, yg = w.yg, yb = w.yb, yo = w.yOffset;
    const int lumaFloor = (w.yOffset >> 16); // 16 in the studio range, 0 in the full one
    const auto luma = [&](const std::uint8_t* p, std::uint8_t& y) {
        const int shown = (y - lumaFloor) * (255 - p[3]) * 257;
        const int value = (yr * p[2] + yg * p[1] + yb * p[0] + shown + yo) >> 16;
        y = std::uint8_t(value < 0 ? 0 : value > 255 ? 255 : value);
    };
    for (int x = 0; x < width; ++x) {
        luma(top + 4 * x, yTop[x]);
        luma(bottom + 4 * x, yBottom[x]);
    }
    const int ur = w.ur, ug = w.ug, ub = w.ub, vr = w.vr, vg = w.vg, vb = w.vb, co = w.cOffset;
    for (int x = 0; x < width / 2; ++x) {
        const std::uint8_t* a = top + 8 * x;
        const std::uint8_t* c = bottom + 8 * x;
        const int b = a[0] + a[4] + c[0] + c[4];
        const int g = a[1] + a[5] + c[1] + c[5];
        const int r = a[2] + a[6] + c[2] + c[6];
        const int keep = 1020 - (a[3] + a[7] + c[3] + c[7]);
        const int cb = (ur * r + ug * g + ub * b + (cbRow[x] - 128) * keep * 257 + co) >> 18;
        const int cr = (vr * r + vg * g + vb * b + (crRow[x] - 128) * keep * 257 + co) >> 18;
        cbRow[x] = std::uint8_t(cb < 0 ? 0 : cb > 255 ? 255 : cb);
        crRow[x] = std::uint8_t(cr < 0 ? 0 : cr > 255 ? 255 : cr);
    }
}

} // namespace

#undef FRAMBOLT_VECTORISED

#define FRAMBOLT_ROWS_ARGUMENTS                                                                    \
    const std::uint8_t *top, const std::uint8_t *bottom, std::uint8_t *yTop,                       \
        std::uint8_t *yBottom, std::uint8_t *cbRow, std::uint8_t *crRow, int width,                \
        const YuvWeights &w

FRAMBOLT_OPTIMISED void bgraRowsToYuv420Plain(FRAMBOLT_ROWS_ARGUMENTS)
{
    bgraRowsToYuv420Loops(top, bottom, yTop, yBottom, cbRow, crRow, width, w);
}

namespace {

FRAMBOLT_OPTIMISED void premultipliedRowsOverYuv420Plain(FRAMBOLT_ROWS_ARGUMENTS)
{
    premultipliedRowsOverYuv420Loops(top, bottom, yTop, yBottom, cbRow, crRow, width, w);
}

#if FRAMBOLT_YUV_AVX2
FRAMBOLT_OPTIMISED FRAMBOLT_TARGET_AVX2 void
premultipliedRowsOverYuv420Avx2(FRAMBOLT_ROWS_ARGUMENTS)
{
    premultipliedRowsOverYuv420Loops(top, bottom, yTop, yBottom, cbRow, crRow, width, w);
}

// The tail of the hand-written AVX2 rows, compiled for AVX2 as well.
FRAMBOLT_OPTIMISED FRAMBOLT_TARGET_AVX2 void bgraRowsToYuv420Avx2Loops(FRAMBOLT_ROWS_ARGUMENTS)
{
    bgraRowsToYuv420Loops(top, bottom, yTop, yBottom, cbRow, crRow, width, w);
}
#endif

#undef FRAMBOLT_ROWS_ARGUMENTS
#undef FRAMBOLT_OPTIMISED

} // namespace

void premultipliedRowsOverYuv420(const std::uint8_t* top, const std::uint8_t* bottom,
                                 std::uint8_t* yTop, std::uint8_t* yBottom, std::uint8_t* cbRow,
                                 std::uint8_t* crRow, int width, const YuvWeights& w)
{
#if FRAMBOLT_YUV_AVX2
    if (cpuLevel() >= CpuLevel::avx2) {
        premultipliedRowsOverYuv420Avx2(top, bottom, yTop, yBottom, cbRow, crRow, width, w);
        return;
    }
#endif
    premultipliedRowsOverYuv420Plain(top, bottom, yTop, yBottom, cbRow, crRow, width, w);
}

#if FRAMBOLT_YUV_AVX2

namespace {

// One row of the matrix as the 16-bit factors of _mm256_madd_epi16 over a pixel's channels
// [B, G, R, D]: the largest weight is halved between its own channel and D, a copy of that
// channel, so every factor fits 16 bits and the two pair sums add up to the exact dot product.
struct MaddRow {
    bool fits = false;
    std::int64_t weights = 0; // the four factors of one pixel, repeated over the register
    int copied = 0;           // the channel D repeats: 0 B, 1 G, 2 R
};

MaddRow maddRow(int wb, int wg, int wr)
{
    const std::array<int, 3> w{wb, wg, wr};
    MaddRow row;
    for (int c = 1; c < 3; ++c)
        if (std::abs(w[size_t(c)]) > std::abs(w[size_t(row.copied)]))
            row.copied = c;
    std::array<int, 4> factors{w[0], w[1], w[2], 0};
    factors[size_t(row.copied)] = w[size_t(row.copied)] / 2;
    factors[3] = w[size_t(row.copied)] - factors[size_t(row.copied)];
    row.fits = true;
    for (const int f : factors)
        row.fits &= f >= std::numeric_limits<std::int16_t>::min() &&
                    f <= std::numeric_limits<std::int16_t>::max();
    const auto pair = [&](int low, int high) { return int((high << 16) | (low & 0xffff)); };
    row.weights = std::int64_t((std::uint64_t(std::uint32_t(pair(factors[2], factors[3]))) << 32) |
                               std::uint32_t(pair(factors[0], factors[1])));
    return row;
}

#define FRAMBOLT_AVX2 __attribute__((target("avx2")))

// The byte shuffle that turns 8-bit pixels [B, G, R, A] into [B, G, R, D].
FRAMBOLT_AVX2 __m256i byteCopyMask(int copied)
{
    const auto c = char(copied);
    return _mm256_setr_epi8(0, 1, 2, c, 4, 5, 6, char(4 + c), 8, 9, 10, char(8 + c), 12, 13, 14,
                            char(12 + c), 0, 1, 2, c, 4, 5, 6, char(4 + c), 8, 9, 10, char(8 + c),
                            12, 13, 14, char(12 + c));
}

// The same for 16-bit channels [B, G, R, A].
FRAMBOLT_AVX2 __m256i wordCopyMask(int copied)
{
    const auto c = char(2 * copied);
    return _mm256_setr_epi8(0, 1, 2, 3, 4, 5, c, char(c + 1), 8, 9, 10, 11, 12, 13, char(8 + c),
                            char(9 + c), 0, 1, 2, 3, 4, 5, c, char(c + 1), 8, 9, 10, 11, 12, 13,
                            char(8 + c), char(9 + c));
}

// The luma of eight pixels, in order, as 32-bit values before clamping.
FRAMBOLT_AVX2 inline __m256i luma8(const std::uint8_t* pixels, __m256i copy, __m256i weights,
                                   __m256i offset)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i v =
        _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels)), copy);
    // Pixels 0, 1 | 4, 5 and 2, 3 | 6, 7; the pair sums added back in order 0…3 | 4…7.
    const __m256i low = _mm256_madd_epi16(_mm256_unpacklo_epi8(v, zero), weights);
    const __m256i high = _mm256_madd_epi16(_mm256_unpackhi_epi8(v, zero), weights);
    return _mm256_srai_epi32(_mm256_add_epi32(_mm256_hadd_epi32(low, high), offset), 16);
}

// 32 clamped bytes, in order, from four registers of eight 32-bit values each in order.
FRAMBOLT_AVX2 inline __m256i packed32(__m256i a, __m256i b, __m256i c, __m256i d)
{
    const __m256i bytes = _mm256_packus_epi16(_mm256_packs_epi32(a, b), _mm256_packs_epi32(c, d));
    return _mm256_permutevar8x32_epi32(bytes, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
}

// The channel sums of the 2×2 blocks of eight pixels of two rows: blocks 0, 1 | 2, 3 as 16-bit
// [B, G, R, A].
FRAMBOLT_AVX2 inline __m256i blockSums(const std::uint8_t* top, const std::uint8_t* bottom)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i t = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(top));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bottom));
    // Columns summed: pixels 0, 1 | 4, 5 and 2, 3 | 6, 7.
    const __m256i low =
        _mm256_add_epi16(_mm256_unpacklo_epi8(t, zero), _mm256_unpacklo_epi8(b, zero));
    const __m256i high =
        _mm256_add_epi16(_mm256_unpackhi_epi8(t, zero), _mm256_unpackhi_epi8(b, zero));
    // Neighbours summed: blocks 0 | 2 and 1 | 3 in the low halves.
    const __m256i blocksLow = _mm256_add_epi16(low, _mm256_srli_si256(low, 8));
    const __m256i blocksHigh = _mm256_add_epi16(high, _mm256_srli_si256(high, 8));
    return _mm256_unpacklo_epi64(blocksLow, blocksHigh);
}

// One chroma plane's 16 values, in order, from the block sums of 32 pixels.
FRAMBOLT_AVX2 inline __m128i chroma16(const __m256i (&blocks)[4], __m256i copy, __m256i weights,
                                      __m256i offset)
{
    __m256i dot[4];
    for (size_t i = 0; i < 4; ++i)
        dot[i] = _mm256_madd_epi16(_mm256_shuffle_epi8(blocks[i], copy), weights);
    // Blocks 0, 1, 4, 5 | 2, 3, 6, 7 and 8, 9, 12, 13 | 10, 11, 14, 15.
    const __m256i first =
        _mm256_srai_epi32(_mm256_add_epi32(_mm256_hadd_epi32(dot[0], dot[1]), offset), 18);
    const __m256i second =
        _mm256_srai_epi32(_mm256_add_epi32(_mm256_hadd_epi32(dot[2], dot[3]), offset), 18);
    const __m256i words = _mm256_packs_epi32(first, second);
    // Bytes 0 1 4 5 8 9 12 13 | 2 3 6 7 10 11 14 15 in the low halves.
    const __m256i bytes = _mm256_packus_epi16(words, words);
    const __m256i quads =
        _mm256_permutevar8x32_epi32(bytes, _mm256_setr_epi32(0, 4, 1, 5, 0, 4, 1, 5));
    return _mm_shuffle_epi8(_mm256_castsi256_si128(quads),
                            _mm_setr_epi8(0, 1, 4, 5, 2, 3, 6, 7, 8, 9, 12, 13, 10, 11, 14, 15));
}

struct FastRows {
    bool usable = false;
    MaddRow y, cb, cr;
};

FRAMBOLT_AVX2 void bgraRowsToYuv420Avx2(const std::uint8_t* top, const std::uint8_t* bottom,
                                        std::uint8_t* yTop, std::uint8_t* yBottom,
                                        std::uint8_t* cbRow, std::uint8_t* crRow, int width,
                                        const YuvWeights& w, const FastRows& rows)
{
    const __m256i yCopy = byteCopyMask(rows.y.copied);
    const __m256i cbCopy = wordCopyMask(rows.cb.copied);
    const __m256i crCopy = wordCopyMask(rows.cr.copied);
    const __m256i yWeights = _mm256_set1_epi64x(rows.y.weights);
    const __m256i cbWeights = _mm256_set1_epi64x(rows.cb.weights);
    const __m256i crWeights = _mm256_set1_epi64x(rows.cr.weights);
    const __m256i yOffset = _mm256_set1_epi32(w.yOffset);
    const __m256i cOffset = _mm256_set1_epi32(w.cOffset);
    int x = 0;
    for (; x + 32 <= width; x += 32) {
        const std::uint8_t* t = top + 4 * x;
        const std::uint8_t* b = bottom + 4 * x;
        __m256i upper[4], lower[4], blocks[4];
        for (size_t i = 0; i < 4; ++i) {
            upper[i] = luma8(t + 32 * i, yCopy, yWeights, yOffset);
            lower[i] = luma8(b + 32 * i, yCopy, yWeights, yOffset);
            blocks[i] = blockSums(t + 32 * i, b + 32 * i);
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(yTop + x),
                            packed32(upper[0], upper[1], upper[2], upper[3]));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(yBottom + x),
                            packed32(lower[0], lower[1], lower[2], lower[3]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(cbRow + x / 2),
                         chroma16(blocks, cbCopy, cbWeights, cOffset));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(crRow + x / 2),
                         chroma16(blocks, crCopy, crWeights, cOffset));
    }
    if (x < width)
        bgraRowsToYuv420Avx2Loops(top + 4 * x, bottom + 4 * x, yTop + x, yBottom + x, cbRow + x / 2,
                                  crRow + x / 2, width - x, w);
}

#undef FRAMBOLT_AVX2

} // namespace

#endif

CpuLevel yuvRowsPath()
{
    return kernelPathUpTo(CpuLevel::avx2);
}

void bgraRowsToYuv420(const std::uint8_t* top, const std::uint8_t* bottom, std::uint8_t* yTop,
                      std::uint8_t* yBottom, std::uint8_t* cbRow, std::uint8_t* crRow, int width,
                      const YuvWeights& w)
{
#if FRAMBOLT_YUV_AVX2
    if (cpuLevel() >= CpuLevel::avx2) {
        FastRows rows;
        rows.y = maddRow(w.yb, w.yg, w.yr);
        rows.cb = maddRow(w.ub, w.ug, w.ur);
        rows.cr = maddRow(w.vb, w.vg, w.vr);
        if (rows.y.fits && rows.cb.fits && rows.cr.fits) {
            bgraRowsToYuv420Avx2(top, bottom, yTop, yBottom, cbRow, crRow, width, w, rows);
            return;
        }
        bgraRowsToYuv420Avx2Loops(top, bottom, yTop, yBottom, cbRow, crRow, width, w);
        return;
    }
#endif
    bgraRowsToYuv420Plain(top, bottom, yTop, yBottom, cbRow, crRow, width, w);
}

} // namespace frambolt::detail
