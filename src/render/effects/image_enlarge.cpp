#include "render/effects/image_enlarge.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace frambolt {

namespace {

// Where a target column or row falls in the small picture: the neighbour before it and the
// weight (0 … 256) of the one after it.
struct EnlargeTap {
    int index = 0;
    uint32_t weight = 0;
};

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

// Each byte of `l` and `r` mixed by its own pair of weights (summing to 256).
__attribute__((target_clones("avx2", "default"))) void
mixWeighted(const uint8_t* __restrict l, const uint8_t* __restrict r, const uint16_t* __restrict wl,
            const uint16_t* __restrict wr, std::size_t count, uint8_t* __restrict o)
{
    for (std::size_t i = 0; i < count; ++i)
        o[i] = uint8_t(uint16_t(l[i] * wl[i] + r[i] * wr[i]) >> 8);
}

// Widens rows of the small picture: each target column mixes the two small columns around it
// by its own weight. The neighbours are gathered first (plain copies), then mixed channel by
// channel in one loop the compiler vectorises.
class EnlargeRowWidener {
public:
    EnlargeRowWidener(const std::vector<EnlargeTap>& columns, int smallWidth)
        : m_columns(columns), m_last(smallWidth - 1), m_left(columns.size()),
          m_right(columns.size()), m_weightsBefore(columns.size() * 4),
          m_weightsAfter(columns.size() * 4)
    {
        for (std::size_t x = 0; x < columns.size(); ++x)
            for (std::size_t c = 0; c < 4; ++c) {
                m_weightsAfter[x * 4 + c] = uint16_t(columns[x].weight);
                m_weightsBefore[x * 4 + c] = uint16_t(256 - columns[x].weight);
            }
    }

    void widen(const uint32_t* row, uint32_t* out)
    {
        const std::size_t width = m_columns.size();
        for (std::size_t x = 0; x < width; ++x) {
            const int index = m_columns[x].index;
            m_left[x] = row[index];
            m_right[x] = row[std::min(index + 1, m_last)];
        }
        mixWeighted(reinterpret_cast<const uint8_t*>(m_left.data()),
                    reinterpret_cast<const uint8_t*>(m_right.data()), m_weightsBefore.data(),
                    m_weightsAfter.data(), width * 4, reinterpret_cast<uint8_t*>(out));
    }

private:
    const std::vector<EnlargeTap>& m_columns;
    int m_last;
    std::vector<uint32_t> m_left, m_right;
    std::vector<uint16_t> m_weightsBefore, m_weightsAfter; // per channel byte
};

// One target row from the two widened rows around it, channel by channel: a plain loop over
// unaliased bytes whose products fit 16 bits, which the compiler turns into 16-bit vector
// multiplies (the packed two-channel form needs 32-bit ones, which SSE2 lacks); the AVX2 copy
// is taken where the processor has it.
__attribute__((target_clones("avx2", "default"))) void
mixEnlargedRows(const uint32_t* a, const uint32_t* b, uint32_t w, int width, uint32_t* out)
{
    const auto* __restrict a8 = reinterpret_cast<const uint8_t*>(a);
    const auto* __restrict b8 = reinterpret_cast<const uint8_t*>(b);
    auto* __restrict out8 = reinterpret_cast<uint8_t*>(out);
    const uint16_t wb = uint16_t(w), wa = uint16_t(256 - w);
    for (int i = 0; i < width * 4; ++i)
        out8[i] = uint8_t(uint16_t(a8[i] * wa + b8[i] * wb) >> 8);
}

} // namespace

void enlargeBilinear(const QImage& small, QSize size, QImage& out)
{
    if (small.isNull() || size.isEmpty()) {
        out = QImage();
        return;
    }
    const QImage source = small.format() == QImage::Format_ARGB32_Premultiplied
                              ? small
                              : small.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (out.size() != size || out.format() != QImage::Format_ARGB32_Premultiplied)
        out = QImage(size, QImage::Format_ARGB32_Premultiplied);
    const std::vector<EnlargeTap> columns = enlargeTaps(size.width(), source.width());
    const std::vector<EnlargeTap> rows = enlargeTaps(size.height(), source.height());
    EnlargeRowWidener widener(columns, source.width());
    const int width = size.width();
    const int lastRow = source.height() - 1;
    // The two widened rows the current target rows are mixed from, swapped as they advance.
    std::vector<uint32_t> upper(static_cast<std::size_t>(width));
    std::vector<uint32_t> lower(static_cast<std::size_t>(width));
    int upperRow = -1, lowerRow = -1;
    const auto sourceRow = [&](int y) {
        return reinterpret_cast<const uint32_t*>(source.constScanLine(y));
    };
    for (int y = 0; y < size.height(); ++y) {
        const EnlargeTap& t = rows[std::size_t(y)];
        const int next = std::min(t.index + 1, lastRow);
        if (upperRow != t.index) {
            if (lowerRow == t.index) {
                std::swap(upper, lower);
                lowerRow = -1;
            } else {
                widener.widen(sourceRow(t.index), upper.data());
            }
            upperRow = t.index;
        }
        if (lowerRow != next) {
            widener.widen(sourceRow(next), lower.data());
            lowerRow = next;
        }
        mixEnlargedRows(upper.data(), lower.data(), t.weight, width,
                        reinterpret_cast<uint32_t*>(out.scanLine(y)));
    }
}

} // namespace frambolt
