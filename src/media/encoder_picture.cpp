/*
 * Turns QImages and planar pictures into the YUV 4:2:0 frames an encoder takes, and blends
 * overlays onto such frames. The settings are fixed at construction, and both pixel paths take
 * their colours from them: the row loop for images already of the encoder's size, and the cached
 * swscale context for others. A finished frame passes from a unique FramePtr to a shared const
 * EncoderPicture, and the last copy gone gives its memory back. Planar input that already fits is
 * only wrapped, without touching a pixel. The pool and the scaler are created on first use and
 * kept in the State.
 */
#include "media/encoder_picture.h"

#include "media/detail/ffmpeg_handles.h"
#include "media/detail/yuv_rows.h"
#include "media/records/encoder_settings.h"

extern "C" {
#include <libavutil/buffer.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <array>
#include <cmath>

namespace frambolt {

using namespace detail;

namespace {

constexpr AVPixelFormat kPictureFormat = AV_PIX_FMT_YUV420P;
constexpr int kLineAlignment = 64;

// Deleter of the shared pictures. av_frame_free wants the address of a mutable pointer, which it
// clears, hence the cast and the local variable. It also drops the frame's buffer reference, which
// sends pooled memory back to its pool or releases a planar picture's owner.
void freePictureFrame(const AVFrame* frame)
{
    auto* owned = const_cast<AVFrame*>(frame);
    av_frame_free(&owned);
}

} // namespace

QSize evenEncoderSize(QSize requested)
{
    // Clearing the lowest bit rounds down to even, because one chroma sample covers a 2×2 block:
    // 1279×721 becomes 1278×720. A side of 1, 0 or less is raised to 2.
    return {std::max(2, requested.width() & ~1), std::max(2, requested.height() & ~1)};
}

QSize EncoderPicture::size() const
{
    return m_frame ? QSize(m_frame->width, m_frame->height) : QSize();
}

struct EncoderPictureConverter::State {
    // Used by the row loop and by layOverlay, while swscale takes `coefficients`. Both must come
    // from the same colour setting, or scaled and unscaled frames would differ in colour.
    YuvWeights weights{};
    struct PoolDeleter {
        // Frees the pool once its last buffer comes back.
        void operator()(AVBufferPool* pool) const { av_buffer_pool_uninit(&pool); }
    };

    QSize size;
    int coefficients = SWS_CS_ITU709;
    bool fullRange = false;
    YuvColours colours;
    int threads = 1;
    SwsPtr sws;
    QSize swsSourceSize;
    // Set when the pool is created and reused for each frame from it, which holds because `size`
    // does not change after construction.
    std::array<int, 4> lineSizes{};
    std::unique_ptr<AVBufferPool, PoolDeleter> pool;

    // BGRA (QImage's 32-bit formats in memory on little-endian machines) to YUV 4:2:0.
    SwsPtr makeScaler(QSize from) const
    {
        holdFfmpegToCpuLevel();
        SwsPtr context(sws_alloc_context());
        if (!context)
            return nullptr;
        // sws_getContext has no parameter for the thread count, so everything is set as options,
        // which must happen before sws_init_context.
        av_opt_set_int(context.get(), "srcw", from.width(), 0);
        av_opt_set_int(context.get(), "srch", from.height(), 0);
        av_opt_set_int(context.get(), "src_format", AV_PIX_FMT_BGRA, 0);
        av_opt_set_int(context.get(), "dstw", size.width(), 0);
        av_opt_set_int(context.get(), "dsth", size.height(), 0);
        av_opt_set_int(context.get(), "dst_format", kPictureFormat, 0);
        av_opt_set_int(context.get(), "sws_flags", SWS_BICUBIC, 0);
        av_opt_set_int(context.get(), "threads", threads, 0);
        if (sws_init_context(context.get(), nullptr, nullptr) < 0)
            return nullptr;
        const int* table = sws_getCoefficients(coefficients);
        // The source range is 1 because the RGB input is full range; only the output range follows
        // the settings. Brightness 0 and 1 << 16 for contrast and saturation (1.0 in 16.16 fixed
        // point) leave the picture unadjusted.
        sws_setColorspaceDetails(context.get(), table, 1, table, fullRange ? 1 : 0, 0, 1 << 16,
                                 1 << 16);
        return context;
    }

    // A frame of the picture size on recycled memory.
    FramePtr pooledFrame()
    {
        if (!pool) {
            // Rows are padded to a multiple of 64: a width of 1270 gives a luma stride of 1280 and
            // chroma strides of 640. Code that walks the planes must therefore step by linesize,
            // not by width.
            if (av_image_fill_linesizes(lineSizes.data(), kPictureFormat,
                                        FFALIGN(size.width(), kLineAlignment)) < 0)
                return nullptr;
            const std::array<ptrdiff_t, 4> strides{lineSizes[0], lineSizes[1], lineSizes[2],
                                                   lineSizes[3]};
            std::array<size_t, 4> planes{};
            if (av_image_fill_plane_sizes(planes.data(), kPictureFormat, size.height(),
                                          strides.data()) < 0)
                return nullptr;
            // All planes lie one after another in a single buffer, so the one reference in buf[0]
            // keeps the whole picture alive.
            const size_t total = planes[0] + planes[1] + planes[2] + planes[3] + kLineAlignment;
            pool.reset(av_buffer_pool_init(total, nullptr));
            if (!pool)
                return nullptr;
        }
        FramePtr frame = makeFrame();
        if (!frame)
            return nullptr;
        // Takes a returned buffer when one is free and allocates otherwise. Recycled memory is not
        // cleared and shows old pixels until overwritten.
        frame->buf[0] = av_buffer_pool_get(pool.get());
        if (!frame->buf[0])
            return nullptr;
        frame->format = kPictureFormat;
        frame->width = size.width();
        frame->height = size.height();
        if (av_image_fill_pointers(frame->data, kPictureFormat, size.height(), frame->buf[0]->data,
                                   lineSizes.data()) < 0)
            return nullptr;
        for (int i = 0; i < 4; ++i)
            frame->linesize[i] = lineSizes[size_t(i)];
        return frame;
    }
};

EncoderPictureConverter::EncoderPictureConverter(const VideoEncoderSettings& settings, int threads)
    : m_state(std::make_unique<State>())
{
    m_state->size = evenEncoderSize(settings.size);
    m_state->coefficients = swsCoefficientsOf(settings.color);
    m_state->weights = yuvWeightsOf(settings.color, settings.fullRange);
    m_state->fullRange = settings.fullRange;
    m_state->colours = {settings.color, settings.fullRange};
    // Counts below 1 become 1; swscale would read 0 as an automatic thread count.
    m_state->threads = std::max(threads, 1);
}

EncoderPictureConverter::~EncoderPictureConverter() = default;

QSize EncoderPictureConverter::pictureSize() const
{
    return m_state->size;
}

std::expected<EncoderPicture, MediaError> EncoderPictureConverter::convert(const QImage& image)
{
    State& s = *m_state;
    if (image.isNull())
        return std::unexpected(makeError(MediaErrorCode::invalidArgument,
                                         QStringLiteral("A video frame needs an image.")));
    QImage source = image;
    const auto format = source.format();
    // These three formats share one 32-bit layout and are read as they are, so straight-alpha
    // ARGB32 keeps its unmultiplied colours. Others, such as RGB888, are converted first.
    if (format != QImage::Format_ARGB32_Premultiplied && format != QImage::Format_ARGB32 &&
        format != QImage::Format_RGB32)
        source = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    FramePtr picture = s.pooledFrame();
    if (!picture)
        return std::unexpected(makeError(MediaErrorCode::encodeFailed,
                                         QStringLiteral("Video memory could not be allocated.")));
    if (source.size() == s.size) {
        // Each pass writes two luma rows and one chroma row: y = 6 fills luma rows 6 and 7 and
        // chroma row 3. Row y + 1 exists because the height is even.
        for (int y = 0; y < s.size.height(); y += 2)
            bgraRowsToYuv420(source.constScanLine(y), source.constScanLine(y + 1),
                             picture->data[0] + y * picture->linesize[0],
                             picture->data[0] + (y + 1) * picture->linesize[0],
                             picture->data[1] + y / 2 * picture->linesize[1],
                             picture->data[2] + y / 2 * picture->linesize[2], s.size.width(),
                             s.weights);
        return EncoderPicture(std::shared_ptr<const AVFrame>(picture.release(), freePictureFrame));
    }
    // Other sizes are scaled on the way.
    if (!s.sws || s.swsSourceSize != source.size()) {
        // Rebuilt only when the source size changes. A failed build leaves `sws` null, so the next
        // call tries again even at the same size.
        s.sws = s.makeScaler(source.size());
        s.swsSourceSize = source.size();
    }
    if (!s.sws)
        return std::unexpected(makeError(MediaErrorCode::encodeFailed,
                                         QStringLiteral("The frame could not be converted.")));
    // Declared after `source`, so it is destroyed first and its reference does not outlast the
    // pixels.
    FramePtr input = makeFrame();
    if (!input)
        return std::unexpected(makeError(MediaErrorCode::encodeFailed,
                                         QStringLiteral("Video memory could not be allocated.")));
    input->format = AV_PIX_FMT_BGRA;
    input->width = source.width();
    input->height = source.height();
    input->data[0] = const_cast<uint8_t*>(source.constBits());
    input->linesize[0] = static_cast<int>(source.bytesPerLine());
    // A reference to the image's pixels (which outlive the call), so the converter reads them
    // in place instead of copying the frame first.
    input->buf[0] = av_buffer_create(
        input->data[0], static_cast<size_t>(source.sizeInBytes()), [](void*, uint8_t*) {}, nullptr,
        AV_BUFFER_FLAG_READONLY);
    if (!input->buf[0])
        return std::unexpected(makeError(MediaErrorCode::encodeFailed,
                                         QStringLiteral("Video memory could not be allocated.")));
    if (sws_scale_frame(s.sws.get(), picture.get(), input.get()) < 0)
        return std::unexpected(makeError(MediaErrorCode::encodeFailed,
                                         QStringLiteral("The frame could not be converted.")));
    return EncoderPicture(std::shared_ptr<const AVFrame>(picture.release(), freePictureFrame));
}

std::expected<EncoderPicture, MediaError>
EncoderPictureConverter::convert(const PlanarPicture& picture)
{
    State& s = *m_state;
    // Planes can be shared only with an owner to keep them alive. Without one, or with another
    // size or colours, the picture's image callback supplies a QImage for the other overload,
    // which scales as needed.
    if (picture.size != s.size || picture.colours != s.colours || !picture.owner) {
        if (!picture.image)
            return std::unexpected(
                makeError(MediaErrorCode::invalidArgument,
                          QStringLiteral("The picture cannot be converted for this encoder.")));
        return convert(picture.image());
    }
    FramePtr frame = makeFrame();
    if (!frame)
        return std::unexpected(makeError(MediaErrorCode::encodeFailed,
                                         QStringLiteral("Video memory could not be allocated.")));
    frame->format = kPictureFormat;
    frame->width = s.size.width();
    frame->height = s.size.height();
    for (size_t i = 0; i < 3; ++i) {
        frame->data[i] = const_cast<uint8_t*>(picture.planes[i]);
        frame->linesize[i] = picture.strides[i];
    }
    // The frame holds the picture's memory for as long as the encoder holds the frame.
    auto* held = new std::shared_ptr<const void>(picture.owner);
    // This buffer carries ownership, not extent: its size of 1 is nominal, and it stands for all
    // three planes. The callback drops the owner with the last reference. The read-only flag makes
    // av_frame_make_writable copy instead of changing the owner's pixels.
    frame->buf[0] = av_buffer_create(
        frame->data[0], 1,
        [](void* opaque, uint8_t*) { delete static_cast<std::shared_ptr<const void>*>(opaque); },
        held, AV_BUFFER_FLAG_READONLY);
    if (!frame->buf[0]) {
        // av_buffer_create does not run the callback when it fails, so the owner's copy is deleted
        // here.
        delete held;
        return std::unexpected(makeError(MediaErrorCode::encodeFailed,
                                         QStringLiteral("Video memory could not be allocated.")));
    }
    return EncoderPicture(std::shared_ptr<const AVFrame>(frame.release(), freePictureFrame));
}

std::expected<EncoderPictureConverter::DrawablePicture, MediaError>
EncoderPictureConverter::drawablePicture()
{
    State& s = *m_state;
    FramePtr frame = s.pooledFrame();
    if (!frame)
        return std::unexpected(makeError(MediaErrorCode::encodeFailed,
                                         QStringLiteral("Video memory could not be allocated.")));
    // The target holds bare pointers into the frame, valid only while some copy of the returned
    // picture exists.
    PlanarTarget target;
    for (size_t i = 0; i < 3; ++i) {
        target.planes[i] = frame->data[i];
        target.strides[i] = frame->linesize[i];
    }
    target.size = s.size;
    target.colours = s.colours;
    return DrawablePicture{
        EncoderPicture(std::shared_ptr<const AVFrame>(frame.release(), freePictureFrame)), target};
}

void EncoderPictureConverter::layOverlay(const PlanarTarget& target, const QImage& overlay,
                                         QRect area) const
{
    // A mismatched overlay is ignored without an error. The target's colours are not compared;
    // they must be this converter's, whose weights do the blending.
    if (overlay.size() != target.size || overlay.format() != QImage::Format_ARGB32_Premultiplied)
        return;
    // Whole 2×2 blocks, within the picture.
    const int left = std::max(area.left(), 0) & ~1;
    const int top = std::max(area.top(), 0) & ~1;
    // QRect::right() is the last column inside, so adding 2 and clearing the low bit gives an
    // even, exclusive end: columns 3 to 6 become left 2, right 8.
    const int right = std::min((area.right() + 2) & ~1, target.size.width() & ~1);
    const int bottom = std::min((area.bottom() + 2) & ~1, target.size.height() & ~1);
    if (right <= left || bottom <= top)
        return;
    for (int y = top; y < bottom; y += 2) {
        std::uint8_t* yTop = target.planes[0] + std::ptrdiff_t(y) * target.strides[0] + left;
        // Overlay pixels take four bytes. Halving `left` and `y` for the chroma planes is exact
        // because both are even.
        premultipliedRowsOverYuv420(
            overlay.constScanLine(y) + 4 * left, overlay.constScanLine(y + 1) + 4 * left, yTop,
            yTop + target.strides[0],
            target.planes[1] + std::ptrdiff_t(y / 2) * target.strides[1] + left / 2,
            target.planes[2] + std::ptrdiff_t(y / 2) * target.strides[2] + left / 2, right - left,
            m_state->weights);
    }
}

} // namespace frambolt
