/*
 * Decides which sound plays for a timeline clip and whether there is sound to clean. For a screen
 * or camera clip the linked audio clips whose files exist are ranked pair by pair; when none is
 * left, a temporary clip is built from the owner's applied audio. Standalone audio clips stand for
 * themselves. File checks come in as callables, so the ranking itself touches no media. The lookup
 * class gathers the timeline once and then answers from its own copies.
 */
#include "editor/model/timeline/linked_audio_preference.h"

#include "editor/model/canvas/editor_annotation.h"
#include "project/timeline_queries.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace frambolt {

namespace {

constexpr double kLinkedAudioTolerance = 0.0001;
const QString kCleanvoiceProcessor = QStringLiteral("cleanvoice");

// Only the last suffix is cut off and case is ignored, so a name with capitals or further dots
// still matches on its prefix.
bool hasCleanvoiceFileName(const QUrl& url)
{
    return QFileInfo(url.path())
        .completeBaseName()
        .toLower()
        .startsWith(QStringLiteral("cleanvoice-"));
}

// The cleaned test must come first: a cleaned clip with a processing record also counts as an
// override, and would otherwise drop to 2 and tie with ordinary overrides.
int priority(const TimelineClip& clip, const TimelineClip& owner)
{
    if (isCleanvoiceAppliedAudioClip(clip))
        return 3;
    if (linkedAudioClipRepresentsAppliedOverride(clip, owner))
        return 2;
    return 1;
}

} // namespace

std::optional<QUrl> resolvedAppliedAudioSourceURL(const TimelineClip& clip,
                                                  const FileExistence& exists)
{
    if (!clip.appliedAudioSourceURL)
        return std::nullopt;
    // The URL is standardised before the check, so the path that was tested is the one handed
    // back.
    const QUrl url = FileSystem::standardizedFileURL(*clip.appliedAudioSourceURL);
    if (!exists(url))
        return std::nullopt;
    return url;
}

bool isCleanvoiceAppliedAudioClip(const TimelineClip& clip)
{
    if (clip.audioProcessingMetadata &&
        clip.audioProcessingMetadata->processorRawValue == kCleanvoiceProcessor)
        return true;
    return hasCleanvoiceFileName(clip.sourceURL);
}

// Unlike the clip test above, this looks at the name of the applied file and not of the owner's
// own source: a recording that merely carries the prefix does not make its owner count as cleaned.
bool isCleanvoiceAppliedAudioSource(const TimelineClip& owner)
{
    if (owner.audioProcessingMetadata &&
        owner.audioProcessingMetadata->processorRawValue == kCleanvoiceProcessor)
        return true;
    if (!owner.appliedAudioSourceURL)
        return false;
    return hasCleanvoiceFileName(*owner.appliedAudioSourceURL);
}

bool linkedAudioClipRepresentsAppliedOverride(const TimelineClip& audio, const TimelineClip& owner)
{
    if (!sameStandardizedFile(audio.sourceURL, owner.sourceURL))
        return true;
    return audio.audioProcessingMetadata.has_value();
}

// The criteria run from strongest to weakest, and the first one that tells the two clips apart
// decides. A clip compared with itself gives false, so the held clip stays.
bool isPreferredLinkedAudioClip(const TimelineClip& candidate, const TimelineClip& held,
                                const TimelineClip& owner)
{
    const int candidatePriority = priority(candidate, owner);
    const int heldPriority = priority(held, owner);
    if (candidatePriority != heldPriority)
        return candidatePriority > heldPriority;
    // This decides only when exactly one of the two plays the applied file; when both or neither
    // do, timing takes over.
    if (owner.appliedAudioSourceURL) {
        const bool candidatePlaysApplied =
            sameStandardizedFile(candidate.sourceURL, *owner.appliedAudioSourceURL);
        const bool heldPlaysApplied =
            sameStandardizedFile(held.sourceURL, *owner.appliedAudioSourceURL);
        if (candidatePlaysApplied != heldPlaysApplied)
            return candidatePlaysApplied;
    }
    const double candidateStart = std::abs(candidate.startTime - owner.startTime);
    const double heldStart = std::abs(held.startTime - owner.startTime);
    // Distances count in both directions. With the owner at 10 s, a candidate at 10.2 s and a held
    // clip at 9.9 s, the distances are 0.2 and 0.1, so the held clip stays.
    if (std::abs(candidateStart - heldStart) > kLinkedAudioTolerance)
        return candidateStart < heldStart;
    const double candidateDuration = std::abs(candidate.duration - owner.duration);
    const double heldDuration = std::abs(held.duration - owner.duration);
    if (std::abs(candidateDuration - heldDuration) > kLinkedAudioTolerance)
        return candidateDuration < heldDuration;
    // The ID settles clips that match in everything above, so the winner of such a pair does not
    // depend on which one was held.
    return uuidOrderString(candidate.id) < uuidOrderString(held.id);
}

std::optional<TimelineClip> preferredLinkedAudioClip(const std::vector<TimelineClip>& clips,
                                                     const TimelineClip& owner,
                                                     const FileExistence& exists)
{
    std::optional<TimelineClip> best;
    for (const TimelineClip& clip : clips) {
        // Clips with a missing file drop out before the ranking; otherwise a cleaned clip whose
        // file is gone could beat a playable one. A clip without a link never equals the owner's
        // ID.
        if (clip.linkedClipID != owner.id || !exists(clip.sourceURL))
            continue;
        if (!best || isPreferredLinkedAudioClip(clip, *best, owner))
            best = clip;
    }
    return best;
}

std::vector<TimelineClip> linkedAudioClips(const TimelineProject& timeline, const QUuid& owner)
{
    std::vector<TimelineClip> linked;
    if (const TimelineTrack* track = firstTrack(timeline, TimelineTrackKind::audio))
        for (const TimelineClip& clip : track->clips)
            if (clip.linkedClipID == owner)
                linked.push_back(clip);
    return linked;
}

// Because the ID is new each time, two results for the same owner cannot be matched by ID;
// linkedClipID is the way back to the owner.
std::optional<TimelineClip> synthesizedAppliedAudioClip(const TimelineClip& owner,
                                                        const FileExistence& exists)
{
    const std::optional<QUrl> applied = resolvedAppliedAudioSourceURL(owner, exists);
    if (!applied)
        return std::nullopt;
    TimelineClip audio;
    audio.id = QUuid::createUuid();
    audio.name = QFileInfo(applied->path()).fileName();
    audio.sourceURL = *applied;
    audio.startTime = owner.startTime;
    audio.duration = owner.duration;
    const double offset = owner.appliedAudioSourceStartOffset.value_or(0);
    // NaN needs its own test because std::max would return it unchanged, as would std::clamp for
    // the volume below. An offset of -0.5 becomes 0.
    audio.sourceStartOffset = std::isnan(offset) ? 0 : std::max(offset, 0.0);
    audio.zoomPlaybackRate = 1;
    audio.linkedClipID = owner.id;
    audio.audioVolume = std::isnan(owner.audioVolume) ? 0 : std::clamp(owner.audioVolume, 0.0, 1.0);
    audio.isMuted = owner.isMuted;
    audio.isHidden = owner.isHidden;
    audio.audioProcessingMetadata = owner.audioProcessingMetadata;
    return audio;
}

namespace {

// The screen or camera clip with that ID, as the timeline holds it.
std::optional<TimelineClip> audioOwnerClip(const TimelineProject& timeline, const QUuid& id)
{
    // Screen clips are searched first, so they win if a camera clip has the same ID.
    for (const TimelineClip& clip : screenSegments(timeline))
        if (clip.id == id)
            return clip;
    for (const TimelineClip& clip : editorCameraClips(timeline))
        if (clip.id == id)
            return clip;
    return std::nullopt;
}

std::optional<TimelineClip> standaloneAudioClipOf(const TimelineProject& timeline, const QUuid& id)
{
    const std::vector<TimelineClip> clips = standaloneEditorAudioClips(timeline);
    if (const TimelineClip* clip = findClip(clips, id))
        return *clip;
    return std::nullopt;
}

} // namespace

std::optional<TimelineClip> activeAppliedAudioClip(const TimelineProject& timeline,
                                                   const TimelineClip& clip,
                                                   const FileExistence& exists)
{
    // This gathers the whole timeline for a single answer; keep an AppliedAudioLookup when asking
    // about many clips.
    return AppliedAudioLookup(timeline).activeAppliedAudioClip(clip, exists);
}

AppliedAudioLookup::AppliedAudioLookup(const TimelineProject& timeline)
{
    for (const TimelineClip& clip : screenSegments(timeline))
        m_owners.insert(clip.id);
    for (const TimelineClip& clip : editorCameraClips(timeline))
        m_owners.insert(clip.id);
    if (const TimelineTrack* track = firstTrack(timeline, TimelineTrackKind::audio))
        for (const TimelineClip& clip : track->clips)
            if (clip.linkedClipID)
                m_linked[*clip.linkedClipID].push_back(clip);
    m_standalone = standaloneEditorAudioClips(timeline);
}

std::optional<TimelineClip>
AppliedAudioLookup::activeAppliedAudioClip(const TimelineClip& clip,
                                           const FileExistence& exists) const
{
    // Only the ID is checked against the gathered timeline. The start, duration, source and
    // applied audio used for the ranking and the fallback are those of the clip passed in, so pass
    // the state the answer should reflect.
    if (m_owners.contains(clip.id)) {
        // When linked clips exist but none of their files do, control falls through to the
        // synthesized clip.
        if (const auto linked = m_linked.constFind(clip.id); linked != m_linked.cend())
            if (auto preferred = preferredLinkedAudioClip(*linked, clip, exists))
                return preferred;
        return synthesizedAppliedAudioClip(clip, exists);
    }
    if (const TimelineClip* standalone = findClip(m_standalone, clip.id))
        return *standalone;
    return std::nullopt;
}

std::optional<TimelineClip> timelineClipForAIProcessing(const TimelineProject& timeline,
                                                        const QUuid& clipID)
{
    // Owners are looked up before standalone audio, so an ID found among the screen or camera
    // clips never reaches the audio search.
    if (auto owner = audioOwnerClip(timeline, clipID))
        return owner;
    return standaloneAudioClipOf(timeline, clipID);
}

bool canCleanAudio(const TimelineProject& timeline, const TimelineClip& clip,
                   const LinkedAudioMedia& media)
{
    // The passed clip supplies only its ID; everything else is read from the timeline, so an
    // outdated copy does no harm to the answer.
    if (const auto owner = audioOwnerClip(timeline, clip.id)) {
        if (const auto linked =
                preferredLinkedAudioClip(linkedAudioClips(timeline, clip.id), *owner, media.exists))
            return media.exists(linked->sourceURL);
        if (resolvedAppliedAudioSourceURL(*owner, media.exists))
            return true;
        // The probe is tested before the call, so an unset one means no sound. It comes last, once
        // linked and applied audio have both been ruled out.
        return media.hasAudioTrack && media.hasAudioTrack(owner->sourceURL);
    }
    if (const auto audio = standaloneAudioClipOf(timeline, clip.id))
        return media.exists(audio->sourceURL);
    return false;
}

} // namespace frambolt
