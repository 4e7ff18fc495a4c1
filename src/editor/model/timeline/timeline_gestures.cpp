/*
 * Turns pointer positions and translations into picked items, handle positions and new item times.
 * Drags convert points to seconds by dividing by the track width and multiplying by the timeline
 * length; picking converts seconds to points instead. Widths and lengths get a lower bound first,
 * so an empty timeline or a collapsed track never causes a division by zero. Nothing is remembered
 * between calls.
 */
#include "editor/model/timeline/timeline_gestures.h"

#include <algorithm>
#include <cmath>

namespace frambolt {

using namespace timeline_gesture;

namespace {

constexpr double kTimeTolerance = 0.0001;
constexpr double kScoreTie = 0.5;

} // namespace

double quantizedDragTranslation(double translation)
{
    return std::round(translation); // halves away from zero
}

bool isNewQuantizedDragTranslation(double quantized, double lastApplied)
{
    // The starting value kNoQuantizedDragPosition is so large that any real translation differs
    // from it, so the first step of a drag is applied.
    return !(std::abs(quantized - lastApplied) < kTimeTolerance);
}

TimelineTrimRange timelineTrimRange(const TimelineClipTrimDragState& drag, double tx,
                                    double trackWidth)
{
    const double total = drag.timelineDurationSnapshot;
    const double w = drag.originalStartTime;
    const double e = w + drag.originalDuration;
    const double o = drag.originalSourceStartOffset;
    const double width = trackWidth >= 1 ? trackWidth : 1.0;
    // On a track 500 wide showing 20 s, a move of 100 points is 4 s.
    const double delta = tx / width * std::max(total, 0.1);
    const bool start = drag.handle == TrimHandle::start;

    if (std::holds_alternative<selection::Audio>(drag.target)) {
        const double source = std::max(drag.sourceDuration, kShortestItem);
        if (start) {
            // The start can go back only as far as the source has sound before it: a clip at 5 s
            // with offset 2 s reaches 3 s, where its offset becomes 0.
            const double earliest = std::max(w - o, 0.0);
            const double s = std::min(e - kShortestItem, std::max(earliest, w + delta));
            // The offset shifts by as much as the start, so the remaining sound keeps its place on
            // the timeline.
            return {s, e, o + (s - w)};
        }
        // A 10 s source with offset 4 s has 6 s left, so a clip starting at 2 s may end at 8 s at
        // the latest, or earlier if the timeline is shorter.
        const double limit = source - o >= kShortestItem ? std::min(w + (source - o), total)
                                                         : std::min(w + kShortestItem, total);
        return {w, std::max(w + kShortestItem, std::min(e + delta, limit)), o};
    }
    const bool annotation = std::holds_alternative<trim_target::Annotation>(drag.target);
    const std::optional<TimelineSegmentSpan> segment =
        annotation ? drag.ownerSegment : std::nullopt;
    if (start) {
        const double earliest = segment ? std::max(segment->start, 0.0) : 0.0;
        return {std::min(e - kShortestItem, std::max(w + delta, earliest)), e, o};
    }
    double end = e + delta;
    // Only annotations are limited here; a camera clip's end passes through with just the minimum
    // length applied.
    if (annotation)
        end = std::min(end, segment ? std::min(segment->end, total) : total);
    return {w, std::max(w + kShortestItem, end), o};
}

std::optional<TimelineTrimHandleGeometry>
timelineTrimHandleGeometry(TrimHandle handle, double clipX, double clipWidth, double clipHeight)
{
    if (clipWidth < kMinimumTrimHandleClipWidth)
        return std::nullopt;
    // For a clip 28 high and 100 wide the diameter is 24, and the centre lies 14 from the left
    // edge for the start handle and 86 for the end handle.
    const double h = std::max(clipHeight - 4, 6.0);
    const double x =
        handle == TrimHandle::start ? h / 2 + 2 : std::max(h / 2 + 2, clipWidth - 2 - h / 2);
    return TimelineTrimHandleGeometry{QPointF(clipX + x, h / 2 + 4), h};
}

std::optional<EditorTimelineClipItem>
timelineRowItemAt(const std::vector<EditorTimelineClipItem>& items, double x, double trackWidth,
                  double timelineDuration, bool annotationRow)
{
    const double w = trackWidth < 1 ? 1.0 : trackWidth;
    const double d = timelineDuration < kTimeTolerance ? kTimeTolerance : timelineDuration;
    const EditorTimelineClipItem* best = nullptr;
    double bestScore = 0;
    for (const EditorTimelineClipItem& item : items) {
        double x0 = w * std::clamp(item.startTime / d, 0.0, 1.0);
        double width = 0;
        if (annotationRow) {
            const double raw = w * std::clamp((item.startTime + item.duration) / d, 0.0, 1.0) - x0;
            width = std::max(raw, 4.0);
            // Widening is shared between both sides: an item 1 point wide grows to 4 and moves 1.5
            // to the left. From 4 points up nothing moves.
            x0 -= (width - std::max(raw, 1.0)) / 2;
            x0 = std::clamp(x0, 0.0, std::max(w - width, 0.0));
        } else {
            // The share has a floor of 0.5%, so on a track 1000 wide the target is at least 5
            // points; the floor of 3 matters only below a width of 600.
            width = std::max(w * std::clamp(item.duration / d, 0.005, 1.0), 3.0);
        }
        if (x < x0 || x > x0 + width)
            continue;
        const double score = std::abs(x0 + width / 2 - x);
        bool better = !best || score < bestScore - kScoreTie;
        // Distances of 10 and 10.4 count as a tie, so a short item lying over a long one can still
        // be picked.
        if (best && !better && std::abs(score - bestScore) <= kScoreTie) {
            if (std::abs(item.duration - best->duration) > kTimeTolerance)
                better = item.duration < best->duration;
            else if (std::abs(item.startTime - best->startTime) > kTimeTolerance)
                better = item.startTime < best->startTime;
            else
                better = item.id < best->id;
        }
        if (better) {
            best = &item;
            bestScore = score;
        }
    }
    if (!best)
        return std::nullopt;
    return *best;
}

double annotationDragStart(const TimelineStartDrag& drag, double q, double trackWidth,
                           double timelineDuration)
{
    const double d = std::max(timelineDuration, 0.1);
    // An annotation longer than the timeline gets 0 as its latest start, which pins it to the
    // beginning.
    const double latest = std::max(d - drag.duration, 0.0);
    const double start = drag.initialStart + q / std::max(trackWidth, 1.0) * d;
    return std::min(std::max(start, 0.0), latest);
}

double cameraDragStart(const TimelineStartDrag& drag, double q, double trackWidth,
                       double timelineDuration)
{
    // The result is not limited: from 2 s, a move of -150 on a track 500 wide showing 10 s gives
    // -1 s, so the caller has to fit it.
    return drag.initialStart + q / std::max(trackWidth, 1.0) * std::max(timelineDuration, 0.1);
}

} // namespace frambolt
