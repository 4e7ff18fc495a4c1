// The line stage of the motion blur: a box of 2·half+1 equal taps along discrete lines in the
// direction of the movement. A line that runs closer to the vertical has its tap in row u at
// column line + round(slope · u); one closer to the horizontal is the same with rows and
// columns swapped. Pixels beyond the image repeat its edge.

#include "render/effects/blur_lanes.h"
#include "render/effects/motion_blur.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace frambolt {

namespace {

using blur::PixelRun;

// Buffers kept between calls of one thread, so a frame after the first allocates nothing.
struct LineBlurScratch {
    std::vector<std::uint32_t> transposed; // the source, rows and columns swapped
    std::vector<std::uint32_t> rowBlock;   // a few result rows waiting to be swapped back
    std::vector<std::uint16_t> sums;       // window sums by line, four lanes each
    std::vector<int> offsets;
};

LineBlurScratch& scratch()
{
    thread_local LineBlurScratch buffers;
    return buffers;
}

// A source row shifted by `shift` pixels, for the x range [0, count): pixel x reads
// row[clamp(x + shift, 0, count − 1)]. Splits the range where the clamping starts or stops.
struct ShiftedRow {
    const std::uint32_t* row;
    int shift;
    int count;

    int firstInside() const { return std::clamp(-shift, 0, count); }
    int endInside() const { return std::clamp(count - shift, firstInside(), count); }
    // The pixels of x ≥ from, valid up to the next split.
    PixelRun from(int x) const
    {
        if (x < firstInside())
            return {row, true};
        if (x >= endInside())
            return {row + count - 1, true};
        return {row + x + shift, false};
    }
};

// Calls segment(x, end) for the pieces of [0, count) between the split points.
template <std::size_t N, class Segment>
void forEachSegment(std::array<int, N> splits, int count, const Segment& segment)
{
    std::sort(splits.begin(), splits.end());
    int x = 0;
    for (int end : splits) {
        end = std::min(end, count);
        if (end > x) {
            segment(x, end);
            x = end;
        }
    }
    if (x < count)
        segment(x, count);
}

// Receives the result rows of slideDown in order: `row(y)` gives where row y goes, `done(y)`
// says it is complete.
struct DirectRows {
    std::uint32_t* bits;
    qsizetype stride;

    std::uint32_t* row(int y) const { return bits + y * stride; }
    void done(int) const {}
};

// Result rows of a blur run on the transposed source: each is a column of the image. Rows
// are gathered a block at a time and written back as columns: every image row then takes a
// run of whole cache lines per block, and the pages of the image are walked once per block.
struct TransposedRows {
    static constexpr int kBlock = 128;
    std::uint32_t* bits; // the image
    qsizetype stride;
    int length; // pixels per result row: the image's height
    int count;  // result rows: the image's width
    std::uint32_t* block;

    std::uint32_t* row(int y) const { return block + (y % kBlock) * length; }
    void done(int y) const
    {
        if (y % kBlock != kBlock - 1 && y != count - 1)
            return;
        const int first = y - y % kBlock;
        blur::transposePixels(block, length, bits + first, stride, y - first + 1, length);
    }
};

// Box blur along discrete lines that run down the image, |slope| ≤ 1: the line through column
// `line` of row 0 has its tap in row u at column line + off(u), off(u) = round(slope · u).
//
// Rows are visited in order and every line's window sum slides down by one row per step: one
// row enters the windows and one leaves, each a source row shifted as a whole, so every pass
// runs along contiguous memory.
template <class Rows>
void slideDown(const std::uint32_t* src, qsizetype srcStride, int width, int height, double slope,
               int half, const Rows& rows, LineBlurScratch& buffers)
{
    half = std::min(half, (blur::kMaxTaps - 1) / 2);
    const blur::Divider divide(2 * half + 1);
    // off(u) for u in [−half − 1, height + half].
    std::vector<int>& offsets = buffers.offsets;
    offsets.resize(static_cast<std::size_t>(height + 2 * half + 2));
    for (int u = -half - 1; u <= height + half; ++u)
        offsets[static_cast<std::size_t>(u + half + 1)] = static_cast<int>(std::lround(slope * u));
    const int* off = offsets.data() + half + 1;
    const auto sourceRow = [src, srcStride, height](int u) {
        return src + std::clamp(u, 0, height - 1) * srcStride;
    };

    // The line through (x, y) is line x − off(y); sums are kept by line, four lanes each.
    const int firstLine = -std::max(off[0], off[height - 1]);
    const int endLine = width - std::min(off[0], off[height - 1]);
    buffers.sums.assign(4 * static_cast<std::size_t>(endLine - firstLine), 0);
    const auto lineSums = [&buffers, firstLine](int line) {
        return buffers.sums.data() + 4 * static_cast<std::ptrdiff_t>(line - firstLine);
    };

    // Before row y is written, the lines through it hold their window about row y − 1.
    for (int u = -1 - half; u <= half - 1; ++u) {
        const ShiftedRow add{sourceRow(u), off[u] - off[0], width};
        std::uint16_t* sums = lineSums(-off[0]);
        forEachSegment(std::array{add.firstInside(), add.endInside()}, width, [&](int x, int end) {
            blur::addPixels(sums + 4 * x, add.from(x), end - x);
        });
    }
    for (int y = 0; y < height; ++y) {
        const int from = -off[y];
        if (y > 0) {
            // Lines that enter the image at this row start with their window about y − 1.
            const int previousFrom = -off[y - 1];
            const int enterFrom = from < previousFrom ? from : std::max(from, previousFrom + width);
            const int enterEnd =
                from < previousFrom ? std::min(previousFrom, from + width) : from + width;
            for (int line = enterFrom; line < enterEnd; ++line) {
                std::uint16_t* sums = lineSums(line);
                std::fill_n(sums, 4, std::uint16_t(0));
                for (int u = y - 1 - half; u <= y - 1 + half; ++u) {
                    const int column = std::clamp(line + off[u], 0, width - 1);
                    blur::scalar::addPixel(sums, sourceRow(u)[column]);
                }
            }
        }
        const ShiftedRow add{sourceRow(y + half), off[y + half] - off[y], width};
        const ShiftedRow remove{sourceRow(y - 1 - half), off[y - 1 - half] - off[y], width};
        std::uint16_t* sums = lineSums(from);
        std::uint32_t* out = rows.row(y);
        forEachSegment(std::array{add.firstInside(), add.endInside(), remove.firstInside(),
                                  remove.endInside()},
                       width, [&](int x, int end) {
                           blur::slideAndAverage(sums + 4 * x, add.from(x), remove.from(x), out + x,
                                                 end - x, divide);
                       });
        rows.done(y);
    }
}

} // namespace

QImage lineMotionBlur(const QImage& image, double radius, double angle)
{
    if (image.isNull() || !(radius > 0))
        return image;
    // A shallow copy when the picture already has this format.
    const QImage src = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = src.width();
    const int h = src.height();
    QImage dst(src.size(), QImage::Format_ARGB32_Premultiplied);
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const qsizetype srcStride = src.bytesPerLine() / 4;
    const qsizetype dstStride = dst.bytesPerLine() / 4;
    const auto* in = reinterpret_cast<const std::uint32_t*>(src.constBits());
    auto* out = reinterpret_cast<std::uint32_t*>(dst.bits());
    LineBlurScratch& buffers = scratch();
    // Step along the axis the line is closer to; the tap count covers `radius` along the line.
    if (std::abs(c) < std::abs(s)) {
        const int half = std::max(1, static_cast<int>(std::lround(radius * std::abs(s))));
        slideDown(in, srcStride, w, h, c / s, half, DirectRows{out, dstStride}, buffers);
        return dst;
    }
    // Closer to the horizontal: blur the transposed source down its rows and swap back.
    const int half = std::max(1, static_cast<int>(std::lround(radius * std::abs(c))));
    buffers.transposed.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    blur::transposePixels(in, srcStride, buffers.transposed.data(), h, h, w);
    buffers.rowBlock.resize(static_cast<std::size_t>(TransposedRows::kBlock) * h);
    const TransposedRows rows{out, dstStride, h, w, buffers.rowBlock.data()};
    slideDown(buffers.transposed.data(), h, h, w, s / c, half, rows, buffers);
    return dst;
}

} // namespace frambolt
