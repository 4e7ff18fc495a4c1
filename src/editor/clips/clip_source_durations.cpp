/*
 * Converts between source seconds and timeline seconds by the clamped playback rate, and finds how
 * much source a clip can draw on. Lengths come from probing the file; where that gives nothing
 * usable, each function falls back on a fixed length, on what the clip already shows, or on the
 * larger of both.
 */
#include "editor/clips/clip_source_durations.h"

#include "editor/model/clips/clip_media_presence.h"
#include "media/media_probe.h"
#include "project/timeline_queries.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace frambolt {

namespace {

constexpr double kTrimRateFloor = 0.0001;
constexpr double kDefaultStillDuration = 2.0;
constexpr double kShortestMovie = 0.1;
constexpr double kUsableAssetDuration = 0.05;

// The probed duration of a local file, when it reads as a finite number.
std::optional<double> probedDuration(const QUrl& url)
{
    if (!url.isLocalFile())
        return std::nullopt;
    const auto info = MediaProbe::probe(url.toLocalFile());
    if (!info || !std::isfinite(info->durationSeconds))
        return std::nullopt;
    return info->durationSeconds;
}

std::optional<double> usableAssetDuration(const QUrl& url)
{
    const std::optional<double> duration = probedDuration(url);
    // A length of 0.05 s or less is treated like an unreadable file, which sends the callers to
    // their fallbacks.
    if (duration && *duration > kUsableAssetDuration)
        return duration;
    return std::nullopt;
}

} // namespace

double minimumSourceDuration(double playbackRate)
{
    return std::max(kMinimumClipExtent * clampedPlaybackRate(playbackRate), kTrimRateFloor);
}

double screenClipTimelineDuration(double sourceDuration, double playbackRate)
{
    if (std::isnan(sourceDuration))
        return kMinimumClipExtent;
    // At a clamped rate of 2, 3 source seconds take 1.5 s of timeline, while 0.04 source seconds
    // would take 0.02 s and are raised to 0.05.
    return std::max(kMinimumClipExtent,
                    std::max(sourceDuration, 0.0) / clampedPlaybackRate(playbackRate));
}

double screenClipSourceDuration(const TimelineClip& clip)
{
    // Reverses screenClipTimelineDuration, except where the 0.05 s floor lengthened the clip.
    return clampedPlaybackRate(clip.zoomPlaybackRate) * std::max(clip.duration, kMinimumClipExtent);
}

double mediaDurationForScreenClip(const QUrl& url)
{
    if (!isMovieURL(url))
        return kDefaultStillDuration;
    // A movie that cannot be probed counts as 0 and is raised to 0.1 s, so it still gets a length.
    return std::max(probedDuration(url).value_or(0), kShortestMovie);
}

double sourceDurationForTrim(const TimelineClip& clip)
{
    if (isMovieURL(clip.sourceURL)) {
        if (const auto duration = usableAssetDuration(clip.sourceURL))
            return *duration;
    }
    // Reached by stills and by movies without a usable duration. A still shown for 5 s from offset
    // 0 at rate 1 gets max(2, 5) = 5.
    const double media = mediaDurationForScreenClip(clip.sourceURL);
    const double shown = clip.sourceStartOffset + screenClipSourceDuration(clip);
    return media >= kMinimumClipExtent ? std::max(media, shown)
                                       : std::max(shown, kMinimumClipExtent);
}

double sourceDurationForCameraClip(const TimelineClip& clip)
{
    if (const auto duration = usableAssetDuration(clip.sourceURL))
        return *duration;
    return std::max(clip.sourceStartOffset + screenClipSourceDuration(clip), kMinimumClipExtent);
}

double sourceDurationForAudioClip(const TimelineClip& clip)
{
    const double asset = usableAssetDuration(clip.sourceURL).value_or(kDefaultStillDuration);
    // The clip's duration is added without a playback rate, unlike in the screen and camera
    // versions.
    return std::max(asset, clip.sourceStartOffset + clip.duration);
}

} // namespace frambolt
