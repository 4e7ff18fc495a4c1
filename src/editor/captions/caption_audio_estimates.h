#pragma once

// Which audio a clip is captioned from, at which rate that audio maps onto the timeline, what
// a caption or clean-up run will roughly cost in AI tokens, and how the cards write those
// figures. Recomputed on every call, so the answers follow trims, speed changes, linked or
// cleaned audio and the clean-up switches at once.
//
// Thread contract: pure functions of their arguments and the file system.

#include "project/file_system.h"
#include "project/timeline_model.h"

#include <QString>
#include <QUrl>

#include <cstdint>

namespace frambolt {

// The stretch of a file a clip is captioned from: seconds into `sourceURL`, how many seconds
// of source the clip covers, and the rate that maps source seconds onto timeline seconds.
struct CaptionAudioDescriptor {
    QUrl sourceURL;
    double sourceStartOffset = 0;
    double sourceDuration = 0;
    double playbackRate = 1;

    bool operator==(const CaptionAudioDescriptor&) const = default;
};

// The clean-up switches of the app model that change the clean-up estimate.
struct CleanvoiceEstimateSwitches {
    bool normalizeAudioLevels = true;
    bool applyStudioSound = true;
    bool removeBackgroundNoise = true;
    bool keepMusic = false;
    bool removeLongSilences = false;
    bool removeStutters = false;
    bool removeFillerSounds = false;
};

// A screen-track or camera clip's speed limited to 0.5…8 (not a number: 0.5); 1 for any
// other clip (a standalone audio clip).
double captionAudioPlaybackRate(const TimelineProject& timeline, const TimelineClip& clip);

// The audio of the clip's active linked or cleaned audio clip, else of the clip itself. The
// source length of a screen-track or camera clip is its duration (at least 0.05 s) times its
// rate; of any other clip the duration of its audio clip, at least 0.05 s.
CaptionAudioDescriptor captionAudioDescriptor(const TimelineProject& timeline,
                                              const TimelineClip& clip,
                                              const FileExistence& exists = fileExistsAtURL);

// 4 tokens per second of source audio, rounded up, at least 8.
std::int64_t captionGenerationEstimatedTokenSpend(const CaptionAudioDescriptor& descriptor);

// The seconds the clean-up sends: the active audio clip's duration (else the clip's), at
// least 0.05 s.
double cleanvoiceEstimatedDuration(const TimelineProject& timeline, const TimelineClip& clip,
                                   const FileExistence& exists = fileExistsAtURL);
// The clean-up rate (4.5 to 11.75 tokens per second, built from the switches) times the
// duration (at least 0.05 s), rounded up, at least 12.
std::int64_t cleanvoiceEstimatedTokenSpend(double duration,
                                           const CleanvoiceEstimateSwitches& switches);

// "42.5s" below a minute; from 60 s on the duration rounded to whole seconds as "2m 5s" (no
// hour unit). A negative duration counts as 0.
QString formattedAudioDurationForAIUsage(double seconds);
// "~1.5k tokens".
QString approximateTokenSpendText(std::int64_t tokenCount);

} // namespace frambolt
