/*
 * Pushes interleaved float samples through an FFmpeg graph of source, atempo and sink. create
 * builds and configures the graph, and process copies each block into a frame stamped with the
 * running sample count, sends it in and collects whatever is ready. Because atempo holds samples
 * back, a call may append less than its input suggests, or nothing. The held samples come out only
 * with endOfInput, after which the object yields no more.
 */
#include "media/detail/audio_tempo.h"

#include "media/detail/ffmpeg_handles.h"

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <cstring>

namespace frambolt::detail {

namespace {

MediaError tempoError(int result)
{
    return makeError(
        MediaErrorCode::decodeFailed,
        QStringLiteral("The audio speed could not be changed (%1).").arg(describeAvError(result)));
}

} // namespace

struct AudioTempo::State {
    FilterGraphPtr graph;
    // The graph owns both filter contexts; these pointers are valid only while it lives.
    AVFilterContext* source = nullptr;
    AVFilterContext* sink = nullptr;
    FramePtr input;
    FramePtr output;
    int sampleRate = 48000;
    int channels = 2;
    int64_t fed = 0; // frames fed so far: the pts of the next input frame
    bool flushed = false;
};

AudioTempo::AudioTempo(std::unique_ptr<State> state) : m_state(std::move(state)) {}
// Defined here because unique_ptr needs the complete State to delete it.
AudioTempo::~AudioTempo() = default;

std::expected<std::unique_ptr<AudioTempo>, MediaError>
AudioTempo::create(double rate, int sampleRate, int channels)
{
    // Written as a negated range test so that NaN, for which both comparisons are false, is
    // refused too.
    if (!(rate >= 0.5 && rate <= 100) || sampleRate <= 0 || channels < 1)
        return std::unexpected(makeError(MediaErrorCode::invalidArgument,
                                         QStringLiteral("The audio speed is not valid.")));
    auto state = std::make_unique<State>();
    state->sampleRate = sampleRate;
    state->channels = channels;
    state->graph.reset(avfilter_graph_alloc());
    if (!state->graph)
        return std::unexpected(tempoError(AVERROR(ENOMEM)));
    state->graph->nb_threads = 1;

    AVChannelLayout layout;
    // The source filter takes its layout as text, so the default layout for the count is turned
    // into a name: 2 channels give "stereo".
    av_channel_layout_default(&layout, channels);
    char layoutName[64] = {};
    av_channel_layout_describe(&layout, layoutName, sizeof layoutName);
    av_channel_layout_uninit(&layout);
    // A time base of one over the sample rate makes timestamps count samples: at 48000, a pts of
    // 48000 is one second.
    const QByteArray sourceArgs = QStringLiteral("sample_rate=%1:sample_fmt=flt:channel_layout=%2:"
                                                 "time_base=1/%1")
                                      .arg(sampleRate)
                                      .arg(QString::fromLatin1(layoutName))
                                      .toLatin1();
    int result = avfilter_graph_create_filter(&state->source, avfilter_get_by_name("abuffer"), "in",
                                              sourceArgs.constData(), nullptr, state->graph.get());
    if (result < 0)
        return std::unexpected(tempoError(result));
    result = avfilter_graph_create_filter(&state->sink, avfilter_get_by_name("abuffersink"), "out",
                                          nullptr, nullptr, state->graph.get());
    if (result < 0)
        return std::unexpected(tempoError(result));
    const AVSampleFormat formats[] = {AV_SAMPLE_FMT_FLT, AV_SAMPLE_FMT_NONE};
    // Holds the sink to packed floats. Otherwise the graph could settle on another format, while
    // process reads plane 0 as interleaved floats. It must be set before the graph is configured.
    av_opt_set_int_list(state->sink, "sample_fmts", formats, AV_SAMPLE_FMT_NONE,
                        AV_OPT_SEARCH_CHILDREN);
    AVFilterContext* tempo = nullptr;
    // arg formats with a decimal point whatever the locale, as the filter's parser needs: 1.5
    // becomes "tempo=1.500000".
    const QByteArray tempoArgs = QStringLiteral("tempo=%1").arg(rate, 0, 'f', 6).toLatin1();
    result = avfilter_graph_create_filter(&tempo, avfilter_get_by_name("atempo"), "tempo",
                                          tempoArgs.constData(), nullptr, state->graph.get());
    if (result < 0)
        return std::unexpected(tempoError(result));
    // The links must exist before avfilter_graph_config, which checks them and negotiates the
    // formats.
    if ((result = avfilter_link(state->source, 0, tempo, 0)) < 0 ||
        (result = avfilter_link(tempo, 0, state->sink, 0)) < 0 ||
        (result = avfilter_graph_config(state->graph.get(), nullptr)) < 0)
        return std::unexpected(tempoError(result));
    state->input = makeFrame();
    state->output = makeFrame();
    return std::unique_ptr<AudioTempo>(new AudioTempo(std::move(state)));
}

std::expected<void, MediaError> AudioTempo::process(const float* interleaved, int64_t frameCount,
                                                    std::vector<float>& output, bool endOfInput)
{
    State& s = *m_state;
    // Calls after the end succeed and append nothing, since a closed source accepts no more
    // frames.
    if (s.flushed)
        return {};
    if (frameCount > 0) {
        AVFrame* frame = s.input.get();
        // Clears whatever an earlier call left, for instance after a failure; the fields below are
        // then set anew, as av_frame_get_buffer computes the buffer size from them.
        av_frame_unref(frame);
        frame->format = AV_SAMPLE_FMT_FLT;
        frame->sample_rate = s.sampleRate;
        av_channel_layout_default(&frame->ch_layout, s.channels);
        frame->nb_samples = int(frameCount);
        frame->pts = s.fed;
        if (int result = av_frame_get_buffer(frame, 0); result < 0)
            return std::unexpected(tempoError(result));
        // Packed samples share one plane: 1024 stereo frames are 1024 × 2 × 4 = 8192 bytes.
        std::memcpy(frame->data[0], interleaved, size_t(frameCount) * s.channels * sizeof(float));
        s.fed += frameCount;
        if (int result = av_buffersrc_add_frame(s.source, frame); result < 0)
            return std::unexpected(tempoError(result));
    }
    // The last samples and the end may come in one call; the samples are queued first, so they are
    // part of the flush.
    if (endOfInput) {
        s.flushed = true;
        if (int result = av_buffersrc_add_frame(s.source, nullptr); result < 0)
            return std::unexpected(tempoError(result));
    }
    while (true) {
        const int result = av_buffersink_get_frame(s.sink, s.output.get());
        // EAGAIN means the filter wants more input and EOF that it is drained; both end the call
        // normally.
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF)
            return {};
        if (result < 0)
            return std::unexpected(tempoError(result));
        const auto* samples = reinterpret_cast<const float*>(s.output->data[0]);
        // nb_samples counts per channel, so 512 stereo frames append 1024 floats. Earlier content
        // of `output` stays, even when a later step fails.
        output.insert(output.end(), samples, samples + size_t(s.output->nb_samples) * s.channels);
        av_frame_unref(s.output.get());
    }
}

} // namespace frambolt::detail
