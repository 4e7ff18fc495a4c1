#pragma once

// The level and mute switch of screen, camera and standalone audio clips, with the audio-track
// clips linked to a screen or camera clip following it, and the percentage the volume row
// shows. Volumes closer than 1e-4 are the same volume.
//
// Thread contract: pure functions of their arguments.

#include "project/timeline_model.h"

#include <QString>
#include <QUuid>

#include <optional>

namespace frambolt {

inline constexpr double kAudioVolumeTolerance = 1e-4;

// Which clips a level command looks in: the first screen track, the first camera track, or the
// first audio track's clips linked to nothing.
enum class AudioLevelClipKind { screen, camera, standaloneAudio };

// A volume limited to 0…1; not a number gives 0.
double clampedAudioVolume(double volume);

// "13%": the volume limited to 0…1 (negative or not a number: 0) as a whole percentage,
// halves away from zero.
QString formattedAudioVolume(double volume);

// The clip's volume in the timeline (1 when there is no such clip of that kind).
double clipAudioVolume(const TimelineProject& timeline, AudioLevelClipKind kind, const QUuid& id);
// The clip's mute switch in the timeline (false when there is no such clip of that kind).
bool clipIsMuted(const TimelineProject& timeline, AudioLevelClipKind kind, const QUuid& id);

// The timeline with the clip (and, for a screen or camera clip, its linked audio-track clips)
// at the new volume, limited to 0…1; none when no clip has that ID or nothing would change.
std::optional<TimelineProject> timelineWithClipVolume(const TimelineProject& timeline,
                                                      AudioLevelClipKind kind, const QUuid& id,
                                                      double volume);

// The timeline with the clip muted or not (a camera clip's linked audio-track clips follow);
// none when no clip has that ID or it already is. Screen clips are muted through their
// screen-track commit, which brings the linked clips along.
std::optional<TimelineProject> timelineWithClipMuted(const TimelineProject& timeline,
                                                     AudioLevelClipKind kind, const QUuid& id,
                                                     bool isMuted);

} // namespace frambolt
