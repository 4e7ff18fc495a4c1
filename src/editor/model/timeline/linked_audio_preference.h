#pragma once

// Which of the audio clips linked to one owner (a screen or camera clip) speaks for it, and
// what an owner's applied audio is. Cleaned audio is recognised by the processor "cleanvoice"
// or a file name starting with "cleanvoice-".
//
// Thread contract: pure functions of their arguments and the file system.

#include "editor/model/clips/clip_media_presence.h"
#include "project/timeline_model.h"

#include <QHash>
#include <QSet>
#include <QUrl>

#include <optional>
#include <vector>

namespace frambolt {

// The files the synchronisations look at.
struct LinkedAudioMedia {
    FileExistence exists = fileExistsAtURL;
    MediaAudioTrackProbe hasAudioTrack = mediaHasAudioTrack;
};

// The owner's applied audio file, standardised, when it is set and exists.
std::optional<QUrl> resolvedAppliedAudioSourceURL(const TimelineClip& clip,
                                                  const FileExistence& exists);

bool isCleanvoiceAppliedAudioClip(const TimelineClip& clip);
bool isCleanvoiceAppliedAudioSource(const TimelineClip& owner);

// The linked clip plays something other than the owner's own sound: another file, or the
// same file processed.
bool linkedAudioClipRepresentsAppliedOverride(const TimelineClip& audio, const TimelineClip& owner);

// Whether `candidate` replaces `held` as the owner's linked clip: cleaned audio first, then
// overrides, then the owner's applied file, then nearer start, nearer duration (0.0001 s
// tolerance), then the smaller ID string.
bool isPreferredLinkedAudioClip(const TimelineClip& candidate, const TimelineClip& held,
                                const TimelineClip& owner);

// The clips of the first audio track linked to `owner`, in track order.
std::vector<TimelineClip> linkedAudioClips(const TimelineProject& timeline, const QUuid& owner);

// A transient audio clip (never stored) that plays the owner's applied audio over the owner's
// timing: a fresh ID on every call, the applied offset raised to at least 0, the volume
// limited to 0…1, the owner's mute, hidden state and processing record. None when the owner
// has no applied audio whose file exists.
std::optional<TimelineClip> synthesizedAppliedAudioClip(const TimelineClip& owner,
                                                        const FileExistence& exists);

// The audio clip that plays for a clip. A screen or camera clip (by ID): its preferred linked
// clip whose file exists, else its synthesized applied audio, else none (it plays its own
// media). A standalone audio clip: itself as the timeline holds it. Anything else: none.
std::optional<TimelineClip> activeAppliedAudioClip(const TimelineProject& timeline,
                                                   const TimelineClip& clip,
                                                   const FileExistence& exists);

// The answers of activeAppliedAudioClip for many clips of one timeline: the owners, the
// clips linked to each and the standalone clips are gathered once, so asking for every clip
// of a long timeline costs one pass over it rather than one per clip. Holds copies: it stays
// valid after the timeline changes, and answers for the timeline as it was.
class AppliedAudioLookup {
public:
    explicit AppliedAudioLookup(const TimelineProject& timeline);

    std::optional<TimelineClip> activeAppliedAudioClip(const TimelineClip& clip,
                                                       const FileExistence& exists) const;

private:
    QSet<QUuid> m_owners;                             // screen segments and camera clips
    QHash<QUuid, std::vector<TimelineClip>> m_linked; // first audio track, in track order
    std::vector<TimelineClip> m_standalone;
};

// The screen clip (first screen track, longer than 0.01 s), else the camera clip, else the
// standalone audio clip with that ID: the clip an AI request works on when its turn comes.
std::optional<TimelineClip> timelineClipForAIProcessing(const TimelineProject& timeline,
                                                        const QUuid& clipID);

// Whether the clean-up has sound to work on: for a screen or camera clip its linked audio
// (file present), else its applied audio, else the audio track of its own movie; for a
// standalone audio clip whether its file exists; anything else false.
bool canCleanAudio(const TimelineProject& timeline, const TimelineClip& clip,
                   const LinkedAudioMedia& media);

// The preferred clip among those linked to the owner whose file exists.
std::optional<TimelineClip> preferredLinkedAudioClip(const std::vector<TimelineClip>& clips,
                                                     const TimelineClip& owner,
                                                     const FileExistence& exists);

} // namespace frambolt
