#pragma once

// The audio clips linked to screen clips follow every change of the screen track: a moved or
// trimmed owner moves its linked clip, a removed owner loses it, an owner with an applied
// audio file gains one, and every owner carries the applied audio of its preferred linked
// clip. Audio clips whose file is missing stay on the track (offline); only clips of 0.01 s
// or less are dropped.
//
// Thread contract: pure functions of their arguments and the file system.

#include "editor/model/timeline/linked_audio_preference.h"
#include "project/timeline_model.h"

#include <QUuid>

#include <optional>
#include <vector>

namespace frambolt {

// The values a rebuilt linked clip keeps from the clip it replaces.
struct PreservedLinkedAudio {
    std::optional<QUuid> id;
    std::optional<QUrl> sourceURL;
    std::optional<double> sourceStartOffset;
    std::optional<double> audioVolume;
    std::optional<TimelineClipAudioProcessingMetadata> audioProcessingMetadata;
};

// A linked clip spanning the owner, playing the preserved file or else the owner's applied
// file; nothing when neither is available.
std::optional<TimelineClip> makeLinkedScreenAudioClip(const TimelineClip& owner,
                                                      const PreservedLinkedAudio& preserved,
                                                      const FileExistence& exists);

// Rebuilds the audio track after a screen commit. `updatedScreenClips` are already on the
// screen track; each list holds an ID at most once. Without an audio track nothing changes.
void synchronizeLinkedScreenAudioTrack(TimelineProject& project,
                                       const std::vector<TimelineClip>& previousScreenClips,
                                       const std::vector<TimelineClip>& updatedScreenClips,
                                       const LinkedAudioMedia& media = {});

// A copy in which every screen and camera owner (first track of each) carries the applied
// audio of its preferred linked clip. Never clears an applied source.
TimelineProject
timelinePersistingAppliedAudioOverrides(const TimelineProject& project,
                                        const FileExistence& exists = fileExistsAtURL);
// The same, in place.
void persistAppliedAudioOverrides(TimelineProject& project,
                                  const FileExistence& exists = fileExistsAtURL);

// The file a rebuilt linked clip keeps, even while it is missing: nothing when it should take
// the owner's audio (it played the owner's own file, or the owner now plays cleaned audio).
std::optional<QUrl> preservedLinkedAudioSourceURL(const TimelineClip& linked,
                                                  const TimelineClip& owner,
                                                  const FileExistence& exists);

// Shared by both synchronisations: drops clips of 0.01 s or less (offline clips stay) and
// sorts by start, stable.
std::vector<TimelineClip> prunedAndSortedAudioClips(std::vector<TimelineClip> clips);

} // namespace frambolt
