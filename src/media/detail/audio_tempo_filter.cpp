/*
 * Changes the speed of float samples held in byte arrays, using a chain of atempo stages parsed
 * from text. The constructor builds the graph and drops it if a step fails; isValid then returns
 * false and process hands its input back unchanged. With a graph, process stamps and sends a block
 * and returns what has come out, while flush closes the input and returns the rest. After that
 * flush both give empty arrays.
 */
#include "media/detail/audio_tempo_filter.h"

#include "media/detail/ffmpeg_handles.h"

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <cstring>
#include <string>
#include <tuple>

namespace frambolt::detail {

namespace {

// atempo takes 0.5 … 100 per stage in FFmpeg 5.1; stages of at most 2 keep its quality.
std::string tempoChain(double tempo)
{
    std::string chain;
    double left = tempo;
    // The stages multiply: tempo 5 is halved to 2.5 and 1.25, giving
    // "atempo=2.0,atempo=2.0,atempo=1.250000". Exactly 2 needs a single stage, and slower tempos
    // are not split.
    while (left > 2.0) {
        chain += "atempo=2.0,";
        left /= 2.0;
    }
    chain += "atempo=" + std::to_string(left);
    return chain;
}

} // namespace

struct AudioTempoFilter::State {
    FilterGraphPtr graph;
    AVFilterContext* source = nullptr;
    AVFilterContext* sink = nullptr;
    int sampleRate = 48000;
    int channels = 2;
    int64_t nextPts = 0;
    bool flushed = false;

    // Collects output until the sink has none. Waiting for input, end of stream and errors all end
    // the loop alike, and what was gathered is returned.
    QByteArray drain()
    {
        QByteArray out;
        FramePtr frame = makeFrame();
        while (av_buffersink_get_frame(sink, frame.get()) >= 0) {
            // Four bytes per float: 256 stereo frames are 256 × 2 × 4 = 2048 bytes.
            const qsizetype bytes = qsizetype(frame->nb_samples) * channels * 4;
            out.append(reinterpret_cast<const char*>(frame->data[0]), bytes);
            av_frame_unref(frame.get());
        }
        return out;
    }
};

AudioTempoFilter::AudioTempoFilter(double tempo, int sampleRate, int channels)
    : m_state(std::make_unique<State>())
{
    State& s = *m_state;
    s.sampleRate = sampleRate;
    s.channels = channels;
    s.graph.reset(avfilter_graph_alloc());
    if (!s.graph)
        return;
    AVChannelLayout layout;
    av_channel_layout_default(&layout, channels);
    char layoutName[64] = {};
    av_channel_layout_describe(&layout, layoutName, sizeof layoutName);
    av_channel_layout_uninit(&layout);
    const std::string sourceArgs = "sample_rate=" + std::to_string(sampleRate) +
                                   ":sample_fmt=flt:channel_layout=" + layoutName +
                                   ":time_base=1/" + std::to_string(sampleRate);
    if (avfilter_graph_create_filter(&s.source, avfilter_get_by_name("abuffer"), "in",
                                     sourceArgs.c_str(), nullptr, s.graph.get()) < 0 ||
        avfilter_graph_create_filter(&s.sink, avfilter_get_by_name("abuffersink"), "out", nullptr,
                                     nullptr, s.graph.get()) < 0) {
        // Freeing the graph also frees its filters, leaving source and sink dangling; the other
        // methods therefore test the graph before using them.
        s.graph.reset();
        return;
    }
    const AVSampleFormat formats[] = {AV_SAMPLE_FMT_FLT, AV_SAMPLE_FMT_NONE};
    // drain reads plane 0 only, which holds all channels just when the format is packed.
    av_opt_set_int_list(s.sink, "sample_fmts", formats, AV_SAMPLE_FMT_NONE, AV_OPT_SEARCH_CHILDREN);
    AVFilterInOut* outputs = avfilter_inout_alloc();
    AVFilterInOut* inputs = avfilter_inout_alloc();
    // The names are seen from outside the chain: the source's open output feeds the chain's input,
    // labelled "in", and the sink's open input takes its "out". The lists free their names, hence
    // the av_strdup copies.
    outputs->name = av_strdup("in");
    outputs->filter_ctx = s.source;
    inputs->name = av_strdup("out");
    inputs->filter_ctx = s.sink;
    const std::string chain = tempoChain(tempo);
    const bool parsed =
        avfilter_graph_parse_ptr(s.graph.get(), chain.c_str(), &inputs, &outputs, nullptr) >= 0;
    // Parsing updates both pointers to the ends still unlinked, so they are freed whether or not
    // it succeeded.
    avfilter_inout_free(&inputs);
    avfilter_inout_free(&outputs);
    if (!parsed || avfilter_graph_config(s.graph.get(), nullptr) < 0)
        s.graph.reset();
}

AudioTempoFilter::~AudioTempoFilter() = default;

bool AudioTempoFilter::isValid() const
{
    return m_state->graph != nullptr;
}

QByteArray AudioTempoFilter::process(const QByteArray& interleavedFloat)
{
    State& s = *m_state;
    if (!s.graph)
        return interleavedFloat;
    if (s.flushed || interleavedFloat.isEmpty())
        return {};
    // Counts whole frames; trailing bytes are left out: 20 stereo bytes hold 2 frames of 8 bytes.
    const int samples = int(interleavedFloat.size() / (s.channels * 4));
    FramePtr frame = makeFrame();
    frame->format = AV_SAMPLE_FMT_FLT;
    frame->sample_rate = s.sampleRate;
    av_channel_layout_default(&frame->ch_layout, s.channels);
    frame->nb_samples = samples;
    // Each block starts where the previous one ended, so the filter sees continuous time: after
    // 1024 samples the next pts is 1024.
    frame->pts = s.nextPts;
    s.nextPts += samples;
    if (av_frame_get_buffer(frame.get(), 0) < 0)
        return {};
    std::memcpy(frame->data[0], interleavedFloat.constData(), size_t(samples) * s.channels * 4);
    if (av_buffersrc_add_frame(s.source, frame.get()) < 0)
        return {};
    return s.drain();
}

QByteArray AudioTempoFilter::flush()
{
    State& s = *m_state;
    if (!s.graph || s.flushed)
        return {};
    // Set before the end is sent, so a second flush returns nothing even if the graph refused the
    // first.
    s.flushed = true;
    // An end of input the graph refuses leaves its last samples kept back; what it has given
    // out is returned all the same.
    std::ignore = av_buffersrc_add_frame(s.source, nullptr);
    return s.drain();
}

} // namespace frambolt::detail
