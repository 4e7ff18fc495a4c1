/*
 * Rebuilds the audio clips linked to screen clips after a screen commit, and copies the audio of
 * linked clips back to their screen and camera owners. The synchronisation sorts the audio track
 * into clips to leave alone and clips to rebuild from their updated owner, adds clips for owners
 * with applied audio, then prunes and sorts the result. Writing back comes last, since it reads
 * the finished audio track and changes the owners on their own tracks. The camera synchronisation
 * shares the pruning, the write-back and the choice of the preserved file.
 */
#include "editor/model/audio/linked_screen_audio.h"

#include "editor/model/timeline/timeline_queries.h"

#include "core/finite_number.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace frambolt {

namespace {

constexpr double kShortestAudioClip = 0.01;

} // namespace

std::vector<TimelineClip> prunedAndSortedAudioClips(std::vector<TimelineClip> clips)
{
    // Written as a negated comparison so that a NaN duration is dropped too, which also keeps it
    // out of the sort. A clip of exactly 0.01 s goes as well.
    std::erase_if(clips,
                  [](const TimelineClip& clip) { return !(clip.duration > kShortestAudioClip); });
    sortClipsByStart(clips);
    return clips;
}

// Unlike the camera variant, this does not fall back to the owner's own file: without a preserved
// or applied source there is no linked clip. The preserved file is taken without an existence
// check, so offline clips survive.
std::optional<TimelineClip> makeLinkedScreenAudioClip(const TimelineClip& owner,
                                                      const PreservedLinkedAudio& preserved,
                                                      const FileExistence& exists)
{
    std::optional<QUrl> source;
    double offset = 0;
    if (preserved.sourceURL) {
        source = FileSystem::standardizedFileURL(*preserved.sourceURL);
        offset = preserved.sourceStartOffset.value_or(0);
    } else {
        source = resolvedAppliedAudioSourceURL(owner, exists);
        offset = owner.appliedAudioSourceStartOffset.value_or(0);
    }
    if (!source)
        return std::nullopt;
    TimelineClip clip;
    clip.id = preserved.id.value_or(QUuid::createUuid());
    clip.name = QFileInfo(source->path()).fileName();
    clip.sourceURL = *source;
    clip.startTime = owner.startTime;
    clip.duration = owner.duration;
    clip.sourceStartOffset = nonNegativeOrZero(offset);
    clip.zoomPlaybackRate = 1.0;
    clip.linkedClipID = owner.id;
    clip.audioVolume = clampedToUnit(preserved.audioVolume.value_or(owner.audioVolume));
    clip.isMuted = owner.isMuted;
    clip.isHidden = owner.isHidden;
    clip.audioProcessingMetadata = preserved.audioProcessingMetadata
                                       ? preserved.audioProcessingMetadata
                                       : owner.audioProcessingMetadata;
    return clip;
}

void synchronizeLinkedScreenAudioTrack(TimelineProject& project,
                                       const std::vector<TimelineClip>& previousScreenClips,
                                       const std::vector<TimelineClip>& updatedScreenClips,
                                       const LinkedAudioMedia& media)
{
    TimelineTrack* audio = firstTrack(project, TimelineTrackKind::audio);
    if (!audio)
        return;
    // Both maps point into the caller's vectors, which must stay unchanged while this runs.
    QHash<QUuid, const TimelineClip*> previousByID;
    for (const TimelineClip& clip : previousScreenClips)
        previousByID.insert(clip.id, &clip);
    QHash<QUuid, const TimelineClip*> updatedByID;
    for (const TimelineClip& clip : updatedScreenClips)
        updatedByID.insert(clip.id, &clip);

    std::vector<TimelineClip> kept;
    QHash<QUuid, TimelineClip> linkedByOwner;
    for (const TimelineClip& clip : audio->clips) {
        // Standalone audio and clips linked to something other than a previous screen clip, such
        // as a camera clip, pass through untouched.
        if (!clip.linkedClipID || !previousByID.contains(*clip.linkedClipID)) {
            kept.push_back(clip);
            continue;
        }
        const TimelineClip* owner = updatedByID.value(*clip.linkedClipID);
        // The owner existed before the commit and is gone now, so its linked clip goes with it.
        if (!owner)
            continue;
        const TimelineClip* previousOwner = previousByID.value(*clip.linkedClipID);
        // The linked clip moves by as much as the owner's applied offset moved, which keeps any
        // difference between the two. If the owner goes from 4 to 6, a linked offset of 1 becomes
        // 3; if the owner goes from 4 to 0, the result of -3 is held at 0.
        const double appliedShift = owner->appliedAudioSourceStartOffset.value_or(0) -
                                    previousOwner->appliedAudioSourceStartOffset.value_or(0);
        PreservedLinkedAudio preserved{clip.id, clip.sourceURL,
                                       std::max(clip.sourceStartOffset + appliedShift, 0.0),
                                       clip.audioVolume, clip.audioProcessingMetadata};
        auto rebuilt = makeLinkedScreenAudioClip(*owner, preserved, media.exists);
        if (!rebuilt)
            continue;
        // One linked clip per owner remains; where several claim the same owner, the preferred one
        // replaces the one held so far.
        auto held = linkedByOwner.find(owner->id);
        if (held == linkedByOwner.end())
            linkedByOwner.insert(owner->id, std::move(*rebuilt));
        else if (isPreferredLinkedAudioClip(*rebuilt, *held, *owner))
            *held = std::move(*rebuilt);
    }
    // An owner that already has a linked clip is skipped, so new applied audio on it does not
    // create a second clip.
    for (const TimelineClip& owner : updatedScreenClips) {
        if (linkedByOwner.contains(owner.id))
            continue;
        if (auto built = makeLinkedScreenAudioClip(owner, {}, media.exists))
            linkedByOwner.insert(owner.id, std::move(*built));
    }
    // Appended in owner order, not hash order, so that the stable sort gives the same track each
    // time.
    for (const TimelineClip& owner : updatedScreenClips) {
        auto linked = linkedByOwner.constFind(owner.id);
        if (linked != linkedByOwner.constEnd())
            kept.push_back(*linked);
    }
    audio->clips = prunedAndSortedAudioClips(std::move(kept));
    persistAppliedAudioOverrides(project, media.exists);
}

TimelineProject timelinePersistingAppliedAudioOverrides(const TimelineProject& project,
                                                        const FileExistence& exists)
{
    TimelineProject result = project;
    persistAppliedAudioOverrides(result, exists);
    return result;
}

// Works on the first audio, screen and camera tracks. Owners without a usable linked clip keep the
// applied audio they have.
void persistAppliedAudioOverrides(TimelineProject& project, const FileExistence& exists)
{
    const TimelineTrack* audio = firstTrack(project, TimelineTrackKind::audio);
    if (!audio)
        return;
    QHash<QUuid, std::vector<TimelineClip>> groups;
    for (const TimelineClip& clip : audio->clips) {
        // Clips with a missing file are left out, so an offline clip cannot become its owner's
        // applied audio.
        if (clip.linkedClipID && exists(FileSystem::standardizedFileURL(clip.sourceURL)))
            groups[*clip.linkedClipID].push_back(clip);
    }
    if (groups.isEmpty())
        return;
    for (TimelineTrackKind kind : {TimelineTrackKind::screen, TimelineTrackKind::camera}) {
        TimelineTrack* track = firstTrack(project, kind);
        if (!track)
            continue;
        for (TimelineClip& owner : track->clips) {
            auto group = groups.constFind(owner.id);
            if (group == groups.constEnd())
                continue;
            auto preferred = preferredLinkedAudioClip(*group, owner, exists);
            if (!preferred)
                continue;
            // A linked clip that plays the owner's own file with equal metadata adds nothing, so
            // no override is recorded. With the same file but different metadata, the write below
            // still happens.
            if (sameStandardizedFile(preferred->sourceURL, owner.sourceURL) &&
                preferred->audioProcessingMetadata == owner.audioProcessingMetadata)
                continue;
            owner.appliedAudioSourceURL = FileSystem::standardizedFileURL(preferred->sourceURL);
            owner.appliedAudioSourceStartOffset = std::max(preferred->sourceStartOffset, 0.0);
            // Metadata is copied only when the linked clip has some; otherwise the owner's stays.
            if (preferred->audioProcessingMetadata)
                owner.audioProcessingMetadata = preferred->audioProcessingMetadata;
        }
    }
}

std::optional<QUrl> preservedLinkedAudioSourceURL(const TimelineClip& linked,
                                                  const TimelineClip& owner,
                                                  const FileExistence& exists)
{
    const QUrl linkedSource = FileSystem::standardizedFileURL(linked.sourceURL);
    const QUrl ownSource = FileSystem::standardizedFileURL(owner.sourceURL);
    const auto applied = resolvedAppliedAudioSourceURL(owner, exists);
    // Cleaned audio newly applied to the owner wins over a linked clip that still plays an
    // uncleaned file. If the linked clip is itself cleaned, or already plays the applied file,
    // this rule does not apply.
    if (applied && *applied != linkedSource && isCleanvoiceAppliedAudioSource(owner) &&
        !isCleanvoiceAppliedAudioClip(linked))
        return std::nullopt;
    // The owner's own file is not pinned, so the builder can choose again, taking applied audio
    // first if the owner has any.
    if (linkedSource == ownSource)
        return std::nullopt;
    // A file that is missing now is kept: the clip stays offline rather than being pointed
    // at other audio behind the user's back.
    return linkedSource;
}

} // namespace frambolt
