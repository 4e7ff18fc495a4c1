/*
 * Decides which clip items of a timeline row are drawn, in what order and where. Times are divided
 * by the timeline duration, clamped to 0..1 and scaled to the track width, so positions are points
 * on the zoomed track. Drawing a row first gets a render window around the scroll position, then
 * keeps the items that touch it or are being worked with, and finally sorts annotation rows. The
 * frame, stacking and density functions are separate queries on the same items.
 */
#include "editor/timeline/timeline_view_virtualization.h"

#include "editor/editing_context/timeline_selection.h"

#include <algorithm>
#include <cmath>

namespace frambolt {

namespace {

// Both the smallest duration the code divides by and the largest gap at which two starts or
// durations count as equal when sorting.
constexpr double kVisibleTimeTolerance = 0.0001;

double frameDuration(double timelineDuration)
{
    return timelineDuration >= kVisibleTimeTolerance ? timelineDuration : kVisibleTimeTolerance;
}

double clampedRatio(double value)
{
    // std::clamp would let NaN through, so anything not finite becomes 0; that includes positive
    // infinity, which lands at the left end, not the right.
    return std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0;
}

bool isUnderInteraction(const EditorTimelineClipItem& item,
                        const TimelineItemInteraction& interaction)
{
    if (isTimelineItemSelected(interaction.selection, item.selectionTarget))
        return true;
    if (interaction.hoveredClipID == item.id)
        return true;
    // Screen items have no trim target. Without the first check they would match whenever no trim
    // is in progress, because two empty optionals compare equal.
    if (interaction.trimTarget &&
        interaction.trimTarget == timelineTrimTarget(item.selectionTarget))
        return true;
    if (!item.selectionTarget)
        return false;
    return std::visit(
        [&](const auto& target) {
            using T = std::decay_t<decltype(target)>;
            if constexpr (std::is_same_v<T, selection::Screen>)
                return interaction.reorderedScreenClipID &&
                       *interaction.reorderedScreenClipID ==
                           item.sourceClipID.value_or(target.clipID);
            else if constexpr (std::is_same_v<T, selection::Annotation>)
                return interaction.draggedAnnotationID == target.annotationID;
            else if constexpr (std::is_same_v<T, selection::Camera>)
                return interaction.draggedCameraClipID == target.clipID;
            else
                return false;
        },
        *item.selectionTarget);
}

} // namespace

bool isTimelineAnnotationRow(const QString& rowID)
{
    return rowID == timeline_row_id::textAnnotations() ||
           rowID == timeline_row_id::shapeAnnotations();
}

std::optional<TimelineTrimTarget>
timelineTrimTarget(const std::optional<EditorTimelineSelectionTarget>& target)
{
    if (!target)
        return std::nullopt;
    // Targets other than screens and annotations are passed on as they are, so a new kind of
    // selection target must convert to TimelineTrimTarget or get its own branch.
    return std::visit(
        [](const auto& item) -> std::optional<TimelineTrimTarget> {
            using T = std::decay_t<decltype(item)>;
            if constexpr (std::is_same_v<T, selection::Screen>)
                return std::nullopt;
            else if constexpr (std::is_same_v<T, selection::Annotation>)
                return TimelineTrimTarget(trim_target::Annotation{item.annotationID});
            else
                return TimelineTrimTarget(item);
        },
        *target);
}

std::optional<TimelineClipRenderWindow> timelineClipRenderWindow(double trackWidth,
                                                                 double viewportWidth,
                                                                 double scrollOffset,
                                                                 double timelineDuration)
{
    if (viewportWidth <= 1 || viewportWidth + 1 >= trackWidth ||
        !(timelineDuration > kVisibleTimeTolerance))
        return std::nullopt;
    // A 400 pt viewport gets the 720 pt minimum, since 1.25 times 400 is 500. A 1000 pt viewport
    // scrolled to 2000 on a 10000 pt track gets a margin of 1250, so the window runs from 750 to
    // 4250.
    const double margin = std::max(1.25 * viewportWidth, 720.0);
    return TimelineClipRenderWindow{trackWidth, std::max(scrollOffset - margin, 0.0),
                                    std::min(scrollOffset + viewportWidth + margin, trackWidth)};
}

bool shouldIncludeTimelineClipInRenderWindow(const EditorTimelineClipItem& item,
                                             const TimelineClipRenderWindow& window,
                                             const TimelineItemInteraction& interaction,
                                             double timelineDuration)
{
    // Checked before any geometry, so an item being dragged or trimmed stays in the result after
    // it has scrolled out of the window.
    if (isUnderInteraction(item, interaction))
        return true;
    const double t = frameDuration(timelineDuration);
    const double s = clampedRatio(item.startTime / t);
    const double d = item.duration / t;
    const double w = window.trackWidth;
    // Short items are tested as if they covered 0.5 % of the track: on a 10000 pt track an item of
    // 0.1 % counts as 50 pt wide, not 10. The drawn width comes from timelineClipFrame instead.
    const double testWidth = !(d >= 0.005) ? w * 0.005 : d >= 1 ? w : w * d;
    const double x = w * s;
    return window.minX <= x + std::max(testWidth, 3.0) && x <= window.maxX;
}

std::vector<EditorTimelineClipItem>
timelineRenderedVisualClips(const EditorTimelineTrackRow& row, double trackWidth,
                            double viewportWidth, double scrollOffset, double timelineDuration,
                            const TimelineItemInteraction& interaction)
{
    if (row.isHidden)
        return {};
    std::vector<EditorTimelineClipItem> kept;
    // With zoom cues in the screen row, the window is skipped as long as the narrowest item with a
    // source clip is at least 80 pt wide.
    const bool keepAllScreenItems =
        row.id == timeline_row_id::screen() && !row.clips.empty() &&
        interaction.screenRowContainsZoomCues &&
        smallestTimelineScreenLayerWidth(row.clips, trackWidth, 20, timelineDuration) >= 80;
    const auto window =
        keepAllScreenItems
            ? std::nullopt
            : timelineClipRenderWindow(trackWidth, viewportWidth, scrollOffset, timelineDuration);
    if (!window) {
        kept = row.clips;
    } else {
        for (const EditorTimelineClipItem& item : row.clips) {
            if (shouldIncludeTimelineClipInRenderWindow(item, *window, interaction,
                                                        timelineDuration))
                kept.push_back(item);
        }
    }
    sortTimelineVisualClips(kept, row.id);
    return kept;
}

void sortTimelineVisualClips(std::vector<EditorTimelineClipItem>& items, const QString& rowID)
{
    if (!isTimelineAnnotationRow(rowID))
        return;
    std::ranges::stable_sort(items,
                             [](const EditorTimelineClipItem& a, const EditorTimelineClipItem& b) {
                                 if (std::abs(a.startTime - b.startTime) > kVisibleTimeTolerance)
                                     return a.startTime > b.startTime;
                                 if (std::abs(a.duration - b.duration) > kVisibleTimeTolerance)
                                     return a.duration > b.duration;
                                 return a.id > b.id;
                             });
}

double timelineClipZIndex(const EditorTimelineClipItem& item, const QString& rowID,
                          const TimelineItemInteraction& interaction)
{
    if (isTimelineItemSelected(interaction.selection, item.selectionTarget))
        return 20000;
    // Earlier starts stack higher, in line with the drawing order: a start of 5 gives 9995, a
    // start of 12 gives 9988. Hovering has no effect in annotation rows.
    if (isTimelineAnnotationRow(rowID))
        return std::max(10000 - item.startTime, 0.0);
    return interaction.hoveredClipID == item.id ? 10000 : 0;
}

QRectF timelineClipFrame(const EditorTimelineClipItem& item, double trackWidth, double rowHeight,
                         double timelineDuration)
{
    const double t = std::max(timelineDuration, kVisibleTimeTolerance);
    const double x = clampedRatio(item.startTime / t) * trackWidth;
    // Each end is clamped on its own, so an item running past the timeline is cut at the right
    // edge: start 8 and duration 4 on a timeline of 10 and a 1000 pt track give x 800 and width
    // 200, not 400.
    const double end = clampedRatio((item.startTime + item.duration) / t) * trackWidth;
    return QRectF(x, 1, std::max(std::max(end - x, 0.0), 1.0), std::max(rowHeight - 2, 1.0));
}

double smallestTimelineScreenLayerWidth(const std::vector<EditorTimelineClipItem>& items,
                                        double trackWidth, double rowHeight,
                                        double timelineDuration)
{
    std::optional<double> smallest;
    for (const EditorTimelineClipItem& item : items) {
        if (!item.sourceClipID)
            continue;
        const double width =
            timelineClipFrame(item, trackWidth, rowHeight, timelineDuration).width();
        smallest = std::min(smallest.value_or(width), width);
    }
    return smallest.value_or(0);
}

bool shouldHideTextTimelineLayersForZoom(const EditorTimelineTrackRow& row, double trackWidth,
                                         double timelineDuration)
{
    if (row.id != timeline_row_id::textAnnotations() || row.clips.empty() ||
        !(timelineDuration > kVisibleTimeTolerance))
        return false;
    if (row.clips.size() > 80)
        return true;
    const auto narrow = std::ranges::count_if(row.clips, [&](const EditorTimelineClipItem& item) {
        return timelineClipFrame(item, trackWidth, 20, timelineDuration).width() < 24;
    });
    // Integer form of a share of at least 0.8: of 10 items, 8 narrow ones give 40 against 40 and
    // pass, 7 give 35 and don't. An empty row would pass as 0 against 0, so it is turned away at
    // the top.
    return std::size_t(narrow) * 5 >= row.clips.size() * 4;
}

} // namespace frambolt
