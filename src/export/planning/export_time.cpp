/*
 * Works out where clip parts start and how long they last in an export, in times cut to whole
 * frames. The insertion rule is the centre: it limits the wanted time to what is left of the
 * composition, turns it into source time through the playback rate, limits that to what the source
 * still has, and turns the result back into timeline time. Alignment follows the limiting steps,
 * so a limit that lies between frames cannot leak into the result.
 */
#include "export/planning/export_time.h"

#include <algorithm>
#include <cmath>

namespace frambolt {

namespace {

constexpr double kMinimumInsertionSeconds = 0.05;

} // namespace

ExportTimeRange intersection(const ExportTimeRange& a, const ExportTimeRange& b)
{
    const MediaTime start = max(a.start, b.start);
    const MediaTime end = min(a.end(), b.end());
    if (end <= start)
        return {start, MediaTime::zero()};
    return {start, end - start};
}

MediaTime alignedTime(const MediaTime& time, int32_t timescale)
{
    return time.convertScale(timescale, MediaTimeRounding::towardZero);
}

MediaTime alignedSeconds(double seconds, int32_t timescale)
{
    return alignedTime(MediaTime::fromSeconds(seconds, timescale), timescale);
}

SourceStartAndRemaining sourceTrackStartAndRemainingDuration(const MediaTime& sourceStartOffset,
                                                             const ExportTimeRange& trackRange)
{
    const MediaTime zero = MediaTime::zero();
    const MediaTime trackStart = trackRange.start.isValid() ? trackRange.start : zero;
    const MediaTime trackLength =
        trackRange.duration.isValid() ? max(zero, trackRange.duration) : zero;
    const MediaTime trackEnd = trackStart + trackLength;
    const MediaTime offset = sourceStartOffset.isValid() ? max(zero, sourceStartOffset) : zero;
    // Capping at the track's end keeps the remainder from going negative. In a track from 2 s to
    // 10 s, an offset of 3 s gives start 5 s with 5 s left, and an offset of 20 s gives start 10 s
    // with nothing left.
    const MediaTime start = min(max(trackStart, trackStart + offset), trackEnd);
    return {start, max(zero, trackEnd - start)};
}

std::optional<InsertionDurations>
scaledTimelineInsertionDurations(const MediaTime& desiredTimelineDuration, double playbackRate,
                                 const MediaTime& remainingSourceDuration,
                                 const std::optional<MediaTime>& remainingTimelineDuration,
                                 int32_t timescale)
{
    const MediaTime zero = MediaTime::zero();
    const double rate = clampedPlaybackRate(playbackRate);
    MediaTime slot = desiredTimelineDuration;
    if (remainingTimelineDuration)
        slot = min(slot, max(zero, *remainingTimelineDuration));
    slot = alignedTime(slot, timescale);
    if (!slot.isValid() || slot <= zero)
        return std::nullopt;

    // At a clamped rate of 1.5, a 2 s slot wants 3 s of source. If only 1.5 s is left, the source
    // plays over 1 s of timeline while the slot stays 2 s.
    const MediaTime wanted =
        alignedSeconds(std::max(rate * slot.seconds(), kMinimumInsertionSeconds), timescale);
    const MediaTime source =
        alignedTime(min(max(zero, remainingSourceDuration), wanted), timescale);
    if (!source.isValid() || source <= zero)
        return std::nullopt;

    // The floor can make this longer than the slot: one frame at 30 fps is about 0.033 s, below
    // the 0.05 s minimum.
    const MediaTime timeline =
        alignedSeconds(std::max(source.seconds() / rate, kMinimumInsertionSeconds), timescale);
    if (!timeline.isValid() || timeline <= zero)
        return std::nullopt;
    return InsertionDurations{source, timeline, slot};
}

QString formatExportTime(const MediaTime& time)
{
    if (!time.isValid())
        return QStringLiteral("invalid");
    return QString::asprintf("%.3fs", std::max(time.seconds(), 0.0));
}

QString formatExportTimeRange(const ExportTimeRange& range)
{
    return QStringLiteral("[start=%1 duration=%2]")
        .arg(formatExportTime(range.start), formatExportTime(range.duration));
}

} // namespace frambolt
