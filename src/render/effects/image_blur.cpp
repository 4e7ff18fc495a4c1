#include "render/effects/image_blur.h"

#include "render/effects/blur_lanes.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace frambolt {

namespace {

// Widths of three box filters whose succession approximates a Gaussian of `sigma`.
std::array<int, 3> boxWidths(double sigma)
{
    const double ideal = std::sqrt(12.0 * sigma * sigma / 3 + 1);
    int lower = int(std::floor(ideal));
    if (lower % 2 == 0)
        --lower;
    const int upper = lower + 2;
    const double m =
        (12 * sigma * sigma - 3.0 * lower * lower - 4.0 * 3 * lower - 3 * 3) / (-4.0 * lower - 4);
    const int count = int(std::lround(m));
    std::array<int, 3> widths{};
    for (int i = 0; i < 3; ++i)
        widths[i] = i < count ? lower : upper;
    return widths;
}

// One box pass of radius r down the columns of `height` rows of `rowBytes` 8-bit channels,
// edges clamped: each output is the rounded mean of the 2r + 1 values about it. All columns
// move together, so every step reads and writes whole rows.
void boxPassDown(const std::uint8_t* source, std::uint8_t* target, int height, size_t rowBytes,
                 int r, std::vector<std::uint32_t>& sums)
{
    if (r <= 0) {
        std::copy(source, source + size_t(height) * rowBytes, target);
        return;
    }
    // Odd widths: the mean rounded half up is the rounded mean of the sum plus half the width.
    const blur::Divider mean(2 * r + 1);
    const auto row = [&](int i) {
        return source + size_t(std::clamp(i, 0, height - 1)) * rowBytes;
    };
    sums.assign(rowBytes, 0);
    std::uint32_t* sum = sums.data();
    for (int i = -r; i <= r; ++i) {
        const std::uint8_t* line = row(i);
        for (size_t j = 0; j < rowBytes; ++j)
            sum[j] += line[j];
    }
    for (int y = 0; y < height; ++y) {
        std::uint8_t* out = target + size_t(y) * rowBytes;
        const std::uint8_t* added = row(y + r + 1);
        const std::uint8_t* removed = row(y - r);
        for (size_t j = 0; j < rowBytes; ++j) {
            out[j] = std::uint8_t(mean(sum[j]));
            sum[j] += std::uint32_t(added[j]) - std::uint32_t(removed[j]);
        }
    }
}

// The three box passes of `widths` down the columns of a packed picture of 32-bit pixels,
// `rows` × `columns`; the result is left in `pixels`, `spare` is as large.
void boxBlurDown(std::uint32_t* pixels, std::uint32_t* spare, int rows, int columns,
                 const std::array<int, 3>& widths, std::vector<std::uint32_t>& sums)
{
    const size_t rowBytes = size_t(columns) * 4;
    auto* from = reinterpret_cast<std::uint8_t*>(pixels);
    auto* to = reinterpret_cast<std::uint8_t*>(spare);
    for (int width : widths) {
        boxPassDown(from, to, rows, rowBytes, (width - 1) / 2, sums);
        std::swap(from, to);
    }
    if (from != reinterpret_cast<std::uint8_t*>(pixels))
        std::copy(from, from + size_t(rows) * rowBytes, reinterpret_cast<std::uint8_t*>(pixels));
}

// Working memory of the blur, kept by each thread that blurs: strips of a picture are small,
// and reusing them spares the page faults of fresh memory on every call.
struct BlurScratch {
    std::vector<std::uint32_t> strip;
    std::vector<std::uint32_t> spare;
    std::vector<std::uint32_t> sums;
};

BlurScratch& blurScratch(size_t pixels)
{
    thread_local BlurScratch scratch;
    if (scratch.strip.size() < pixels) {
        scratch.strip.resize(pixels);
        scratch.spare.resize(pixels);
    }
    return scratch;
}

// boxPass for one 8-bit channel.
void boxPassAlpha(const uint8_t* source, uint8_t* target, int count, int r)
{
    if (r <= 0) {
        std::copy(source, source + count, target);
        return;
    }
    const int width = 2 * r + 1;
    auto at = [&](int i) { return uint32_t(source[std::clamp(i, 0, count - 1)]); };
    uint32_t sum = 0;
    for (int i = -r; i <= r; ++i)
        sum += at(i);
    for (int i = 0; i < count; ++i) {
        target[i] = uint8_t((sum + width / 2) / width);
        sum += at(i + r + 1) - at(i - r);
    }
}

} // namespace

void gaussianBlurAlpha8InPlace(QImage& image, double sigma)
{
    if (!(sigma > 0) || image.isNull() || image.format() != QImage::Format_Alpha8)
        return;
    const int w = image.width();
    const int h = image.height();
    const auto widths = boxWidths(sigma);
    std::vector<uint8_t> scratch(size_t(std::max(w, h)));
    std::vector<uint8_t> line(size_t(std::max(w, h)));
    for (int y = 0; y < h; ++y) {
        uint8_t* row = image.scanLine(y);
        std::copy(row, row + w, line.begin());
        for (int width : widths) {
            boxPassAlpha(line.data(), scratch.data(), w, (width - 1) / 2);
            std::swap(line, scratch);
        }
        std::copy(line.begin(), line.begin() + w, row);
    }
    const qsizetype stride = image.bytesPerLine();
    uint8_t* bits = image.bits();
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y)
            line[size_t(y)] = bits[y * stride + x];
        for (int width : widths) {
            boxPassAlpha(line.data(), scratch.data(), h, (width - 1) / 2);
            std::swap(line, scratch);
        }
        for (int y = 0; y < h; ++y)
            bits[y * stride + x] = line[size_t(y)];
    }
}

int gaussianBlurReach(double sigma)
{
    constexpr int kEverywhere = std::numeric_limits<int>::max() / 4;
    if (!(sigma > 0))
        return 0;
    if (!(sigma < 1e6))
        return kEverywhere;
    int64_t reach = 0;
    for (int width : boxWidths(sigma))
        reach += std::max((width - 1) / 2, 0);
    return int(std::min<int64_t>(reach, kEverywhere));
}

void gaussianBlurInPlace(QImage& image, double sigma)
{
    if (!(sigma > 0) || image.isNull())
        return;
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
    const int w = image.width();
    const int h = image.height();
    const auto widths = boxWidths(sigma);
    const std::ptrdiff_t stride = image.bytesPerLine() / 4;
    auto* bits = reinterpret_cast<std::uint32_t*>(image.bits());
    // Bands of rows turned on their side and blurred down, then bands of columns: every
    // pass runs over whole rows of a small strip that stays in the cache.
    constexpr int kBand = 32;
    BlurScratch& scratch = blurScratch(size_t(std::max(w, h)) * kBand);
    std::uint32_t* strip = scratch.strip.data();
    for (int y0 = 0; y0 < h; y0 += kBand) {
        const int rows = std::min(kBand, h - y0);
        blur::transposePixels(bits + y0 * stride, stride, strip, rows, rows, w);
        boxBlurDown(strip, scratch.spare.data(), w, rows, widths, scratch.sums);
        blur::transposePixels(strip, rows, bits + y0 * stride, stride, w, rows);
    }
    for (int x0 = 0; x0 < w; x0 += kBand) {
        const int columns = std::min(kBand, w - x0);
        for (int y = 0; y < h; ++y)
            std::copy_n(bits + y * stride + x0, columns, strip + size_t(y) * size_t(columns));
        boxBlurDown(strip, scratch.spare.data(), h, columns, widths, scratch.sums);
        for (int y = 0; y < h; ++y)
            std::copy_n(strip + size_t(y) * size_t(columns), columns, bits + y * stride + x0);
    }
}

void gaussianBlurInPlaceReduced(QImage& image, double sigma)
{
    const int factor = std::isfinite(sigma) ? std::clamp(int(sigma / 3), 1, 4) : 1;
    const QSize reduced(image.width() / factor, image.height() / factor);
    if (factor == 1 || reduced.width() < 2 || reduced.height() < 2) {
        gaussianBlurInPlace(image, sigma);
        return;
    }
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
    QImage small = image.scaled(reduced, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    gaussianBlurInPlace(small, sigma / factor);
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(image.rect()), small);
}

QImage gaussianBlurred(const QImage& image, double sigma)
{
    QImage copy = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    gaussianBlurInPlace(copy, sigma);
    return copy;
}

} // namespace frambolt
