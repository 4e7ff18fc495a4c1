#include "render/effects/image_blur.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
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

// One box pass of radius r over `count` pixels spaced `stride` uint32 apart, edges clamped.
void boxPass(const uint32_t* source, uint32_t* target, int count, int stride, int r)
{
    if (r <= 0) {
        for (int i = 0; i < count; ++i)
            target[i * stride] = source[i * stride];
        return;
    }
    const int width = 2 * r + 1;
    auto at = [&](int i) { return source[std::clamp(i, 0, count - 1) * stride]; };
    uint32_t sum[4] = {0, 0, 0, 0};
    for (int i = -r; i <= r; ++i) {
        const uint32_t p = at(i);
        for (int c = 0; c < 4; ++c)
            sum[c] += (p >> (8 * c)) & 0xFF;
    }
    for (int i = 0; i < count; ++i) {
        uint32_t out = 0;
        for (int c = 0; c < 4; ++c)
            out |= ((sum[c] + width / 2) / width) << (8 * c);
        target[i * stride] = out;
        const uint32_t added = at(i + r + 1);
        const uint32_t removed = at(i - r);
        for (int c = 0; c < 4; ++c)
            sum[c] += ((added >> (8 * c)) & 0xFF) - ((removed >> (8 * c)) & 0xFF);
    }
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

void gaussianBlurInPlace(QImage& image, double sigma)
{
    if (!(sigma > 0) || image.isNull())
        return;
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
    const int w = image.width();
    const int h = image.height();
    const auto widths = boxWidths(sigma);
    std::vector<uint32_t> scratch(size_t(std::max(w, h)));
    std::vector<uint32_t> line(size_t(std::max(w, h)));
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(image.scanLine(y));
        std::copy(row, row + w, line.begin());
        for (int width : widths) {
            boxPass(line.data(), scratch.data(), w, 1, (width - 1) / 2);
            std::swap(line, scratch);
        }
        std::copy(line.begin(), line.begin() + w, row);
    }
    const int stride = int(image.bytesPerLine() / 4);
    auto* bits = reinterpret_cast<uint32_t*>(image.bits());
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y)
            line[size_t(y)] = bits[size_t(y) * stride + x];
        for (int width : widths) {
            boxPass(line.data(), scratch.data(), h, 1, (width - 1) / 2);
            std::swap(line, scratch);
        }
        for (int y = 0; y < h; ++y)
            bits[size_t(y) * stride + x] = line[size_t(y)];
    }
}

QImage gaussianBlurred(const QImage& image, double sigma)
{
    QImage copy = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    gaussianBlurInPlace(copy, sigma);
    return copy;
}

} // namespace frambolt
