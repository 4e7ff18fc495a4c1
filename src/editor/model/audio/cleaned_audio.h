#pragma once

// Cleaned audio made by the AI clean-up: where its file goes and how a clip comes to play it.
// A screen or camera clip keeps its own media; the cleaned file becomes its applied audio and
// the audio track carries exactly one clip linked to it that plays the file with the owner's
// timing, volume and mute. A standalone audio clip switches its source to the file. Each
// cleaned clip records the processor, the audio it played before its first clean-up and when.
//
// Thread contract: pure functions of their arguments and the file system.

#include "editor/model/timeline/linked_audio_preference.h"
#include "project/timeline_model.h"

#include <QDateTime>
#include <QString>
#include <QUrl>

#include <optional>

namespace frambolt {

inline constexpr const char* kCleanvoiceProcessorName = "cleanvoice";

// "cleanvoice-<stem>-<yyyyMMdd-HHmmss>.m4a" in `folder`: the stem is the clip's source name
// without extension ("audio" when empty), the time is `now` in local time. When a file of
// that name (any extension) is already in the folder, "-2", "-3", … is added to the stem, so
// two sources of one name cleaned in one second keep both results.
QString cleanedAudioDestinationPath(const QString& folder, const TimelineClip& clip,
                                    const QDateTime& now);

// The record of a clean-up of `clip` as the timeline holds it now: the first source it played
// (the record of its active audio, that audio's file, its applied file, its own file).
TimelineClipAudioProcessingMetadata cleanvoiceMetadata(const TimelineProject& timeline,
                                                       const TimelineClip& clip,
                                                       const FileExistence& exists,
                                                       const QDateTime& now);

// The owner's linked clips in `audioClips` replaced by one clip playing `cleaned`: the
// preferred existing linked clip keeps its ID, else a new clip; other clips are untouched.
void replaceLinkedAudioClipWithCleanedAudio(const QUrl& cleaned, const TimelineClip& owner,
                                            const TimelineClipAudioProcessingMetadata& record,
                                            std::vector<TimelineClip>& audioClips,
                                            const FileExistence& exists);

// The timeline with `clipID` playing `cleaned`, or none when no screen, camera or standalone
// audio clip has that ID (nothing to apply). A project without an audio track gains one for
// a screen or camera clip.
std::optional<TimelineProject> timelineWithCleanedAudio(const TimelineProject& timeline,
                                                        const QUrl& cleaned, const QUuid& clipID,
                                                        const FileExistence& exists,
                                                        const QDateTime& now);

// Whether the audio that plays for the clip is cleaned: its active audio carries the
// clean-up record, else the active audio's file (the clip's own without one) is named
// "cleanvoice-…".
bool playsCleanedAudio(const TimelineProject& timeline, const TimelineClip& clip,
                       const FileExistence& exists);

} // namespace frambolt
