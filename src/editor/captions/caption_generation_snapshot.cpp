/*
 * Copies a clip's identity, timing and audio source into a plain value, and compares two such
 * values field by field. URLs are standardised while copying, so the comparison can test them with
 * plain equality, whereas times go through a small tolerance. Neither function touches the
 * timeline.
 */
#include "editor/captions/caption_generation_snapshot.h"

#include "project/file_system.h"

#include <cmath>

namespace frambolt {

namespace {

constexpr double kTolerance = 0.0001;

bool near(double a, double b)
{
    // Start times 2.0 and 2.00005 count as equal, 2.0 and 2.001 do not. A NaN fails the test, so a
    // snapshot holding one does not even match itself.
    return std::abs(a - b) <= kTolerance;
}

QUrl standardized(const QUrl& url)
{
    return FileSystem::standardizedFileURL(url);
}

} // namespace

CaptionGenerationClipSnapshot captionGenerationClipSnapshot(const TimelineClip& clip,
                                                            const QUuid& ownerScreenClipID,
                                                            const CaptionAudioDescriptor& audio)
{
    CaptionGenerationClipSnapshot s;
    s.sourceClipID = clip.id;
    s.ownerScreenClipID = ownerScreenClipID;
    s.sourceURL = standardized(clip.sourceURL);
    s.startTime = clip.startTime;
    s.duration = clip.duration;
    s.sourceStartOffset = clip.sourceStartOffset;
    // Left unset when the clip has no applied audio, so applying or removing it later makes the
    // two snapshots differ.
    if (clip.appliedAudioSourceURL)
        s.appliedAudioSourceURL = standardized(*clip.appliedAudioSourceURL);
    s.appliedAudioSourceStartOffset = clip.appliedAudioSourceStartOffset;
    s.audioSourceURL = standardized(audio.sourceURL);
    s.audioSourceStartOffset = audio.sourceStartOffset;
    s.audioSourceDuration = audio.sourceDuration;
    s.audioPlaybackRate = audio.playbackRate;
    return s;
}

bool captionGenerationClipSnapshotsMatch(const CaptionGenerationClipSnapshot& a,
                                         const CaptionGenerationClipSnapshot& b)
{
    // Two absent offsets match, but an absent one and a stored 0 do not. The presence test comes
    // first, so both values exist when they are dereferenced.
    const bool appliedOffsetsMatch =
        a.appliedAudioSourceStartOffset.has_value() ==
            b.appliedAudioSourceStartOffset.has_value() &&
        (!a.appliedAudioSourceStartOffset ||
         near(*a.appliedAudioSourceStartOffset, *b.appliedAudioSourceStartOffset));
    return a.sourceClipID == b.sourceClipID && a.ownerScreenClipID == b.ownerScreenClipID &&
           a.sourceURL == b.sourceURL && a.appliedAudioSourceURL == b.appliedAudioSourceURL &&
           a.audioSourceURL == b.audioSourceURL && near(a.startTime, b.startTime) &&
           near(a.duration, b.duration) && near(a.sourceStartOffset, b.sourceStartOffset) &&
           near(a.audioSourceStartOffset, b.audioSourceStartOffset) &&
           near(a.audioSourceDuration, b.audioSourceDuration) &&
           near(a.audioPlaybackRate, b.audioPlaybackRate) && appliedOffsetsMatch;
}

} // namespace frambolt
