/*
 * Picks a file's video stream and delivers its packets, with seeking that falls back to the file's
 * start. open settles the stream and the constructor converts the container's start into that
 * stream's units, which nearKeyFrame compares against. A seek moves the input that read continues
 * from, so a decoder fed by it has to be flushed after each seek.
 */
#include "media/detail/frame_demuxer.h"

#include <QFileInfo>

namespace frambolt::detail {

std::expected<FrameDemuxer, MediaError> FrameDemuxer::open(InputFormatPtr format,
                                                           const QString& path)
{
    const int index = av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index < 0)
        return std::unexpected(
            makeError(MediaErrorCode::noVideo,
                      QStringLiteral("“%1” has no video.").arg(QFileInfo(path).fileName())));
    // Lets the demuxer drop the other streams' packets early; read still checks the index of what
    // arrives.
    for (unsigned i = 0; i < format->nb_streams; ++i)
        if (int(i) != index)
            format->streams[i]->discard = AVDISCARD_ALL;
    // The stream belongs to the context, and moving the owner below moves only a pointer, so this
    // address stays valid.
    AVStream* stream = format->streams[index];
    return FrameDemuxer(std::move(format), stream, path);
}

FrameDemuxer::FrameDemuxer(InputFormatPtr format, AVStream* stream, const QString& path)
    : m_format(std::move(format)), m_stream(stream), m_path(path)
{
    // A start of 1400000 microseconds becomes 126000 in a 1/90000 time base; an unknown start
    // leaves 0.
    if (m_format->start_time != AV_NOPTS_VALUE)
        m_startPts = av_rescale_q(m_format->start_time, AV_TIME_BASE_Q, m_stream->time_base);
}

int FrameDemuxer::read(AVPacket* packet)
{
    while (true) {
        const int result = av_read_frame(m_format.get(), packet);
        // The result is tested first, as the packet holds nothing to look at after a failure.
        if (result < 0 || packet->stream_index == m_stream->index)
            return result;
        av_packet_unref(packet);
    }
}

int FrameDemuxer::seekToStart()
{
    const int64_t start = m_format->start_time == AV_NOPTS_VALUE ? 0 : m_format->start_time;
    // Stream -1 means the times are in AV_TIME_BASE units. The start is also the upper bound, so
    // the seek may land before it but not after.
    return avformat_seek_file(m_format.get(), -1, INT64_MIN, start, start, 0);
}

std::expected<void, MediaError> FrameDemuxer::seekTo(int64_t pts)
{
    int result = pts == INT64_MIN
                     ? seekToStart()
                     : av_seek_frame(m_format.get(), m_stream->index, pts, AVSEEK_FLAG_BACKWARD);
    // Some files cannot seek by timestamp; restart from the beginning.
    if (result < 0 && pts != INT64_MIN)
        result = seekToStart();
    if (result < 0)
        return std::unexpected(readError(result));
    return {};
}

bool FrameDemuxer::nearKeyFrame(int64_t pts, double seconds) const
{
    if (pts <= m_startPts)
        return true;
    const AVIndexEntry* entry =
        avformat_index_get_entry_from_timestamp(m_stream, pts, AVSEEK_FLAG_BACKWARD);
    // With a 1/90000 time base, a pts of 180000 and a key frame at 135000 lie 0.5 seconds apart.
    return entry && secondsOf(pts - entry->timestamp) <= seconds;
}

MediaError FrameDemuxer::readError(int result) const
{
    return makeError(MediaErrorCode::decodeFailed,
                     QStringLiteral("Decoding “%1” failed (%2).")
                         .arg(QFileInfo(m_path).fileName(), describeAvError(result)));
}

} // namespace frambolt::detail
