/*
 * Joins media files end to end by copying their compressed packets, without decoding them. The
 * inputs are opened and measured first, then the output gets one stream per track, and each
 * input's packets are shifted to a running cursor that advances by that input's duration. Tracks
 * are matched across inputs by type and position, so the second audio stream of each file lands in
 * the same output stream. The last decode time of each output stream is carried from input to
 * input to keep it rising over the joins.
 */
#include "media/encoder.h"

#include "core/file_claim.h"
#include "media/detail/ffmpeg_handles.h"
#include "media/detail/output_file.h"

extern "C" {
#include <libavutil/mathematics.h>
}

#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <map>
#include <vector>

namespace frambolt {

using namespace detail;

namespace {

// One opened input and its span. The times are seconds on the input's own timeline, which need not
// start at 0; an infinite picture end means that no sound is cut.
struct ConcatenationInput {
    QString fileName;
    InputFormatPtr format;
    double startSeconds = 0;
    double durationSeconds = 0;
    double pictureEndSeconds = INFINITY; // sound from here on is not joined
};

// Position of each input stream among the streams of its type, -1 for other types.
std::vector<int> typePositions(const AVFormatContext* input, bool videoOnly = false)
{
    // Streams video, audio, audio, subtitle give 0, 0, 1, -1, and with `videoOnly` 0, -1, -1, -1.
    std::vector<int> out(input->nb_streams, -1);
    int video = 0;
    int audio = 0;
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        const AVMediaType type = input->streams[i]->codecpar->codec_type;
        if (type == AVMEDIA_TYPE_VIDEO)
            out[i] = video++;
        else if (type == AVMEDIA_TYPE_AUDIO && !videoOnly)
            out[i] = audio++;
    }
    return out;
}

MediaError setupError()
{
    return makeError(MediaErrorCode::encodeFailed,
                     QStringLiteral("The files could not be joined."));
}

} // namespace

namespace {

using Tracks = std::map<std::pair<AVMediaType, int>, AVStream*>;

// The inputs with a picture span or duration, in order; the first that cannot be opened fails.
std::expected<std::vector<ConcatenationInput>, MediaError>
openConcatenationInputs(const QStringList& inputPaths)
{
    std::vector<ConcatenationInput> inputs;
    for (const QString& path : inputPaths) {
        auto input = openInput(path);
        if (!input)
            return std::unexpected(input.error());
        const AVFormatContext* format = input->get();
        // NAN marks an unknown duration: it fails the isfinite() test below unless the video
        // stream supplies a duration of its own.
        double duration =
            format->duration == AV_NOPTS_VALUE ? NAN : double(format->duration) / AV_TIME_BASE;
        double start = containerStartSeconds(format);
        // The picture's own span: sound that runs on past the last picture (a recording's
        // pause, a slow last frame) must neither open a gap before the next input nor
        // lengthen the joined file, so it is left out.
        bool hasPictureSpan = false;
        const int video = av_find_best_stream(input->get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (video >= 0) {
            const AVStream* stream = format->streams[video];
            if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0) {
                duration = double(stream->duration) * av_q2d(stream->time_base);
                hasPictureSpan = true;
            }
            if (stream->start_time != AV_NOPTS_VALUE)
                start = double(stream->start_time) * av_q2d(stream->time_base);
        }
        // An input without a usable duration is skipped, not an error, since the cursor could not
        // be advanced past it. The number of joined inputs can therefore be smaller than the
        // number of paths.
        if (!std::isfinite(duration) || duration <= 0)
            continue;
        // On the input's own timeline, as packet times are compared with it before they are
        // shifted: a start of 0.5 s and a duration of 10 s end at 10.5.
        const double pictureEnd = hasPictureSpan ? start + duration : INFINITY;
        inputs.push_back(
            {QFileInfo(path).fileName(), std::move(*input), start, duration, pictureEnd});
    }
    return inputs;
}

// The output streams, created in the order the inputs first show them; false when one cannot
// be made.
bool createOutputStreams(AVFormatContext* output, const std::vector<ConcatenationInput>& inputs,
                         bool videoOnly, Tracks& tracks)
{
    // The first input that has a track sets its codec parameters, time base and metadata. Packets
    // of later inputs go out under those same parameters, so their tracks need to be encoded
    // alike.
    for (const ConcatenationInput& input : inputs) {
        const auto positions = typePositions(input.format.get(), videoOnly);
        for (unsigned i = 0; i < input.format->nb_streams; ++i) {
            if (positions[i] < 0)
                continue;
            const AVStream* in = input.format->streams[i];
            const auto key = std::make_pair(in->codecpar->codec_type, positions[i]);
            if (tracks.contains(key))
                continue;
            // The stream belongs to the output context, so the pointers in `tracks` are valid only
            // as long as that context lives.
            AVStream* out = avformat_new_stream(output, nullptr);
            if (!out || avcodec_parameters_copy(out->codecpar, in->codecpar) < 0)
                return false;
            setContainerCodecTag(*out->codecpar);
            out->time_base = in->time_base;
            // Track names ("System Audio", "Microphone") and the like stay with their track.
            av_dict_copy(&out->metadata, in->metadata, 0);
            tracks.emplace(key, out);
        }
    }
    return true;
}

// Copies one input's packets to the output, shifted to start at `cursor` seconds; decode times
// rise strictly across the joins (`lastDts`, per output stream).
std::expected<void, MediaError> copyInputPackets(ConcatenationInput& input, AVFormatContext* output,
                                                 const Tracks& tracks, bool videoOnly,
                                                 double cursor,
                                                 std::map<int, std::int64_t>& lastDts,
                                                 const QString& outputPath)
{
    PacketPtr packet = makePacket();
    const auto positions = typePositions(input.format.get(), videoOnly);
    while (true) {
        const int result = av_read_frame(input.format.get(), packet.get());
        if (result == AVERROR_EOF)
            return {};
        if (result < 0)
            return std::unexpected(makeError(MediaErrorCode::decodeFailed,
                                             QStringLiteral("Reading “%1” failed (%2).")
                                                 .arg(input.fileName, describeAvError(result))));
        const int index = packet->stream_index;
        if (index < 0 || unsigned(index) >= input.format->nb_streams || positions[index] < 0) {
            av_packet_unref(packet.get());
            continue;
        }
        const AVStream* in = input.format->streams[index];
        // Tested in the input's time base, before the rescale below. A packet that begins before
        // the picture's end is kept whole, so sound may run past it by part of a packet.
        if (in->codecpar->codec_type == AVMEDIA_TYPE_AUDIO && packet->pts != AV_NOPTS_VALUE &&
            double(packet->pts) * av_q2d(in->time_base) >= input.pictureEndSeconds) {
            av_packet_unref(packet.get());
            continue;
        }
        // at() relies on createOutputStreams() having gone through the same inputs with the same
        // `videoOnly`.
        AVStream* out = tracks.at({in->codecpar->codec_type, positions[index]});
        // The shift in output ticks: with the cursor at 10 s, an input starting at 0.5 s and a
        // time base of 1/90000, it is 9.5 × 90000 = 855000. The output's time base is read here,
        // not earlier, because a muxer may change it when the header is written.
        const std::int64_t offset =
            std::llround((cursor - input.startSeconds) * out->time_base.den / out->time_base.num);
        av_packet_rescale_ts(packet.get(), in->time_base, out->time_base);
        if (packet->pts != AV_NOPTS_VALUE)
            packet->pts += offset;
        if (packet->dts != AV_NOPTS_VALUE) {
            packet->dts += offset;
            // The first packet of an output stream only records its decode time; later ones, also
            // those of the next input, are held against it.
            auto [last, fresh] = lastDts.try_emplace(out->index, packet->dts);
            if (!fresh) {
                // Muxers refuse decode times that do not rise. After 1000, a packet at 998 is
                // moved by 3 to 1001; a presentation time of 999 is raised to 1001 with it, as a
                // picture cannot be shown before it is decoded, while one of 1200 stays.
                if (packet->dts <= last->second) {
                    const std::int64_t shift = last->second + 1 - packet->dts;
                    packet->dts += shift;
                    if (packet->pts != AV_NOPTS_VALUE && packet->pts < packet->dts)
                        packet->pts = packet->dts;
                }
                last->second = packet->dts;
            }
        }
        packet->stream_index = out->index;
        // The byte position was that of the input file and means nothing in the output.
        packet->pos = -1;
        // This call takes over the packet's data and leaves the packet blank, so it can be read
        // into again without an unref.
        if (const int written = av_interleaved_write_frame(output, packet.get()); written < 0)
            return std::unexpected(writeError(outputPath, written));
    }
}

} // namespace

// Returns how many inputs were joined. With none left to join it returns 0 before an output is set
// up.
std::expected<int, MediaError> concatenateStreams(const QStringList& inputPaths,
                                                  const QString& outputPath,
                                                  ContainerFormat container,
                                                  ConcatenatedStreams streams)
{
    const bool videoOnly = streams == ConcatenatedStreams::videoOnly;
    auto opened = openConcatenationInputs(inputPaths);
    if (!opened)
        return std::unexpected(opened.error());
    std::vector<ConcatenationInput>& inputs = *opened;
    if (inputs.empty())
        return 0;

    AVFormatContext* rawOutput = nullptr;
    avformat_alloc_output_context2(&rawOutput, nullptr, muxerName(container), nullptr);
    if (!rawOutput)
        return std::unexpected(setupError());
    OutputFormatPtr output(rawOutput);
    Tracks tracks;
    if (!createOutputStreams(output.get(), inputs, videoOnly, tracks))
        return std::unexpected(setupError());

    // For failures from openOutputFile() on. The output context is released first, so the work
    // file is no longer in use by it when it is discarded.
    auto failWith = [&](MediaError error) -> std::expected<int, MediaError> {
        output.reset();
        discardWorkFile(outputPath);
        return std::unexpected(std::move(error));
    };
    if (auto file = openOutputFile(output.get(), outputPath, container); !file)
        return failWith(file.error());

    std::map<int, std::int64_t> lastDts;
    double cursor = 0;
    for (ConcatenationInput& input : inputs) {
        if (auto copied = copyInputPackets(input, output.get(), tracks, videoOnly, cursor, lastDts,
                                           outputPath);
            !copied)
            return failWith(copied.error());
        // Advances by the measured duration, not by the last packet written: inputs of 10 s and 5
        // s put the third at 15 s even if their sound ran longer.
        cursor += input.durationSeconds;
    }
    // Writing the trailer also flushes packets still held back for interleaving, so it has to
    // follow the last input.
    if (const int result = av_write_trailer(output.get()); result < 0)
        return failWith(writeError(outputPath, result));
    return int(inputs.size());
}

} // namespace frambolt
