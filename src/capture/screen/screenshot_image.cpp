/*
 * Stateless helpers that turn captured pixels into a finished screenshot. Two of them cut out an
 * area, one maps an area between two pixel sizes, one shrinks the picture, and encodeScreenshot
 * produces the bytes. The two quality functions supply the factors: the scale suits
 * resizedImageIfNeeded, while encodeScreenshot looks up the compression itself. Scaling is not
 * part of encoding, so a caller that wants a smaller picture has to resize before it encodes. No
 * function changes its input image.
 */
#include "capture/screen/screenshot_image.h"

#include "media/still_image_encoding.h"

#include <QBuffer>
#include <QImageWriter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace frambolt {

// At 1.0 the result lies above the 0.999 limit of resizedImageIfNeeded, so `best` keeps every
// pixel; `compact` turns a width of 1920 into 1344.
double screenshotScale(CaptureQuality quality)
{
    switch (quality) {
    case CaptureQuality::best: return 1.0;
    case CaptureQuality::high: return 0.92;
    case CaptureQuality::balanced: return 0.82;
    case CaptureQuality::compact: return 0.7;
    }
    return 1.0;
}

double screenshotCompressionQuality(CaptureQuality quality)
{
    switch (quality) {
    case CaptureQuality::best: return 1.0;
    case CaptureQuality::high: return 0.94;
    case CaptureQuality::balanced: return 0.86;
    case CaptureQuality::compact: return 0.76;
    }
    // Reached only by a value outside the enumerators, which is then treated like `best`.
    return 1.0;
}

std::optional<QImage> cropToScreenSelection(const QImage& image, const QRectF& s, const QRectF& d)
{
    // The comparisons are negated so that a NaN side is refused along with zero and negative ones;
    // this also keeps the divisions below from dividing by zero.
    if (!(s.width() > 0) || !(s.height() > 0) || !(d.width() > 0) || !(d.height() > 0))
        return std::nullopt;
    // Image pixels per screen unit. A 200x100 image of a 100x50 display at the origin gives 2 and
    // 2; the selection (10, 5, 20, 10) then becomes x 20, w 40, h 20 and y = 100 - 10 - 20 = 70.
    const double sx = image.width() / d.width();
    const double sy = image.height() / d.height();
    const double x = (s.left() - d.left()) * sx;
    const double w = s.width() * sx;
    const double h = s.height() * sy;
    // Screen space grows upwards; image rows run downwards.
    const double y = image.height() - (s.top() - d.top()) * sy - h;
    const double left = std::max(0.0, std::floor(x));
    const double top = std::max(0.0, std::floor(y));
    const double width = std::min(std::ceil(w), double(image.width()));
    const double height = std::min(std::ceil(h), double(image.height()));
    // The sizes were limited to the whole image without regard to the position, so this
    // intersection is what cuts off a part reaching past the right or bottom edge.
    const QRect rect = QRect(int(left), int(top), int(width), int(height))
                           .intersected(QRect(0, 0, image.width(), image.height()));
    // The smallest crop that passes is 3x3; a null image ends here too, as its sides are 0.
    if (rect.width() <= 2 || rect.height() <= 2)
        return std::nullopt;
    return image.copy(rect);
}

QImage monitorPartOfStill(const QImage& desktopStill, QRect monitor)
{
    const QRect part = monitor.intersected(desktopStill.rect());
    // An empty intersection means the still does not show the monitor, and the full picture is
    // preferred to an empty one.
    if (part.isEmpty() || part == desktopStill.rect())
        return desktopStill;
    return desktopStill.copy(part);
}

QRect scaledArea(const QRectF& area, QSize from, QSize to)
{
    // A `from` side of 0 is counted as 1, which avoids a division by zero.
    const double sx = double(to.width()) / std::max(from.width(), 1);
    const double sy = double(to.height()) / std::max(from.height(), 1);
    // Position and size are rounded separately, so the far edge may be a pixel off: at a factor of
    // 1.5, x 1 and width 1 become 2 and 2, ending at 4 instead of 3.
    const QRect scaled(int(std::lround(area.x() * sx)), int(std::lround(area.y() * sy)),
                       int(std::lround(area.width() * sx)), int(std::lround(area.height() * sy)));
    return scaled.intersected(QRect(QPoint(0, 0), to));
}

QImage resizedImageIfNeeded(const QImage& image, double scale)
{
    // NaN has to be tested by name, because it compares false with both limits and would otherwise
    // reach the rounding below.
    if (std::isnan(scale) || scale < 0.1)
        scale = 0.1;
    if (scale >= 0.999)
        return image;
    const int width = std::max(2, int(std::round(scale * image.width())));
    const int height = std::max(2, int(std::round(scale * image.height())));
    // Small images can round back to their own size, as 3 pixels at 0.92 give 2.76 and so 3;
    // resampling them would only blur.
    if (width == image.width() && height == image.height())
        return image;
    QImage scaled = image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return scaled.isNull() ? image : scaled;
}

namespace {

// Baseline uncompressed TIFF: 8-bit RGB, or RGBA with unassociated alpha, in one strip.
// (The Qt build here has no TIFF writer.)
QByteArray encodeTiff(const QImage& image)
{
    // Decides the whole layout: four samples and 14 directory entries with alpha, three samples
    // and 13 entries without.
    const bool alpha = image.hasAlphaChannel();
    const QImage rgb =
        image.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    if (rgb.isNull())
        return {};
    const quint32 samples = alpha ? 4 : 3;
    const quint32 width = quint32(rgb.width());
    const quint32 height = quint32(rgb.height());
    const quint32 rowBytes = width * samples;
    const quint32 pixelBytes = rowBytes * height;

    struct Entry {
        quint16 tag, type;
        quint32 count, value;
    };
    const quint16 shortType = 3, longType = 4, rationalType = 5;
    const int entryCount = alpha ? 14 : 13;
    // Entry count, 12 bytes per entry and the closing offset. Without alpha that is 2 + 156 + 4 =
    // 162, which puts the bit depths at 170, the resolutions at 178 and the pixels at 194. The
    // writes below must follow this order and these sizes exactly, or the stored offsets point at
    // the wrong bytes.
    const quint32 ifdSize = 2 + 12 * entryCount + 4;
    const quint32 bitsOffset = 8 + ifdSize;          // samples x SHORT 8
    const quint32 resolutionOffset = bitsOffset + 8; // two RATIONALs 72/1
    const quint32 pixelOffset = resolutionOffset + 16;
    std::vector<Entry> entries = {
        {256, longType, 1, width},
        {257, longType, 1, height},
        {258, shortType, samples, bitsOffset},
        {259, shortType, 1, 1}, // no compression
        {262, shortType, 1, 2}, // RGB
        {273, longType, 1, pixelOffset},
        {277, shortType, 1, samples},
        {278, longType, 1, height},
        {279, longType, 1, pixelBytes},
        {282, rationalType, 1, resolutionOffset},
        {283, rationalType, 1, resolutionOffset + 8},
        {284, shortType, 1, 1}, // chunky
        {296, shortType, 1, 2}, // inch
    };
    // Tags must stay in ascending order, so this highest one goes last; entryCount has already
    // allowed for it.
    if (alpha)
        entries.push_back({338, shortType, 1, 2}); // unassociated alpha

    QByteArray out;
    out.reserve(int(pixelOffset + pixelBytes));
    // Writes the low byte first whatever the machine's own byte order, matching the "II" mark of
    // the header.
    auto put16 = [&](quint16 v) { out.append(char(v & 0xff)).append(char(v >> 8)); };
    auto put32 = [&](quint32 v) {
        put16(quint16(v & 0xffff));
        put16(quint16(v >> 16));
    };
    out.append("II*", 3).append('\0');
    put32(8);
    put16(quint16(entries.size()));
    for (const Entry& e : entries) {
        put16(e.tag);
        put16(e.type);
        put32(e.count);
        // A single SHORT sits in the first two bytes of the four-byte value field, and the rest is
        // padding. The bit depths are SHORTs as well, but three or four of them do not fit, so
        // their entry holds an offset.
        if (e.type == shortType && e.count == 1) {
            put16(quint16(e.value));
            put16(0);
        } else {
            put32(e.value);
        }
    }
    put32(0); // no further image
    // Four values are written even for RGB, the last one 0, because resolutionOffset counts on 8
    // bytes here.
    for (int i = 0; i < 4; ++i)
        put16(i < int(samples) ? 8 : 0);
    for (int i = 0; i < 2; ++i) {
        put32(72);
        put32(1);
    }
    // Rows are copied one by one because QImage pads each scan line to a multiple of 4 bytes: 5
    // RGB pixels take 15 bytes in the file but 16 in memory.
    for (quint32 y = 0; y < height; ++y)
        out.append(reinterpret_cast<const char*>(rgb.constScanLine(int(y))), int(rowBytes));
    return out;
}

} // namespace

QByteArray encodeScreenshot(const QImage& image, ImageExportFormat format, CaptureQuality quality)
{
    const double compression = screenshotCompressionQuality(quality);
    // JPEG and HEIC screenshots carry no alpha: flattened onto opaque pixels first.
    if (format == ImageExportFormat::heic)
        return encodeHEIC(image.convertToFormat(QImage::Format_RGB32), compression)
            .value_or(QByteArray());
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, QByteArray());
    switch (format) {
    case ImageExportFormat::png: writer.setFormat("png"); break;
    // Leaves without using the writer or its buffer.
    case ImageExportFormat::tiff: return encodeTiff(image);
    case ImageExportFormat::jpg:
        writer.setFormat("jpeg");
        // Maps the 0 to 1 factor to Qt's 0 to 100 scale, 0.94 to 94; rounding keeps a product just
        // below the whole number from losing a step. PNG and TIFF ignore the quality.
        writer.setQuality(int(std::lround(compression * 100)));
        break;
    case ImageExportFormat::heic: break; // above
    }
    const QImage source =
        format == ImageExportFormat::jpg ? image.convertToFormat(QImage::Format_RGB32) : image;
    // Whatever was written before a failure is dropped, so a caller never receives a truncated
    // file.
    if (!writer.write(source))
        return {};
    return bytes;
}

} // namespace frambolt
