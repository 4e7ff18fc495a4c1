#include "media/audio_mix_plan.h"

#include <algorithm>

namespace frambolt {

MediaTime AudioMixSegment::outputDuration() const
{
    if (rate <= 0)
        return MediaTime::zero();
    return MediaTime::fromSeconds(sourceDuration.seconds() / rate, sourceDuration.timescale);
}

double AudioMixTrack::volumeAt(MediaTime time) const
{
    double volume = volumes.empty() ? 1.0 : volumes.front().volume;
    for (const AudioVolumeStep& step : volumes) {
        if (step.time > time)
            break;
        volume = step.volume;
    }
    return std::clamp(volume, 0.0, 1.0);
}

} // namespace frambolt
