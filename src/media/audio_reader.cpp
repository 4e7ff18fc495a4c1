/*
 * Decodes the first audio stream of a file with FFmpeg, either as sample-exact ranges in a chosen
 * format or as one pass over the whole track in 16-bit PCM. Both ways open the file through
 * openAudio(), pull frames with decodeFrames() and convert them with a resampler built from the
 * first frame. AudioReader keeps its decoder, resampler and surplus samples between calls, so
 * reads that follow on from each other need no seek; any other start seeks and sets the position
 * anew. Times are counted from the container's start, so 0 is the beginning of the file.
 */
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

} // namespace

// Outside the anonymous namespace: a member of AudioReader::State, which the header declares, has
// this type.
struct AudioStream {
    // Declared before the decoder and so destroyed after it. It also owns what `stream` points to;
    // moving this struct moves the handle and not the context, so that pointer stays valid.
    InputFormatPtr format;
    CodecContextPtr decoder;
    AVStream* stream = nullptr;
    int index = -1;
    double startSeconds = 0; // container start
};

namespace {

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
    // The demuxer drops packets of discarded streams, so a movie's picture is not handed over just
    // to be thrown away.
    for (unsigned i = 0; i < (*format)->nb_streams; ++i)
        if (int(i) != audio.index)
            (*format)->streams[i]->discard = AVDISCARD_ALL;
    audio.stream = (*format)->streams[audio.index];
    auto decoder = openDecoder(audio.stream, 1);
    if (!decoder)
        return std::unexpected(decoder.error());
    audio.decoder = std::move(*decoder);
    // Has to come before the move below, which empties the local handle.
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
        // Frames are taken out before new input goes in, so the decoder has no output waiting when
        // the next packet is sent.
        int result = avcodec_receive_frame(audio.decoder.get(), frame.get());
        if (result == 0) {
            const bool more = onFrame(frame.get());
            av_frame_unref(frame.get());
            // Frames the decoder still holds stay there, and the next call starts with them.
            // Continued reads depend on this.
            if (!more)
                return;
            continue;
        }
        // EAGAIN asks for more input. Any other result ends the loop, including the end-of-file
        // code that comes once the decoder is drained.
        if (result != AVERROR(EAGAIN) || inputAtEnd)
            return;
        result = av_read_frame(audio.format.get(), packet.get());
        if (result < 0) {
            inputAtEnd = true;
            // A null packet starts draining: the next receive calls return the frames the decoder
            // was still holding back.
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
    // Falls back to the frame's own timestamp when FFmpeg has no estimate. If neither gives a
    // finite time the result is NaN, which callers must check for.
    if (pts == AV_NOPTS_VALUE)
        pts = frame->pts;
    const double seconds = streamSeconds(pts, audio.stream->time_base);
    // With a container that starts at 1.5 s, a frame stamped 2.0 s lies at 0.5 s.
    return std::isfinite(seconds) ? seconds - audio.startSeconds
                                  : std::numeric_limits<double>::quiet_NaN();
}

SwrPtr makeResampler(const AVFrame* frame, int outRate, const AVChannelLayout& outLayout,
                     AVSampleFormat outFormat)
{
    SwrContext* raw = nullptr;
    AVChannelLayout inLayout;
    // A stream may give only a channel count without saying which speaker is which. The default
    // layout for that count is used then, and mono if even the count is 0.
    if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || frame->ch_layout.nb_channels == 0)
        av_channel_layout_default(&inLayout, std::max(1, frame->ch_layout.nb_channels));
    else
        av_channel_layout_copy(&inLayout, &frame->ch_layout);
    swr_alloc_set_opts2(&raw, const_cast<AVChannelLayout*>(&outLayout), outFormat, outRate,
                        &inLayout, static_cast<AVSampleFormat>(frame->format), frame->sample_rate,
                        0, nullptr);
    av_channel_layout_uninit(&inLayout);
    SwrPtr resampler(raw);
    // A resampler that cannot be initialised is returned as null, the one failure sign the callers
    // test.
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

    // Where the last read stopped, so a read that starts there decodes on without seeking:
    // the live resampler, the output sample it produces next, and the samples it produced
    // beyond the last read (starting at `nextSample`).
    SwrPtr resampler;
    int64_t position = 0;
    int64_t nextSample = -1; // -1: no read to continue
    std::vector<uint8_t> carry;
};

AudioReader::AudioReader(std::unique_ptr<State> state) : m_state(std::move(state)) {}
AudioReader::~AudioReader() = default;

std::expected<std::unique_ptr<AudioReader>, MediaError> AudioReader::open(const QString& path,
                                                                          const AudioFormat& format)
{
    // Checked before the file is opened, so a bad format costs no file access.
    if (format.sampleRate <= 0 || format.channels < 1 || format.channels > 8)
        return std::unexpected(makeError(MediaErrorCode::invalidArgument,
                                         QStringLiteral("The audio format is not valid.")));
    auto audio = openAudio(path);
    if (!audio)
        return std::unexpected(audio.error());
    auto state = std::make_unique<State>();
    state->path = path;
    state->format = format;
    // Taken before `audio` is moved into the state. An unknown duration is stored as zero.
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
    // From here on everything is counted in samples of the output rate, which makes the test for a
    // continued read an exact comparison.
    const int64_t firstSample = start.convertScale(rate).value;
    const int64_t sampleCount = duration.convertScale(rate).value;
    const int bytesPerFrame = s.format.bytesPerFrame();
    // Zero bytes are silence in both sample formats, so parts of the range with no decoded sound
    // need no further work.
    QByteArray output(qsizetype(sampleCount) * bytesPerFrame, '\0');
    // Returns before the state is touched, so an empty read does not break a run of continued
    // ones.
    if (sampleCount == 0)
        return output;

    AudioStream& audio = s.audio;
    const int64_t endSample = firstSample + sampleCount;
    // A read that starts where the previous one stopped continues the decode: no seek, no
    // preroll (sequential reads of a long range in pieces cost what one read costs).
    const bool continues = s.resampler && s.nextSample == firstSample;
    // Cleared until this read succeeds. If it fails, the next one seeks instead of going on from
    // an unknown position.
    s.nextSample = -1;
    if (!continues) {
        s.resampler.reset();
        s.carry.clear();
        // Stream timestamps include the container's start, so it is added back: a read at 10 s in
        // a file that starts at 1.5 s seeks to 11.3 s.
        const double seekSeconds = start.seconds() - seekPrerollSeconds + audio.startSeconds;
        const int64_t seekPts = av_rescale_q(int64_t(seekSeconds * AV_TIME_BASE), AV_TIME_BASE_Q,
                                             audio.stream->time_base);
        // The backward flag picks a point at or before the target. If that fails, a seek towards
        // the file's beginning is tried; decoding from there takes longer, but place() drops what
        // comes before the range.
        if (av_seek_frame(audio.format.get(), audio.index, seekPts, AVSEEK_FLAG_BACKWARD) < 0)
            avformat_seek_file(audio.format.get(), -1, INT64_MIN, 0, 0, 0);
        // Discards frames from before the seek, and also lets a decoder that was drained to the
        // end accept packets again.
        avcodec_flush_buffers(audio.decoder.get());
        // Stands for unknown. It is below any end sample, so decoding starts, and the first frame
        // sets the real value.
        s.position = std::numeric_limits<int64_t>::min();
    }

    AVChannelLayout outLayout;
    av_channel_layout_default(&outLayout, s.format.channels);
    const AVSampleFormat outFormat =
        s.format.sampleFormat == AudioSampleFormat::float32 ? AV_SAMPLE_FMT_FLT : AV_SAMPLE_FMT_S16;
    std::vector<uint8_t> scratch;
    std::vector<uint8_t> carry;
    bool failed = false;
    auto place = [&](const uint8_t* data, int frames) {
        // Copies the overlap of [position, position + frames) with the requested range and
        // keeps what lies beyond it for a read that continues there.
        const int64_t from = std::max(s.position, firstSample);
        const int64_t to = std::min(s.position + frames, endSample);
        if (to > from)
            std::memcpy(output.data() + (from - firstSample) * bytesPerFrame,
                        data + (from - s.position) * bytesPerFrame,
                        size_t(to - from) * bytesPerFrame);
        const int64_t beyond = std::max(s.position, endSample);
        if (s.position + frames > beyond)
            carry.insert(carry.end(), data + (beyond - s.position) * bytesPerFrame,
                         data + int64_t(frames) * bytesPerFrame);
        // Counts all samples, those before the range and those carried too, since it follows the
        // decode and not the copying.
        s.position += frames;
    };
    if (continues && !s.carry.empty()) {
        // The carried samples start at firstSample, where the decode position was moved back.
        const std::vector<uint8_t> previous = std::move(s.carry);
        s.carry.clear();
        s.position = firstSample;
        place(previous.data(), int(previous.size() / size_t(bytesPerFrame)));
    }
    // The carried samples may already cover the whole range, and then nothing is decoded.
    if (s.position < endSample) {
        decodeFrames(audio, [&](const AVFrame* frame) {
            // A missing resampler also marks the first frame after a seek, the only time the
            // position is taken from a timestamp. After that it advances by the number of samples
            // produced.
            if (!s.resampler) {
                s.resampler = makeResampler(frame, rate, outLayout, outFormat);
                if (!s.resampler) {
                    failed = true;
                    return false;
                }
                const double seconds = frameSeconds(frame, audio);
                s.position = std::isfinite(seconds) ? std::llround(seconds * rate) : 0;
            }
            // This is an upper bound that includes samples held in the resampler. The count
            // actually written can be smaller, so only `produced` is used below.
            const int capacity = swr_get_out_samples(s.resampler.get(), frame->nb_samples);
            scratch.resize(size_t(std::max(capacity, 0)) * bytesPerFrame);
            // One plane is enough because both output formats are interleaved.
            uint8_t* planes[1] = {scratch.data()};
            const int produced =
                swr_convert(s.resampler.get(), planes, capacity,
                            const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
            if (produced > 0)
                place(scratch.data(), produced);
            // Stops with the frame that reaches the end of the range; what it has beyond the end
            // is already in `carry`.
            return s.position < endSample;
        });
    }
    av_channel_layout_uninit(&outLayout);
    if (failed) {
        // nextSample is still -1 here, so the next read seeks and builds a new resampler.
        s.resampler.reset();
        return std::unexpected(makeError(MediaErrorCode::decodeFailed,
                                         QStringLiteral("The audio could not be resampled.")));
    }
    if (s.resampler && s.position >= endSample) {
        // Whatever was decoded past the end waits for the next read; the decode position
        // stands at its first sample.
        s.carry = std::move(carry);
        s.position = endSample;
        s.nextSample = endSample;
    } else if (s.resampler && s.position < endSample) {
        // The stream ended inside the range: later reads stay silent without decoding.
        s.position = endSample;
        // The decoder is drained by now, so a read that goes on from here gets no frames and
        // returns its zeros. A read elsewhere seeks and decodes as usual.
        s.nextSample = endSample;
    }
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
    // A track that starts before the container's start is placed at 0, as is one whose start is
    // not known.
    span.trackStart =
        std::isfinite(streamStart) ? std::max(0.0, streamStart - audio->startSeconds) : 0.0;
    const double streamDuration = streamSeconds(stream->duration, stream->time_base);
    span.trackDuration = std::isfinite(streamDuration) && streamDuration > 0 ? streamDuration : 0;
    // Unknown is NaN here, while AudioReader::duration() gives zero for it.
    span.fileDuration = audio->format->duration == AV_NOPTS_VALUE
                            ? std::numeric_limits<double>::quiet_NaN()
                            : double(audio->format->duration) / AV_TIME_BASE;
    // Without a duration of its own the track is taken to run to the end of the file: 10 s of file
    // and a start at 0.5 s give 9.5 s.
    if (span.trackDuration == 0 && std::isfinite(span.fileDuration))
        span.trackDuration = std::max(0.0, span.fileDuration - span.trackStart);
    // Called before any decoding, so the receiver knows the span before the first buffer arrives.
    if (onTrack)
        onTrack(span);

    SwrPtr resampler;
    // Zeroed because a track without a single frame never sets it, and the uninit at the end runs
    // all the same.
    AVChannelLayout outLayout{};
    std::vector<int16_t> samples;
    bool failed = false;
    decodeFrames(*audio, [&](const AVFrame* frame) {
        if (!resampler) {
            av_channel_layout_default(&outLayout, std::max(1, frame->ch_layout.nb_channels));
            // Keeps the frame's own rate and channel count, so just the sample format, and an
            // unspecified channel layout, is changed.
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
        // `samples` is reused for the next frame, so the handler must copy what it wants to keep.
        // The time it gets can be NaN if the frame has no timestamp.
        if (produced > 0 && onBuffer)
            onBuffer(frameSeconds(frame, *audio), frame->sample_rate, channels, samples.data(),
                     produced);
        // Never stops early: the whole track is decoded. A file that breaks off still counts as a
        // success, with the buffers delivered up to that point.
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
    // Adapts the function above to the waveform reader's signature: the span is passed as three
    // numbers and the error is reduced to true or false.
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
