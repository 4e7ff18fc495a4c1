/*
 * Opens a movie, picks its best video stream and reads the file's packets once, keeping just the
 * presentation stamps of that stream. The picture's end and the shortest gap between frames are
 * worked out from those stamps after the last packet. An error on the way returns at once, so
 * partial statistics never come out. The note function opens nothing itself and compares the
 * finished numbers.
 */
#include "media/video_packet_statistics.h"

#include "core/clock_text.h"
#include "media/detail/ffmpeg_handles.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace frambolt {

using namespace detail;

std::expected<VideoPacketStatistics, MediaError> videoPacketStatistics(const QString& path)
{
    // Packets are counted, never decoded: a movie's header declares its rate and duration,
    // and the facts decoded from its first packets are read only where it does not.
    auto input = openInput(path, InputStreamFacts::declared);
    if (!input)
        return std::unexpected(input.error());
    AVFormatContext* format = input->get();
    int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index < 0 || format->duration == AV_NOPTS_VALUE ||
        format->streams[index]->avg_frame_rate.num <= 0) {
        if (auto probed = probeStreamFacts(format, path); !probed)
            return std::unexpected(probed.error());
        // Probing may have changed what is known of the streams, so the index found before it is
        // not reused.
        index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    }
    if (index < 0)
        return std::unexpected(
            makeError(MediaErrorCode::noVideo,
                      QStringLiteral("“%1” has no video stream.").arg(QFileInfo(path).fileName())));
    const AVStream* stream = format->streams[index];

    VideoPacketStatistics statistics;
    const AVRational rate =
        stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
    statistics.nominalFrameRate = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0;
    statistics.durationSeconds = format->duration != AV_NOPTS_VALUE
                                     ? double(format->duration) / AV_TIME_BASE
                                     : std::numeric_limits<double>::quiet_NaN();

    std::vector<int64_t> stamps;
    PacketPtr packet = makePacket();
    while (true) {
        const int result = av_read_frame(format, packet.get());
        if (result == AVERROR_EOF)
            break;
        if (result < 0)
            return std::unexpected(
                makeError(MediaErrorCode::notMedia,
                          QStringLiteral("“%1” could not be read to the end (%2).")
                              .arg(QFileInfo(path).fileName(), describeAvError(result))));
        if (packet->stream_index == index) {
            ++statistics.packetCount;
            // A packet without a presentation time is counted but leaves no stamp, so packetCount
            // can exceed the number of stamps.
            if (packet->pts != AV_NOPTS_VALUE)
                stamps.push_back(packet->pts);
        }
        av_packet_unref(packet.get());
    }
    // Packets come in decoding order, so reordered frames may arrive as 0, 3, 1, 2; both the last
    // stamp and the gaps below need them ascending.
    std::ranges::sort(stamps);
    if (!stamps.empty()) {
        const int64_t start =
            stream->start_time != AV_NOPTS_VALUE ? stream->start_time : stamps.front();
        const double frame = statistics.nominalFrameRate > 0 ? 1 / statistics.nominalFrameRate : 0;
        // The last stamp says when the last frame starts, so one nominal frame is added: at 30 fps
        // and a time base of 1/600, stamp 580 from start 0 ends at 580/600 + 1/30 = 1 second. An
        // unknown rate adds nothing.
        statistics.packetsEndSeconds =
            std::max((stamps.back() - start) * av_q2d(stream->time_base) + frame, 0.0);
    }
    int64_t shortest = 0;
    for (std::size_t i = 1; i < stamps.size(); ++i) {
        const int64_t gap = stamps[i] - stamps[i - 1];
        // Zero in shortest means no gap yet, and equal stamps are passed over: 0, 20, 20, 60 gives
        // 20.
        if (gap > 0 && (shortest == 0 || gap < shortest))
            shortest = gap;
    }
    statistics.minFrameDuration = shortest > 0 ? shortest * av_q2d(stream->time_base) : 0;
    return statistics;
}

std::optional<QString> shortenedMovieNote(const QString& fileName,
                                          const VideoPacketStatistics& statistics)
{
    const double promised = statistics.durationSeconds;
    const double plays = statistics.packetsEndSeconds;
    // A NaN duration stops here. The slack is 1 second up to a 20 second movie and 5 % beyond: a
    // 24 second header tolerates 1.2 seconds missing.
    if (!std::isfinite(promised) || promised <= 0 ||
        promised - plays <= std::max(1.0, promised * 0.05))
        return std::nullopt;
    return QStringLiteral("%1 holds only %2 of picture of the %3 its header gives.")
        .arg(fileName, formattedTime(plays), formattedTime(promised));
}

} // namespace frambolt
