#include "render/effects/image_enlarge.h"

#include "core/cpu_level.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#if FRAMBOLT_CPU_X86
#include <immintrin.h>
#endif

namespace frambolt {

// Where a target column or row falls in the small picture: the neighbour before it and the
// weight (0 … 256) of the one after it.
struct EnlargeTap {
    int index = 0;
    uint32_t weight = 0;
};

namespace {

std::vector<EnlargeTap> enlargeTaps(int count, int smallCount)
{
    std::vector<EnlargeTap> result(std::size_t(std::max(count, 0)));
    const double step = double(smallCount) / count;
    for (int i = 0; i < count; ++i) {
        const double at = std::clamp((i + 0.5) * step - 0.5, 0.0, double(smallCount - 1));
        const int index = std::min(int(at), smallCount - 1);
        result[std::size_t(i)] = {index, uint32_t(std::lround((at - index) * 256))};
    }
    return result;
}

// Each byte of `l` and `r` mixed by its own pair of weights (summing to 256). The loop the
// compiler vectorises, compiled for the plain level and for AVX2 (mixWeighted picks).
[[gnu::always_inline]] inline void mixWeightedLoop(const uint8_t* __restrict l,
                                                   const uint8_t* __restrict r,
                                                   const uint16_t* __restrict wl,
                                                   const uint16_t* __restrict wr, std::size_t count,
                                                   uint8_t* __restrict o)
{
    for (std::size_t i = 0; i < count; ++i)
        o[i] = uint8_t(uint16_t(l[i] * wl[i] + r[i] * wr[i]) >> 8);
}

void mixWeightedPlain(const uint8_t* l, const uint8_t* r, const uint16_t* wl, const uint16_t* wr,
                      std::size_t count, uint8_t* o)
{
    mixWeightedLoop(l, r, wl, wr, count, o);
}

#if FRAMBOLT_CPU_X86
FRAMBOLT_TARGET_AVX2 void mixWeightedAvx2(const uint8_t* l, const uint8_t* r, const uint16_t* wl,
                                          const uint16_t* wr, std::size_t count, uint8_t* o)
{
    mixWeightedLoop(l, r, wl, wr, count, o);
}
#endif

void mixWeighted(const uint8_t* l, const uint8_t* r, const uint16_t* wl, const uint16_t* wr,
                 std::size_t count, uint8_t* o)
{
#if FRAMBOLT_CPU_X86
    if (cpuLevel() >= CpuLevel::avx2) {
        mixWeightedAvx2(l, r, wl, wr, count, o);
        return;
    }
#endif
    mixWeightedPlain(l, r, wl, wr, count, o);
}

} // namespace

// Widens rows of the small picture: each target column mixes the two small columns around it
// by its own weight. The neighbours are gathered first (plain copies), then mixed channel by
// channel in one loop the compiler vectorises.
class EnlargeRowWidener {
public:
    EnlargeRowWidener(std::vector<EnlargeTap> columns, int smallWidth)
        : m_columns(std::move(columns)), m_last(smallWidth - 1), m_left(m_columns.size()),
          m_right(m_columns.size()), m_weightsBefore(m_columns.size() * 4),
          m_weightsAfter(m_columns.size() * 4)
    {
        for (std::size_t x = 0; x < m_columns.size(); ++x)
            for (std::size_t c = 0; c < 4; ++c) {
                m_weightsAfter[x * 4 + c] = uint16_t(m_columns[x].weight);
                m_weightsBefore[x * 4 + c] = uint16_t(256 - m_columns[x].weight);
            }
    }

    void widen(const uint32_t* row, uint32_t* out)
    {
        const std::size_t width = m_columns.size();
        const EnlargeTap* __restrict columns = m_columns.data();
        uint32_t* __restrict left = m_left.data();
        uint32_t* __restrict right = m_right.data();
        const int last = m_last;
        for (std::size_t x = 0; x < width; ++x) {
            const int index = columns[x].index;
            left[x] = row[index];
            right[x] = row[std::min(index + 1, last)];
        }
        mixWeighted(reinterpret_cast<const uint8_t*>(m_left.data()),
                    reinterpret_cast<const uint8_t*>(m_right.data()), m_weightsBefore.data(),
                    m_weightsAfter.data(), width * 4, reinterpret_cast<uint8_t*>(out));
    }

private:
    std::vector<EnlargeTap> m_columns;
    int m_last;
    std::vector<uint32_t> m_left, m_right;
    std::vector<uint16_t> m_weightsBefore, m_weightsAfter; // per channel byte
};

namespace {

// Target rows that lie between the same two widened rows `a` and `b`, row r mixed by weight
// weights[r] (0 … 256) into out[r]: a + (b − a)·w / 256 rounded down, which is
// (a·(256 − w) + b·w) / 256 exactly. The AVX2 form widens each 32 bytes of `a` and `b` once
// for all the rows and makes each row's bytes with two multiplies: (b − a)·128 times 2w keeps
// the high half of a 16-bit product exactly.
#if FRAMBOLT_CPU_X86
FRAMBOLT_TARGET_AVX2 void mixRowsOfOnePairAvx2(const uint8_t* a, const uint8_t* b,
                                               const uint32_t* weights, int rows, int bytes,
                                               uint8_t* const* out)
{
    const __m256i zero = _mm256_setzero_si256();
    int i = 0;
    for (; i + 32 <= bytes; i += 32) {
        const __m256i va = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i));
        const __m256i vb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i));
        const __m256i aLow = _mm256_unpacklo_epi8(va, zero);
        const __m256i aHigh = _mm256_unpackhi_epi8(va, zero);
        const __m256i dLow =
            _mm256_slli_epi16(_mm256_sub_epi16(_mm256_unpacklo_epi8(vb, zero), aLow), 7);
        const __m256i dHigh =
            _mm256_slli_epi16(_mm256_sub_epi16(_mm256_unpackhi_epi8(vb, zero), aHigh), 7);
        for (int r = 0; r < rows; ++r) {
            const __m256i w = _mm256_set1_epi16(int16_t(weights[r] * 2));
            const __m256i low = _mm256_add_epi16(aLow, _mm256_mulhi_epi16(dLow, w));
            const __m256i high = _mm256_add_epi16(aHigh, _mm256_mulhi_epi16(dHigh, w));
            // Unpacking and packing both work within 128-bit halves: the bytes come back in
            // their order.
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out[r] + i),
                                _mm256_packus_epi16(low, high));
        }
    }
    for (; i < bytes; ++i)
        for (int r = 0; r < rows; ++r)
            out[r][i] = uint8_t(a[i] + (((int(b[i]) - int(a[i])) * int(weights[r])) >> 8));
}
#endif

void mixRowsOfOnePair(const uint8_t* a, const uint8_t* b, const uint32_t* weights, int rows,
                      int bytes, uint8_t* const* out)
{
#if FRAMBOLT_CPU_X86
    if (cpuLevel() >= CpuLevel::avx2) {
        mixRowsOfOnePairAvx2(a, b, weights, rows, bytes, out);
        return;
    }
#endif
    for (int r = 0; r < rows; ++r) {
        const uint16_t wb = uint16_t(weights[r]), wa = uint16_t(256 - weights[r]);
        uint8_t* __restrict o = out[r];
        for (int i = 0; i < bytes; ++i)
            o[i] = uint8_t(uint16_t(a[i] * wa + b[i] * wb) >> 8);
    }
}

} // namespace

BilinearEnlarger::BilinearEnlarger(const QImage& small, QSize size)
{
    if (small.isNull() || size.isEmpty())
        return;
    m_source = small.format() == QImage::Format_ARGB32_Premultiplied
                   ? small
                   : small.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    m_size = size;
    m_rows = enlargeTaps(size.height(), m_source.height());
    m_widener = std::make_unique<EnlargeRowWidener>(enlargeTaps(size.width(), m_source.width()),
                                                    m_source.width());
    m_upper.resize(std::size_t(size.width()));
    m_lower.resize(std::size_t(size.width()));
}

BilinearEnlarger::~BilinearEnlarger() = default;

const uint32_t* BilinearEnlarger::sourceRow(int y) const
{
    return reinterpret_cast<const uint32_t*>(m_source.constScanLine(y));
}

void BilinearEnlarger::enlargeRows(int top, int count, QImage& band)
{
    if (!m_widener)
        return;
    const int lastRow = m_source.height() - 1;
    const int end = std::min(top + count, m_size.height());
    // Up to this many target rows between the same two widened rows are mixed together.
    constexpr int kRun = 16;
    uint32_t weights[kRun];
    uint8_t* out[kRun];
    for (int y = std::max(top, 0); y < end;) {
        const EnlargeTap& t = m_rows[std::size_t(y)];
        const int next = std::min(t.index + 1, lastRow);
        if (m_upperRow != t.index) {
            if (m_lowerRow == t.index) {
                std::swap(m_upper, m_lower);
                m_lowerRow = -1;
            } else {
                m_widener->widen(sourceRow(t.index), m_upper.data());
            }
            m_upperRow = t.index;
        }
        if (m_lowerRow != next) {
            m_widener->widen(sourceRow(next), m_lower.data());
            m_lowerRow = next;
        }
        int rows = 0;
        while (y < end && rows < kRun && m_rows[std::size_t(y)].index == t.index) {
            weights[rows] = m_rows[std::size_t(y)].weight;
            out[rows] = band.scanLine(y - top);
            ++rows;
            ++y;
        }
        mixRowsOfOnePair(reinterpret_cast<const uint8_t*>(m_upper.data()),
                         reinterpret_cast<const uint8_t*>(m_lower.data()), weights, rows,
                         m_size.width() * 4, out);
    }
}

CpuLevel imageEnlargePath()
{
    return kernelPathUpTo(CpuLevel::avx2);
}

void enlargeBilinear(const QImage& small, QSize size, QImage& out)
{
    if (small.isNull() || size.isEmpty()) {
        out = QImage();
        return;
    }
    if (out.size() != size || out.format() != QImage::Format_ARGB32_Premultiplied)
        out = QImage(size, QImage::Format_ARGB32_Premultiplied);
    BilinearEnlarger(small, size).enlargeRows(0, size.height(), out);
}

} // namespace frambolt
