/*
 * Applies a finished audio clean-up to a copy of the timeline and answers whether a clip already
 * plays cleaned sound. timelineWithCleanedAudio finds which kind of clip owns the ID. Screen and
 * camera clips take the cleaned file as applied audio and get one linked clip on the audio track,
 * while a standalone audio clip has its own source swapped. Both paths build the clean-up record
 * from the timeline as it was before the change, because the record must name the earlier source.
 * The input timeline is never modified.
 */
#include "editor/model/audio/cleaned_audio.h"

#include "project/file_system.h"
#include "project/timeline_queries.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace frambolt {

namespace {

// A folder that does not exist lists no entries, so the stem counts as free there.
bool folderHoldsStem(const QString& folder, const QString& stem)
{
    // The client may change the extension, so any file with the stem counts as taken.
    return !QDir(folder).entryList({stem + QStringLiteral(".*")}, QDir::Files).isEmpty();
}

QUrl cleanedStandardizedURL(const QUrl& url)
{
    return FileSystem::standardizedFileURL(url);
}

// The reference points into timeline.tracks, so it holds only until a track is next added or
// removed.
TimelineTrack& audioTrackCreatingIfNeeded(TimelineProject& timeline)
{
    if (TimelineTrack* track = firstTrack(timeline, TimelineTrackKind::audio))
        return *track;
    // Placed where the kinds' order puts it: before the first overlay or caption track.
    const auto later = std::ranges::find_if(timeline.tracks, [](const TimelineTrack& track) {
        return track.kind == TimelineTrackKind::overlay || track.kind == TimelineTrackKind::caption;
    });
    TimelineTrack track;
    track.id = QUuid::createUuid();
    track.kind = TimelineTrackKind::audio;
    // Without an overlay or caption track, later is end() and the new track goes last. With
    // screen, camera and caption tracks it lands at index 2, before the caption track.
    return *timeline.tracks.insert(later, std::move(track));
}

// Looks only at the first track of the given kind and gives no result when that track is missing
// or lacks the clip.
std::optional<TimelineProject> applyCleanedAudioToOwner(const TimelineProject& timeline, TimelineTrackKind kind,
                                            const QUrl& cleaned, const QUuid& clipID,
                                            const FileExistence& exists, const QDateTime& now)
{
    TimelineProject changed = timeline;
    TimelineTrack* ownerTrack = firstTrack(changed, kind);
    if (!ownerTrack)
        return std::nullopt;
    const auto owner = std::ranges::find(ownerTrack->clips, clipID, &TimelineClip::id);
    if (owner == ownerTrack->clips.end())
        return std::nullopt;
    // A copy of the clip as it was: the linked clip is chosen and timed from it after the owner
    // has been changed and the tracks may have moved.
    const TimelineClip before = *owner;
    const TimelineClipAudioProcessingMetadata record =
        cleanvoiceMetadata(timeline, before, exists, now);
    owner->appliedAudioSourceURL = cleaned;
    owner->appliedAudioSourceStartOffset = 0.0;
    owner->audioProcessingMetadata = record;
    // Every write through owner is done by now. Adding an audio track can relocate the tracks,
    // after which ownerTrack may no longer be used.
    TimelineTrack& audio = audioTrackCreatingIfNeeded(changed);
    replaceLinkedAudioClipWithCleanedAudio(cleaned, before, record, audio.clips, exists);
    // The linked clip was appended at the end, so start order has to be restored. With clips
    // starting at 0, 5 and 9 and an owner at 5, the new clip moves behind the existing one at 5,
    // because equal starts keep their order.
    std::ranges::stable_sort(audio.clips, {}, &TimelineClip::startTime);
    return changed;
}

} // namespace

QString cleanedAudioDestinationPath(const QString& folder, const TimelineClip& clip,
                                    const QDateTime& now)
{
    // Only the last extension is dropped: "talk.final.mov" gives "talk.final".
    QString source = QFileInfo(clip.sourceURL.path()).completeBaseName();
    if (source.isEmpty())
        source = QStringLiteral("audio");
    const QString base =
        QStringLiteral("cleanvoice-%1-%2")
            .arg(source, now.toLocalTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
    QString stem = base;
    // The plain name is tried first. If it and its "-2" form are both taken, the loop stops at
    // "-3". Nothing is created here, so the name is reserved only once a file is written.
    for (int n = 2; folderHoldsStem(folder, stem); ++n)
        stem = base + QStringLiteral("-%1").arg(n);
    return QDir(folder).filePath(stem + QStringLiteral(".m4a"));
}

TimelineClipAudioProcessingMetadata cleanvoiceMetadata(const TimelineProject& timeline,
                                                       const TimelineClip& clip,
                                                       const FileExistence& exists,
                                                       const QDateTime& now)
{
    TimelineClipAudioProcessingMetadata record;
    record.processorRawValue = QString::fromLatin1(kCleanvoiceProcessorName);
    record.processedAt = now;
    const std::optional<TimelineClip> active = activeAppliedAudioClip(timeline, clip, exists);
    if (active && active->audioProcessingMetadata &&
        active->audioProcessingMetadata->originalSourceURL)
        record.originalSourceURL = active->audioProcessingMetadata->originalSourceURL;
    else if (active)
        record.originalSourceURL = cleanedStandardizedURL(active->sourceURL);
    else if (const auto applied = resolvedAppliedAudioSourceURL(clip, exists))
        record.originalSourceURL = *applied;
    else
        record.originalSourceURL = cleanedStandardizedURL(clip.sourceURL);
    return record;
}

// The owner must not be an element of audioClips, since its ID is still read while clips are being
// erased.
void replaceLinkedAudioClipWithCleanedAudio(const QUrl& cleaned, const TimelineClip& owner,
                                            const TimelineClipAudioProcessingMetadata& record,
                                            std::vector<TimelineClip>& audioClips,
                                            const FileExistence& exists)
{
    TimelineClip linked;
    if (const auto preferred = preferredLinkedAudioClip(audioClips, owner, exists)) {
        // A reused clip keeps its ID and every field not assigned below.
        linked = *preferred;
    } else {
        linked.id = QUuid::createUuid();
        linked.zoomPlaybackRate = 1;
        linked.linkedClipID = owner.id;
    }
    linked.name = QFileInfo(cleaned.path()).fileName();
    linked.sourceURL = cleaned;
    // The start of the cleaned file lines up with the owner's start time, whatever offset the
    // reused clip had into its former source.
    linked.sourceStartOffset = 0;
    linked.startTime = owner.startTime;
    linked.duration = owner.duration;
    linked.audioVolume = owner.audioVolume;
    linked.isMuted = owner.isMuted;
    linked.isHidden = owner.isHidden;
    linked.audioProcessingMetadata = record;
    // Removes all clips linked to the owner, including the one just copied, so several linked
    // clips shrink to one.
    std::erase_if(audioClips,
                  [&](const TimelineClip& clip) { return clip.linkedClipID == owner.id; });
    audioClips.push_back(std::move(linked));
}

std::optional<TimelineProject> timelineWithCleanedAudio(const TimelineProject& timeline,
                                                        const QUrl& cleaned, const QUuid& clipID,
                                                        const FileExistence& exists,
                                                        const QDateTime& now)
{
    for (const TimelineClip& clip : screenSegments(timeline))
        if (clip.id == clipID)
            return applyCleanedAudioToOwner(timeline, TimelineTrackKind::screen, cleaned, clipID, exists, now);
    for (const TimelineClip& clip : editorCameraClips(timeline))
        if (clip.id == clipID)
            return applyCleanedAudioToOwner(timeline, TimelineTrackKind::camera, cleaned, clipID, exists, now);
    const std::vector<TimelineClip> standalone = standaloneEditorAudioClips(timeline);
    if (!findClip(standalone, clipID))
        return std::nullopt;
    TimelineProject changed = timeline;
    TimelineTrack* audio = firstTrack(changed, TimelineTrackKind::audio);
    const auto clip = std::ranges::find(audio->clips, clipID, &TimelineClip::id);
    // The record has to be made before sourceURL is overwritten below, or it could name the
    // cleaned file as the original.
    clip->audioProcessingMetadata = cleanvoiceMetadata(timeline, *clip, exists, now);
    clip->name = QFileInfo(cleaned.path()).fileName();
    clip->sourceURL = cleaned;
    clip->sourceStartOffset = 0;
    return changed;
}

bool playsCleanedAudio(const TimelineProject& timeline, const TimelineClip& clip,
                       const FileExistence& exists)
{
    const std::optional<TimelineClip> active = activeAppliedAudioClip(timeline, clip, exists);
    if (active && active->audioProcessingMetadata &&
        active->audioProcessingMetadata->processorRawValue ==
            QString::fromLatin1(kCleanvoiceProcessorName))
        return true;
    // Without a matching record the file name decides, and only its beginning counts:
    // "Cleanvoice-talk.m4a" matches in any letter case, "my-cleanvoice-talk.m4a" does not. When
    // active audio exists, the clip's own file is not considered.
    const QUrl url = cleanedStandardizedURL(active ? active->sourceURL : clip.sourceURL);
    return QFileInfo(url.path())
        .completeBaseName()
        .toLower()
        .startsWith(QStringLiteral("cleanvoice-"));
}

} // namespace frambolt
