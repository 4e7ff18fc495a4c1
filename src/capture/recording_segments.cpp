/*
 * Joins the parts of a paused recording into one movie by copying packets, without encoding again,
 * and chooses free names for the parts and the merged file. All segments are opened and measured
 * first, because the output's streams must be known before its header is written. Packets then
 * follow segment by segment, their times moved to a cursor that grows by each segment's length.
 * The result is built under a name of its own and takes the final path only once complete, so a
 * failure before that leaves the segments as they were.
 */
#include "capture/recording_segments.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libavutil/mathematics.h>
}

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace frambolt {
namespace {

struct InputDeleter {
    void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
// Freeing an output context does not close its file, so the file is closed first. Before avio_open
// has succeeded there is none to close.
struct OutputDeleter {
    void operator()(AVFormatContext* c) const
    {
        if (!c)
            return;
        if (c->pb)
            avio_closep(&c->pb);
        avformat_free_context(c);
    }
};
struct PacketDeleter {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
using InputPtr = std::unique_ptr<AVFormatContext, InputDeleter>;
using OutputPtr = std::unique_ptr<AVFormatContext, OutputDeleter>;

QString avText(int error)
{
    char buffer[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, buffer, sizeof buffer);
    return QString::fromUtf8(buffer);
}

ScreenCaptureServiceError fail(const QString& text) { return ScreenCaptureServiceError::failed(text); }

// The start is where the file's own timestamps begin, which need not be 0; it is subtracted when
// packets are moved to the cursor.
struct Segment {
    QString path;
    InputPtr input;
    double startSeconds = 0;
    double durationSeconds = 0;
};

// Position of each input stream among the streams of its type, -1 for other types.
std::vector<int> typePositions(const AVFormatContext* input)
{
    // Streams of video, audio, data, audio give 0, 0, -1, 1. With the type this makes a key that
    // matches tracks between segments even when their stream order differs.
    std::vector<int> out(input->nb_streams, -1);
    int video = 0;
    int audio = 0;
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        const AVMediaType type = input->streams[i]->codecpar->codec_type;
        if (type == AVMEDIA_TYPE_VIDEO)
            out[i] = video++;
        else if (type == AVMEDIA_TYPE_AUDIO)
            out[i] = audio++;
    }
    return out;
}

// Tries "take-merged.mp4", then "take-merged-2.mp4", "take-merged-3.mp4" and so on. The name is
// only checked, not reserved, so asking twice before creating the file gives the same path.
QString freePath(const QString& folder, const QString& stem, const QString& middle,
                 const QString& ext)
{
    const QDir dir(folder);
    QString candidate = dir.filePath(stem + middle + QLatin1Char('.') + ext);
    for (int k = 2; QFileInfo::exists(candidate); ++k)
        candidate = dir.filePath(stem + middle + QLatin1Char('-') + QString::number(k) +
                                 QLatin1Char('.') + ext);
    return candidate;
}

} // namespace

// Inner dots stay in the stem: "a.b.mp4" with index 2 becomes "a.b-part-2.mp4".
QString recordingSegmentPath(const QString& finalPath, int segmentIndex, const QString& folder)
{
    const QFileInfo info(finalPath);
    return freePath(folder, info.completeBaseName(),
                    QStringLiteral("-part-") + QString::number(segmentIndex), info.suffix());
}

// Stays in the final file's folder because the closing rename works only within one file system.
QString uniqueMergedRecordingPath(const QString& finalPath)
{
    const QFileInfo info(finalPath);
    return freePath(info.absolutePath(), info.completeBaseName(), QStringLiteral("-merged"),
                    info.suffix());
}

// Segments play in the order given and must be encoded alike, since their packets are copied
// unchanged. On success the final path is replaced and the other segment files are deleted.
std::expected<QString, ScreenCaptureServiceError>
concatenateRecordingSegments(const QStringList& segmentPaths, const QString& finalPath,
                             VideoExportFormat fileType)
{
    // The level holds for the whole process, so other users of the library log less too.
    av_log_set_level(AV_LOG_ERROR); // failures are reported through the result
    std::vector<Segment> segments;
    for (const QString& path : segmentPaths) {
        // A failed open frees the context itself, so ownership is taken only after success.
        AVFormatContext* raw = nullptr;
        const QByteArray name = QFile::encodeName(path);
        if (int r = avformat_open_input(&raw, name.constData(), nullptr, nullptr); r < 0)
            return std::unexpected(fail(QStringLiteral("Could not open recording segment %1: %2")
                                            .arg(QFileInfo(path).fileName(), avText(r))));
        InputPtr input(raw);
        if (int r = avformat_find_stream_info(input.get(), nullptr); r < 0)
            return std::unexpected(fail(QStringLiteral("Could not read recording segment %1: %2")
                                            .arg(QFileInfo(path).fileName(), avText(r))));
        // An unknown length becomes NAN, which the finite check below skips along with empty
        // segments. Without a length the cursor could not move on.
        const double duration =
            input->duration == AV_NOPTS_VALUE ? NAN : double(input->duration) / AV_TIME_BASE;
        if (!std::isfinite(duration) || duration <= 0)
            continue;
        const double start =
            input->start_time == AV_NOPTS_VALUE ? 0 : double(input->start_time) / AV_TIME_BASE;
        segments.push_back({path, std::move(input), start, duration});
    }
    if (segments.empty())
        return std::unexpected(
            fail(QStringLiteral("Paused screen recording did not contain any media segments.")));

    const QString mergedPath = uniqueMergedRecordingPath(finalPath);
    const QByteArray mergedName = QFile::encodeName(mergedPath);
    const char* muxer = fileType == VideoExportFormat::mov ? "mov" : "mp4";
    AVFormatContext* rawOut = nullptr;
    if (avformat_alloc_output_context2(&rawOut, nullptr, muxer, mergedName.constData()) < 0)
        return std::unexpected(
            fail(QStringLiteral("Paused screen recording segments could not be merged.")));
    OutputPtr output(rawOut);

    // Output streams, created in the order the segments first show them.
    std::map<std::pair<AVMediaType, int>, AVStream*> tracks;
    // Every segment is searched, so a track that first appears in a later one still gets its
    // stream before the header. Its codec parameters come from the first segment that has it.
    for (const Segment& segment : segments) {
        const auto positions = typePositions(segment.input.get());
        for (unsigned i = 0; i < segment.input->nb_streams; ++i) {
            if (positions[i] < 0)
                continue;
            const AVStream* in = segment.input->streams[i];
            const auto key = std::make_pair(in->codecpar->codec_type, positions[i]);
            if (tracks.contains(key))
                continue;
            AVStream* out = avformat_new_stream(output.get(), nullptr);
            if (!out || avcodec_parameters_copy(out->codecpar, in->codecpar) < 0) {
                const char* typeName =
                    key.first == AVMEDIA_TYPE_VIDEO ? "video" : "audio";
                return std::unexpected(fail(QStringLiteral("Could not prepare %1 track for paused recording.")
                                                .arg(QLatin1String(typeName))));
            }
            // The tag of the source container may not suit the muxer; 0 lets it choose. HEVC is
            // set to hvc1 because some players accept it in MP4 only under that tag.
            out->codecpar->codec_tag = 0;
            if (out->codecpar->codec_id == AV_CODEC_ID_HEVC)
                out->codecpar->codec_tag = MKTAG('h', 'v', 'c', '1');
            // Only a wish: writing the header may change the time base, so the packet loop reads
            // it from the stream again.
            out->time_base = in->time_base;
            // Track names ("System Audio", "Microphone") and the like stay with their track.
            av_dict_copy(&out->metadata, in->metadata, 0);
            tracks.emplace(key, out);
        }
    }

    // Closes the output before deleting the partial file. Earlier failures return directly, as
    // nothing is on disk yet.
    auto cleanup = [&](const QString& text) {
        output.reset();
        QFile::remove(mergedPath);
        return std::unexpected(fail(text));
    };

    if (int r = avio_open(&output->pb, mergedName.constData(), AVIO_FLAG_WRITE); r < 0)
        return cleanup(QStringLiteral("Could not write the merged recording: %1").arg(avText(r)));
    AVDictionary* options = nullptr;
    // Moves the index to the front of the file when the trailer is written, so playback can begin
    // before the whole file is loaded.
    av_dict_set(&options, "movflags", "+faststart", 0);
    const int header = avformat_write_header(output.get(), &options);
    av_dict_free(&options);
    if (header < 0)
        return cleanup(QStringLiteral("Paused screen recording segments could not be merged."));

    std::unique_ptr<AVPacket, PacketDeleter> packet(av_packet_alloc());
    // Kept across segments, so the order of times is also enforced at the joins.
    std::map<int, std::int64_t> lastDts; // per output stream
    double cursor = 0;
    for (Segment& segment : segments) {
        const auto positions = typePositions(segment.input.get());
        while (true) {
            const int r = av_read_frame(segment.input.get(), packet.get());
            if (r == AVERROR_EOF)
                break;
            if (r < 0)
                return cleanup(QStringLiteral("Could not read recording segment %1: %2")
                                   .arg(QFileInfo(segment.path).fileName(), avText(r)));
            const int index = packet->stream_index;
            // Same choice of streams as when the tracks were made, so the lookup below finds its
            // key.
            if (index < 0 || unsigned(index) >= segment.input->nb_streams || positions[index] < 0) {
                av_packet_unref(packet.get());
                continue;
            }
            const AVStream* in = segment.input->streams[index];
            AVStream* out = tracks.at({in->codecpar->codec_type, positions[index]});
            // In the output's units: with the cursor at 10 s, a segment starting at 0.5 s and a
            // time base of 1/90000, the offset is 855000.
            const std::int64_t offset =
                std::llround((cursor - segment.startSeconds) * out->time_base.den /
                             out->time_base.num);
            av_packet_rescale_ts(packet.get(), in->time_base, out->time_base);
            if (packet->pts != AV_NOPTS_VALUE)
                packet->pts += offset;
            if (packet->dts != AV_NOPTS_VALUE) {
                packet->dts += offset;
                // The muxer refuses decode times that do not rise within a stream, and rounding or
                // overlap at a join can produce them.
                auto [it, fresh] = lastDts.try_emplace(out->index, packet->dts);
                if (!fresh) {
                    if (packet->dts <= it->second) {
                        // After 1000, a packet at 998 is shifted by 3 to 1001. A display time of
                        // 1000 then rises to 1001 as well, since a frame cannot be shown before it
                        // is decoded; one of 1005 stays.
                        const std::int64_t shift = it->second + 1 - packet->dts;
                        packet->dts += shift;
                        if (packet->pts != AV_NOPTS_VALUE && packet->pts < packet->dts)
                            packet->pts = packet->dts;
                    }
                    it->second = packet->dts;
                }
            }
            packet->stream_index = out->index;
            // The byte position belonged to the source file and means nothing in the output.
            packet->pos = -1;
            // Takes over the packet's data and leaves the packet blank, so it can be reused
            // without an unref.
            if (int w = av_interleaved_write_frame(output.get(), packet.get()); w < 0)
                return cleanup(
                    QStringLiteral("Could not write the merged recording: %1").arg(avText(w)));
        }
        // All tracks advance by the file's full length, so a track that ended early does not slide
        // ahead of the others in the next segment.
        cursor += segment.durationSeconds;
    }
    if (int r = av_write_trailer(output.get()); r < 0)
        return cleanup(QStringLiteral("Could not write the merged recording: %1").arg(avText(r)));
    // Closes the file, which must be complete on disk before the rename.
    output.reset();

    // Put the merged movie in place first (rename replaces the first segment atomically),
    // then delete the remaining segments.
    if (std::rename(mergedName.constData(), QFile::encodeName(finalPath).constData()) != 0) {
        // The segments are still untouched here, so only the merged copy is dropped.
        QFile::remove(mergedPath);
        return std::unexpected(
            fail(QStringLiteral("The merged recording could not be moved to %1.")
                     .arg(QFileInfo(finalPath).fileName())));
    }
    const QString finalAbsolute = QFileInfo(finalPath).absoluteFilePath();
    for (const QString& path : segmentPaths) {
        // The final path may itself be one of the segments and now holds the merged movie, so it
        // must be kept. Absolute paths are compared so that a relative spelling still matches.
        if (QFileInfo(path).absoluteFilePath() != finalAbsolute)
            QFile::remove(path);
    }
    return finalPath;
}

} // namespace frambolt
