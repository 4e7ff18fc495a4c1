/*
 * Turns the sound descriptors of a request into a mix plan and writes that plan as an M4A file.
 * placedSegment() probes each source and fits it to the timeline, placeOnScreenTrack() settles
 * overlaps between screen sources, and buildPreviewAudioComposition() gathers the results into
 * tracks. A source that cannot be placed is skipped without failing the others;
 * writePreviewAudioMix() reports an error only when none is left or the mixer fails.
 */
#include "editor/preview/preview_audio_mix.h"

#include "editor/model/timeline/timeline_rebase.h"

#include "media/audio_mixer.h"
#include "media/media_probe.h"

#include "core/finite_number.h"

#include <QDir>
#include <QFile>
#include <QUuid>

#include <algorithm>
#include <cmath>

namespace frambolt {

namespace {

constexpr double kShortestTimeline = 0.1;
constexpr double kShortestSpan = 0.05;
constexpr int64_t kPreviewBitRate = 160000;

MediaTime mixTime(double value)
{
    return MediaTime::fromSeconds(value);
}

// The segment of one descriptor, or nothing when it cannot be placed.
std::optional<AudioMixSegment> placedSegment(const PreviewAudioClipDescriptor& descriptor,
                                             double timelineDuration)
{
    const QString path = descriptor.sourceURL.toLocalFile();
    const auto info = MediaProbe::probe(path);
    if (!info || !info->hasAudio)
        return std::nullopt;
    const double end = std::max(timelineDuration, kShortestTimeline);
    // When the probe gives no usable length, the timeline's length stands in, so the source is not
    // cut to nothing.
    const double sourceLength = std::isfinite(info->durationSeconds) && info->durationSeconds > 0
                                    ? info->durationSeconds
                                    : std::max(timelineDuration, kShortestSpan);
    const double start = std::max(descriptor.startTime, 0.0);
    // Written as a negated comparison so that a start that is not a number is rejected as well;
    // the test on the source span below works the same way.
    if (!(start < end))
        return std::nullopt;
    const double rate = clampedPlaybackRate(descriptor.playbackRate);
    const double length = std::max(descriptor.duration, kShortestSpan);
    const double sourceStart = std::max(descriptor.sourceStartOffset, 0.0);
    const double timelineSpan = std::min(length, std::max(end - start, 0.0));
    const double sourceRoom = std::max(sourceLength - sourceStart, 0.0);
    // The clip takes the source its timeline span needs at its speed, but no more than the file
    // has left. For 10 s at rate 2 it wants 20 s; with 12 s left it takes 12 s and fills 6 s of
    // the timeline.
    const double sourceSpan = std::min(sourceRoom, std::max(rate * timelineSpan, kShortestSpan));
    if (!(sourceSpan > 0))
        return std::nullopt;
    // A sliver of source still takes the shortest span on the timeline.
    const double placed = std::max(sourceSpan / rate, kShortestSpan);
    // The rate is worked out again from the placed span, so a sliver is slowed to fill it: 0.02 s
    // of source at rate 1 is placed over 0.05 s and plays at 0.4.
    return AudioMixSegment{path, mixTime(sourceStart), mixTime(sourceSpan), mixTime(start),
                           sourceSpan / placed};
}

// Puts `segment` onto the shared screen track: what the track holds from its start on gives
// way to it.
void placeOnScreenTrack(AudioMixTrack& track, const AudioMixSegment& segment)
{
    std::vector<AudioMixSegment> kept;
    for (AudioMixSegment existing : track.segments) {
        // An equal start gives way too. What is kept starts strictly before the new segment, so
        // appending that segment leaves the list in order of start.
        if (existing.outputStart >= segment.outputStart)
            continue;
        const MediaTime existingEnd = existing.outputStart + existing.outputDuration();
        // The cut is made in source time, hence the factor: a segment from 0 s at rate 2, cut at 4
        // s, keeps 8 s of its source.
        if (existingEnd > segment.outputStart)
            existing.sourceDuration = MediaTime::fromSeconds(
                (segment.outputStart - existing.outputStart).seconds() * existing.rate);
        kept.push_back(existing);
    }
    kept.push_back(segment);
    track.segments = std::move(kept);
}

} // namespace

std::optional<AudioMixPlan> buildPreviewAudioComposition(const PreviewAudioBuildRequest& request)
{
    AudioMixPlan plan;
    plan.duration = mixTime(std::max(request.timelineDuration, kShortestTimeline));
    std::optional<size_t> screenTrack;
    int placedCount = 0;
    for (const PreviewAudioClipDescriptor& descriptor : request.screenDescriptors) {
        const auto segment = placedSegment(descriptor, request.timelineDuration);
        if (!segment)
            continue;
        // The shared track is created with the first screen source that can be placed, so the plan
        // never holds an empty one.
        if (!screenTrack) {
            screenTrack = plan.tracks.size();
            plan.tracks.emplace_back();
        }
        AudioMixTrack& track = plan.tracks[*screenTrack];
        placeOnScreenTrack(track, *segment);
        // Each volume is tied to its segment's start because the screen sources share a track but
        // can differ in loudness.
        track.volumes.push_back({segment->outputStart, clampedToUnit(descriptor.volume)});
        ++placedCount;
    }
    for (const auto* list : {&request.cameraDescriptors, &request.audioDescriptors}) {
        for (const PreviewAudioClipDescriptor& descriptor : *list) {
            const auto segment = placedSegment(descriptor, request.timelineDuration);
            if (!segment)
                continue;
            plan.tracks.push_back(AudioMixTrack{
                {*segment}, {{segment->outputStart, clampedToUnit(descriptor.volume)}}});
            ++placedCount;
        }
    }
    if (placedCount == 0)
        return std::nullopt;
    return plan;
}

QString previewAudioTemporaryPath()
{
    return QDir(QDir::tempPath())
        .filePath(QStringLiteral("frambolt-preview-audio-%1.m4a")
                      .arg(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()));
}

std::expected<void, QString> writePreviewAudioMix(const PreviewAudioBuildRequest& request,
                                                  const QString& outputPath)
{
    const auto plan = buildPreviewAudioComposition(request);
    if (!plan)
        return std::unexpected(QStringLiteral("no source has sound to mix."));
    auto mixed =
        AudioMixer(*plan).writeM4A(outputPath, AudioEncoderSettings{.bitRate = kPreviewBitRate});
    if (!mixed) {
        // A failed mix may have written part of the file, which must not be left for playback to
        // pick up.
        QFile::remove(outputPath);
        return std::unexpected(mixed.error().message);
    }
    return {};
}

} // namespace frambolt
