#pragma once

// What a caption run remembers of its clip when it starts, compared with the timeline when
// the transcript comes back: a trim, a move, a change of speed, cleaned audio applied or
// removed, or the clip or its owner gone means the transcript no longer fits.
//
// Thread contract: pure values and functions.

#include "editor/captions/caption_audio_estimates.h"
#include "project/timeline_model.h"

#include <QUrl>
#include <QUuid>

#include <optional>

namespace frambolt {

struct CaptionGenerationClipSnapshot {
    QUuid sourceClipID;
    QUuid ownerScreenClipID;
    QUrl sourceURL; // standardised, as are the other URLs
    double startTime = 0;
    double duration = 0;
    double sourceStartOffset = 0;
    std::optional<QUrl> appliedAudioSourceURL;
    std::optional<double> appliedAudioSourceStartOffset;
    QUrl audioSourceURL;
    double audioSourceStartOffset = 0;
    double audioSourceDuration = 0;
    double audioPlaybackRate = 1;

    bool operator==(const CaptionGenerationClipSnapshot&) const = default;
};

CaptionGenerationClipSnapshot captionGenerationClipSnapshot(const TimelineClip& clip,
                                                            const QUuid& ownerScreenClipID,
                                                            const CaptionAudioDescriptor& audio);

// IDs and URLs equal, times within 0.0001 s.
bool captionGenerationClipSnapshotsMatch(const CaptionGenerationClipSnapshot& a,
                                         const CaptionGenerationClipSnapshot& b);

} // namespace frambolt
