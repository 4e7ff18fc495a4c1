/*
 * Works out playing times and volumes from a mix plan and cuts a plan down to a time range.
 * Cutting is done in seconds on the output timeline, with outputDuration() giving each segment's
 * end and volumeAt() the volume at the cut. Volume steps must be in rising time order, since the
 * lookup stops at the first later one.
 */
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

AudioMixPlan audioMixPlanForRange(const AudioMixPlan& plan, MediaTime start, MediaTime duration)
{
    AudioMixPlan out;
    out.duration = std::max(duration, MediaTime::zero());
    const double from = start.seconds();
    const double to = from + out.duration.seconds();
    for (const AudioMixTrack& track : plan.tracks) {
        AudioMixTrack cut;
        for (const AudioMixSegment& segment : track.segments) {
            if (segment.rate <= 0)
                continue;
            const double begin = segment.outputStart.seconds();
            const double end = begin + segment.outputDuration().seconds();
            const double keptBegin = std::max(begin, from);
            const double keptEnd = std::min(end, to);
            // Drops segments outside the range, where the difference is zero or negative, and
            // slivers of up to a microsecond.
            if (keptEnd - keptBegin <= 1e-6)
                continue;
            AudioMixSegment piece = segment;
            const int32_t scale = segment.sourceStart.timescale;
            // Output time becomes source time through the rate: with rate 2, a slot at 10 s and
            // source start 5 s, a range from 12 s reads from 5 + 2 * 2 = 9 s.
            piece.sourceStart = MediaTime::fromSeconds(
                segment.sourceStart.seconds() + (keptBegin - begin) * segment.rate, scale);
            piece.sourceDuration =
                MediaTime::fromSeconds((keptEnd - keptBegin) * segment.rate, scale);
            piece.outputStart = MediaTime::fromSeconds(keptBegin - from, scale);
            cut.segments.push_back(std::move(piece));
        }
        // The step in force at the range's start holds from 0; later ones move back.
        if (!track.volumes.empty()) {
            cut.volumes.push_back({MediaTime::zero(), track.volumeAt(start)});
            for (const AudioVolumeStep& step : track.volumes) {
                if (step.time > start && step.time.seconds() < to)
                    cut.volumes.push_back({step.time - start, step.volume});
            }
        }
        // Pushed even with no segment left, so track indexes match those of `plan`.
        out.tracks.push_back(std::move(cut));
    }
    return out;
}

} // namespace frambolt
