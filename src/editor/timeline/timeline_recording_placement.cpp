/*
 * Turns a finished recording into a position and a clip. Extension checks decide whether a file
 * can be placed at all, the fitting functions clamp start and length into a layer, the timeline or
 * the camera clip, and recordedTimelineClip builds the clip from the resulting range. The
 * functions share no state, and a start time or offset that is not finite is replaced before it is
 * used.
 */
#include "editor/timeline/timeline_recording_placement.h"

#include "editor/model/clips/clip_media_presence.h"
#include "editor/clips/clip_source_durations.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace frambolt {

namespace {

constexpr double kShortestClip = 0.05;
constexpr double kShortestLayer = 0.1;
constexpr double kRoundingSlack = 1e-9;

// Judges by the name alone: the part after the last dot, in lower case, so "take.1.MP4" counts as
// "mp4". The file is not opened, and a URL that is not local is refused.
bool hasExtension(const QUrl& url, std::initializer_list<const char*> extensions)
{
    if (!url.isLocalFile())
        return false;
    const QString suffix = QFileInfo(url.toLocalFile()).suffix().toLower();
    return std::ranges::any_of(extensions,
                               [&](const char* ext) { return suffix == QLatin1String(ext); });
}

} // namespace

bool isPlaceableCameraRecordingURL(const QUrl& url)
{
    return hasExtension(url, {"png", "jpg", "jpeg", "heic", "tif", "tiff", "webp", "gif", "bmp",
                              "mov", "mp4", "m4v"});
}

bool isPlaceableAudioRecordingURL(const QUrl& url)
{
    return hasExtension(url,
                        {"mp3", "m4a", "aac", "wav", "aif", "aiff", "caf", "flac", "ogg", "oga"});
}

TimelinePlacedRange fittedCameraRecordingRange(double timelineStart, double recordedDuration,
                                               double layerStart, double layerDuration)
{
    const double s0 = layerStart;
    const double e0 = s0 + std::max(layerDuration, kShortestLayer);
    const double t = std::isfinite(timelineStart) ? timelineStart : s0;
    // In a layer from 10 to 14 s a start of 13.98 becomes 13.95, leaving 0.05 s for the clip. A
    // start of 12 stays, and a 5 s recording is then cut to the 2 s left.
    const double start = std::min(std::max(t, s0), std::max(s0, e0 - kShortestClip));
    const double recorded = std::isfinite(recordedDuration) ? recordedDuration : 0;
    const double duration =
        std::min(std::max(e0 - start, kShortestClip), std::max(recorded, kShortestClip));
    return {start, duration};
}

TimelinePlacedRange fittedAudioRecordingRange(double timelineStart, double length,
                                              double timelineDuration)
{
    // An empty timeline or NaN counts as 0.1 s, so there is still room for a shortest clip.
    const double d = timelineDuration < kShortestLayer || std::isnan(timelineDuration)
                         ? kShortestLayer
                         : timelineDuration;
    const double t = std::isfinite(timelineStart) ? std::max(timelineStart, 0.0) : 0.0;
    const double start = std::min(std::max(d - kShortestClip, 0.0), t);
    const double room = std::max(d - start, kShortestClip);
    return {start, std::min(room, length)};
}

std::optional<TimelineMicrophonePlacement> microphonePlacement(double cameraStart,
                                                               double cameraDuration,
                                                               double microphoneLength,
                                                               double offset)
{
    const double o = std::isfinite(offset) ? offset : 0.0;
    const double delay = std::max(-o, 0.0);
    const double skip = std::max(o, 0.0);
    // For a 4 s camera clip at 5 s and a long microphone file, an offset of -0.5 gives 3.5 s of
    // sound from 5.5; +0.5 gives 4 s from 5 and skips the file's first 0.5 s.
    const double duration =
        std::min(std::max(cameraDuration - delay, 0.0), std::max(microphoneLength - skip, 0.0));
    // Rounding of the camera clip's fitted length must not make 0.05 s count as more.
    if (!(duration > kShortestClip + kRoundingSlack))
        return std::nullopt;
    return TimelineMicrophonePlacement{cameraStart + delay, duration, skip};
}

double usableRecordedAudioLength(const QUrl& url, double recordedDuration)
{
    TimelineClip probe;
    probe.sourceURL = url;
    probe.duration = 0; // only the media's own length counts
    const double media = sourceDurationForAudioClip(probe);
    // A recorded length that is too short or not finite counts as 0, so the media length decides.
    const double recorded =
        std::isfinite(recordedDuration) && recordedDuration > kShortestClip ? recordedDuration : 0;
    return std::max(media, recorded);
}

TimelineClip recordedTimelineClip(const QUrl& file, TimelinePlacedRange range,
                                  std::optional<ZelEditorState> editorState)
{
    TimelineClip clip;
    clip.id = QUuid::createUuid();
    clip.name = QFileInfo(file.toLocalFile()).fileName();
    clip.sourceURL = file;
    clip.startTime = range.start;
    clip.duration = range.duration;
    // The parameter is this function's own copy, so clearing its annotations does not touch the
    // caller's state.
    if (editorState) {
        editorState->annotations.clear();
        clip.editorState = std::move(editorState);
    }
    return clip;
}

} // namespace frambolt
