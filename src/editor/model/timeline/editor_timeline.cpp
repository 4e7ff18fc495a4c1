/*
 * Fills in missing track kinds, measures the project from its screen clips and formats export
 * progress. The length is taken from the filtered clip list, so a clip too short to be listed
 * cannot lengthen the project either.
 */
#include "editor/model/timeline/editor_timeline.h"

#include <algorithm>
#include <cmath>

namespace frambolt {

namespace {
constexpr double kMinimumSegmentDuration = 0.01;
constexpr double kShortestTimelineDuration = 0.1;
} // namespace

TimelineProject normalizedEditorTimeline(const TimelineProject& timeline)
{
    TimelineProject copy = timeline;
    for (TimelineTrackKind kind : allTimelineTrackKinds) {
        if (std::ranges::find(copy.tracks, kind, &TimelineTrack::kind) == copy.tracks.end())
            copy.tracks.push_back({QUuid::createUuid(), kind, {}});
    }
    return copy;
}

// The pointers lead into the caller's timeline, so they are valid only while its tracks stay alive
// and unchanged.
std::vector<const TimelineClip*> currentScreenTrackClips(const TimelineProject& timeline)
{
    std::vector<const TimelineClip*> clips;
    auto track =
        std::ranges::find(timeline.tracks, TimelineTrackKind::screen, &TimelineTrack::kind);
    if (track == timeline.tracks.end())
        return clips;
    for (const TimelineClip& clip : track->clips) {
        if (clip.duration > kMinimumSegmentDuration)
            clips.push_back(&clip);
    }
    return clips;
}

double editorTimelineDuration(const TimelineProject& timeline, double baselineDuration)
{
    const auto clips = currentScreenTrackClips(timeline);
    if (clips.empty())
        return std::max(baselineDuration, kShortestTimelineDuration);
    // Clips may overlap or be out of order, so every end is compared: spans 0–5 and 3–4 give 5.
    double end = 0;
    for (const TimelineClip* clip : clips)
        end = std::max(end, clip->startTime + clip->duration);
    return std::max(end, kShortestTimelineDuration);
}

QString exportProgressPercentText(double exportProgress)
{
    // NaN fails the comparison and takes the 0 branch, so lround never sees it. 0.996 already
    // rounds to 100.
    const long percent =
        exportProgress >= 0 ? std::lround(std::min(exportProgress, 1.0) * 100.0) : 0;
    return QString::number(percent) + QLatin1Char('%');
}

} // namespace frambolt
