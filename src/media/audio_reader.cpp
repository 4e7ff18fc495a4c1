#include "media/audio_reader.h"

#include "media/detail/ffmpeg_handles.h"

extern "C" {
#include <libavutil/channel_layout.h>
}

#include <QFileInfo>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace frambolt {

using namespace detail;

namespace {

// Decoding starts this far before a requested start so the decoder has primed.
constexpr double seekPrerollSeconds = 0.2;

struct AudioStream {
    InputFormatPtr format;
    CodecContextPtr decoder;
    AVStream* stream = nullptr;
    int index = -1;
    double startSeconds = 0; // container start
};

std::expected<AudioStream, MediaError> openAudio(const QString& path)
{
    auto format = openInput(path);
    if (!format)
        return std::unexpected(format.error());
    AudioStream audio;
    for (unsigned i = 0; i < (*format)->nb_streams; ++i) {
        if ((*format)->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
            audio.index = int(i);
            break;
        }
    }
    if (audio.index < 0)
        return std::unexpected(
            makeError(MediaErrorCode::noAudio,
                      QStringLiteral("“%1” has no audio.").arg(QFileInfo(path).fileName())));
    for (unsigned i = 0; i < (*format)->nb_streams; ++i)
        if (int(i) != audio.index)
            (*format)->streams[i]->discard = AVDISCARD_ALL;
    audio.stream = (*format)->streams[audio.index];
    auto decoder = openDecoder(audio.stream, 1);
    if (!decoder)
        return std::unexpected(decoder.error());
    audio.decoder = std::move(*decoder);
    audio.startSeconds = containerStartSeconds(format->get());
    audio.format = std::move(*format);
    return audio;
}

// Reads packets and decodes until `onFrame` returns false or the stream ends. Read errors
// after the start (truncated files) end the stream; decode errors of single packets are
// skipped.
template <typename OnFrame>
void decodeFrames(AudioStream& audio, OnFrame&& onFrame)
{
    PacketPtr packet = makePacket();
    FramePtr frame = makeFrame();
    bool inputAtEnd = false;
    while (true) {
        int result = avcodec_receive_frame(audio.decoder.get(), frame.get());
        if (result == 0) {
            const bool more = onFrame(frame.get());
            av_frame_unref(frame.get());
            if (!more)
                return;
            continue;
        }
        if (result != AVERROR(EAGAIN) || inputAtEnd)
            return;
        result = av_read_frame(audio.format.get(), packet.get());
        if (result < 0) {
            inputAtEnd = true;
            avcodec_send_packet(audio.decoder.get(), nullptr);
            continue;
        }
        if (packet->stream_index == audio.index)
            avcodec_send_packet(audio.decoder.get(), packet.get());
        av_packet_unref(packet.get());
    }
}

double frameSeconds(const AVFrame* frame, const AudioStream& audio)
{
    int64_t pts = frame->best_effort_timestamp;
    if (pts == AV_NOPTS_VALUE)
        pts = frame->pts;
    const double seconds = streamSeconds(pts, audio.stream->time_base);
    return std::isfinite(seconds) ? seconds - audio.startSeconds
                                  : std::numeric_limits<double>::quiet_NaN();
}

SwrPtr makeResampler(const AVFrame* frame, int outRate, const AVChannelLayout& outLayout,
                     AVSampleFormat outFormat)
{
    SwrContext* raw = nullptr;
    AVChannelLayout inLayout;
    if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || frame->ch_layout.nb_channels == 0)
        av_channel_layout_default(&inLayout, std::max(1, frame->ch_layout.nb_channels));
    else
        av_channel_layout_copy(&inLayout, &frame->ch_layout);
    swr_alloc_set_opts2(&raw, const_cast<AVChannelLayout*>(&outLayout), outFormat, outRate,
                        &inLayout, static_cast<AVSampleFormat>(frame->format), frame->sample_rate,
                        0, nullptr);
    av_channel_layout_uninit(&inLayout);
    SwrPtr resampler(raw);
    if (resampler && swr_init(resampler.get()) < 0)
        resampler.reset();
    return resampler;
}

} // namespace

struct AudioReader::State {
    QString path;
    AudioFormat format;
    AudioStream audio;
    MediaTime fileDuration;
};

AudioReader::AudioReader(std::unique_ptr<State> state) : m_state(std::move(state)) {}
AudioReader::~AudioReader() = default;

std::expected<std::unique_ptr<AudioReader>, MediaError> AudioReader::open(const QString& path,
                                                                          const AudioFormat& format)
{
    if (format.sampleRate <= 0 || format.channels < 1 || format.channels > 8)
        return std::unexpected(makeError(MediaErrorCode::invalidArgument,
                                         QStringLiteral("The audio format is not valid.")));
    auto audio = openAudio(path);
    if (!audio)
        return std::unexpected(audio.error());
    auto state = std::make_unique<State>();
    state->path = path;
    state->format = format;
    const int64_t duration = audio->format->duration;
    state->fileDuration =
        duration == AV_NOPTS_VALUE ? MediaTime::zero() : MediaTime(duration, AV_TIME_BASE);
    state->audio = std::move(*audio);
    return std::unique_ptr<AudioReader>(new AudioReader(std::move(state)));
}

std::expected<QByteArray, MediaError> AudioReader::read(MediaTime start, MediaTime duration)
{
    State& s = *m_state;
    if (!start.isValid() || !duration.isValid() || duration < MediaTime::zero())
        return std::unexpected(makeError(MediaErrorCode::invalidArgument,
                                         QStringLiteral("The audio range is not valid.")));
    const int rate = s.format.sampleRate;
    const int64_t firstSample = start.convertScale(rate).value;
    const int64_t sampleCount = duration.convertScale(rate).value;
    const int bytesPerFrame = s.format.bytesPerFrame();
    QByteArray output(qsizetype(sampleCount) * bytesPerFrame, '\0');
    if (sampleCount == 0)
        return output;

    AudioStream& audio = s.audio;
    const double seekSeconds = start.seconds() - seekPrerollSeconds + audio.startSeconds;
    const int64_t seekPts =
        av_rescale_q(int64_t(seekSeconds * AV_TIME_BASE), AV_TIME_BASE_Q, audio.stream->time_base);
    if (av_seek_frame(audio.format.get(), audio.index, seekPts, AVSEEK_FLAG_BACKWARD) < 0)
        avformat_seek_file(audio.format.get(), -1, INT64_MIN, 0, 0, 0);
    avcodec_flush_buffers(audio.decoder.get());

    AVChannelLayout outLayout;
    av_channel_layout_default(&outLayout, s.format.channels);
    const AVSampleFormat outFormat =
        s.format.sampleFormat == AudioSampleFormat::float32 ? AV_SAMPLE_FMT_FLT : AV_SAMPLE_FMT_S16;
    SwrPtr resampler;
    int64_t position = std::numeric_limits<int64_t>::min(); // output sample of the next write
    std::vector<uint8_t> scratch;
    bool failed = false;
    auto place = [&](const uint8_t* data, int frames) {
        // Copies the overlap of [position, position + frames) with the requested range.
        const int64_t from = std::max(position, firstSample);
        const int64_t to = std::min(position + frames, firstSample + sampleCount);
        if (to > from)
            std::memcpy(output.data() + (from - firstSample) * bytesPerFrame,
                        data + (from - position) * bytesPerFrame,
                        size_t(to - from) * bytesPerFrame);
        position += frames;
    };
    decodeFrames(audio, [&](const AVFrame* frame) {
        if (!resampler) {
            resampler = makeResampler(frame, rate, outLayout, outFormat);
            if (!resampler) {
                failed = true;
                return false;
            }
            const double seconds = frameSeconds(frame, audio);
            position = std::isfinite(seconds) ? std::llround(seconds * rate) : 0;
        }
        const int capacity = swr_get_out_samples(resampler.get(), frame->nb_samples);
        scratch.resize(size_t(std::max(capacity, 0)) * bytesPerFrame);
        uint8_t* planes[1] = {scratch.data()};
        const int produced =
            swr_convert(resampler.get(), planes, capacity,
                        const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
        if (produced > 0)
            place(scratch.data(), produced);
        return position < firstSample + sampleCount;
    });
    av_channel_layout_uninit(&outLayout);
    if (failed)
        return std::unexpected(makeError(MediaErrorCode::decodeFailed,
                                         QStringLiteral("The audio could not be resampled.")));
    return output;
}

const AudioFormat& AudioReader::format() const
{
    return m_state->format;
}

MediaTime AudioReader::duration() const
{
    return m_state->fileDuration;
}

std::expected<void, MediaError>
readAudioTrackPcm16(const QString& path, const std::function<void(const AudioTrackSpan&)>& onTrack,
                    const Pcm16BufferHandler& onBuffer)
{
    auto audio = openAudio(path);
    if (!audio)
        return std::unexpected(audio.error());
    const AVStream* stream = audio->stream;
    AudioTrackSpan span;
    const double streamStart = streamSeconds(stream->start_time, stream->time_base);
    span.trackStart =
        std::isfinite(streamStart) ? std::max(0.0, streamStart - audio->startSeconds) : 0.0;
    const double streamDuration = streamSeconds(stream->duration, stream->time_base);
    span.trackDuration = std::isfinite(streamDuration) && streamDuration > 0 ? streamDuration : 0;
    span.fileDuration = audio->format->duration == AV_NOPTS_VALUE
                            ? std::numeric_limits<double>::quiet_NaN()
                            : double(audio->format->duration) / AV_TIME_BASE;
    if (span.trackDuration == 0 && std::isfinite(span.fileDuration))
        span.trackDuration = std::max(0.0, span.fileDuration - span.trackStart);
    if (onTrack)
        onTrack(span);

    SwrPtr resampler;
    AVChannelLayout outLayout{};
    std::vector<int16_t> samples;
    bool failed = false;
    decodeFrames(*audio, [&](const AVFrame* frame) {
        if (!resampler) {
            av_channel_layout_default(&outLayout, std::max(1, frame->ch_layout.nb_channels));
            resampler = makeResampler(frame, frame->sample_rate, outLayout, AV_SAMPLE_FMT_S16);
            if (!resampler) {
                failed = true;
                return false;
            }
        }
        const int channels = outLayout.nb_channels;
        const int capacity = swr_get_out_samples(resampler.get(), frame->nb_samples);
        samples.resize(size_t(std::max(capacity, 0)) * channels);
        uint8_t* planes[1] = {reinterpret_cast<uint8_t*>(samples.data())};
        const int produced =
            swr_convert(resampler.get(), planes, capacity,
                        const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
        if (produced > 0 && onBuffer)
            onBuffer(frameSeconds(frame, *audio), frame->sample_rate, channels, samples.data(),
                     produced);
        return true;
    });
    av_channel_layout_uninit(&outLayout);
    if (failed)
        return std::unexpected(makeError(MediaErrorCode::decodeFailed,
                                         QStringLiteral("The audio could not be converted.")));
    return {};
}

WaveformPcmReader waveformPcmSource()
{
    return [](const QString& path, const std::function<void(double, double, double)>& onTrack,
              const Pcm16BufferHandler& onBuffer) {
        return readAudioTrackPcm16(
                   path,
                   [&](const AudioTrackSpan& span) {
                       if (onTrack)
                           onTrack(span.trackStart, span.trackDuration, span.fileDuration);
                   },
                   onBuffer)
            .has_value();
    };
}

} // namespace frambolt
