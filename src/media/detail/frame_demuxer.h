#pragma once

// The packets of a file's video stream and the stream's clock, for a frame reader. Internal to
// the media module.

#include "core/media_time.h"
#include "media/detail/ffmpeg_handles.h"
#include "media/records/media_error.h"

#include <QString>

#include <cstdint>
#include <expected>

namespace frambolt::detail {

// Reads the packets of a file's best video stream in order from where the last seek left the
// input; the file's other streams are not read. Times in stream units ("pts") count from the
// stream's time base; media times count from the container's start.
//
// Thread contract: not thread-safe; one thread at a time, as its reader.
class FrameDemuxer {
public:
    // Takes the opened input of `path`; an error when it has no video stream.
    static std::expected<FrameDemuxer, MediaError> open(InputFormatPtr format, const QString& path);

    AVStream* stream() const { return m_stream; }
    const QString& path() const { return m_path; }

    // Reads the stream's next packet into `packet` (which the caller unrefs); a negative
    // FFmpeg code at the end of the file or where a truncated file breaks off.
    int read(AVPacket* packet);
    // Seeks to the key frame at or before `pts`, or to the file's start when pts is
    // INT64_MIN or the file cannot seek by timestamp.
    std::expected<void, MediaError> seekTo(int64_t pts);

    int64_t startPts() const { return m_startPts; }
    // A frame's presentation time in stream units (the stream's start when it has none).
    int64_t framePts(const AVFrame* frame) const
    {
        int64_t pts = frame->best_effort_timestamp;
        if (pts == AV_NOPTS_VALUE)
            pts = frame->pts;
        return pts == AV_NOPTS_VALUE ? m_startPts : pts;
    }
    MediaTime timeOf(int64_t pts) const
    {
        const AVRational base = m_stream->time_base;
        return MediaTime((pts - m_startPts) * base.num, base.den);
    }
    // The stream time at or before `time`.
    int64_t ptsOf(MediaTime time) const
    {
        const AVRational base = m_stream->time_base;
        return m_startPts + time.convertScale(base.den, MediaTimeRounding::down).value / base.num;
    }
    MediaTime durationOf(int64_t units) const
    {
        return MediaTime(units * m_stream->time_base.num, m_stream->time_base.den);
    }
    double secondsOf(int64_t units) const { return double(units) * av_q2d(m_stream->time_base); }

    // Whether the frame at `pts` lies at most `seconds` after the key frame before it, by the
    // file's index; without an index, only the stream's start does.
    bool nearKeyFrame(int64_t pts, double seconds) const;

    // "Decoding “name” failed (why)." for an FFmpeg code.
    MediaError readError(int result) const;

private:
    FrameDemuxer(InputFormatPtr format, AVStream* stream, const QString& path);
    int seekToStart();

    InputFormatPtr m_format;
    AVStream* m_stream = nullptr;
    int64_t m_startPts = 0; // container start in stream units
    QString m_path;
};

} // namespace frambolt::detail
