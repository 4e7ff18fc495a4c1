/*
 * Turns a QImage into the bytes of an image file, held in memory. encodedImageData() clamps the
 * quality and picks the path: PNG, JPEG and TIFF go through a QImageWriter on a buffer, HEIC
 * through a libheif context that hands its output to a callback. Failures on either path come back
 * as an empty optional, without a reason.
 */
#include "media/still_image_encoding.h"

#include "core/image_transparency.h"

#include <libheif/heif.h>

#include <QBuffer>
#include <QImageWriter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace frambolt {

namespace {

// NaN is caught first because std::clamp would pass it through and rounding it to an integer has
// no defined result.
double clampedQuality(double quality)
{
    return std::isnan(quality) ? 1.0 : std::clamp(quality, 0.05, 1.0);
}

// A negative quality leaves the writer at its own default, which is how PNG and TIFF stay
// independent of the caller's quality.
std::optional<QByteArray> writtenByQt(const QImage& image, const char* format, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (quality >= 0)
        writer.setQuality(quality);
    if (!writer.write(image) || bytes.isEmpty())
        return std::nullopt;
    return bytes;
}

// Appends rather than assigns, so output that arrives in several pieces is kept whole; `userdata`
// is the QByteArray given to heif_context_write().
heif_error appendToBuffer(heif_context*, const void* data, size_t size, void* userdata)
{
    static_cast<QByteArray*>(userdata)->append(static_cast<const char*>(data), qsizetype(size));
    return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

} // namespace

std::optional<QByteArray> encodeHEIC(const QImage& image, double quality)
{
    if (image.isNull())
        return std::nullopt;
    // The alpha decision fixes three things that must agree: the QImage format, the libheif chroma
    // and the bytes per pixel of the row copy (4 or 3).
    const bool alpha = hasTransparentPixels(image);
    const QImage pixels =
        image.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);

    using Context = std::unique_ptr<heif_context, decltype(&heif_context_free)>;
    using Encoder = std::unique_ptr<heif_encoder, decltype(&heif_encoder_release)>;
    using Image = std::unique_ptr<heif_image, decltype(&heif_image_release)>;
    // Each libheif object goes into its owner as soon as it is made, so the early returns below
    // release whatever exists by then.
    Context context(heif_context_alloc(), &heif_context_free);
    if (!context)
        return std::nullopt;
    heif_encoder* rawEncoder = nullptr;
    if (heif_context_get_encoder_for_format(context.get(), heif_compression_HEVC, &rawEncoder)
            .code != heif_error_Ok)
        return std::nullopt;
    Encoder encoder(rawEncoder, &heif_encoder_release);
    // Clamped here as well because callers can reach this function directly; 0.85 becomes 85, and
    // 0 becomes 5.
    heif_encoder_set_lossy_quality(encoder.get(), int(std::lround(clampedQuality(quality) * 100)));

    heif_image* rawImage = nullptr;
    const heif_chroma chroma = alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB;
    if (heif_image_create(pixels.width(), pixels.height(), heif_colorspace_RGB, chroma, &rawImage)
            .code != heif_error_Ok)
        return std::nullopt;
    Image heifImage(rawImage, &heif_image_release);
    if (heif_image_add_plane(heifImage.get(), heif_channel_interleaved, pixels.width(),
                             pixels.height(), 8)
            .code != heif_error_Ok)
        return std::nullopt;
    int stride = 0;
    uint8_t* plane = heif_image_get_plane(heifImage.get(), heif_channel_interleaved, &stride);
    if (!plane)
        return std::nullopt;
    // The two images may pad their rows differently, so rows are copied one at a time and only
    // their pixels: 101 RGB pixels are 303 bytes, while QImage aligns the row to 304.
    const size_t rowBytes = size_t(pixels.width()) * (alpha ? 4 : 3);
    for (int y = 0; y < pixels.height(); ++y)
        std::memcpy(plane + size_t(y) * size_t(stride), pixels.constScanLine(y), rowBytes);

    if (heif_context_encode_image(context.get(), heifImage.get(), encoder.get(), nullptr, nullptr)
            .code != heif_error_Ok)
        return std::nullopt;
    QByteArray bytes;
    heif_writer writer{1, &appendToBuffer};
    if (heif_context_write(context.get(), &writer, &bytes).code != heif_error_Ok || bytes.isEmpty())
        return std::nullopt;
    return bytes;
}

std::optional<QByteArray> encodedImageData(const QImage& image, StillImageFormat format,
                                           double quality)
{
    if (image.isNull())
        return std::nullopt;
    const double q = clampedQuality(quality);
    switch (format) {
    case StillImageFormat::png: return writtenByQt(image, "png", -1);
    // JPEG has no alpha channel, so the picture is brought to an opaque format before it is
    // written.
    case StillImageFormat::jpg:
        return writtenByQt(image.convertToFormat(QImage::Format_RGB32), "jpeg",
                           int(std::lround(q * 100)));
    case StillImageFormat::tiff: return writtenByQt(image, "tiff", -1);
    case StillImageFormat::heic: return encodeHEIC(image, q);
    }
    return std::nullopt;
}

} // namespace frambolt
