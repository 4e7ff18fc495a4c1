/*
 * Rebuilds the audio clips that carry the sound of camera clips after those camera clips changed.
 * The synchronisation matches each audio clip to a camera clip of the previous list, looks that
 * camera up in the updated list and builds a fresh linked clip from its present state plus a few
 * preserved values. Cameras left without a linked clip then get one if they have sound. The new
 * audio track has to be in place before the applied audio is written back to the owners, because
 * that step reads the track. Replacing a camera's file takes a shorter path that preserves less.
 */
#include "editor/model/audio/linked_camera_audio.h"

#include "editor/model/timeline/timeline_queries.h"

#include "core/finite_number.h"

#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <cmath>

namespace frambolt {

namespace {

// Both ranges are half-open, so an audio clip starting at 5 s does not overlap a camera clip that
// fills 0 to 5 s. The minimum extent lets a clip of zero length still overlap what lies at its
// start.
bool overlaps(const TimelineClip& camera, const TimelineClip& audio)
{
    return camera.startTime < audio.startTime + std::max(audio.duration, kMinimumClipExtent) &&
           audio.startTime < camera.startTime + std::max(camera.duration, kMinimumClipExtent);
}

} // namespace

std::optional<QUuid> linkedCameraClipID(const TimelineClip& audio,
                                        const std::vector<TimelineClip>& previousCameraClips)
{
    // An explicit link is final: when its target is not among the previous cameras, the clip is
    // not matched by file instead. It may belong to a screen clip.
    if (audio.linkedClipID) {
        if (findClip(previousCameraClips, *audio.linkedClipID))
            return audio.linkedClipID;
        return std::nullopt;
    }
    const QUrl source = FileSystem::standardizedFileURL(audio.sourceURL);
    std::optional<QUuid> candidate;
    int count = 0;
    for (const TimelineClip& camera : previousCameraClips) {
        if (FileSystem::standardizedFileURL(camera.sourceURL) == source &&
            overlaps(camera, audio)) {
            candidate = camera.id;
            ++count;
        }
    }
    // Two or more matches are ambiguous, as when a camera recording was split and one audio clip
    // spans both halves, so the clip stays unlinked.
    return count == 1 ? candidate : std::nullopt;
}

std::optional<TimelineClip> makeLinkedCameraAudioClip(const TimelineClip& camera,
                                                      const PreservedLinkedAudio& preserved,
                                                      const LinkedAudioMedia& media)
{
    // The preserved file is not checked for existence, which is what keeps an offline clip
    // pointing at its file.
    const std::optional<QUrl> preservedSource =
        preserved.sourceURL ? std::optional(FileSystem::standardizedFileURL(*preserved.sourceURL))
                            : std::nullopt;
    const std::optional<QUrl> appliedSource = resolvedAppliedAudioSourceURL(camera, media.exists);
    if (!preservedSource && !appliedSource && !media.hasAudioTrack(camera.sourceURL))
        return std::nullopt;
    // The offset is taken from the same place as the file, since a position in one file means
    // nothing in another.
    QUrl source;
    double offset = 0;
    if (preservedSource) {
        source = *preservedSource;
        offset = preserved.sourceStartOffset.value_or(0);
    } else if (appliedSource) {
        source = *appliedSource;
        offset = camera.appliedAudioSourceStartOffset.value_or(0);
    } else {
        source = FileSystem::standardizedFileURL(camera.sourceURL);
        offset = camera.sourceStartOffset;
    }
    // Timing, mute and hidden state come from the camera; ID, volume and processing metadata come
    // from the replaced clip where it has them.
    TimelineClip clip;
    clip.id = preserved.id.value_or(QUuid::createUuid());
    clip.name = QFileInfo(source.path()).fileName();
    clip.sourceURL = source;
    clip.startTime = camera.startTime;
    clip.duration = camera.duration;
    clip.sourceStartOffset = nonNegativeOrZero(offset);
    clip.zoomPlaybackRate = 1;
    clip.linkedClipID = camera.id;
    clip.audioVolume = clampedToUnit(preserved.audioVolume.value_or(camera.audioVolume));
    clip.isMuted = camera.isMuted;
    clip.isHidden = camera.isHidden;
    clip.audioProcessingMetadata = preserved.audioProcessingMetadata
                                       ? preserved.audioProcessingMetadata
                                       : camera.audioProcessingMetadata;
    return clip;
}

void synchronizeLinkedCameraAudioTrack(TimelineProject& project,
                                       const std::vector<TimelineClip>& previousCameraClips,
                                       const std::vector<TimelineClip>& updatedCameraClips,
                                       const LinkedAudioMedia& media)
{
    TimelineTrack* audio = firstTrack(project, TimelineTrackKind::audio);
    if (!audio)
        return;
    QHash<QUuid, const TimelineClip*> previousByID;
    for (const TimelineClip& clip : previousCameraClips)
        previousByID.insert(clip.id, &clip);
    QHash<QUuid, const TimelineClip*> updatedByID;
    for (const TimelineClip& clip : updatedCameraClips)
        updatedByID.insert(clip.id, &clip);

    std::vector<TimelineClip> others;
    QHash<QUuid, TimelineClip> linkedByCamera;
    for (const TimelineClip& clip : audio->clips) {
        // Matched against the previous cameras, so that the clip of a camera removed by this
        // commit is still recognised and dropped below instead of being kept as unrelated audio.
        const std::optional<QUuid> cameraID = linkedCameraClipID(clip, previousCameraClips);
        if (!cameraID) {
            others.push_back(clip);
            continue;
        }
        const TimelineClip* camera = updatedByID.value(*cameraID);
        if (!camera)
            continue;
        PreservedLinkedAudio preserved{clip.id, std::nullopt, std::nullopt, clip.audioVolume,
                                       clip.audioProcessingMetadata};
        preserved.sourceURL = preservedLinkedAudioSourceURL(clip, *camera, media.exists);
        if (preserved.sourceURL) {
            // Follows a head trim: when the camera's source offset goes from 2 to 3.5, a linked
            // offset of 1 becomes 2.5. The lookup cannot miss, because the matched ID comes from
            // the previous list.
            const double shift =
                camera->sourceStartOffset - previousByID.value(*cameraID)->sourceStartOffset;
            preserved.sourceStartOffset = nonNegativeOrZero(clip.sourceStartOffset + shift);
        }
        auto candidate = makeLinkedCameraAudioClip(*camera, preserved, media);
        if (!candidate)
            continue;
        // Several audio clips can match one camera; a single one survives, chosen by preference
        // and not by track order.
        auto held = linkedByCamera.find(camera->id);
        if (held == linkedByCamera.end())
            linkedByCamera.insert(camera->id, std::move(*candidate));
        else if (isPreferredLinkedAudioClip(*candidate, *held, *camera))
            *held = std::move(*candidate);
    }
    // Runs after the existing clips are placed, so a camera gets a clip with a new ID only when
    // none was carried over.
    for (const TimelineClip& camera : updatedCameraClips) {
        if (linkedByCamera.contains(camera.id))
            continue;
        if (auto built = makeLinkedCameraAudioClip(camera, {}, media))
            linkedByCamera.insert(camera.id, std::move(*built));
    }
    // Walks the camera list because QHash has no fixed order; clips with equal starts then keep a
    // repeatable order through the stable sort.
    for (const TimelineClip& camera : updatedCameraClips) {
        auto linked = linkedByCamera.constFind(camera.id);
        if (linked != linkedByCamera.constEnd())
            others.push_back(*linked);
    }
    audio->clips = prunedAndSortedAudioClips(std::move(others));
    persistAppliedAudioOverrides(project, media.exists);
}

void refreshLinkedAudioAfterCameraSourceReplacement(
    TimelineProject& project, const QUuid& cameraClipID,
    const std::vector<TimelineClip>& updatedCameraClips, const LinkedAudioMedia& media)
{
    TimelineTrack* audio = firstTrack(project, TimelineTrackKind::audio);
    if (!audio)
        return;
    const TimelineClip* camera = findClip(updatedCameraClips, cameraClipID);
    if (!camera)
        return;
    // The first linked clip supplies the ID and volume, while all clips linked to this camera are
    // removed below.
    std::optional<TimelineClip> old;
    for (const TimelineClip& clip : audio->clips) {
        if (clip.linkedClipID == cameraClipID) {
            old = clip;
            break;
        }
    }
    std::vector<TimelineClip> clips = audio->clips;
    std::erase_if(clips,
                  [&](const TimelineClip& clip) { return clip.linkedClipID == cameraClipID; });
    // The source, offset and metadata stay unset on purpose: the old file must not be preserved,
    // so the builder turns to the camera's applied audio or its own new file.
    PreservedLinkedAudio preserved;
    if (old) {
        preserved.id = old->id;
        preserved.audioVolume = old->audioVolume;
    }
    if (auto built = makeLinkedCameraAudioClip(*camera, preserved, media))
        clips.push_back(std::move(*built));
    audio->clips = prunedAndSortedAudioClips(std::move(clips));
}

} // namespace frambolt
