/*
 * Encodes pictures and sound with libx264 or libx265 and AAC through FFmpeg into one container,
 * and copies already encoded streams between containers without encoding them again.
 * Encoder::create opens the encoders, adds their streams and then opens the output; appended media
 * passes through send and drain, which hand finished packets to the muxer, and finish flushes what
 * is left. These steps share Encoder::State, whose discard ends an output that did not finish. The
 * copy functions further down keep one packet read ahead per input and write the earliest first;
 * finish uses them, through completeGrowingFile, to give a fragmented recording the usual layout.
 */
#include "media/encoder.h"

#include "core/file_claim.h"
#include "core/thread_confinement.h"
#include "media/records/container_profile.h"
#include "media/detail/ffmpeg_handles.h"
#include "media/detail/output_file.h"
#include "media/hidden_output_file.h"
#include "media/media_log.h"
#include "media/media_probe.h"
#include "media/threads/x265_thread_pools.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <optional>
#include <vector>

namespace frambolt {

using namespace detail;

namespace {

// Video timestamps are kept in 1/90000 s: exact for 24, 25, 30, 50, 60 and the NTSC rates.
constexpr AVRational videoTimeBase{1, 90000};
// How often the threads x265 pinned to its NUMA node are held back to this process's
// processors while frames go in (each look is one affinity call per thread).
constexpr std::chrono::milliseconds kConfinementInterval{200};

// The encoder is chosen by name and not by codec id, so FFmpeg cannot substitute another encoder
// of the same format; addVideoTrack passes options such as "preset" and "x265-params" that belong
// to these two.
const char* encoderName(VideoCodec codec)
{
    return codec == VideoCodec::hevc ? "libx265" : "libx264";
}

// The tags tell a player how to turn the stored YUV back into RGB, so the three have to describe
// the same standard as the pictures handed to the encoder.
struct ColorTags {
    AVColorPrimaries primaries;
    AVColorTransferCharacteristic transfer;
    AVColorSpace space;
};

ColorTags colorTags(ColorStandard standard)
{
    switch (standard) {
    case ColorStandard::bt601:
        return {AVCOL_PRI_SMPTE170M, AVCOL_TRC_SMPTE170M, AVCOL_SPC_SMPTE170M};
    // BT.2020 colours are paired with the BT.709 transfer curve, which is standard dynamic range.
    // A PQ or HLG tag here would make players show the same samples as HDR.
    case ColorStandard::bt2020: return {AVCOL_PRI_BT2020, AVCOL_TRC_BT709, AVCOL_SPC_BT2020_NCL};
    // bt709 shares the return below the switch, so a value without a case of its own also gets the
    // BT.709 tags.
    case ColorStandard::bt709: break;
    }
    return {AVCOL_PRI_BT709, AVCOL_TRC_BT709, AVCOL_SPC_BT709};
}

// `what` lands in the middle of a sentence, so callers pass a bare noun such as "video" or
// "audio".
MediaError encodeError(const QString& what, int result)
{
    return makeError(
        MediaErrorCode::encodeFailed,
        QStringLiteral("Encoding the %1 failed (%2).").arg(what, describeAvError(result)));
}

// Large frames that have to be scaled to the encoder's size are scaled in horizontal slices on
// several threads: one thread scales a 1080p frame about as slowly as the fastest H.264 preset
// encodes it.
double threadCpuSeconds()
{
    // This clock counts the processor time of the calling thread only: waiting, and work done on
    // the encoders' own threads, is not in it. A reading means something only as a difference
    // between two calls on the same thread.
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

int conversionThreads(QSize size)
{
    // The limit is 921600 pixels: 640x480 stays on one thread, while 1920x1080 (2073600) gets as
    // many as the machine suggests, at least one and at most four.
    return size.width() * size.height() >= 1280 * 720
               ? std::clamp(QThread::idealThreadCount(), 1, 4)
               : 1;
}

} // namespace

// A growing file holds no negative time: fragments have no edit list to start a track before
// zero. Every stamp is moved later by what the encoders start before zero (the AAC priming,
// the reordering delay of B-frames), in microseconds; the usual layout moves them back
// (growingFileTimeShifts).
static int64_t growingFileTimeOffset(const Encoder::State& state);

bool isVideoCodecAvailable(VideoCodec codec)
{
    // Only looks the encoder up in the linked FFmpeg and does not open it, so Encoder::create can
    // still refuse particular settings after this returned true.
    return avcodec_find_encoder_by_name(encoderName(codec)) != nullptr;
}

// One AAC track: its encoder, stream and the samples not yet in a frame.
struct AudioTrack {
    CodecContextPtr codec;
    AVStream* stream = nullptr;
    // One frame, refilled for each send. It holds planar floats, while `pending` is interleaved.
    FramePtr frame;
    std::vector<float> pending; // interleaved samples not yet in a frame
    int64_t samplesQueued = 0;  // samples handed in so far (incl. padding)
    // Real samples per channel sent to the encoder, without the padding of the last frame. As the
    // time base is one over the sample rate, this is also the next frame's pts.
    int64_t samplesEncoded = 0;
};

// An output ends exactly once, through finish() or discard(), and `finished` marks both. `failed`
// and `diskFull` say how it ended; once `finished` is set, `format` is gone and must not be used.
struct Encoder::State {
    EncoderSettings settings;
    OutputFormatPtr format;
    CodecContextPtr video;
    AVStream* videoStream = nullptr;
    std::vector<AudioTrack> audioTracks;
    std::unique_ptr<EncoderPictureConverter> converter; // for appendVideoFrame
    // Refers to a picture's buffers only while that picture is being sent, and is blank between
    // frames.
    FramePtr videoFrame;
    // Shared by the video and audio encoders: drain empties it into the muxer before it asks for
    // the next packet.
    PacketPtr packet;
    // On the 1/90000 s scale; AV_NOPTS_VALUE until the first frame, so that a first frame may have
    // any valid time.
    int64_t lastVideoPts = AV_NOPTS_VALUE;
    int64_t videoFrames = 0;
    bool headerWritten = false;
    bool finished = false;
    bool failed = false;
    bool diskFull = false;
    // Tells discard() whether a growing file holds anything worth keeping. It counts packets the
    // muxer accepted, of all streams.
    int64_t packetsWritten = 0;
    EncoderWorkTimes times;
    // The threads the video encoder started, when it pins them itself (x265) and this process
    // may run on some processors only.
    std::optional<ThreadConfinement> encoderThreads;

    // An encoder destroyed without finish() is treated like a cancelled one; after a successful
    // finish() this does nothing.
    ~State() { discard(); }

    // Closes the output. A growing file that holds media keeps what reached the disk; any
    // other is deleted.
    void discard()
    {
        if (finished)
            return;
        // Set before any work so that a second call, from cancel() or the destructor after a
        // failure, finds nothing left to do and cannot touch the kept file.
        finished = true;
        // Read before the context is released, since the choice below still needs it. If the
        // output never got open, nothing at the path is deleted or cut here.
        const bool opened = format && format->pb;
        // Stopped, not failed: the muxer's last fragment still goes to the file.
        if (opened && settings.growing && packetsWritten > 0 && !failed)
            (void)av_write_trailer(format.get());
        // The muxer has to let go of the output before the file is deleted or cut; until then it
        // could still hold data to write.
        format.reset();
        if (opened && !(settings.growing && packetsWritten > 0))
            discardWorkFile(settings.path);
        else if (opened && failed)
            // A failed write (a full disk) may have cut the last fragment: what is kept ends
            // with a whole one.
            (void)cutGrowingFileToWholeFragments(settings.path);
    }

    // Whether a video frame at `time` may be appended now.
    std::expected<void, MediaError> checkVideoFrame(MediaTime time) const
    {
        if (finished)
            return std::unexpected(makeError(MediaErrorCode::invalidArgument,
                                             QStringLiteral("The encoder has already finished.")));
        if (!video)
            return std::unexpected(makeError(MediaErrorCode::invalidArgument,
                                             QStringLiteral("This output has no video stream.")));
        if (!time.isValid())
            return std::unexpected(
                makeError(MediaErrorCode::invalidArgument,
                          QStringLiteral("A video frame needs an image and a time.")));
        // 1/30 s becomes 3000 ticks. The comparison is made on ticks, as the muxer will see them,
        // so two different times that fall on the same tick count as not increasing.
        const int64_t pts = time.convertScale(videoTimeBase.den).value;
        if (lastVideoPts != AV_NOPTS_VALUE && pts <= lastVideoPts)
            return std::unexpected(makeError(MediaErrorCode::invalidArgument,
                                             QStringLiteral("Video frame times must increase.")));
        return {};
    }

    // Ends the output for good. `failed` must be set before discard(), which otherwise would write
    // a trailer after a broken write and would not cut the file back to whole fragments. Refused
    // arguments do not come through here, so the encoder stays usable after those.
    std::expected<void, MediaError> fail(MediaError error)
    {
        failed = true;
        discard();
        return std::unexpected(std::move(error));
    }

    // Takes packets until the encoder wants more input (EAGAIN) or has been flushed empty (EOF).
    // One frame may yield no packet, because of reordering, or several at the flush.
    std::expected<void, MediaError> drain(AVCodecContext* codec, AVStream* stream)
    {
        while (true) {
            int result = avcodec_receive_packet(codec, packet.get());
            if (result == AVERROR(EAGAIN) || result == AVERROR_EOF)
                return {};
            if (result < 0)
                return fail(encodeError(codec == video.get() ? QStringLiteral("video")
                                                             : QStringLiteral("audio"),
                                        result));
            // A fragment's last sample takes its length from its packet: the encoder may give
            // none for a picture, which then lasts one frame.
            if (packet->duration <= 0 && codec->codec_type == AVMEDIA_TYPE_VIDEO &&
                codec->framerate.num > 0)
                packet->duration = av_rescale_q(1, av_inv_q(codec->framerate), codec->time_base);
            // The muxer may have replaced the stream's time base while the header was written, so
            // stamps are converted from the encoder's base to whatever the stream has now. The
            // duration set above is in the encoder's base and has to come first.
            av_packet_rescale_ts(packet.get(), codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            const double writeStart = threadCpuSeconds();
            // Buffers packets until it can write the streams in decoding order, and takes over the
            // packet's data, which leaves `packet` blank for the next round. An error can
            // therefore stem from an earlier packet.
            result = av_interleaved_write_frame(format.get(), packet.get());
            times.muxing += threadCpuSeconds() - writeStart;
            if (result < 0)
                return failWriting(result);
            ++packetsWritten;
        }
    }

    std::expected<void, MediaError> failWriting(int result)
    {
        // The full disk must be looked for before fail(), which releases `format`. The I/O context
        // is asked as well, because its own stored error may name the cause when the muxer's
        // result does not.
        diskFull = isDiskFullResult(result) ||
                   (format && format->pb && isDiskFullResult(format->pb->error));
        return fail(writeError(settings.path, result));
    }

    // Hands one frame to an encoder and writes out whatever is ready; a null frame starts the
    // flush. Draining after each send keeps the encoder's output queue empty, so the next send is
    // not turned away with EAGAIN.
    std::expected<void, MediaError> send(AVCodecContext* codec, AVStream* stream, AVFrame* frame)
    {
        // The confined threads belong to the video encoder, so audio frames do not trigger the
        // look.
        if (encoderThreads && codec == video.get())
            encoderThreads->confineAtMostEvery(kConfinementInterval);
        const int result = avcodec_send_frame(codec, frame);
        // EOF in answer to a null frame means that the encoder was already flushed, which leaves
        // only the draining to do.
        if (result < 0 && !(frame == nullptr && result == AVERROR_EOF))
            return fail(encodeError(
                codec == video.get() ? QStringLiteral("video") : QStringLiteral("audio"), result));
        return drain(codec, stream);
    }

    // Cuts `pending` into frames of the encoder's size. With 2500 stereo samples per channel and
    // frames of 1024, two frames go out and 452 samples wait for the next call; with `flushAll`
    // those 452 go out too, as a last short frame.
    std::expected<void, MediaError> encodeAudioFrames(AudioTrack& track, bool flushAll)
    {
        AVCodecContext* audio = track.codec.get();
        const int channels = audio->ch_layout.nb_channels;
        // A frame size of zero means that the encoder takes frames of any length; 1024 is then
        // used, as for the buffer allocated in addAudioTrack. The two must agree, because the loop
        // below fills the whole frame.
        const int frameSize = audio->frame_size > 0 ? audio->frame_size : 1024;
        size_t offset = 0;
        while (true) {
            // `offset` counts single floats, whereas `available` and `count` are samples per
            // channel, hence the division here and the multiplication when `offset` moves on.
            const int64_t available =
                static_cast<int64_t>(track.pending.size() - offset) / channels;
            if (available <= 0 || (available < frameSize && !flushAll))
                break;
            const int count = static_cast<int>(std::min<int64_t>(available, frameSize));
            // The encoder may still hold a reference to the buffer of the frame sent before. This
            // gives the frame a buffer of its own in that case, so that the new samples do not
            // overwrite queued ones.
            if (av_frame_make_writable(track.frame.get()) < 0)
                return fail(makeError(MediaErrorCode::encodeFailed,
                                      QStringLiteral("Audio memory could not be allocated.")));
            // The last frame is padded with silence to a whole frame; an encoder that takes a
            // short last frame is told how many samples are real, so the track lasts exactly
            // as long as its sound.
            for (int c = 0; c < channels; ++c) {
                // Turns interleaved into planar: sample i of channel c lies at i * channels + c
                // after the offset. For stereo, plane 0 takes the even positions and plane 1 the
                // odd ones.
                auto* plane = reinterpret_cast<float*>(track.frame->data[c]);
                for (int i = 0; i < frameSize; ++i)
                    plane[i] = i < count ? track.pending[offset + size_t(i) * channels + c] : 0.f;
            }
            const bool shortLast = audio->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME;
            track.frame->nb_samples = shortLast ? count : frameSize;
            track.frame->pts = track.samplesEncoded;
            // Counts the real samples only, even when the frame was sent padded to its full size.
            track.samplesEncoded += count;
            offset += size_t(count) * channels;
            if (auto sent = send(audio, track.stream, track.frame.get()); !sent)
                return sent;
        }
        // The used samples are removed once after the loop and not per frame, which would move the
        // rest of the vector each time.
        track.pending.erase(track.pending.begin(), track.pending.begin() + offset);
        return {};
    }

    // The picture's encoder opened for `v` and its stream added to the container.
    std::expected<void, MediaError> addVideoTrack(const VideoEncoderSettings& v, bool globalHeader);

    // Opens one AAC encoder, then adds its stream. The stream can be described only after the
    // open, as that is when the encoder fills in its frame size, priming and global header.
    std::expected<void, MediaError> addAudioTrack(const AudioEncoderSettings& a, bool globalHeader)
    {
        if (a.sampleRate <= 0 || a.channels < 1 || a.channels > 2 || a.bitRate <= 0)
            return std::unexpected(makeError(
                MediaErrorCode::invalidArgument,
                QStringLiteral("The audio settings need a sample rate, one or two channels and "
                               "a bit rate above zero.")));
        const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
        if (!codec)
            return std::unexpected(makeError(MediaErrorCode::encoderUnavailable,
                                             QStringLiteral("The AAC encoder is not available.")));
        CodecContextPtr context(avcodec_alloc_context3(codec));
        context->sample_rate = a.sampleRate;
        av_channel_layout_default(&context->ch_layout, a.channels);
        // Planar float is the format FFmpeg's AAC encoder takes, and the one encodeAudioFrames
        // writes through the frame's planes.
        context->sample_fmt = AV_SAMPLE_FMT_FLTP;
        context->bit_rate = a.bitRate;
        // One tick per sample, so sample counts serve directly as timestamps.
        context->time_base = AVRational{1, a.sampleRate};
        if (globalHeader)
            context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        holdFfmpegToCpuLevel();
        const int result = avcodec_open2(context.get(), codec, nullptr);
        if (result < 0)
            return std::unexpected(
                makeError(MediaErrorCode::encoderUnavailable,
                          QStringLiteral("The audio encoder could not be opened (%1).")
                              .arg(describeAvError(result))));
        AudioTrack track;
        track.stream = avformat_new_stream(format.get(), nullptr);
        avcodec_parameters_from_context(track.stream->codecpar, context.get());
        track.stream->time_base = context->time_base;
        // Matroska shows "title" as a track's name, while the MP4 family stores "handler_name";
        // setting both names the track in either.
        if (!a.title.isEmpty()) {
            const QByteArray title = a.title.toUtf8();
            av_dict_set(&track.stream->metadata, "title", title.constData(), 0);
            av_dict_set(&track.stream->metadata, "handler_name", title.constData(), 0);
        }
        track.frame = makeFrame();
        track.frame->format = AV_SAMPLE_FMT_FLTP;
        av_channel_layout_copy(&track.frame->ch_layout, &context->ch_layout);
        track.frame->sample_rate = a.sampleRate;
        // Format, layout and sample count must be set before av_frame_get_buffer, which derives
        // the size of the planes from them.
        track.frame->nb_samples = context->frame_size > 0 ? context->frame_size : 1024;
        track.codec = std::move(context);
        if (av_frame_get_buffer(track.frame.get(), 0) < 0)
            return std::unexpected(
                makeError(MediaErrorCode::encodeFailed,
                          QStringLiteral("Audio memory could not be allocated.")));
        audioTracks.push_back(std::move(track));
        return {};
    }
};

static int64_t growingFileTimeOffset(const Encoder::State& state)
{
    // Takes the largest lead of any track, since one offset serves the whole file. 1024 priming
    // samples at 48000 Hz give 21334 µs and two reordered frames at 30 fps give 66667 µs, so the
    // offset is 66667. Rounding up keeps the earliest stamp from ending just below zero.
    int64_t offset = 0;
    for (const AudioTrack& track : state.audioTracks) {
        const AVCodecContext& audio = *track.codec;
        offset = std::max(offset, av_rescale_rnd(audio.initial_padding, AV_TIME_BASE,
                                                 audio.sample_rate, AV_ROUND_UP));
    }
    if (state.video && state.video->framerate.num > 0)
        offset = std::max(offset, av_rescale_rnd(int64_t(state.video->has_b_frames) * AV_TIME_BASE,
                                                 state.video->framerate.den,
                                                 state.video->framerate.num, AV_ROUND_UP));
    return offset;
}

// Opens the encoder and only then sets `video`, `videoStream`, `videoFrame` and `converter`,
// together at the end. The other methods rely on this: when `video` is set, the rest is there too.
std::expected<void, MediaError> Encoder::State::addVideoTrack(const VideoEncoderSettings& v,
                                                              bool globalHeader)
{
    if (v.frameRateNumerator <= 0 || v.frameRateDenominator <= 0 || v.size.isEmpty() ||
        v.bitRate <= 0 || v.keyFrameInterval <= 0)
        return std::unexpected(makeError(
            MediaErrorCode::invalidArgument,
            QStringLiteral("The video settings need a size, a frame rate, a bit rate and a "
                           "key-frame interval above zero.")));
    const AVCodec* codec = avcodec_find_encoder_by_name(encoderName(v.codec));
    if (!codec)
        return std::unexpected(
            makeError(MediaErrorCode::encoderUnavailable,
                      QStringLiteral("The %1 encoder is not available on this system.")
                          .arg(v.codec == VideoCodec::hevc ? QStringLiteral("HEVC")
                                                           : QStringLiteral("H.264"))));
    // 4:2:0 chroma has half the width and height of the picture, so odd sizes do not fit.
    // videoSize() reports the size set here, not the one in the settings.
    const QSize size = evenEncoderSize(v.size);
    const ColorTags tags = colorTags(v.color);
    CodecContextPtr context(avcodec_alloc_context3(codec));
    context->width = size.width();
    context->height = size.height();
    // Frame times come from the caller and need not be evenly spaced, so the time base is
    // independent of the frame rate. The rate still guides the encoder and gives a length to
    // packets that have none.
    context->time_base = videoTimeBase;
    context->framerate = AVRational{v.frameRateNumerator, v.frameRateDenominator};
    context->pix_fmt = AV_PIX_FMT_YUV420P;
    context->bit_rate = v.bitRate;
    context->gop_size = v.keyFrameInterval;
    // The smallest distance between key frames must not exceed the largest: an interval of 12
    // gives 12, an interval of 250 gives 25.
    context->keyint_min = std::min(v.keyFrameInterval, 25);
    context->color_primaries = tags.primaries;
    context->color_trc = tags.transfer;
    context->colorspace = tags.space;
    context->color_range = v.fullRange ? AVCOL_RANGE_JPEG : AVCOL_RANGE_MPEG;
    // Zero leaves the number of threads to the encoder.
    context->thread_count = v.threads;
    // Some containers keep the codec's headers once in the file header and not in front of key
    // frames. The flag has to be set before the encoder is opened to have an effect.
    if (globalHeader)
        context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "preset", v.preset.toUtf8().constData(), 0);
    if (!v.profile.isEmpty())
        av_dict_set(&options, "profile", v.profile.toUtf8().constData(), 0);
    if (v.codec == VideoCodec::hevc) {
        av_dict_set(&options, "x265-params",
                    withX265PoolParameter(QStringLiteral("log-level=error")).toUtf8().constData(),
                    0);
        // Has to be taken before avcodec_open2, because it covers the threads started from this
        // point on; confine() below then acts on those the open created.
        if (auto threads = ThreadConfinement::ofThreadsStartedFromNow(); threads.isNeeded())
            encoderThreads = std::move(threads);
    }
    holdFfmpegToCpuLevel();
    const int result = avcodec_open2(context.get(), codec, &options);
    // avcodec_open2 leaves the entries it did not use in the dictionary, which is still ours to
    // free whether the open worked or not.
    av_dict_free(&options);
    if (encoderThreads)
        encoderThreads->confine();
    if (result < 0)
        return std::unexpected(
            makeError(MediaErrorCode::encoderUnavailable,
                      QStringLiteral("The video encoder could not be opened (%1).")
                          .arg(describeAvError(result))));
    AVStream* stream = avformat_new_stream(format.get(), nullptr);
    // Copied after the open, when the context also holds the global header that the container
    // stores.
    avcodec_parameters_from_context(stream->codecpar, context.get());
    setContainerCodecTag(*stream->codecpar);
    stream->time_base = context->time_base;
    stream->avg_frame_rate = context->framerate;
    videoStream = stream;
    video = std::move(context);
    videoFrame = makeFrame();
    // The threads follow from the encoder's size, not from the size of the pictures that will come
    // in.
    converter = std::make_unique<EncoderPictureConverter>(v, conversionThreads(size));
    return {};
}

Encoder::Encoder(std::unique_ptr<State> state) : m_state(std::move(state)) {}

// Runs State's destructor, so an encoder dropped before finish() gives up its output as cancel()
// would.
Encoder::~Encoder() = default;

// The order matters: the encoders are opened and all streams added before openOutputFile, because
// the header lists the streams and none can be added after it. Settings that fail before that
// point leave the output path untouched.
std::expected<std::unique_ptr<Encoder>, MediaError> Encoder::create(const EncoderSettings& settings)
{
    if (settings.path.isEmpty())
        return std::unexpected(makeError(MediaErrorCode::invalidArgument,
                                         QStringLiteral("No output file was given.")));
    if (!settings.video && !settings.audio)
        return std::unexpected(
            makeError(MediaErrorCode::invalidArgument,
                      QStringLiteral("The output has neither video nor audio.")));
    if (const ContainerProfile& profile = containerProfile(settings.container);
        !profile.carriesVideo && settings.video)
        return std::unexpected(
            makeError(MediaErrorCode::invalidArgument,
                      QStringLiteral("An %1 file holds audio only.").arg(profile.title)));
    quietFfmpegLog();
    auto state = std::make_unique<State>();
    state->settings = settings;
    state->packet = makePacket();

    AVFormatContext* rawFormat = nullptr;
    avformat_alloc_output_context2(&rawFormat, nullptr, muxerName(settings.container), nullptr);
    if (!rawFormat)
        return std::unexpected(makeError(MediaErrorCode::encoderUnavailable,
                                         QStringLiteral("The container format is not available.")));
    state->format.reset(rawFormat);
    // Asked of the muxer before any encoder is opened, since each encoder needs the answer at its
    // own opening.
    const bool globalHeader = rawFormat->oformat->flags & AVFMT_GLOBALHEADER;

    if (settings.video)
        if (auto added = state->addVideoTrack(*settings.video, globalHeader); !added)
            return std::unexpected(added.error());

    // The first track is the one appendAudioSamples writes to, so further tracks without it would
    // shift the numbering.
    if (!settings.audio && !settings.additionalAudio.empty())
        return std::unexpected(makeError(MediaErrorCode::invalidArgument,
                                         QStringLiteral("Further audio tracks need a first one.")));
    if (settings.audio) {
        if (auto added = state->addAudioTrack(*settings.audio, globalHeader); !added)
            return std::unexpected(added.error());
        for (const AudioEncoderSettings& more : settings.additionalAudio)
            if (auto added = state->addAudioTrack(more, globalHeader); !added)
                return std::unexpected(added.error());
    }

    const OutputLayout layout = settings.growing ? OutputLayout::growing : OutputLayout::finished;
    // Possible only now: the priming and the reordering delay are known once the encoders are
    // open. It must also come before the output is opened, so that the offset covers the first
    // stamps.
    if (settings.growing)
        rawFormat->output_ts_offset = growingFileTimeOffset(*state);
    if (auto opened = openOutputFile(rawFormat, settings.path, settings.container, layout);
        !opened) {
        state->discard();
        return std::unexpected(opened.error());
    }
    state->headerWritten = true;
    return std::unique_ptr<Encoder>(new Encoder(std::move(state)));
}

// Converts the image to the encoder's format and passes it on. The check comes before the
// conversion so that a refused frame costs no scaling, and it also guarantees that `converter`
// exists.
std::expected<void, MediaError> Encoder::appendVideoFrame(const QImage& image, MediaTime time)
{
    State& s = *m_state;
    if (auto usable = s.checkVideoFrame(time); !usable)
        return usable;
    if (image.isNull())
        return std::unexpected(
            makeError(MediaErrorCode::invalidArgument,
                      QStringLiteral("A video frame needs an image and a time.")));
    const double start = threadCpuSeconds();
    auto picture = s.converter->convert(image);
    s.times.pictureConversion += threadCpuSeconds() - start;
    // A failed conversion ends the output, unlike a refused time or a null image, after which the
    // caller may go on with another frame.
    if (!picture)
        return s.fail(picture.error());
    return appendVideoPicture(*picture, time);
}

// The same path as appendVideoFrame for pictures that are already planar; only the conversion
// differs.
std::expected<void, MediaError> Encoder::appendVideoPlanes(const PlanarPicture& picture,
                                                           MediaTime time)
{
    State& s = *m_state;
    if (auto usable = s.checkVideoFrame(time); !usable)
        return usable;
    const double start = threadCpuSeconds();
    auto converted = s.converter->convert(picture);
    s.times.pictureConversion += threadCpuSeconds() - start;
    if (!converted)
        return s.fail(converted.error());
    return appendVideoPicture(*converted, time);
}

// The common end of the video path. It checks for itself and does not count on the two methods
// above, since the picture may have been converted elsewhere, which is also why its size is
// compared.
std::expected<void, MediaError> Encoder::appendVideoPicture(const EncoderPicture& picture,
                                                            MediaTime time)
{
    State& s = *m_state;
    if (auto usable = s.checkVideoFrame(time); !usable)
        return usable;
    if (picture.isNull())
        return std::unexpected(
            makeError(MediaErrorCode::invalidArgument,
                      QStringLiteral("A video frame needs an image and a time.")));
    if (picture.size() != videoSize())
        return std::unexpected(
            makeError(MediaErrorCode::invalidArgument,
                      QStringLiteral("The picture was not made for this encoder's size.")));
    const int64_t pts = time.convertScale(videoTimeBase.den).value;
    // Adds a reference to the picture's buffers and copies no pixels, so one converted picture can
    // be appended more than once at different times.
    if (av_frame_ref(s.videoFrame.get(), picture.m_frame.get()) < 0)
        return s.fail(makeError(MediaErrorCode::encodeFailed,
                                QStringLiteral("Video memory could not be allocated.")));
    // Set after av_frame_ref, which copies the picture's own properties, its pts included, over
    // the frame's.
    s.videoFrame->pts = pts;
    s.lastVideoPts = pts;
    const double start = threadCpuSeconds();
    // send also writes packets, and drain books that time as muxing. The growth of `muxing` is
    // taken off below so that it is not counted twice: 0.4 s in send with 0.1 s of muxing adds 0.3
    // s of encoding.
    const double muxedBefore = s.times.muxing;
    auto sent = s.send(s.video.get(), s.videoStream, s.videoFrame.get());
    // Done before the result is looked at, so the frame is blank for the next av_frame_ref after a
    // failure as well. The encoder holds its own reference if it still needs the picture.
    av_frame_unref(s.videoFrame.get());
    s.times.videoEncoding += threadCpuSeconds() - start - (s.times.muxing - muxedBefore);
    if (!sent)
        return sent;
    // Counts frames the encoder accepted; their packets may still be waiting inside it.
    ++s.videoFrames;
    return {};
}

std::expected<void, MediaError> Encoder::appendAudioSamples(const float* interleaved,
                                                            int64_t frameCount,
                                                            std::optional<MediaTime> time)
{
    // Track 0 is the one made from the settings' `audio`; the additional tracks follow in their
    // order.
    return appendTrackAudioSamples(0, interleaved, frameCount, time);
}

// Places samples on the track's timeline: a gap before `time` is filled with silence, and what
// overlaps samples already queued is dropped. Without a time the samples simply follow the last
// ones. The track thus has no holes, which encodeAudioFrames needs, as it derives stamps by
// counting.
std::expected<void, MediaError> Encoder::appendTrackAudioSamples(int trackIndex,
                                                                 const float* interleaved,
                                                                 int64_t frameCount,
                                                                 std::optional<MediaTime> time)
{
    State& s = *m_state;
    if (s.finished)
        return std::unexpected(makeError(MediaErrorCode::invalidArgument,
                                         QStringLiteral("The encoder has already finished.")));
    if (s.audioTracks.empty())
        return std::unexpected(makeError(MediaErrorCode::invalidArgument,
                                         QStringLiteral("This output has no audio stream.")));
    if (trackIndex < 0 || size_t(trackIndex) >= s.audioTracks.size())
        return std::unexpected(
            makeError(MediaErrorCode::invalidArgument,
                      QStringLiteral("This output has no audio track %1.").arg(trackIndex + 1)));
    // An empty block succeeds even with a null pointer, because this stands before the pointer
    // check. Its time is ignored, so it adds no silence.
    if (frameCount <= 0)
        return {};
    if (!interleaved)
        return std::unexpected(makeError(MediaErrorCode::invalidArgument,
                                         QStringLiteral("No audio samples were given.")));
    AudioTrack& track = s.audioTracks[size_t(trackIndex)];
    const int channels = track.codec->ch_layout.nb_channels;
    int64_t skip = 0;
    if (time && time->isValid()) {
        const int64_t start = time->convertScale(track.codec->sample_rate).value;
        if (start > track.samplesQueued) {
            // At 48000 Hz with 48000 samples queued, a block at 1.5 s starts at 72000, so 24000
            // samples of silence per channel go in first.
            track.pending.insert(track.pending.end(),
                                 size_t(start - track.samplesQueued) * channels, 0.f);
            track.samplesQueued = start;
        } else if (start < track.samplesQueued) {
            // With 48000 queued, a block of 1024 at 0.99 s starts at 47520: its first 480 samples
            // are skipped and 544 kept. A block that lies wholly in the past is skipped entirely.
            skip = std::min(frameCount, track.samplesQueued - start);
        }
    }
    track.pending.insert(track.pending.end(), interleaved + skip * channels,
                         interleaved + frameCount * channels);
    track.samplesQueued += frameCount - skip;
    const double start = threadCpuSeconds();
    const double muxedBefore = s.times.muxing;
    // Only whole frames are sent here; the remainder waits in `pending` until more samples arrive
    // or finish() sends it.
    auto encoded = s.encodeAudioFrames(track, false);
    s.times.audioEncoding += threadCpuSeconds() - start - (s.times.muxing - muxedBefore);
    return encoded;
}

// Flushes the encoders, writes the trailer and closes the file, in that order. An error on the way
// goes through fail(), so the output has then already been given up when the caller sees it.
std::expected<void, MediaError> Encoder::finish()
{
    State& s = *m_state;
    // A repeated call after success, or after cancel(), returns success; after a failure it
    // reports the failure again.
    if (s.finished)
        return s.failed ? std::unexpected(makeError(MediaErrorCode::encodeFailed,
                                                    QStringLiteral("Encoding had failed.")))
                        : std::expected<void, MediaError>{};
    if (s.video)
        if (auto flushed = s.send(s.video.get(), s.videoStream, nullptr); !flushed)
            return flushed;
    for (AudioTrack& track : s.audioTracks) {
        // The samples still waiting must go in before the null frame, since an encoder takes no
        // more input once its flush has begun.
        if (auto rest = s.encodeAudioFrames(track, true); !rest)
            return rest;
        if (auto flushed = s.send(track.codec.get(), track.stream, nullptr); !flushed)
            return flushed;
    }
    const int result = av_write_trailer(s.format.get());
    if (result < 0)
        return s.failWriting(result);
    if (s.format->pb) {
        // Written data may still sit in FFmpeg's buffer. It is pushed out and the error looked at
        // before closing, so that a disk that fills up with the last bytes is noticed and not
        // reported as success.
        avio_flush(s.format->pb);
        if (s.format->pb->error < 0)
            return s.failWriting(s.format->pb->error);
        avio_closep(&s.format->pb);
    }
    // The context is released and the output marked finished before completeGrowingFile, which
    // reads the same path and may replace the file there.
    s.format.reset();
    s.finished = true;
    if (s.settings.growing) {
        // The fragments play as they are; the usual layout is what a finished file has, and a
        // file that cannot get it (no room for the copy) keeps its fragments.
        if (auto completed = completeGrowingFile(s.settings.path, s.settings.container); !completed)
            qCWarning(lcMedia).noquote()
                << "A recording stays in fragments:" << completed.error().message;
    }
    return {};
}

void Encoder::cancel()
{
    // Harmless after finish() or a second time. A growing file that already holds packets is kept,
    // any other is deleted; frames still inside the encoders are not flushed into it.
    m_state->discard();
}

bool Encoder::failedForFullDisk() const
{
    // Stays true after the failure, so it can be asked once an append or finish() has returned an
    // error.
    return m_state->diskFull;
}

QSize Encoder::videoSize() const
{
    // An empty size when the output has no video. appendVideoPicture compares against this.
    return m_state->video ? QSize(m_state->video->width, m_state->video->height) : QSize();
}

int64_t Encoder::writtenVideoFrames() const
{
    return m_state->videoFrames;
}

EncoderWorkTimes Encoder::workTimes() const
{
    return m_state->times;
}

namespace {

// One input of a stream copy and which of its streams go into the output.
struct CopiedInput {
    QString path;
    bool takeVideo = false;
    bool takeAudio = false;
    InputFormatPtr format;
    // Filled by openCopiedInput; readNextPacket passes over packets whose entry is −1, so the
    // writing functions see only streams that have a target.
    std::vector<int> mapping; // input stream → output stream, −1 when left out
    PacketPtr pending;        // the next packet to write, read ahead
    // Once set, `pending` holds nothing to write and the input is no longer considered.
    bool ended = false;
    // A file whose end a kill or a full disk may have cut: it ends at the first packet that
    // cannot be read whole.
    bool mayBeCutShort = false;
    // Compared with packet positions in isWhole; set along with `mayBeCutShort`.
    qint64 fileSize = 0;
    // Per input stream: subtracted from every stamp, in AV_TIME_BASE units.
    std::vector<int64_t> timeShifts;
    // Where the picture ends, in seconds once moved back by its shift: the sound is cut there
    // (a kill can leave sound past the last whole frame; a stop's sound ends with its last
    // frame).
    std::optional<double> pictureEndSeconds;
};

// The end of the first video stream's picture in the file's seconds once the stream is moved
// back by its shift (AV_TIME_BASE units, per stream), when the file says.
std::optional<double> pictureEndSeconds(const AVFormatContext& format,
                                        const std::vector<int64_t>& shifts)
{
    for (unsigned i = 0; i < format.nb_streams; ++i) {
        const AVStream& stream = *format.streams[i];
        if (stream.codecpar->codec_type != AVMEDIA_TYPE_VIDEO ||
            stream.start_time == AV_NOPTS_VALUE || stream.duration == AV_NOPTS_VALUE ||
            stream.duration <= 0)
            continue;
        // With a start of 6000 and a duration of 900000 on the 1/90000 s scale the picture ends at
        // 10.067 s; its shift of 0.067 s brings that to 10 s, the same scale on which
        // keepCopiedPacket places the sound.
        const double shift = i < shifts.size() ? double(shifts[i]) / AV_TIME_BASE : 0.0;
        return double(stream.start_time + stream.duration) * av_q2d(stream.time_base) - shift;
    }
    return std::nullopt;
}

// How much later than its own time each stream of a growing file lies (Encoder's time offset),
// per stream in AV_TIME_BASE units. The fragments start every track at zero, whatever its
// first stamp was: the picture's first frame shows at its start time (the reordering delay of
// B-frames), and an AAC track's first packet, which holds the encoder's priming, is at zero
// where it belongs 1024 samples before the sound's start. Moving each stream back by its own
// amount puts the first frame and the sound's first sample at zero together.
std::vector<int64_t> growingFileTimeShifts(const AVFormatContext& format)
{
    std::vector<int64_t> shifts(format.nb_streams, 0);
    for (unsigned i = 0; i < format.nb_streams; ++i) {
        const AVStream& stream = *format.streams[i];
        const AVCodecParameters& codec = *stream.codecpar;
        // A picture that starts at 6000 ticks of 1/90000 s gets a shift of 66667 µs. An AAC track
        // at 48000 Hz gets 21334 µs for its 1024 samples. Streams of other kinds keep zero and are
        // not moved.
        if (codec.codec_type == AVMEDIA_TYPE_VIDEO && stream.start_time != AV_NOPTS_VALUE)
            shifts[i] = av_rescale_q(stream.start_time, stream.time_base, AV_TIME_BASE_Q);
        else if (codec.codec_type == AVMEDIA_TYPE_AUDIO && codec.codec_id == AV_CODEC_ID_AAC &&
                 codec.sample_rate > 0)
            shifts[i] = av_rescale_rnd(1024, AV_TIME_BASE, codec.sample_rate, AV_ROUND_UP);
    }
    return shifts;
}

// Whether a packet read from a file that may be cut short lies wholly in the file.
bool isWhole(const CopiedInput& input, const AVPacket& packet)
{
    if (packet.flags & AV_PKT_FLAG_CORRUPT)
        return false;
    // A packet at 1000 with 500 bytes needs a file of 1500 bytes; with 1400 it is cut. A negative
    // position means that the demuxer does not know it, and the packet then counts as whole.
    return packet.pos < 0 || packet.pos + packet.size <= input.fileSize;
}

// Replaces `pending` with the next packet of a stream that is copied, or sets `ended`. Success
// therefore does not mean that there is a packet: callers look at `ended` first.
std::expected<void, MediaError> readNextPacket(CopiedInput& input)
{
    while (true) {
        av_packet_unref(input.pending.get());
        const int result = av_read_frame(input.format.get(), input.pending.get());
        if (result == AVERROR_EOF) {
            input.ended = true;
            return {};
        }
        // For a file that may be cut, both a read error and a partial packet end the input
        // quietly, and what came before is kept. For other inputs the same read error fails the
        // whole copy.
        if (input.mayBeCutShort && (result < 0 || !isWhole(input, *input.pending))) {
            input.ended = true;
            return {};
        }
        if (result < 0)
            return std::unexpected(
                makeError(MediaErrorCode::notMedia,
                          QStringLiteral("“%1” could not be read to the end (%2).")
                              .arg(QFileInfo(input.path).fileName(), describeAvError(result))));
        if (input.mapping[input.pending->stream_index] >= 0)
            return {};
    }
}

// Seconds of a read-ahead packet's decoding time, for interleaving the inputs.
double pendingSeconds(const CopiedInput& input)
{
    const AVPacket* packet = input.pending.get();
    const AVRational base = input.format->streams[packet->stream_index]->time_base;
    // Decoding time comes first because the muxer wants packets in that order; with B-frames the
    // presentation times jump back and forth.
    const int64_t stamp = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
    // A packet without any stamp counts as zero and so is written ahead of the other inputs'
    // packets. The time shifts are not applied here; they are set only by completeGrowingFile,
    // which has a single input to choose from.
    return stamp == AV_NOPTS_VALUE ? 0.0 : stamp * av_q2d(base);
}

// Opens one input of a stream copy and adds the streams taken from it to `output`; its
// packets are then read ahead one at a time.
std::expected<void, MediaError> openCopiedInput(CopiedInput& input, AVFormatContext& output,
                                                ContainerFormat container)
{
    auto opened = openInput(input.path);
    if (!opened)
        return std::unexpected(opened.error());
    input.format = std::move(*opened);
    // Both values depend on the streams' start times and the end depends on the shifts, so the
    // shifts are worked out first.
    if (input.mayBeCutShort) {
        input.timeShifts = growingFileTimeShifts(*input.format);
        input.pictureEndSeconds = pictureEndSeconds(*input.format, input.timeShifts);
    }
    input.pending = makePacket();
    input.mapping.assign(input.format->nb_streams, -1);
    for (unsigned i = 0; i < input.format->nb_streams; ++i) {
        const AVStream* in = input.format->streams[i];
        const AVMediaType type = in->codecpar->codec_type;
        const bool wanted = (type == AVMEDIA_TYPE_AUDIO && input.takeAudio) ||
                            (type == AVMEDIA_TYPE_VIDEO && input.takeVideo &&
                             containerProfile(container).carriesVideo);
        // Cover art is stored as a video stream with a single picture; it is left out so that it
        // does not become a video track.
        if (!wanted || (in->disposition & AV_DISPOSITION_ATTACHED_PIC))
            continue;
        AVStream* out = avformat_new_stream(&output, nullptr);
        if (!out || avcodec_parameters_copy(out->codecpar, in->codecpar) < 0)
            return std::unexpected(makeError(MediaErrorCode::writeFailed,
                                             QStringLiteral("The streams could not be copied.")));
        setContainerCodecTag(*out->codecpar);
        // This is a wish: the muxer may settle on another time base when the header is written, so
        // writeCopiedPacket converts to the one the stream then has.
        out->time_base = in->time_base;
        av_dict_copy(&out->metadata, in->metadata, 0);
        // The display matrix holds nine 32-bit numbers, hence 36 bytes. It carries the rotation of
        // a video; without it a clip filmed upright would play lying on its side.
        if (const uint8_t* matrix =
                av_stream_get_side_data(in, AV_PKT_DATA_DISPLAYMATRIX, nullptr)) {
            if (uint8_t* copy = av_stream_new_side_data(out, AV_PKT_DATA_DISPLAYMATRIX, 36))
                std::copy(matrix, matrix + 36, copy);
        }
        input.mapping[i] = out->index;
    }
    return {};
}

// Whether an input's read-ahead packet goes into the copy: audio from `audioLimitSeconds`
// on, or past the picture of a file cut short, is left out; audio crossing the picture's end
// is shortened to it.
bool keepCopiedPacket(const CopiedInput& input, const AVStream& in, AVPacket& packet,
                      std::optional<double> audioLimitSeconds)
{
    // Works on the input's own stamps, so it has to run before writeCopiedPacket, which moves them
    // and changes the stream index.
    bool keep = true;
    if (audioLimitSeconds && in.codecpar->codec_type == AVMEDIA_TYPE_AUDIO &&
        packet.pts != AV_NOPTS_VALUE) {
        const double start = in.start_time != AV_NOPTS_VALUE ? in.start_time : 0;
        // Time is measured from the stream's start. With a limit of 10 s at 48000 Hz, the packet
        // at 9.984 s is kept whole and the next, at 10.005 s, is dropped. The microsecond of
        // tolerance drops a packet that starts on the limit but comes out slightly below it
        // through rounding.
        keep = (packet.pts - start) * av_q2d(in.time_base) < *audioLimitSeconds - 1e-6;
    }
    if (input.pictureEndSeconds && in.codecpar->codec_type == AVMEDIA_TYPE_AUDIO &&
        packet.pts != AV_NOPTS_VALUE) {
        const double base = av_q2d(in.time_base);
        const auto index = std::size_t(packet.stream_index);
        const double shift =
            index < input.timeShifts.size() ? double(input.timeShifts[index]) / AV_TIME_BASE : 0.0;
        // What remains of the picture when this packet starts, with the packet moved back by its
        // shift as it will be in the output.
        const double left = *input.pictureEndSeconds - (double(packet.pts) * base - shift);
        keep = keep && left > 1e-6;
        // A packet of 1024 samples at 9.984 s with the picture ending at 10 s has 0.016 s left and
        // gets a duration of 768. At least one tick remains, since a duration of zero would count
        // as unknown.
        if (keep && packet.duration > 0 && double(packet.duration) * base > left)
            packet.duration = std::max<int64_t>(1, std::llround(left / base));
    }
    return keep;
}

// Writes a kept packet into the copy's stream it maps to, on the copy's time base; the
// result is the muxer's.
int writeCopiedPacket(const CopiedInput& input, const AVStream& in, AVPacket& packet,
                      AVFormatContext& output)
{
    // Some demuxers give no frame durations; the last frame then needs one to keep the
    // track's length.
    if (packet.duration <= 0 && in.codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
        in.avg_frame_rate.num > 0 && in.avg_frame_rate.den > 0)
        packet.duration = av_rescale_q(1, av_inv_q(in.avg_frame_rate), in.time_base);
    // Mapping, shift and input time base are all looked up by the input's stream index, so they
    // are used before the index is replaced by the output's.
    const int target = input.mapping[packet.stream_index];
    if (const auto index = std::size_t(packet.stream_index);
        index < input.timeShifts.size() && input.timeShifts[index] != 0) {
        // For the AAC track of a growing file at 48000 Hz the shift is 1024 ticks, so the first
        // packet moves from 0 to −1024 and the sound itself begins at zero.
        const int64_t shift = av_rescale_q(input.timeShifts[index], AV_TIME_BASE_Q, in.time_base);
        if (packet.pts != AV_NOPTS_VALUE)
            packet.pts -= shift;
        if (packet.dts != AV_NOPTS_VALUE)
            packet.dts -= shift;
    }
    av_packet_rescale_ts(&packet, in.time_base, output.streams[target]->time_base);
    packet.stream_index = target;
    // The position referred to the input file and means nothing in the output.
    packet.pos = -1;
    // Takes over the packet's data and leaves it blank; readNextPacket then fills the same packet
    // again.
    return av_interleaved_write_frame(&output, &packet);
}

// Copies the chosen streams of every input into one container, interleaved by time. With
// `audioLimitSeconds`, audio packets from that time on are left out.
std::expected<void, MediaError> copyStreams(std::vector<CopiedInput> inputs,
                                            const QString& outputPath, ContainerFormat container,
                                            std::optional<double> audioLimitSeconds = {})
{
    AVFormatContext* rawOutput = nullptr;
    avformat_alloc_output_context2(&rawOutput, nullptr, muxerName(container), nullptr);
    if (!rawOutput)
        return std::unexpected(makeError(MediaErrorCode::encoderUnavailable,
                                         QStringLiteral("The container format is not available.")));
    OutputFormatPtr output(rawOutput);
    // All inputs are opened before the output, because the header needs the complete list of
    // streams. An input that cannot be opened, or inputs without a fitting stream, thus end the
    // copy before a file is made.
    for (CopiedInput& input : inputs) {
        if (auto opened = openCopiedInput(input, *rawOutput, container); !opened)
            return opened;
    }
    if (rawOutput->nb_streams == 0)
        return std::unexpected(makeError(MediaErrorCode::notMedia,
                                         QStringLiteral("“%1” has no stream that fits the output.")
                                             .arg(QFileInfo(inputs.front().path).fileName())));

    if (auto opened = openOutputFile(rawOutput, outputPath, container); !opened) {
        output.reset();
        discardWorkFile(outputPath);
        return opened;
    }
    // The context is released before the file is removed, so that nothing more is written to it.
    // `rawOutput` points to the same context and must not be used after this.
    auto failWith = [&](MediaError error) -> std::expected<void, MediaError> {
        output.reset();
        discardWorkFile(outputPath);
        return std::unexpected(std::move(error));
    };
    // Gives each input its first packet, which the choice in the loop below compares.
    for (CopiedInput& input : inputs) {
        if (auto read = readNextPacket(input); !read)
            return failWith(read.error());
    }
    while (true) {
        CopiedInput* next = nullptr;
        for (CopiedInput& input : inputs) {
            // The strict comparison lets the earlier input win a tie, so at equal times the
            // packets of the first input go first.
            if (!input.ended && (!next || pendingSeconds(input) < pendingSeconds(*next)))
                next = &input;
        }
        if (!next)
            break;
        AVPacket* packet = next->pending.get();
        const AVStream* in = next->format->streams[packet->stream_index];
        // A packet that is left out is simply replaced by the next read. The loop goes on until
        // the input ends, since packets of its other streams may still be wanted.
        if (keepCopiedPacket(*next, *in, *packet, audioLimitSeconds)) {
            const int result = writeCopiedPacket(*next, *in, *packet, *rawOutput);
            if (result < 0)
                return failWith(writeError(outputPath, result));
        }
        if (auto read = readNextPacket(*next); !read)
            return failWith(read.error());
    }
    const int result = av_write_trailer(rawOutput);
    if (result < 0)
        return failWith(writeError(outputPath, result));
    return {};
}

} // namespace

std::expected<void, MediaError> remuxStreams(const QString& inputPath, const QString& outputPath,
                                             ContainerFormat container)
{
    // Both kinds are taken; a container that carries no video then gets only the sound, as
    // openCopiedInput decides.
    std::vector<CopiedInput> inputs(1);
    inputs[0].path = inputPath;
    inputs[0].takeVideo = true;
    inputs[0].takeAudio = true;
    return copyStreams(std::move(inputs), outputPath, container);
}

// Copies the fragments into a hidden file in the usual layout and swaps it in only after it was
// written and probed. An error on the way returns before the swap, so the fragments at `path`
// remain. The writer of `path` must have closed it before.
std::expected<double, MediaError> completeGrowingFile(const QString& path,
                                                      ContainerFormat container)
{
    HiddenOutputFile output(path);
    std::vector<CopiedInput> inputs(1);
    inputs[0].path = path;
    inputs[0].takeVideo = true;
    inputs[0].takeAudio = true;
    inputs[0].mayBeCutShort = true;
    // Taken before the copy starts; a packet reaching beyond this size is taken as cut off.
    inputs[0].fileSize = QFileInfo(path).size();
    if (auto copied = copyStreams(std::move(inputs), output.path(), container); !copied)
        return std::unexpected(copied.error());
    // Reading the copy back shows that it opens as media before it takes the original's place, and
    // yields the duration to return.
    auto laidOut = MediaProbe::probe(output.path());
    if (!laidOut)
        return std::unexpected(laidOut.error());
    if (auto replaced = output.replaceDestination(); !replaced)
        return std::unexpected(makeError(MediaErrorCode::writeFailed,
                                         QStringLiteral("“%1” could not be replaced (%2).")
                                             .arg(QFileInfo(path).fileName(), replaced.error())));
    return laidOut->durationSeconds;
}

std::expected<void, MediaError> remuxStreams(const QString& videoInputPath,
                                             const QString& audioInputPath,
                                             const QString& outputPath, ContainerFormat container)
{
    // Needed for its duration, at which the sound is cut so that it does not outlast the picture.
    // Sound shorter than the picture just ends earlier.
    auto video = MediaProbe::probe(videoInputPath);
    if (!video)
        return std::unexpected(video.error());
    // Each input gives one kind of stream only: sound in the first file and pictures in the second
    // are left out.
    std::vector<CopiedInput> inputs(2);
    inputs[0].path = videoInputPath;
    inputs[0].takeVideo = true;
    inputs[1].path = audioInputPath;
    inputs[1].takeAudio = true;
    return copyStreams(std::move(inputs), outputPath, container, video->durationSeconds);
}

} // namespace frambolt
