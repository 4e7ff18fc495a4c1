/*
 * Settles the measurements of a finished recording from its files, its tracked length and its
 * timeline. Lengths read from a file pass through isPositiveFinite, so NaN, infinity and negative
 * values never reach a caller. The functions keep no state between calls and share no order. A
 * file that cannot be probed gives defaults, not an error.
 */
#include "capture/recording/recording_artifacts.h"

#include "media/media_probe.h"
#include "project/file_system.h"
#include "project/frambolt_media_folder.h"

#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace frambolt {
namespace {

bool isPositiveFinite(double value)
{
    return std::isfinite(value) && value > 0;
}

} // namespace

CameraRecordingArtifact CameraRecordingArtifact::measured(const QUrl& url)
{
    CameraRecordingArtifact artifact;
    artifact.url = FileSystem::standardizedFileURL(url);
    if (const auto info = MediaProbe::probe(artifact.url.toLocalFile())) {
        artifact.duration = isPositiveFinite(info->durationSeconds) ? info->durationSeconds : 0;
        artifact.hasAudioTrack = info->hasAudio;
    }
    return artifact;
}

// With 10 s tracked, a file of 10.2 s gives 10.2, one of 10.5 s gives 10, and one of 9 s also
// gives 10, because a shorter file never cuts the tracked length. With neither value usable the
// result is 0.1.
double resolvedScreenRecordingDuration(double latestDuration, double measuredDuration)
{
    double result = 0;
    if (isPositiveFinite(latestDuration)) {
        result = isPositiveFinite(measuredDuration) && measuredDuration <= latestDuration + 0.25
                     ? std::max(latestDuration, measuredDuration)
                     : latestDuration;
    } else if (isPositiveFinite(measuredDuration)) {
        result = measuredDuration;
    }
    return std::max(result, 0.1);
}

std::vector<MouseTraceSample> extendedMouseTraceSamples(std::vector<MouseTraceSample> samples,
                                                        double endTime)
{
    // The empty test must come before back(). A last sample at 9.5 s with an end of 10 s gains a
    // copy at 10 s, so the pointer rests where it was last seen.
    if (endTime > 0 && !samples.empty() && endTime - samples.back().timeOffsetSeconds > 0.0001) {
        MouseTraceSample last = samples.back();
        last.timeOffsetSeconds = endTime;
        samples.push_back(last);
    }
    return samples;
}

double loadedMediaDuration(const QUrl& url)
{
    const auto info = MediaProbe::probe(url.toLocalFile());
    return info && isPositiveFinite(info->durationSeconds) ? info->durationSeconds : 0;
}

std::vector<RecordingOptimizationTarget>
optimizationTargetsForRecordingTimeline(const TimelineProject& timeline)
{
    static const QSet<QString> stillImageExtensions = {
        QStringLiteral("png"),  QStringLiteral("jpg"), QStringLiteral("jpeg"),
        QStringLiteral("heic"), QStringLiteral("tif"), QStringLiteral("tiff"),
        QStringLiteral("webp"), QStringLiteral("gif"), QStringLiteral("bmp")};
    std::vector<RecordingOptimizationTarget> targets;
    for (const TimelineTrackKind kind : {TimelineTrackKind::screen, TimelineTrackKind::camera}) {
        // Only the first track of each kind counts: when it has no clips the kind is skipped, even
        // if a later track of that kind has some.
        const auto track = std::find_if(timeline.tracks.begin(), timeline.tracks.end(),
                                        [kind](const TimelineTrack& t) { return t.kind == kind; });
        if (track == timeline.tracks.end() || track->clips.empty())
            continue;
        const QUrl source = track->clips.front().sourceURL;
        // Lower-cased because the set holds lower-case names and its look-up is case-sensitive.
        const QString extension =
            FramboltMediaFolders::pathExtension(QFileInfo(source.path()).fileName()).toLower();
        if (stillImageExtensions.contains(extension))
            continue;
        targets.push_back({FileSystem::standardizedFileURL(source), rawValue(kind)});
    }
    return targets;
}

} // namespace frambolt
