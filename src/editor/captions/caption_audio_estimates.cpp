/*
 * Works out the audio stretch a clip is captioned from and turns lengths into token estimates and
 * display text. The descriptor feeds the caption estimate, while the clean-up estimate takes a
 * plain duration and the switches. Both lengths go through atLeastMinimum, so a bad duration still
 * gives a usable figure.
 */
#include "editor/captions/caption_audio_estimates.h"

#include "cloud/ai_usage_summary.h"
#include "editor/model/timeline/linked_audio_preference.h"
#include "editor/clips/clip_source_durations.h"
#include "project/timeline_queries.h"

#include <algorithm>
#include <cmath>

namespace frambolt {

namespace {

// Screen-track and camera clips play their source at their own speed; their captions follow.
bool isScreenOrCameraClip(const TimelineProject& timeline, const QUuid& id)
{
    if (const TimelineTrack* screen = firstTrack(timeline, TimelineTrackKind::screen))
        if (findClip(screen->clips, id))
            return true;
    const std::vector<TimelineClip> cameras = editorCameraClips(timeline);
    return findClip(cameras, id) != nullptr;
}

// NaN and infinity both become the minimum, since converting such a value to an integer in the
// estimates below would be undefined.
double atLeastMinimum(double seconds)
{
    return std::isfinite(seconds) ? std::max(seconds, kMinimumClipExtent) : kMinimumClipExtent;
}

} // namespace

double captionAudioPlaybackRate(const TimelineProject& timeline, const TimelineClip& clip)
{
    if (!isScreenOrCameraClip(timeline, clip.id))
        return 1;
    return clampedPlaybackRate(clip.zoomPlaybackRate);
}

CaptionAudioDescriptor captionAudioDescriptor(const TimelineProject& timeline,
                                              const TimelineClip& clip, const FileExistence& exists)
{
    // File and offset come from the applied audio clip if there is one, but the rate comes from
    // the captioned clip itself.
    const TimelineClip audio = activeAppliedAudioClip(timeline, clip, exists).value_or(clip);
    CaptionAudioDescriptor descriptor;
    descriptor.sourceURL = audio.sourceURL;
    descriptor.sourceStartOffset = audio.sourceStartOffset;
    // A 10 s screen clip at rate 2 covers 20 s of source, while a standalone audio clip of 10 s
    // covers 10 s.
    descriptor.sourceDuration = isScreenOrCameraClip(timeline, clip.id)
                                    ? screenClipSourceDuration(clip)
                                    : atLeastMinimum(audio.duration);
    descriptor.playbackRate = captionAudioPlaybackRate(timeline, clip);
    return descriptor;
}

std::int64_t captionGenerationEstimatedTokenSpend(const CaptionAudioDescriptor& descriptor)
{
    // 10.1 s gives 40.4, rounded up to 41 tokens; 1.5 s gives 6, raised to 8.
    const double tokens = std::ceil(atLeastMinimum(descriptor.sourceDuration) * 4.0);
    return std::max<std::int64_t>(static_cast<std::int64_t>(tokens), 8);
}

double cleanvoiceEstimatedDuration(const TimelineProject& timeline, const TimelineClip& clip,
                                   const FileExistence& exists)
{
    const TimelineClip audio = activeAppliedAudioClip(timeline, clip, exists).value_or(clip);
    return atLeastMinimum(audio.duration);
}

std::int64_t cleanvoiceEstimatedTokenSpend(double duration,
                                           const CleanvoiceEstimateSwitches& switches)
{
    // The default switches add up to 5.0 + 2.0 + 1.5 = 8.5 tokens per second, so 10 s cost 85. One
    // second gives 9 and is raised to 12.
    double rate = switches.normalizeAudioLevels ? 5.0 : 4.5;
    if (switches.applyStudioSound)
        rate += 2.0;
    if (switches.removeBackgroundNoise)
        rate += 1.5;
    // Keeping music adds to the rate only together with noise removal; alone it changes nothing.
    if (switches.keepMusic && switches.removeBackgroundNoise)
        rate += 0.5;
    if (switches.removeLongSilences)
        rate += 1.0;
    if (switches.removeStutters)
        rate += 1.0;
    if (switches.removeFillerSounds)
        rate += 0.75;
    const double tokens = std::ceil(atLeastMinimum(duration) * rate);
    return std::max<std::int64_t>(static_cast<std::int64_t>(tokens), 12);
}

QString formattedAudioDurationForAIUsage(double seconds)
{
    const double value = std::isfinite(seconds) ? std::max(seconds, 0.0) : 0.0;
    if (value < 60)
        return QString::asprintf("%.1fs", value);
    // Rounded once before splitting, so the seconds part stays below 60: 3725.4 s becomes 3725 and
    // reads "62m 5s".
    const auto whole = static_cast<std::int64_t>(std::llround(value));
    return QStringLiteral("%1m %2s").arg(whole / 60).arg(whole % 60);
}

QString approximateTokenSpendText(std::int64_t tokenCount)
{
    return QStringLiteral("~") + FramboltAIUsageSummary::compactTokenCount(tokenCount) +
           QStringLiteral(" tokens");
}

} // namespace frambolt
