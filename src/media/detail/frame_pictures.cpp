/*
 * Turns a decoded frame into a picture in one of two ways. planesOf hands out the decoder's own
 * planes with a function that draws an image later, and declines with an empty result whatever
 * does not fit; imageOf converts at once, with scaling and rotation. Both end in pixelsOf and draw
 * from one shared image pool, but each uses its own scaler, since a planar picture may be drawn on
 * another thread.
 */
#include "media/detail/frame_pictures.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

#include <QTransform>

#include <cstdint>

namespace frambolt::detail {
namespace {

// Serves both the conversion and colorStandardOf, so planes are labelled with the matrix their
// drawn image uses.
int swsColorspace(const AVFrame* frame)
{
    switch (frame->colorspace) {
    case AVCOL_SPC_BT709: return SWS_CS_ITU709;
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL: return SWS_CS_BT2020;
    case AVCOL_SPC_FCC: return SWS_CS_FCC;
    case AVCOL_SPC_SMPTE240M: return SWS_CS_SMPTE240M;
    case AVCOL_SPC_BT470BG:
    case AVCOL_SPC_SMPTE170M: return SWS_CS_ITU601;
    // Untagged frames go by decoded height: 1080 rows give BT.709, 576 rows BT.601.
    default: return frame->height >= 720 ? SWS_CS_ITU709 : SWS_CS_ITU601;
    }
}

bool isFullRange(const AVFrame* frame)
{
    if (frame->color_range == AVCOL_RANGE_JPEG)
        return true;
    // The YUVJ formats imply full range by themselves, even where the range tag is unset.
    const auto format = static_cast<AVPixelFormat>(frame->format);
    return format == AV_PIX_FMT_YUVJ420P || format == AV_PIX_FMT_YUVJ422P ||
           format == AV_PIX_FMT_YUVJ444P;
}

// The matrix of a frame's YUV values, as its colour space tag or its size says.
std::optional<ColorStandard> colorStandardOf(const AVFrame* frame)
{
    switch (swsColorspace(frame)) {
    case SWS_CS_ITU709: return ColorStandard::bt709;
    case SWS_CS_ITU601: return ColorStandard::bt601;
    case SWS_CS_BT2020: return ColorStandard::bt2020;
    // FCC and SMPTE 240M have no ColorStandard, so planesOf declines such frames, while pixelsOf
    // can still convert them with their own table.
    default: return std::nullopt;
    }
}

// The frame as ARGB32 premultiplied pixels of `size` (before rotation), drawn into memory
// from `images` when given.
std::expected<QImage, MediaError> pixelsOf(const AVFrame* frame, QSize size, int rotation,
                                           SwsPtr& sws, RecycledImages* images)
{
    const auto pixelFormat = static_cast<AVPixelFormat>(frame->format);
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(pixelFormat);
    const bool hasAlpha = descriptor && (descriptor->flags & AV_PIX_FMT_FLAG_ALPHA);
    // sws_getCachedContext returns the old context when sizes and formats still match, or frees it
    // and makes a new one. Ownership is therefore released to it first; keeping it in the pointer
    // would free it twice.
    sws.reset(sws_getCachedContext(sws.release(), frame->width, frame->height, pixelFormat,
                                   size.width(), size.height(), AV_PIX_FMT_BGRA, SWS_BICUBIC,
                                   nullptr, nullptr, nullptr));
    if (!sws)
        return std::unexpected(makeError(MediaErrorCode::decodeFailed,
                                         QStringLiteral("The frame could not be converted.")));
    // Set for each frame, because the reuse check above does not look at matrix or range, and two
    // frames of equal size may differ in them. The output is full range, with neutral brightness,
    // contrast and saturation (1 << 16 is 1.0 in fixed point).
    const int* coefficients = sws_getCoefficients(swsColorspace(frame));
    sws_setColorspaceDetails(sws.get(), coefficients, isFullRange(frame) ? 1 : 0, coefficients, 1,
                             0, 1 << 16, 1 << 16);
    // BGRA in memory is ARGB32 on little-endian machines.
    const QImage::Format format =
        hasAlpha ? QImage::Format_ARGB32 : QImage::Format_ARGB32_Premultiplied;
    QImage image = images ? images->image(size, format) : QImage(size, format);
    if (image.isNull())
        return std::unexpected(makeError(MediaErrorCode::decodeFailed,
                                         QStringLiteral("Frame memory could not be allocated.")));
    uint8_t* planes[4] = {image.bits(), nullptr, nullptr, nullptr};
    const int strides[4] = {static_cast<int>(image.bytesPerLine()), 0, 0, 0};
    sws_scale(sws.get(), frame->data, frame->linesize, 0, frame->height, planes, strides);
    // The scaler writes colours not multiplied by alpha, so the image is first labelled plain
    // ARGB32 and multiplied here. Opaque pixels are the same in both forms and skip this step.
    if (hasAlpha)
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
    // Turned after scaling, so 1920x1080 at 90 degrees comes out as 1080x1920. The turned image is
    // a new one, not drawn into pool memory.
    if (rotation != 0)
        image = image.transformed(QTransform().rotate(rotation));
    return image;
}

} // namespace

FramePictures::FramePictures(bool planar, int rotation, QSize size, std::size_t kept)
    : m_planar(planar), m_rotation(rotation), m_size(size), m_images(RecycledImages::create(kept))
{
}

std::optional<PlanarPicture> FramePictures::planesOf(const AVFrame* frame) const
{
    const auto pixelFormat = static_cast<AVPixelFormat>(frame->format);
    // Planes go out unscaled and unturned, so a rotation or a set size other than the decoded one
    // rules them out: a 1920x1080 frame wanted at 960x540 has to go through imageOf.
    if (!m_planar || m_rotation != 0 ||
        (pixelFormat != AV_PIX_FMT_YUV420P && pixelFormat != AV_PIX_FMT_YUVJ420P) ||
        m_size != QSize(frame->width, frame->height))
        return std::nullopt;
    const auto standard = colorStandardOf(frame);
    if (!standard)
        return std::nullopt;
    AVFrame* copy = av_frame_clone(frame); // shares the decoder's buffers
    if (!copy)
        return std::nullopt;
    // Holds the cloned frame, and with it a reference to the buffers, until the last copy of this
    // pointer is gone. av_frame_free wants the address of a non-const pointer, hence the local
    // variable.
    std::shared_ptr<const AVFrame> kept(copy, [](const AVFrame* held) {
        auto* freed = const_cast<AVFrame*>(held);
        av_frame_free(&freed);
    });
    PlanarPicture planes;
    for (size_t i = 0; i < 3; ++i) {
        // These are bare pointers into the held frame, valid only as long as the owner set below
        // or the image function lives.
        planes.planes[i] = kept->data[i];
        planes.strides[i] = kept->linesize[i];
    }
    planes.size = QSize(kept->width, kept->height);
    planes.colours = {*standard, isFullRange(kept.get())};
    // Drawn on the thread that asks, into the memory the reader's dropped pictures gave back
    // (the pool is thread-safe and outlives the reader while a picture holds it).
    planes.image = [kept, pool = m_images] {
        // One scaler per thread, since a scaler cannot serve two threads at once; it is reused for
        // later pictures drawn on the same thread.
        thread_local SwsPtr scaler;
        auto image = pixelsOf(kept.get(), QSize(kept->width, kept->height), 0, scaler, pool.get());
        // A failed conversion shows up as a null image, as this function has no way to return the
        // error.
        return image ? std::move(*image) : QImage();
    };
    // Moved last, because the lines above still read through this pointer; the image function
    // holds its own copy.
    planes.owner = std::move(kept);
    return planes;
}

std::expected<QImage, MediaError> FramePictures::imageOf(const AVFrame* frame)
{
    return pixelsOf(frame, m_size, m_rotation, m_sws, m_images.get());
}

} // namespace frambolt::detail
