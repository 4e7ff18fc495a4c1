/*
 * Decides whether the preview needs a mixed sound file and describes what goes into it. Three
 * sources feed the mix: the sounds of screen clips, those of camera clips, and standalone audio
 * clips whose file no screen sound already uses. mixParts gathers them once and needsMix judges
 * them; buildRequest and sourceIdentity both pass that test before they turn the same parts into
 * descriptors or text. The inputs are set at construction, so a changed timeline needs a new
 * model.
 */
#include "editor/model/preview/preview_audio_model.h"

#include "core/finite_number.h"
#include "core/json.h"
#include "editor/model/timeline/timeline_support_types.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <set>

namespace frambolt {

namespace {

// Not-a-number is tested apart because std::clamp would hand it back unchanged.
double clampedRate(double rate)
{
    return std::isnan(rate) ? 0.5 : std::clamp(rate, 0.5, 8.0);
}

// The rate is passed separately because the sound may come from an applied audio clip, while the
// rate is that of the screen or camera clip it plays for.
PreviewAudioClipDescriptor descriptor(const TimelineClip& source, double rate)
{
    return {FileSystem::standardizedFileURL(source.sourceURL),
            source.startTime,
            source.duration,
            source.sourceStartOffset,
            clampedRate(rate),
            clampedToUnit(source.audioVolume)};
}

// Goes into the source identity, so a field added to the descriptor must be written here too, or a
// change in it would leave the text the same.
QString descriptorText(const PreviewAudioClipDescriptor& d)
{
    return QStringList{d.sourceURL.path(),
                       shortestDecimalText(d.startTime),
                       shortestDecimalText(d.duration),
                       shortestDecimalText(d.sourceStartOffset),
                       shortestDecimalText(d.playbackRate),
                       shortestDecimalText(d.volume)}
        .join(u'|');
}

} // namespace

bool isPreviewVideoFile(const QUrl& url)
{
    const QString suffix = QFileInfo(url.path()).suffix().toLower();
    return suffix == u"mov" || suffix == u"mp4" || suffix == u"m4v";
}

bool hasTimelineAudioOverlap(std::vector<TimelineClip> clips)
{
    if (clips.size() < 2)
        return false;
    // In order of start, one comparison with the end reached so far is enough. Clips at 0 to 5 and
    // 5 to 8 do not overlap; a second start of 4.9 would. A clip shorter than kMinimumClipExtent
    // counts as that long.
    std::stable_sort(clips.begin(), clips.end(), [](const TimelineClip& a, const TimelineClip& b) {
        return a.startTime < b.startTime;
    });
    double runningEnd = clips[0].startTime + std::max(clips[0].duration, kMinimumClipExtent);
    for (std::size_t i = 1; i < clips.size(); ++i) {
        if (clips[i].startTime < runningEnd)
            return true;
        runningEnd = std::max(runningEnd,
                              clips[i].startTime + std::max(clips[i].duration, kMinimumClipExtent));
    }
    return false;
}

PreviewAudioModel::PreviewAudioModel(PreviewAudioInputs inputs, PreviewAudioServices services)
    : m_inputs(std::move(inputs)), m_services(std::move(services))
{
    // Null lists become one shared empty list, since the other methods dereference both without a
    // check. The two service functions are called unchecked as well and must be set.
    static const SharedClipList none = std::make_shared<const std::vector<TimelineClip>>();
    if (!m_inputs.screenClips)
        m_inputs.screenClips = none;
    if (!m_inputs.screenTrackClips)
        m_inputs.screenTrackClips = none;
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

// The screen clip stays paired with its sound because the playback rate is later read from the
// screen clip.
PreviewAudioModel::ScreenSounds PreviewAudioModel::screenSounds() const
{
    ScreenSounds sounds;
    for (const TimelineClip& clip : *m_inputs.screenClips) {
        if (clip.isMuted)
            continue;
        const auto applied = m_services.activeAppliedAudioClip(clip);
        if (!applied) {
            // The file type is tested first, so the service is not asked about the audio track of
            // a still picture.
            if (isPreviewVideoFile(clip.sourceURL) && m_services.mediaHasAudioTrack(clip.sourceURL))
                sounds.emplace_back(clip, clip);
            continue;
        }
        // A muted or hidden applied clip silences the screen clip; the clip's own sound does not
        // come back in its place.
        if (applied->isMuted || applied->isHidden)
            continue;
        // File, source offset and volume come from the applied clip, the place on the timeline
        // from the screen clip: applied audio at 0 for 20 s, on a screen clip at 10 for 4 s,
        // sounds from 10 to 14.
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
        const TimelineClip* segment = screenSegment(camera, *m_inputs.screenTrackClips);
        const auto [start, duration] = timelineDisplayRange(m_inputs.timelineDuration, segment,
                                                            camera.startTime, camera.duration);
        const double rate = clampedRate(camera.zoomPlaybackRate);
        // Timeline seconds cut from the front become source seconds through the rate. A camera
        // clip at 4 that is shown from 6 at rate 2 skips 4 s, so an offset of 1 becomes 5. A
        // display start before the clip's own skips nothing.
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
        source.sourceStartOffset = std::max(source.sourceStartOffset + skipped, 0.0);
        out.push_back(descriptor(source, rate));
    }
    return out;
}

std::vector<TimelineClip> PreviewAudioModel::standaloneMixedAudioClips() const
{
    return standaloneMixedAudioClips(screenSounds());
}

std::vector<TimelineClip>
PreviewAudioModel::standaloneMixedAudioClips(const ScreenSounds& sounds) const
{
    // The match is by file, not by clip or time: a standalone clip is left out wherever it lies if
    // a screen clip already sounds from the same file.
    std::set<QUrl> screenFiles;
    for (const auto& [screen, candidate] : sounds)
        screenFiles.insert(FileSystem::standardizedFileURL(candidate.sourceURL));
    std::vector<TimelineClip> out;
    for (const TimelineClip& clip : standaloneAudioClips()) {
        if (!screenFiles.contains(FileSystem::standardizedFileURL(clip.sourceURL)))
            out.push_back(clip);
    }
    return out;
}

bool PreviewAudioModel::screenAudioNeedsMixedPlayback() const
{
    for (const TimelineClip& clip : *m_inputs.screenClips) {
        if (clip.isMuted)
            continue;
        const auto applied = m_services.activeAppliedAudioClip(clip);
        if (!applied || applied->isMuted || applied->isHidden)
            continue;
        // Applied audio from the clip's own file and without processing metadata is no reason for
        // a mix; another file or processed sound is, because the main player would play the clip's
        // own sound instead.
        if (FileSystem::standardizedFileURL(applied->sourceURL) !=
                FileSystem::standardizedFileURL(clip.sourceURL) ||
            applied->audioProcessingMetadata)
            return true;
    }
    return false;
}

PreviewAudioModel::MixParts PreviewAudioModel::mixParts() const
{
    MixParts parts;
    parts.screenSounds = screenSounds();
    parts.cameraDescriptors = cameraAudioDescriptors();
    parts.standaloneMixedClips = standaloneMixedAudioClips(parts.screenSounds);
    return parts;
}

bool PreviewAudioModel::needsMix(const MixParts& parts) const
{
    // One standalone or camera sound is enough to need the mix. The overlap test below is reached
    // only when screen clips are the sole source of sound.
    if (!parts.standaloneMixedClips.empty() || !parts.cameraDescriptors.empty() ||
        screenAudioNeedsMixedPlayback())
        return true;
    std::vector<TimelineClip> candidates;
    for (const auto& [screen, candidate] : parts.screenSounds)
        candidates.push_back(candidate);
    return hasTimelineAudioOverlap(std::move(candidates));
}

bool PreviewAudioModel::needsMix() const
{
    return needsMix(mixParts());
}

std::optional<PreviewAudioBuildRequest> PreviewAudioModel::buildRequest() const
{
    const MixParts parts = mixParts();
    if (!needsMix(parts))
        return std::nullopt;
    PreviewAudioBuildRequest request;
    request.timelineDuration = m_inputs.timelineDuration;
    for (const auto& [screen, candidate] : parts.screenSounds)
        request.screenDescriptors.push_back(descriptor(candidate, screen.zoomPlaybackRate));
    request.cameraDescriptors = parts.cameraDescriptors;
    for (const TimelineClip& clip : parts.standaloneMixedClips)
        request.audioDescriptors.push_back(descriptor(clip, 1));
    return request;
}

std::optional<QString> PreviewAudioModel::sourceIdentity() const
{
    const MixParts parts = mixParts();
    if (!needsMix(parts))
        return std::nullopt;
    QStringList entries;
    for (std::size_t i = 0; i < parts.screenSounds.size(); ++i) {
        const auto& [screen, candidate] = parts.screenSounds[i];
        entries << QStringLiteral("screen|") + QString::number(i) + u'|' +
                       descriptorText(descriptor(candidate, screen.zoomPlaybackRate));
    }
    for (const auto& camera : parts.cameraDescriptors)
        entries << QStringLiteral("camera|") + descriptorText(camera);
    // No rate is written, as buildRequest gives these clips the fixed rate 1. The id is, so
    // replacing a clip by an otherwise equal one changes the identity.
    for (const TimelineClip& clip : parts.standaloneMixedClips)
        entries << QStringList{QStringLiteral("audio"),
                               uuidString(clip.id),
                               clip.sourceURL.path(),
                               shortestDecimalText(clip.startTime),
                               shortestDecimalText(clip.duration),
                               shortestDecimalText(clip.sourceStartOffset),
                               shortestDecimalText(clip.audioVolume)}
                       .join(u'|');
    if (entries.isEmpty())
        return std::nullopt;
    return entries.join(QStringLiteral("||"));
}

} // namespace frambolt
