#pragma once

// Bilinear enlargement of a small ARGB32 premultiplied picture, for soft layers drawn at a
// reduced resolution and shown at full size. The raster engine's smooth scaling works out the
// horizontal mix again for every target row (with gathers, slow on many processors); here
// each row of the small picture is widened once and every target row is a straight mix of
// two widened rows, which the compiler vectorises.
//
// Thread contract: enlargeBilinear is a pure function, callable from any thread; a
// BilinearEnlarger is used by one thread at a time.

#include "core/cpu_level.h"

#include <QImage>
#include <QSize>

#include <cstdint>
#include <memory>
#include <vector>

namespace frambolt {

struct EnlargeTap;
class EnlargeRowWidener;

// One enlargement written a band of rows at a time, for a caller that blends each band while
// it is still in the cache instead of writing the whole enlarged picture out and reading it
// back. Bands asked for from top to bottom reuse the widened rows they share.
class BilinearEnlarger {
public:
    // `small` (any format; converted to ARGB32 premultiplied once) to be enlarged to `size`.
    // Nothing is drawn for a null `small` or an empty `size`.
    BilinearEnlarger(const QImage& small, QSize size);
    ~BilinearEnlarger();
    BilinearEnlarger(const BilinearEnlarger&) = delete;
    BilinearEnlarger& operator=(const BilinearEnlarger&) = delete;

    QSize size() const { return m_size; }
    // Rows top … top + count − 1 of the enlarged picture into the first `count` rows of
    // `band` (ARGB32 premultiplied, at least size().width() wide and `count` rows high).
    void enlargeRows(int top, int count, QImage& band);

private:
    const uint32_t* sourceRow(int y) const;

    QImage m_source;
    QSize m_size;
    std::vector<EnlargeTap> m_rows;
    std::unique_ptr<EnlargeRowWidener> m_widener;
    // The two widened rows the current target rows are mixed from, swapped as they advance.
    std::vector<uint32_t> m_upper, m_lower;
    int m_upperRow = -1, m_lowerRow = -1;
};

// `small` enlarged to `size`, sampled at pixel centres as the raster engine's smooth scaling
// samples them (edges clamped), written into `out` (made or reused at `size`, ARGB32
// premultiplied). A null `small` or an empty `size` leaves `out` null.
void enlargeBilinear(const QImage& small, QSize size, QImage& out);

// The path enlargements take at this process's level (AVX2 or plain).
CpuLevel imageEnlargePath();

} // namespace frambolt
