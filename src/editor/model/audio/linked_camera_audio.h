#pragma once

// The sound of a camera clip plays from one audio clip linked to it. Whenever camera clips
// are committed, the linked clips take their camera clip's timing, follow a head trim in
// their source, disappear with their camera clip, appear for a camera clip with sound, and an
// unlinked audio clip that evidently carries one camera clip's sound is adopted. Audio clips
// whose file is missing stay on the track (offline).
//
// Thread contract: pure functions of their arguments, the file system and media probes.

#include "editor/model/audio/linked_screen_audio.h"
#include "project/timeline_model.h"

#include <QUuid>

#include <optional>
#include <vector>

namespace frambolt {

// The camera clip (of `previousCameraClips`) whose sound the audio clip carries: the linked
// one when it is among them, else the only camera clip of the same file overlapping it.
std::optional<QUuid> linkedCameraClipID(const TimelineClip& audio,
                                        const std::vector<TimelineClip>& previousCameraClips);

// The linked clip of a camera clip: the preserved file, else its applied audio, else its own
// file when that carries sound; nothing when it has no sound to link.
std::optional<TimelineClip> makeLinkedCameraAudioClip(const TimelineClip& camera,
                                                      const PreservedLinkedAudio& preserved,
                                                      const LinkedAudioMedia& media);

// Each list holds an ID at most once. Without an audio track nothing changes.
void synchronizeLinkedCameraAudioTrack(TimelineProject& project,
                                       const std::vector<TimelineClip>& previousCameraClips,
                                       const std::vector<TimelineClip>& updatedCameraClips,
                                       const LinkedAudioMedia& media = {});

// After the camera clip's file was replaced: its linked clip plays the new file's sound (or
// its applied audio) and keeps only the old clip's ID and volume.
void refreshLinkedAudioAfterCameraSourceReplacement(
    TimelineProject& project, const QUuid& cameraClipID,
    const std::vector<TimelineClip>& updatedCameraClips, const LinkedAudioMedia& media = {});

} // namespace frambolt
