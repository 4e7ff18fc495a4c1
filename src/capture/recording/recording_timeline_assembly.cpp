/*
 * Lines up the screen and camera files of one recording and builds a timeline from them.
 * recordingClipTiming picks a common start, turns it into an offset into each file and settles one
 * length; assembleRecordingTimeline gives that length to the clips it creates, so they start at 0
 * and end together. No state is kept between calls.
 */
#include "capture/recording/recording_timeline_assembly.h"

#include "project/file_system.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace frambolt {

namespace {

constexpr double shortestClip = 0.1; // seconds

// Negative when `to` is the earlier time, which is why the callers clamp the result at 0.
double secondsFromTo(const QDateTime& from, const QDateTime& to)
{
    return double(from.msecsTo(to)) / 1000.0;
}

QString fileName(const QUrl& url)
{
    return QFileInfo(url.path()).fileName();
}

TimelineClip recordedClip(const QUrl& source, double duration, double offset)
{
    TimelineClip clip;
    clip.id = QUuid::createUuid();
    clip.name = fileName(source);
    clip.sourceURL = source;
    clip.startTime = 0;
    clip.duration = duration;
    clip.sourceStartOffset = offset;
    return clip;
}

} // namespace

RecordingClipTiming recordingClipTiming(const RecordingTimelineInputs& in)
{
    RecordingClipTiming timing;
    const std::optional<QDateTime> cameraStart =
        in.camera ? in.cameraRecordingStartedAt : std::nullopt;
    const double cameraDuration = in.camera ? in.camera->duration : 0;
    if (!in.screenRecordingStartedAt) {
        // Without the screen's start time nothing can be aligned: the offsets keep their defaults,
        // and the camera and the end time are not considered.
        timing.clipDuration = std::max(in.screen.duration, shortestClip);
        return timing;
    }
    const QDateTime screenStart = *in.screenRecordingStartedAt;
    // A given timeline start wins; otherwise the later of the two starts is used, so that both
    // files have a picture from the first moment.
    QDateTime timelineStart = screenStart;
    if (in.timelineStartedAt)
        timelineStart = *in.timelineStartedAt;
    else if (cameraStart && *cameraStart > screenStart)
        timelineStart = *cameraStart;

    // The offset is how much of the file is skipped. If the camera starts 0.5 s after the screen
    // and no timeline start is given, the screen's offset is 0.5 and the camera's is 0.
    timing.screenOffset = std::max(secondsFromTo(screenStart, timelineStart), 0.0);
    if (cameraStart)
        timing.cameraOffset = std::max(secondsFromTo(*cameraStart, timelineStart), 0.0);

    // What remains of each source after its offset. Continuing that example, a 10 s screen file,
    // an end 10.1 s after the screen's start and a 9.2 s camera file give 9.5, 9.6 and 9.2, so the
    // clips last 9.2 s.
    std::vector<double> candidates = {std::max(in.screen.duration - timing.screenOffset, 0.0),
                                      std::max(secondsFromTo(timelineStart, in.endedAt), 0.0)};
    if (in.camera && cameraDuration > 0)
        candidates.push_back(std::max(cameraDuration - timing.cameraOffset, 0.0));
    std::optional<double> shortest;
    // A value that is not finite or not above 0.1 is passed over instead of winning as the
    // shortest: 0.05 and 8 give 8. When none is left, the length is 0.1.
    for (double candidate : candidates)
        if (std::isfinite(candidate) && candidate > shortestClip)
            shortest = shortest ? std::min(*shortest, candidate) : candidate;
    timing.clipDuration = shortest.value_or(shortestClip);
    return timing;
}

RecordingTimelineAssembly assembleRecordingTimeline(const RecordingTimelineInputs& in)
{
    const RecordingClipTiming timing = recordingClipTiming(in);
    RecordingTimelineAssembly out;
    out.clipDuration = timing.clipDuration;
    out.timeline = TimelineProject::empty(QFileInfo(fileName(in.screen.url)).completeBaseName());

    const TimelineClip screenClip =
        recordedClip(in.screen.url, timing.clipDuration, timing.screenOffset);
    out.timeline.append(screenClip, TimelineTrackKind::screen);

    // The clips whose sound is the microphone's: the screen file's when the microphone was
    // recorded without the camera, else the camera file's when it has sound.
    std::vector<QUuid> microphoneClips;
    if (in.includesMicrophone && !in.includesCamera)
        microphoneClips.push_back(screenClip.id);
    if (in.camera) {
        const TimelineClip cameraClip =
            recordedClip(in.camera->url, timing.clipDuration, timing.cameraOffset);
        out.timeline.append(cameraClip, TimelineTrackKind::camera);
        if (in.camera->hasAudioTrack) {
            // The id noted is the camera clip's, not that of the separate audio clip made below.
            if (in.includesMicrophone)
                microphoneClips.push_back(cameraClip.id);
            // The same file, offset and length as the camera clip, so sound and picture stay in
            // step; the link ties the two clips together.
            TimelineClip audioClip =
                recordedClip(in.camera->url, timing.clipDuration, timing.cameraOffset);
            audioClip.linkedClipID = cameraClip.id;
            out.timeline.append(audioClip, TimelineTrackKind::audio);
        }
    }

    const QUrl screenURL = FileSystem::standardizedFileURL(in.screen.url);
    // Both sides are standardized, so another spelling of the screen file's URL is not listed as
    // an extra file. The URL stored is the target's own, as it was given.
    for (const RecordingOptimizationTarget& target : in.optimizationTargets)
        if (FileSystem::standardizedFileURL(target.url) != screenURL)
            out.auxiliaryArtifactURLs.push_back(target.url);

    // The two options are independent and share one list; with an option off, its list is not
    // filled.
    if (in.autoGenerateCaptionsAfterRecording)
        out.autoCaptionSourceClipIDs = microphoneClips;
    if (in.autoCleanMicAudioAfterRecording)
        out.autoCleanAudioSourceClipIDs = microphoneClips;
    return out;
}

} // namespace frambolt
