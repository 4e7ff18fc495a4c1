/*
 * Answers which source, and which time in it, a composition time shows, and turns the
 * composition's sound into a plan for the mixer. The main and camera lookups share sourceAt, which
 * finds the slot and leaves the time mapping to sourceTimeInSegment. Everything here reads the
 * composition without changing it, and times stay rational except in rate(), which works in
 * seconds.
 */
#include "export/planning/export_composition.h"

#include <algorithm>

namespace frambolt {

namespace {

// A held last frame is read this far before the source part's end, so a reader that needs a
// frame to start before the time finds the last one.
const MediaTime kLastFrameLead{1, 1000};

template <typename Segment, typename PlacementOf>
std::optional<ExportSourceTime> sourceAt(const std::vector<Segment>& segments,
                                         const MediaTime& time, PlacementOf placementOf,
                                         bool allPictures = false)
{
    for (std::size_t i = 0; i < segments.size(); ++i) {
        // The pair is a temporary kept alive by this reference, and its first member refers to the
        // segment in the vector, so no segment is copied.
        const auto& [placement, isPicture] = placementOf(segments[i]);
        const ExportTimeRange& slot = placement.compositionRange;
        // Slots are half-open: with slots 0–2 s and 2–5 s, time 2 s belongs to the second. A time
        // in a gap matches none, and where slots overlap the first in the vector wins.
        if (time < slot.start || time >= slot.end())
            continue;
        ExportSourceTime shown = sourceTimeInSegment(placement, time, isPicture || allPictures);
        shown.segmentIndex = int(i);
        return shown;
    }
    return std::nullopt;
}

} // namespace

double ExportTrackSegment::rate() const
{
    const double played = playedDuration.seconds();
    // 10 s of source played in 5 s gives 2.0. Nothing played gives 1.0 instead of a division by
    // zero.
    return played > 0 ? sourceRange.duration.seconds() / played : 1.0;
}

ExportSourceTime sourceTimeInSegment(const ExportTrackSegment& segment, const MediaTime& time,
                                     bool isPicture)
{
    ExportSourceTime shown;
    shown.sourcePath = segment.sourcePath;
    if (isPicture) {
        shown.sourceTime = MediaTime::zero();
        return shown;
    }
    // A time before the slot reads as the slot's start.
    const MediaTime local = max(MediaTime::zero(), time - segment.compositionRange.start);
    // Also taken at exactly playedDuration, since the source part excludes its end. For source 3–7
    // s played in 2 s, a time 3 s into the slot shows 6.999 s; the max keeps a part shorter than
    // the lead from reading before its start.
    if (local >= segment.playedDuration) {
        shown.holdsLastFrame = true;
        shown.sourceTime =
            max(segment.sourceRange.start, segment.sourceRange.end() - kLastFrameLead);
        return shown;
    }
    // Exact in rationals: source start + local × sourceDuration / playedDuration.
    const MediaTime source = segment.sourceRange.duration;
    const MediaTime played = segment.playedDuration.convertScale(source.timescale);
    // For source 3–7 s at timescale 600 played in 2 s, a time 0.5 s in gives 300 × 2400 / 1200 =
    // 600, or 1 s, so the source time is 4 s. The lower bound of 1 keeps the divisor from being 0.
    const MediaTime scaled =
        local.convertScale(source.timescale)
            .multiplied(source.value, std::max<int64_t>(played.value, 1), MediaTimeRounding::down);
    shown.sourceTime = segment.sourceRange.start + scaled;
    return shown;
}

bool ExportComposition::hasAudio() const
{
    // A main track without segments counts as no sound; overlay tracks count by being there,
    // without a look at their segments.
    return (mainAudio && !mainAudio->segments.empty()) || !overlayAudio.empty();
}

std::optional<ExportSourceTime> ExportComposition::mainSourceAt(const MediaTime& time) const
{
    return sourceAt(mainSegments, time, [](const ExportMainSegment& s) {
        return std::pair<const ExportTrackSegment&, bool>(s.placement, s.isPicture);
    });
}

std::optional<ExportSourceTime> ExportComposition::cameraSourceAt(const MediaTime& time) const
{
    // Camera clips are never stills, so their time always runs with the slot.
    return sourceAt(cameraSegments, time, [](const ExportCameraSegment& s) {
        return std::pair<const ExportTrackSegment&, bool>(s.placement, false);
    });
}

AudioMixPlan audioMixPlan(const ExportComposition& composition)
{
    AudioMixPlan plan;
    plan.duration = composition.duration;
    const auto addTrack = [&](const ExportAudioTrack& track) {
        AudioMixTrack mixTrack;
        mixTrack.volumes = track.volumes;
        for (const ExportTrackSegment& segment : track.segments) {
            // rate() answers 1.0 for such a segment, so without this skip the mixer would be given
            // sound that has no place in the slot.
            if (segment.playedDuration <= MediaTime::zero())
                continue;
            AudioMixSegment mixSegment;
            mixSegment.sourcePath = segment.sourcePath;
            mixSegment.sourceStart = segment.sourceRange.start;
            mixSegment.sourceDuration = segment.sourceRange.duration;
            mixSegment.outputStart = segment.compositionRange.start;
            // Source duration and rate together give the length heard: 10 s at 2.0 fills 5 s, and
            // the rest of a longer slot stays silent.
            mixSegment.rate = segment.rate();
            mixTrack.segments.push_back(std::move(mixSegment));
        }
        // A track left without segments is dropped together with its volume steps.
        if (!mixTrack.segments.empty())
            plan.tracks.push_back(std::move(mixTrack));
    };
    if (composition.mainAudio)
        addTrack(*composition.mainAudio);
    for (const ExportAudioTrack& track : composition.overlayAudio)
        addTrack(track);
    return plan;
}

} // namespace frambolt
