#pragma once

#include "core/media_time.h"

#include <QString>

#include <vector>

namespace frambolt {

// One stretch of a source file's sound placed on the output timeline. The source range
// [sourceStart, sourceStart + sourceDuration) plays over
// [outputStart, outputStart + sourceDuration / rate); where the file has no sound in that
// range (it ends early, it has no audio stream) the slot stays silent and keeps its length.
struct AudioMixSegment {
    QString sourcePath;
    MediaTime sourceStart = MediaTime::zero();
    MediaTime sourceDuration = MediaTime::zero();
    MediaTime outputStart = MediaTime::zero();
    double rate = 1.0; // playback speed; pitch is kept

    MediaTime outputDuration() const;
};

// The track's volume from `time` until the next step (the first step holds from 0).
struct AudioVolumeStep {
    MediaTime time = MediaTime::zero();
    double volume = 1.0; // 0…1
};

// A track of the mix: segments that do not overlap, and a volume step function.
struct AudioMixTrack {
    std::vector<AudioMixSegment> segments;
    std::vector<AudioVolumeStep> volumes; // empty: full volume throughout

    double volumeAt(MediaTime time) const;
};

// Everything a mixer needs: the tracks summed over [0, duration).
struct AudioMixPlan {
    std::vector<AudioMixTrack> tracks;
    MediaTime duration = MediaTime::zero();
};

// The part [start, start + duration) of a plan as a plan of its own that starts at 0: segments
// cut to the range and moved back by `start`, each track's volume steps with them.
AudioMixPlan audioMixPlanForRange(const AudioMixPlan& plan, MediaTime start, MediaTime duration);

} // namespace frambolt
