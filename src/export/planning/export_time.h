#pragma once

// Time rules of export planning. Every duration the composition holds is "aligned": a time at
// the export frame rate as timescale (24, 30 or 60), so segment edges fall on whole frames.
//
// Thread contract: pure functions, callable from any thread.

#include "core/media_time.h"
#include "project/timeline_model.h"

#include <QString>

#include <optional>

namespace frambolt {

// The shortest time a clip takes on the timeline of an export, however short it is recorded.
inline constexpr double kShortestExportClipSeconds = 0.05;
// Two timeline times closer than this are the same instant for export planning.
inline constexpr double kExportTimeTolerance = 0.0001;

// A span of composition or source time.
struct ExportTimeRange {
    MediaTime start = MediaTime::zero();
    MediaTime duration = MediaTime::zero();

    MediaTime end() const { return start + duration; }
    bool operator==(const ExportTimeRange&) const = default;
};

// The overlap of two ranges; a zero duration at the later start when they do not meet.
ExportTimeRange intersection(const ExportTimeRange& a, const ExportTimeRange& b);

// A time dropped to the frame grid (any part of a frame is cut off); invalid stays invalid.
MediaTime alignedTime(const MediaTime& time, int32_t timescale);
// A number of seconds at the nearest whole frame.
MediaTime alignedSeconds(double seconds, int32_t timescale);

struct SourceStartAndRemaining {
    MediaTime sourceStart;
    MediaTime remainingDuration;
};

// Where a clip's source part starts in a track of `trackRange` for a start offset (negative
// counts as 0, past the end gives the end), and how much of the track is left after it. An
// invalid range counts as empty at time zero.
SourceStartAndRemaining sourceTrackStartAndRemainingDuration(const MediaTime& sourceStartOffset,
                                                             const ExportTimeRange& trackRange);

struct InsertionDurations {
    MediaTime sourceDuration;   // taken from the source
    MediaTime timelineDuration; // the composition time that source plays over
    // The composition time the clip occupies: the wanted duration, even when the source ends
    // early and `timelineDuration` is shorter (the last frame holds, the sound is silent), so
    // later clips and everything placed by timeline time stay in step. The source plays over
    // min(timelineDuration, slotDuration).
    MediaTime slotDuration;
};

// The durations to insert for a clip part that should last `desiredTimelineDuration` at
// `playbackRate` with `remainingSourceDuration` of source left and, when given, no more than
// `remainingTimelineDuration` of composition left. Nothing when any of them aligns to zero.
std::optional<InsertionDurations>
scaledTimelineInsertionDurations(const MediaTime& desiredTimelineDuration, double playbackRate,
                                 const MediaTime& remainingSourceDuration,
                                 const std::optional<MediaTime>& remainingTimelineDuration,
                                 int32_t timescale);

// "12.500s" for logs: seconds with three decimals, negative as 0, "invalid" when not numeric.
QString formatExportTime(const MediaTime& time);
// "[start=12.000s duration=120.000s]".
QString formatExportTimeRange(const ExportTimeRange& range);

} // namespace frambolt
