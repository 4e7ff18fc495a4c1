#pragma once

// RAII owners for FFmpeg objects and small shared helpers. Internal to the media module.

#include "core/planar_picture.h"
#include "media/records/media_error.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libavutil/frame.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <QString>

#include <expected>
#include <memory>

namespace frambolt::detail {

struct InputFormatDeleter {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct OutputFormatDeleter {
    void operator()(AVFormatContext* context) const
    {
        if (!context)
            return;
        if (context->pb && !(context->oformat->flags & AVFMT_NOFILE))
            avio_closep(&context->pb);
        avformat_free_context(context);
    }
};
struct CodecContextDeleter {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameDeleter {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketDeleter {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct SwsDeleter {
    void operator()(SwsContext* context) const { sws_freeContext(context); }
};
struct SwrDeleter {
    void operator()(SwrContext* context) const { swr_free(&context); }
};
struct FilterGraphDeleter {
    void operator()(AVFilterGraph* graph) const { avfilter_graph_free(&graph); }
};

using InputFormatPtr = std::unique_ptr<AVFormatContext, InputFormatDeleter>;
using OutputFormatPtr = std::unique_ptr<AVFormatContext, OutputFormatDeleter>;
using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextDeleter>;
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;
using PacketPtr = std::unique_ptr<AVPacket, PacketDeleter>;
using SwsPtr = std::unique_ptr<SwsContext, SwsDeleter>;
using SwrPtr = std::unique_ptr<SwrContext, SwrDeleter>;
using FilterGraphPtr = std::unique_ptr<AVFilterGraph, FilterGraphDeleter>;

inline FramePtr makeFrame()
{
    return FramePtr(av_frame_alloc());
}
inline PacketPtr makePacket()
{
    return PacketPtr(av_packet_alloc());
}

// Silences FFmpeg's own logging below fatal (once per process): our calls report failures.
void quietFfmpegLog();

// Where FRAMBOLT_CPU lowers the process's vector level (core/cpu_level.h) below this
// processor's, holds FFmpeg's own vector code to it too (av_force_cpu_flags, once per
// process): at avx2 no AVX-512 code, at plain no AVX2, FMA3 or AVX-512 code either, as a
// processor of that level runs. Called before a demuxer, codec or scaler is set up, which pick
// their code then. x264 is left to its own detection: its every path gives the same bytes, so
// holding it back would only slow the export down and show nothing. ScopedCpuLevel overrides in
// tests do not reach FFmpeg.
void holdFfmpegToCpuLevel();

// The scaler's coefficient table (SWS_CS_*) of a colour standard.
int swsCoefficientsOf(ColorStandard standard);

// FFmpeg's text for an error code.
QString describeAvError(int error);

MediaError makeError(MediaErrorCode code, const QString& message);

// How much of a file's stream facts opening reads: all of them (some decoded from the first
// packets), or only what its header declares, which spares a decoder's start for a caller
// that reads the packets and never decodes them.
enum class InputStreamFacts { probed, declared };

// Opens a media file and reads its stream facts. Missing, empty, truncated or non-media
// files give an error with a sentence naming the file.
std::expected<InputFormatPtr, MediaError>
openInput(const QString& path, InputStreamFacts facts = InputStreamFacts::probed);

// Reads the stream facts of an input opened with only its declared ones; an error names the
// file.
std::expected<void, MediaError> probeStreamFacts(AVFormatContext* format, const QString& path);

// Opens a decoder for `stream` (`threads` 0 = automatic): slice threads, and for video frame
// threads too unless `frameThreads` is false (frame threads hold each frame back until several
// packets are in).
std::expected<CodecContextPtr, MediaError> openDecoder(const AVStream* stream, int threads = 0,
                                                       bool frameThreads = true);

// The clockwise rotation in degrees (0, 90, 180 or 270) that the stream's display matrix
// asks for when showing its frames.
int displayRotation(const AVStream* stream);

// Seconds of a stream timestamp; NaN when it is AV_NOPTS_VALUE.
double streamSeconds(int64_t timestamp, AVRational timeBase);

// The container's start offset in seconds (0 when unknown); media times are measured
// from it.
double containerStartSeconds(const AVFormatContext* format);

} // namespace frambolt::detail
