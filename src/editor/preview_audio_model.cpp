/*
 * Decides whether the preview's sound needs a mixed file and describes what goes into it. The
 * inputs are read and not changed: each method works its answer out afresh from them and from two
 * service callbacks, one for the audio applied to a clip and one for whether a file has sound.
 * needsMix() gathers the screen, camera and standalone sounds and is asked first by both
 * buildRequest() and sourceIdentity(). Those two draw on the same helper methods, so the identity
 * text follows the sounds the request holds. One pass asks the services the same question several
 * times, so their answers should stay the same meanwhile.
 */
#include "editor/preview_audio_model.h"

#include "core/json.h"
#include "editor/timeline_support_types.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <set>

namespace frambolt {

namespace {

constexpr double kMinimumClipDuration = 0.05;
constexpr double kSegmentTolerance = 1e-4;

double clampedRate(double rate)
{
    // std::clamp would return NaN unchanged, so it is replaced by the lowest rate.
    return std::isnan(rate) ? 0.5 : std::clamp(rate, 0.5, 8.0);
}

double clampedVolume(double volume)
{
    return std::isnan(volume) ? 0.0 : std::clamp(volume, 0.0, 1.0);
}

bool isVideoFile(const QUrl& url)
{
    const QString suffix = QFileInfo(url.path()).suffix().toLower();
    return suffix == u"mov" || suffix == u"mp4" || suffix == u"m4v";
}

// A file URL with "." and ".." resolved; two sources are the same file when these are equal.
QUrl standardizedFileURL(const QUrl& url)
{
    if (!url.isLocalFile())
        return url.adjusted(QUrl::NormalizePathSegments);
    // The cleaning works on the text alone: /a/b/../c.mov becomes /a/c.mov, but symbolic links are
    // not followed, so a link and its target count as two files.
    return QUrl::fromLocalFile(QDir::cleanPath(url.toLocalFile()));
}

// The segment (screen clip) a camera or audio clip belongs to: the last one whose span
// (start − 1e-4 … start + max(duration, 0.05) − 1e-4) holds the clip's start, else one the clip
// overlaps by more than 1e-4 s.
std::optional<TimelineClip> screenSegment(const TimelineClip& clip,
                                          const std::vector<TimelineClip>& screenClips)
{
    // Searched from the back, so the later of two overlapping segments wins. Both ends are moved
    // 1e-4 s earlier to absorb rounding at a joint: with segments 0 to 5 and 5 to 10, a clip
    // starting at 4.99995 belongs to the second.
    for (auto it = screenClips.rbegin(); it != screenClips.rend(); ++it) {
        const double start = it->startTime - kSegmentTolerance;
        const double end
            = it->startTime + std::max(it->duration, kMinimumClipDuration) - kSegmentTolerance;
        if (clip.startTime >= start && clip.startTime < end)
            return *it;
    }
    // Reached by a clip that starts in a gap, such as one from 3 to 6 before a segment from 5 to
    // 9, which overlap by 1 s. Here the first match in list order is taken, and merely touching is
    // not enough.
    const double clipEnd = clip.startTime + std::max(clip.duration, kMinimumClipDuration);
    for (const TimelineClip& segment : screenClips) {
        const double segmentEnd
            = segment.startTime + std::max(segment.duration, kMinimumClipDuration);
        const double overlap
            = std::min(clipEnd, segmentEnd) - std::max(clip.startTime, segment.startTime);
        if (overlap > kSegmentTolerance)
            return segment;
    }
    return std::nullopt;
}

PreviewAudioClipDescriptor descriptor(const TimelineClip& source, double rate)
{
    // The rate is a separate argument because it need not be that of `source`: screen sounds pass
    // the screen clip's rate, standalone ones pass 1.
    return {standardizedFileURL(source.sourceURL),
            source.startTime,
            source.duration,
            source.sourceStartOffset,
            clampedRate(rate),
            clampedVolume(source.audioVolume)};
}

QString descriptorText(const PreviewAudioClipDescriptor& d)
{
    // Each field that descriptor() fills has to appear here; one left out could change without
    // changing the identity, and the old mix would look current.
    return QStringList {d.sourceURL.path(),
                        shortestDecimalText(d.startTime),
                        shortestDecimalText(d.duration),
                        shortestDecimalText(d.sourceStartOffset),
                        shortestDecimalText(d.playbackRate),
                        shortestDecimalText(d.volume)}
        .join(u'|');
}

} // namespace

std::pair<double, double> timelineDisplayRange(const std::optional<TimelineClip>& segment,
                                               double fallbackStart, double fallbackDuration,
                                               double timelineDuration)
{
    double start = fallbackStart;
    double end = fallbackStart + fallbackDuration;
    if (segment) {
        // A clip at 3 lasting 10 s, in a segment from 5 to 9 on an 8 s timeline, is shown from 5
        // to 8 and gives {5, 3}. The second value is a duration, not an end.
        start = std::max(start, segment->startTime);
        end = std::min(end, segment->startTime + std::max(segment->duration, kMinimumClipDuration));
    }
    end = std::min(end, timelineDuration);
    // Keeps a clip that lies past the end from getting a negative length: one at 12 on a 10 s
    // timeline gives {9.95, 0.05}.
    start = std::min(start, std::max(end - kMinimumClipDuration, 0.0));
    return {start, std::max(end - start, kMinimumClipDuration)};
}

std::vector<TimelineClip> editorAudioClips(const TimelineProject& timeline)
{
    // The first audio track is the one used; further ones are not looked at.
    const auto track
        = std::find_if(timeline.tracks.begin(), timeline.tracks.end(),
                       [](const TimelineTrack& t) { return t.kind == TimelineTrackKind::audio; });
    if (track == timeline.tracks.end())
        return {};
    std::vector<TimelineClip> clips;
    for (const TimelineClip& clip : track->clips) {
        // A clip of exactly 0.05 s is left out. The existence test goes to the disk for each local
        // clip that is long enough.
        if (clip.duration > kMinimumClipDuration && clip.sourceURL.isLocalFile()
            && QFileInfo::exists(clip.sourceURL.toLocalFile()))
            clips.push_back(clip);
    }
    // A stable sort keeps clips that start together in track order.
    std::stable_sort(clips.begin(), clips.end(), [](const TimelineClip& a, const TimelineClip& b) {
        return a.startTime < b.startTime;
    });
    return clips;
}

bool hasTimelineAudioOverlap(std::vector<TimelineClip> clips)
{
    if (clips.size() < 2)
        return false;
    // The list was taken by value, so the caller's order is untouched. The loop relies on this
    // order, as it compares each start with the ends before it.
    std::stable_sort(clips.begin(), clips.end(), [](const TimelineClip& a, const TimelineClip& b) {
        return a.startTime < b.startTime;
    });
    double runningEnd = clips[0].startTime + std::max(clips[0].duration, kMinimumClipDuration);
    for (std::size_t i = 1; i < clips.size(); ++i) {
        // Clips that only touch, 0 to 5 and 5 to 8, do not overlap. Very short ones count as 0.05
        // s long, so a clip at 0.03 overlaps a 0.01 s clip at 0.
        if (clips[i].startTime < runningEnd)
            return true;
        runningEnd = std::max(
            runningEnd, clips[i].startTime + std::max(clips[i].duration, kMinimumClipDuration));
    }
    return false;
}

std::optional<TimelineClip> constrainedCameraClip(const TimelineClip& clip,
                                                  const std::vector<TimelineClip>& screenClips)
{
    const auto segment = screenSegment(clip, screenClips);
    if (!segment)
        return std::nullopt;
    const double a = segment->startTime;
    // The segment counts as at least 0.1 s long, so the latest start allowed below, 0.05 s before
    // its end, cannot fall before its beginning.
    const double b = a + std::max(segment->duration, 0.1);
    TimelineClip out = clip;
    // In a segment from 5 to 9, a camera clip at 3 lasting 10 s comes out at 5 with 4 s. The other
    // fields, source offset included, are copied as they are.
    out.startTime = std::min(std::max(a, clip.startTime), b - kMinimumClipDuration);
    out.duration = std::min(std::max(b - out.startTime, kMinimumClipDuration),
                            std::max(clip.duration, kMinimumClipDuration));
    return out;
}

PreviewAudioModel::PreviewAudioModel(PreviewAudioInputs inputs, PreviewAudioServices services)
    : m_inputs(std::move(inputs))
    , m_services(std::move(services))
{
}

std::vector<TimelineClip> PreviewAudioModel::standaloneAudioClips() const
{
    std::vector<TimelineClip> out;
    for (const TimelineClip& clip : m_inputs.standaloneAudioClips) {
        if (!clip.isMuted && !clip.isHidden)
            out.push_back(clip);
    }
    return out;
}

std::vector<std::pair<TimelineClip, TimelineClip>> PreviewAudioModel::screenSounds() const
{
    // Each pair holds the screen clip and the clip that is heard for it; both are needed because
    // the place and rate belong to the first, the file and volume to the second.
    std::vector<std::pair<TimelineClip, TimelineClip>> sounds;
    for (const TimelineClip& clip : m_inputs.screenClips) {
        // Muting the screen clip silences the audio applied to it as well.
        if (clip.isMuted)
            continue;
        const auto applied = m_services.activeAppliedAudioClip(clip);
        if (!applied) {
            // The file name is tested first, so pictures cost no query about audio tracks.
            if (isVideoFile(clip.sourceURL) && m_services.mediaHasAudioTrack(clip.sourceURL))
                sounds.emplace_back(clip, clip);
            continue;
        }
        // Muted or hidden applied audio means silence; the clip's own sound does not come back in
        // its place.
        if (applied->isMuted || applied->isHidden)
            continue;
        // Applied audio keeps its file, source offset and volume but takes the place and length of
        // the screen clip.
        TimelineClip candidate = *applied;
        candidate.startTime = clip.startTime;
        candidate.duration = clip.duration;
        candidate.isMuted = false;
        candidate.isHidden = false;
        sounds.emplace_back(clip, std::move(candidate));
    }
    return sounds;
}

std::vector<TimelineClip> PreviewAudioModel::screenAudioCandidateClips() const
{
    std::vector<TimelineClip> out;
    for (auto& [screen, candidate] : screenSounds())
        out.push_back(std::move(candidate));
    return out;
}

std::vector<PreviewAudioClipDescriptor> PreviewAudioModel::screenAudioDescriptors() const
{
    std::vector<PreviewAudioClipDescriptor> out;
    // The screen clip's rate is used even when applied audio is heard, so the sound keeps pace
    // with the picture.
    for (const auto& [screen, candidate] : screenSounds())
        out.push_back(descriptor(candidate, screen.zoomPlaybackRate));
    return out;
}

std::vector<PreviewAudioClipDescriptor> PreviewAudioModel::cameraAudioDescriptors() const
{
    std::vector<PreviewAudioClipDescriptor> out;
    for (const TimelineClip& camera : m_inputs.cameraClips) {
        if (camera.isMuted || camera.isHidden)
            continue;
        const auto segment = screenSegment(camera, m_inputs.screenTrackClips);
        // The sound is limited to the span its segment and the timeline leave it, not to the
        // clip's full length.
        const auto [start, duration] = timelineDisplayRange(
            segment, camera.startTime, camera.duration, m_inputs.timelineDuration);
        const double rate = clampedRate(camera.zoomPlaybackRate);
        // Source time that passes before the camera is shown: placed at 3, shown from 5, at rate
        // 2, it skips 4 s. The rate is clamped first so that it matches the one in the descriptor.
        // A start pulled back before the clip's own skips nothing.
        const double skipped = rate * std::max(start - camera.startTime, 0.0);
        const auto applied = m_services.activeAppliedAudioClip(camera);
        TimelineClip source;
        if (!applied) {
            if (!m_services.mediaHasAudioTrack(camera.sourceURL))
                continue;
            source = camera;
        } else {
            if (applied->isMuted || applied->isHidden)
                continue;
            source = *applied;
        }
        source.startTime = start;
        source.duration = duration;
        // Applied audio is moved on by the same amount, counted from its own offset, so it stays
        // in step with the camera picture.
        source.sourceStartOffset = std::max(source.sourceStartOffset + skipped, 0.0);
        out.push_back(descriptor(source, rate));
    }
    return out;
}

std::vector<TimelineClip> PreviewAudioModel::standaloneMixedAudioClips() const
{
    // A file already heard from the screen track is left out so that it does not sound twice. The
    // test is by file, wherever the clips lie. Muted screen clips do not count, so muting one can
    // bring the standalone clip of its file into the mix.
    std::set<QUrl> screenFiles;
    for (const TimelineClip& candidate : screenAudioCandidateClips())
        screenFiles.insert(standardizedFileURL(candidate.sourceURL));
    std::vector<TimelineClip> out;
    for (const TimelineClip& clip : standaloneAudioClips()) {
        if (!screenFiles.contains(standardizedFileURL(clip.sourceURL)))
            out.push_back(clip);
    }
    return out;
}

bool PreviewAudioModel::screenAudioNeedsMixedPlayback() const
{
    for (const TimelineClip& clip : m_inputs.screenClips) {
        if (clip.isMuted)
            continue;
        const auto applied = m_services.activeAppliedAudioClip(clip);
        if (!applied || applied->isMuted || applied->isHidden)
            continue;
        // The picture's own file does not hold the sound wanted here: it comes from another file
        // or has been processed. Unprocessed applied audio from the same file needs no mix on this
        // account.
        if (standardizedFileURL(applied->sourceURL) != standardizedFileURL(clip.sourceURL)
            || applied->audioProcessingMetadata)
            return true;
    }
    return false;
}

bool PreviewAudioModel::needsMix() const
{
    if (!standaloneMixedAudioClips().empty() || !cameraAudioDescriptors().empty()
        || screenAudioNeedsMixedPlayback())
        return true;
    // Screen sounds in their own files need a mix only when two overlap; clips from 0 to 5 and 5
    // to 8 do not.
    const auto candidates = screenAudioCandidateClips();
    return !candidates.empty() && hasTimelineAudioOverlap(candidates);
}

std::optional<PreviewAudioBuildRequest> PreviewAudioModel::buildRequest() const
{
    if (!needsMix())
        return std::nullopt;
    PreviewAudioBuildRequest request;
    request.timelineDuration = m_inputs.timelineDuration;
    // Once a mix is needed for any reason, the screen sounds go into it too, including those that
    // would not need one by themselves.
    request.screenDescriptors = screenAudioDescriptors();
    request.cameraDescriptors = cameraAudioDescriptors();
    for (const TimelineClip& clip : standaloneMixedAudioClips())
        request.audioDescriptors.push_back(descriptor(clip, 1));
    return request;
}

std::optional<QString> PreviewAudioModel::sourceIdentity() const
{
    if (!needsMix())
        return std::nullopt;
    QStringList entries;
    const auto screen = screenAudioDescriptors();
    // The index is part of the text because order matters: of two overlapping screen sounds, the
    // mix lets the later in the list take over.
    for (std::size_t i = 0; i < screen.size(); ++i)
        entries << QStringLiteral("screen|") + QString::number(i) + u'|'
                + descriptorText(screen[i]);
    for (const auto& camera : cameraAudioDescriptors())
        entries << QStringLiteral("camera|") + descriptorText(camera);
    // Standalone clips are written with their id and unclamped volume, so going from 1.5 to 2
    // changes the identity although both are mixed at 1. The rate is left out since the request
    // always uses 1 for them.
    for (const TimelineClip& clip : standaloneMixedAudioClips())
        entries << QStringList {QStringLiteral("audio"),
                                uuidString(clip.id),
                                clip.sourceURL.path(),
                                shortestDecimalText(clip.startTime),
                                shortestDecimalText(clip.duration),
                                shortestDecimalText(clip.sourceStartOffset),
                                shortestDecimalText(clip.audioVolume)}
                       .join(u'|');
    // A needed mix already implies an entry while the services repeat their answers; this covers
    // the case where one changes in between.
    if (entries.isEmpty())
        return std::nullopt;
    return entries.join(QStringLiteral("||"));
}

} // namespace frambolt
