#include "media/frame_reader.h"

#include "media/detail/frame_decoder.h"
#include "media/detail/frame_demuxer.h"
#include "media/detail/frame_pictures.h"
#include "media/detail/frame_seek_cache.h"
#include "media/detail/probed_input.h"

#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <utility>

namespace frambolt {

using namespace detail;

namespace {

// posterFrameAt() decodes without frame threads for frames at most this far after a key frame.
constexpr double kPosterKeyFrameSeconds = 0.1;

} // namespace

QSize fitWithin(QSize size, QSize maximum)
{
    if (maximum.isEmpty() || (size.width() <= maximum.width() && size.height() <= maximum.height()))
        return size;
    QSize fitted = size.scaled(maximum, Qt::KeepAspectRatio);
    return fitted.expandedTo(QSize(1, 1));
}

// The reader's parts: the demuxer reads the stream's packets, the decoder makes them frames,
// the seek cache keeps where the reader stands and decides between reading on and seeking, and
// the pictures are what is handed out of the frames.
struct FrameReader::State {
    State(const FrameReaderOptions& options, const MediaInfo& info, FrameDemuxer input,
          FrameDecoder decoder, QSize size)
        : options(options), info(info), input(std::move(input)), decoder(std::move(decoder)),
          pictures(options.planarPictures, info.rotation, size,
                   std::size_t(std::max(options.keptPictures, 0))),
          optionsSize(size)
    {
    }

    FrameReaderOptions options;
    MediaInfo info;
    FrameDemuxer input;
    FrameDecoder decoder;
    FrameSeekCache frames{input, decoder};
    FramePictures pictures;
    QSize optionsSize; // the output size the options give, before rotation

    MediaTime frameDuration(const AVFrame* frame) const
    {
        if (const AVFrame* next = frames.lookahead())
            return input.timeOf(input.framePts(next)) - input.timeOf(input.framePts(frame));
        if (frame->pkt_duration > 0)
            return input.durationOf(frame->pkt_duration);
        if (info.frameRateNumerator > 0)
            return MediaTime(info.frameRateDenominator, info.frameRateNumerator);
        return MediaTime::zero();
    }

    std::expected<VideoFrame, MediaError> convert(const AVFrame* frame)
    {
        const MediaTime time = input.timeOf(input.framePts(frame));
        if (auto planes = pictures.planesOf(frame))
            return VideoFrame{QImage(), time, frameDuration(frame), std::move(planes)};
        auto image = pictures.imageOf(frame);
        if (!image)
            return std::unexpected(image.error());
        return VideoFrame{std::move(*image), time, frameDuration(frame), {}};
    }

    // frameAt() with the decoder in use.
    std::expected<VideoFrame, MediaError> decodeFrameAt(MediaTime time)
    {
        if (!time.isValid())
            return std::unexpected(makeError(MediaErrorCode::invalidArgument,
                                             QStringLiteral("The frame time is not valid.")));
        auto frame = frames.frameAt(input.ptsOf(time));
        if (!frame)
            return std::unexpected(frame.error());
        return convert(*frame);
    }

    // After posterFrameAt(): the frame-threaded decoder takes over, decoding again from the
    // key frame up to the frame last handed out, so reading goes on after it.
    std::expected<void, MediaError> resumeFrameThreads()
    {
        if (!decoder.takeFrameThreadsBack())
            return {};
        return frames.decodeUpToCurrent();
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
    FrameReaderOptions used = options;
    used.threads = decoderThreadsFor(options, info, QThread::idealThreadCount());
    auto input = FrameDemuxer::open(std::move(probed->format), path);
    if (!input)
        return std::unexpected(input.error());
    auto decoder = FrameDecoder::open(input->stream(), used.threads);
    if (!decoder)
        return std::unexpected(decoder.error());
    // Scale before rotating: the maximum applies to the displayed orientation.
    const QSize displayed = fitWithin(info.videoSize, options.maximumSize);
    const QSize size = info.rotation % 180 == 0 ? displayed : displayed.transposed();
    return std::unique_ptr<FrameReader>(new FrameReader(
        std::make_unique<State>(used, info, std::move(*input), std::move(*decoder), size)));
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
    if (!time.isValid() || s.options.threads == 1 || s.decoder.frameThreadsAside() ||
        !s.input.nearKeyFrame(s.input.ptsOf(time), kPosterKeyFrameSeconds))
        return frameAt(time);
    if (!s.decoder.setFrameThreadsAside(s.input.stream()))
        return frameAt(time);
    // What the frame-threaded decoder decoded before is of no use to the new one.
    s.frames.clear();
    return s.decodeFrameAt(time);
}

std::expected<std::optional<VideoFrame>, MediaError> FrameReader::nextFrame()
{
    State& s = *m_state;
    if (auto resumed = s.resumeFrameThreads(); !resumed)
        return std::unexpected(resumed.error());
    auto next = s.frames.next();
    if (!next)
        return std::unexpected(next.error());
    if (!*next)
        return std::optional<VideoFrame>();
    auto frame = s.convert(*next);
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
        s.pictures.setSize(s.optionsSize);
    else
        s.pictures.setSize(s.info.rotation % 180 == 0 ? size : size.transposed());
}

QSize FrameReader::outputSize() const
{
    const QSize size = m_state->pictures.size();
    return m_state->info.rotation % 180 == 0 ? size : size.transposed();
}

} // namespace frambolt
