#include "render/effects/image_blur.h"

#include "render/effects/blur_lanes.h"

#include "core/thread_hand_off.h"

#include <QPainter>
#include <QThreadPool>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <limits>
#include <mutex>
#include <vector>

namespace frambolt {

namespace {

// Pictures from this size on (a preview stage) are blurred on several threads when on show.
constexpr qsizetype kHelpedBlurPixels = 640 * 360;
constexpr int kBlurHelperThreads = 3;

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

// Threads that help the blur of a large picture on show: a frame of a transition blurs a
// whole stage, which on one core of a busy machine can take longer than the frame lasts.
QThreadPool& blurHelpers()
{
    struct Helpers : QThreadPool {
        Helpers() { setMaxThreadCount(kBlurHelperThreads); }
    };
    static Helpers pool;
    return pool;
}

// Runs band(0) … band(count − 1), each once, on the calling thread and on up to `helpers`
// threads of the pool that are free now (none is waited for to come free), and returns once
// every band is done.
void forEachBand(int count, int helpers, const std::function<void(int)>& band)
{
    std::atomic<int> next{0};
    const auto work = [&] {
        for (int i = next.fetch_add(1); i < count; i = next.fetch_add(1))
            band(i);
    };
    std::mutex mutex;
    std::condition_variable finished;
    int running = 0;
    for (int i = 0; i < std::min(helpers, count - 1); ++i) {
        {
            std::lock_guard lock(mutex);
            ++running;
        }
        const bool started = tryStartOnPool(blurHelpers(), [&] {
            work();
            std::lock_guard lock(mutex);
            --running;
            finished.notify_all();
        });
        if (!started) {
            std::lock_guard lock(mutex);
            --running;
            break;
        }
    }
    work();
    std::unique_lock lock(mutex);
    finished.wait(lock, [&] { return running == 0; });
}

// gaussianBlurInPlace with up to `helpers` threads beside the caller's; the same pixels
// whatever their number.
void blurInPlace(QImage& image, double sigma, int helpers)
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
    // pass runs over whole rows of a small strip that stays in the cache. Bands of one pass
    // touch pixels of their own only.
    constexpr int kBand = 32;
    const size_t stripPixels = size_t(std::max(w, h)) * kBand;
    forEachBand((h + kBand - 1) / kBand, helpers, [&](int band) {
        BlurScratch& scratch = blurScratch(stripPixels);
        std::uint32_t* strip = scratch.strip.data();
        const int y0 = band * kBand;
        const int rows = std::min(kBand, h - y0);
        blur::transposePixels(bits + y0 * stride, stride, strip, rows, rows, w);
        boxBlurDown(strip, scratch.spare.data(), w, rows, widths, scratch.sums);
        blur::transposePixels(strip, rows, bits + y0 * stride, stride, w, rows);
    });
    forEachBand((w + kBand - 1) / kBand, helpers, [&](int band) {
        BlurScratch& scratch = blurScratch(stripPixels);
        std::uint32_t* strip = scratch.strip.data();
        const int x0 = band * kBand;
        const int columns = std::min(kBand, w - x0);
        for (int y = 0; y < h; ++y)
            std::copy_n(bits + y * stride + x0, columns, strip + size_t(y) * size_t(columns));
        boxBlurDown(strip, scratch.spare.data(), h, columns, widths, scratch.sums);
        for (int y = 0; y < h; ++y)
            std::copy_n(strip + size_t(y) * size_t(columns), columns, bits + y * stride + x0);
    });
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
    blurInPlace(image, sigma, 0);
}

void gaussianBlurInPlaceReduced(QImage& image, double sigma)
{
    const int factor = std::isfinite(sigma) ? std::clamp(int(sigma / 3), 1, 4) : 1;
    const QSize reduced(image.width() / factor, image.height() / factor);
    if (factor == 1 || reduced.width() < 2 || reduced.height() < 2) {
        const bool large = qsizetype(image.width()) * image.height() >= kHelpedBlurPixels;
        blurInPlace(image, sigma, large ? kBlurHelperThreads : 0);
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
