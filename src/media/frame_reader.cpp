#include "media/frame_reader.h"

#include "media/detail/probed_input.h"
#include "media/detail/recycled_images.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

#include <QFileInfo>
#include <QThread>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace frambolt {

using namespace detail;

namespace {

// Forward decoding is preferred over seeking for targets at most this far ahead.
constexpr double forwardDecodeLimitSeconds = 1.0;
// posterFrameAt() decodes without frame threads for frames at most this far after a key frame.
constexpr double kPosterKeyFrameSeconds = 0.1;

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
    default: return frame->height >= 720 ? SWS_CS_ITU709 : SWS_CS_ITU601;
    }
}

bool isFullRange(const AVFrame* frame)
{
    if (frame->color_range == AVCOL_RANGE_JPEG)
        return true;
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
    sws.reset(sws_getCachedContext(sws.release(), frame->width, frame->height, pixelFormat,
                                   size.width(), size.height(), AV_PIX_FMT_BGRA, SWS_BICUBIC,
                                   nullptr, nullptr, nullptr));
    if (!sws)
        return std::unexpected(makeError(MediaErrorCode::decodeFailed,
                                         QStringLiteral("The frame could not be converted.")));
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
    if (hasAlpha)
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
    if (rotation != 0)
        image = image.transformed(QTransform().rotate(rotation));
    return image;
}

} // namespace

QSize fitWithin(QSize size, QSize maximum)
{
    if (maximum.isEmpty() || (size.width() <= maximum.width() && size.height() <= maximum.height()))
        return size;
    QSize fitted = size.scaled(maximum, Qt::KeepAspectRatio);
    return fitted.expandedTo(QSize(1, 1));
}

struct FrameReader::State {
    QString path;
    FrameReaderOptions options;
    MediaInfo info;
    InputFormatPtr format;
    CodecContextPtr decoder;
    // Set aside while posterFrameAt()'s decoder without frame threads is in use.
    CodecContextPtr threadedDecoder;
    AVStream* stream = nullptr;
    int streamIndex = -1;
    int64_t startPts = 0; // container start in stream units
    PacketPtr packet = makePacket();
    SwsPtr sws;
    QSize outputSize;  // before rotation
    QSize optionsSize; // the output size the options give, before rotation
    // The images handed out are drawn into memory that dropped ones gave back.
    std::shared_ptr<RecycledImages> images;

    FramePtr current;          // last returned frame (raw), or null
    FramePtr lookahead;        // decoded frame after `current`, or null
    bool decoderAtEnd = false; // the decoder has been drained
    bool inputAtEnd = false;

    int64_t framePts(const AVFrame* frame) const
    {
        int64_t pts = frame->best_effort_timestamp;
        if (pts == AV_NOPTS_VALUE)
            pts = frame->pts;
        return pts == AV_NOPTS_VALUE ? startPts : pts;
    }

    MediaTime toTime(int64_t pts) const
    {
        const AVRational base = stream->time_base;
        return MediaTime((pts - startPts) * base.num, base.den);
    }

    MediaError readError(int result) const
    {
        return makeError(MediaErrorCode::decodeFailed,
                         QStringLiteral("Decoding “%1” failed (%2).")
                             .arg(QFileInfo(path).fileName(), describeAvError(result)));
    }

    // Decodes the next frame into a new frame; nullptr at the end of the stream.
    std::expected<FramePtr, MediaError> decodeNext()
    {
        FramePtr frame = makeFrame();
        while (true) {
            int result = avcodec_receive_frame(decoder.get(), frame.get());
            if (result == 0)
                return frame;
            if (result == AVERROR_EOF) {
                decoderAtEnd = true;
                return FramePtr();
            }
            // A damaged frame is skipped like a damaged packet (frame threads report a
            // packet's damage here, one frame later).
            if (result == AVERROR_INVALIDDATA)
                continue;
            if (result != AVERROR(EAGAIN))
                return std::unexpected(readError(result));
            if (inputAtEnd) {
                // Nothing more to feed; a decoder that still wants input is done.
                decoderAtEnd = true;
                return FramePtr();
            }
            result = av_read_frame(format.get(), packet.get());
            if (result < 0) {
                // End of file or a truncated file: drain what was decoded so far.
                inputAtEnd = true;
                avcodec_send_packet(decoder.get(), nullptr);
                continue;
            }
            if (packet->stream_index == streamIndex) {
                result = avcodec_send_packet(decoder.get(), packet.get());
                // Damaged packets are skipped; the decoder recovers at the next key frame.
                if (result < 0 && result != AVERROR(EAGAIN) && result != AVERROR_INVALIDDATA) {
                    av_packet_unref(packet.get());
                    return std::unexpected(readError(result));
                }
            }
            av_packet_unref(packet.get());
        }
    }

    int seekToStart()
    {
        const int64_t start = format->start_time == AV_NOPTS_VALUE ? 0 : format->start_time;
        return avformat_seek_file(format.get(), -1, INT64_MIN, start, start, 0);
    }

    // Seeks to the key frame at or before `pts` (the file's start when pts is INT64_MIN).
    std::expected<void, MediaError> seekTo(int64_t pts)
    {
        int result = pts == INT64_MIN
                         ? seekToStart()
                         : av_seek_frame(format.get(), streamIndex, pts, AVSEEK_FLAG_BACKWARD);
        // Some files cannot seek by timestamp; restart from the beginning.
        if (result < 0 && pts != INT64_MIN)
            result = seekToStart();
        if (result < 0)
            return std::unexpected(readError(result));
        avcodec_flush_buffers(decoder.get());
        current.reset();
        lookahead.reset();
        decoderAtEnd = false;
        inputAtEnd = false;
        return {};
    }

    // Takes the next frame: the look-ahead when there is one, else a decoded frame.
    std::expected<FramePtr, MediaError> takeNext()
    {
        if (lookahead)
            return std::move(lookahead);
        if (decoderAtEnd)
            return FramePtr();
        return decodeNext();
    }

    MediaTime frameDuration(const AVFrame* frame) const
    {
        if (lookahead)
            return toTime(framePts(lookahead.get())) - toTime(framePts(frame));
        if (frame->pkt_duration > 0)
            return MediaTime(frame->pkt_duration * stream->time_base.num, stream->time_base.den);
        if (info.frameRateNumerator > 0)
            return MediaTime(info.frameRateDenominator, info.frameRateNumerator);
        return MediaTime::zero();
    }

    // The frame's planes as they are, when the options ask for them and the frame allows.
    std::optional<PlanarPicture> planesOf(const AVFrame* frame) const
    {
        const auto pixelFormat = static_cast<AVPixelFormat>(frame->format);
        if (!options.planarPictures || info.rotation != 0 ||
            (pixelFormat != AV_PIX_FMT_YUV420P && pixelFormat != AV_PIX_FMT_YUVJ420P) ||
            outputSize != QSize(frame->width, frame->height))
            return std::nullopt;
        const auto standard = colorStandardOf(frame);
        if (!standard)
            return std::nullopt;
        AVFrame* copy = av_frame_clone(frame); // shares the decoder's buffers
        if (!copy)
            return std::nullopt;
        std::shared_ptr<const AVFrame> kept(copy, [](const AVFrame* held) {
            auto* freed = const_cast<AVFrame*>(held);
            av_frame_free(&freed);
        });
        PlanarPicture planes;
        for (size_t i = 0; i < 3; ++i) {
            planes.planes[i] = kept->data[i];
            planes.strides[i] = kept->linesize[i];
        }
        planes.size = QSize(kept->width, kept->height);
        planes.colours = {*standard, isFullRange(kept.get())};
        // Drawn on the thread that asks, into the memory the reader's dropped pictures gave
        // back (the pool is thread-safe and outlives the reader while a picture holds it).
        planes.image = [kept, pool = images] {
            thread_local SwsPtr scaler;
            auto image =
                pixelsOf(kept.get(), QSize(kept->width, kept->height), 0, scaler, pool.get());
            return image ? std::move(*image) : QImage();
        };
        planes.owner = std::move(kept);
        return planes;
    }

    std::expected<VideoFrame, MediaError> convert(const AVFrame* frame)
    {
        if (auto planes = planesOf(frame))
            return VideoFrame{QImage(), toTime(framePts(frame)), frameDuration(frame),
                              std::move(planes)};
        auto image = pixelsOf(frame, outputSize, info.rotation, sws, images.get());
        if (!image)
            return std::unexpected(image.error());
        return VideoFrame{std::move(*image), toTime(framePts(frame)), frameDuration(frame), {}};
    }

    // frameAt() with the decoder in use.
    std::expected<VideoFrame, MediaError> decodeFrameAt(MediaTime time)
    {
        if (!time.isValid())
            return std::unexpected(makeError(MediaErrorCode::invalidArgument,
                                             QStringLiteral("The frame time is not valid.")));
        const AVRational base = stream->time_base;
        const int64_t target = targetPts(time);

        // Already showing, or a short way ahead: decode forward from where we are.
        bool forward = false;
        if (current) {
            const int64_t currentPts = framePts(current.get());
            if (target >= currentPts) {
                if (decoderAtEnd && !lookahead)
                    return convert(current.get());
                if (lookahead && target < framePts(lookahead.get()))
                    return convert(current.get());
                forward = (target - currentPts) * av_q2d(base) <= forwardDecodeLimitSeconds;
            }
        }
        if (!forward) {
            if (auto sought = seekTo(target); !sought)
                return std::unexpected(sought.error());
        }
        bool firstAfterSeek = !forward;
        while (true) {
            auto next = takeNext();
            if (!next)
                return std::unexpected(next.error());
            if (!*next) {
                if (current)
                    return convert(current.get()); // past the end: the last frame
                if (firstAfterSeek && target > startPts) {
                    // Nothing after the key frame (a truncated file): take the last frame that
                    // can be decoded from the beginning.
                    if (auto restarted = seekTo(INT64_MIN); !restarted)
                        return std::unexpected(restarted.error());
                    firstAfterSeek = false;
                    continue;
                }
                return std::unexpected(
                    makeError(MediaErrorCode::decodeFailed,
                              QStringLiteral("“%1” has no frame that can be decoded.")
                                  .arg(QFileInfo(path).fileName())));
            }
            const int64_t pts = framePts(next->get());
            if (pts > target) {
                if (current) {
                    lookahead = std::move(*next);
                    return convert(current.get());
                }
                if (firstAfterSeek && target > startPts) {
                    // The seek landed after the target (missing index entries): read from the
                    // beginning instead.
                    if (auto restarted = seekTo(INT64_MIN); !restarted)
                        return std::unexpected(restarted.error());
                    firstAfterSeek = false;
                    continue;
                }
                current = std::move(*next); // before the first frame: the first frame
                return convert(current.get());
            }
            current = std::move(*next);
            firstAfterSeek = false;
        }
    }

    int64_t targetPts(MediaTime time) const
    {
        const AVRational base = stream->time_base;
        return startPts + time.convertScale(base.den, MediaTimeRounding::down).value / base.num;
    }

    // Whether the frame at `pts` lies at most kPosterKeyFrameSeconds after the key frame
    // before it, by the file's index; without an index, only the file's start does.
    bool nearKeyFrame(int64_t pts) const
    {
        if (pts <= startPts)
            return true;
        const AVIndexEntry* entry =
            avformat_index_get_entry_from_timestamp(stream, pts, AVSEEK_FLAG_BACKWARD);
        return entry &&
               (pts - entry->timestamp) * av_q2d(stream->time_base) <= kPosterKeyFrameSeconds;
    }

    // After posterFrameAt(): the frame-threaded decoder takes over, decoding again from the
    // key frame up to the frame last handed out, so reading goes on after it.
    std::expected<void, MediaError> resumeFrameThreads()
    {
        if (!threadedDecoder)
            return {};
        decoder = std::move(threadedDecoder);
        const int64_t resumePts = current ? framePts(current.get()) : INT64_MIN;
        if (auto sought = seekTo(resumePts); !sought)
            return sought;
        if (resumePts == INT64_MIN)
            return {};
        while (true) {
            auto next = decodeNext();
            if (!next)
                return std::unexpected(next.error());
            if (!*next)
                return {};
            const int64_t pts = framePts(next->get());
            if (pts > resumePts) {
                lookahead = std::move(*next);
                return {};
            }
            current = std::move(*next);
            if (pts == resumePts)
                return {};
        }
    }
};

int decoderThreadsFor(const FrameReaderOptions& options, const MediaInfo& info, int processors)
{
    if (options.threads != 0 || !(options.pixelsPerSecondPerThread > 0))
        return options.threads;
    const double pixelsPerSecond =
        double(info.videoSize.width()) * info.videoSize.height() * info.frameRate();
    if (!(pixelsPerSecond > 0) || !std::isfinite(pixelsPerSecond))
        return 0;
    const double needed = std::ceil(pixelsPerSecond / options.pixelsPerSecondPerThread);
    return needed >= processors ? 0 : std::max(int(needed), 1);
}

FrameReader::FrameReader(std::unique_ptr<State> state) : m_state(std::move(state)) {}
FrameReader::~FrameReader() = default;

std::expected<std::unique_ptr<FrameReader>, MediaError>
FrameReader::open(const QString& path, const FrameReaderOptions& options)
{
    // One opening gives the facts and the input.
    auto probed = openProbedInput(path);
    if (!probed)
        return std::unexpected(probed.error());
    const MediaInfo& info = probed->info;
    if (!info.hasVideo)
        return std::unexpected(
            makeError(MediaErrorCode::noVideo,
                      QStringLiteral("“%1” has no video.").arg(QFileInfo(path).fileName())));
    InputFormatPtr& format = probed->format;
    auto state = std::make_unique<State>();
    state->path = path;
    state->options = options;
    state->options.threads = decoderThreadsFor(options, info, QThread::idealThreadCount());
    state->images = RecycledImages::create(std::size_t(std::max(options.keptPictures, 0)));
    state->info = info;
    const int index = av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index < 0)
        return std::unexpected(
            makeError(MediaErrorCode::noVideo,
                      QStringLiteral("“%1” has no video.").arg(QFileInfo(path).fileName())));
    state->streamIndex = index;
    state->stream = format->streams[index];
    for (unsigned i = 0; i < format->nb_streams; ++i)
        if (int(i) != index)
            format->streams[i]->discard = AVDISCARD_ALL;
    if (format->start_time != AV_NOPTS_VALUE)
        state->startPts =
            av_rescale_q(format->start_time, AV_TIME_BASE_Q, state->stream->time_base);
    auto decoder = openDecoder(state->stream, state->options.threads);
    if (!decoder)
        return std::unexpected(decoder.error());
    state->decoder = std::move(*decoder);
    state->format = std::move(format);
    // Scale before rotating: the maximum applies to the displayed orientation.
    QSize displayed = fitWithin(info.videoSize, options.maximumSize);
    state->optionsSize = info.rotation % 180 == 0 ? displayed : displayed.transposed();
    state->outputSize = state->optionsSize;
    return std::unique_ptr<FrameReader>(new FrameReader(std::move(state)));
}

std::expected<VideoFrame, MediaError> FrameReader::frameAt(MediaTime time)
{
    State& s = *m_state;
    if (auto resumed = s.resumeFrameThreads(); !resumed)
        return std::unexpected(resumed.error());
    return s.decodeFrameAt(time);
}

std::expected<VideoFrame, MediaError> FrameReader::posterFrameAt(MediaTime time)
{
    State& s = *m_state;
    // One decoder thread decodes nothing faster, so keeps its decoder.
    if (!time.isValid() || s.options.threads == 1 || s.threadedDecoder ||
        !s.nearKeyFrame(s.targetPts(time)))
        return frameAt(time);
    auto single = openDecoder(s.stream, s.options.threads, false);
    if (!single)
        return frameAt(time);
    s.threadedDecoder = std::exchange(s.decoder, std::move(*single));
    // What the frame-threaded decoder decoded before is of no use to the new one.
    s.current.reset();
    s.lookahead.reset();
    return s.decodeFrameAt(time);
}

std::expected<std::optional<VideoFrame>, MediaError> FrameReader::nextFrame()
{
    State& s = *m_state;
    if (auto resumed = s.resumeFrameThreads(); !resumed)
        return std::unexpected(resumed.error());
    auto next = s.takeNext();
    if (!next)
        return std::unexpected(next.error());
    if (!*next)
        return std::optional<VideoFrame>();
    s.current = std::move(*next);
    auto frame = s.convert(s.current.get());
    if (!frame)
        return std::unexpected(frame.error());
    return std::optional<VideoFrame>(std::move(*frame));
}

const MediaInfo& FrameReader::info() const
{
    return m_state->info;
}

void FrameReader::setOutputSize(QSize size)
{
    State& s = *m_state;
    if (size.isEmpty())
        s.outputSize = s.optionsSize;
    else
        s.outputSize = s.info.rotation % 180 == 0 ? size : size.transposed();
}

QSize FrameReader::outputSize() const
{
    return m_state->info.rotation % 180 == 0 ? m_state->outputSize
                                             : m_state->outputSize.transposed();
}

} // namespace frambolt
