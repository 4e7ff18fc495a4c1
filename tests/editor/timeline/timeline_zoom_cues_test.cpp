// The rules of zoom cues on the screen layers: which keyframes show a marker, where markers sit
// and take the pointer, and where a dragged marker may go.

#include "editor/timeline/timeline_zoom_cues.h"
#include "editor/support/editor_test_support.h"

#include <gtest/gtest.h>

namespace frambolt {
namespace {

ZelZoomKeyframe cueKeyframeAt(double time)
{
    ZelZoomKeyframe keyframe;
    keyframe.id = QUuid::createUuid();
    keyframe.time = time;
    keyframe.zoomPercent = 200;
    return keyframe;
}

// A 3 s layer played at twice the speed from 4 s into a 20 s zoom reference: it shows
// reference times 4 s to 10 s.
TimelineClip fastLayer(double start)
{
    TimelineClip clip = test::screenClip(start, 3);
    clip.zoomPlaybackRate = 2;
    clip.zoomReferenceStartOffset = 4;
    clip.zoomReferenceDuration = 20;
    return clip;
}

TEST(TimelineZoomCueRulesTest, MarkersShowTheKeyframesInsideThePartOfTheReferenceTheClipShows)
{
    const TimelineClip clip = fastLayer(2);
    EXPECT_FALSE(timelineZoomCue(clip, {}, std::nullopt));
    const struct {
        double time;
        std::optional<double> local; // none: not shown
    } cases[] = {
        {6, 1}, // (6 − 4) / 2 into the clip
        {4, 0},
        {10, 3},
        {4 - 0.003, 0},  // within 1/240 s before the window: pinned to the start
        {10 + 0.003, 3}, // and after it: pinned to the end
        {4 - 0.01, std::nullopt},
        {10.01, std::nullopt},
    };
    for (const auto& c : cases) {
        const ZelZoomKeyframe keyframe = cueKeyframeAt(c.time);
        const auto cue = timelineZoomCue(clip, {keyframe}, keyframe.id);
        ASSERT_EQ(cue.has_value(), c.local.has_value()) << c.time;
        if (!cue)
            continue;
        const TimelineZoomCueMarker& marker = cue->markers.at(0);
        EXPECT_NEAR(marker.localTime, *c.local, 1e-9) << c.time;
        EXPECT_NEAR(marker.timelineTime, 2 + *c.local, 1e-9) << c.time;
        EXPECT_NEAR(marker.positionNormalized, *c.local / 3, 1e-9) << c.time;
        EXPECT_TRUE(marker.isSelected);
    }
}

TEST(TimelineZoomCueRulesTest, MarkersSitOnTheItemsBottomEdgeInsideTheItem)
{
    const struct {
        double width, position;
        bool selected;
        QPointF centre;
        double diameter;
    } cases[] = {
        {100, 0, false, {4, 10}, 8},    // left edge on the item's left edge
        {100, 1, false, {94, 10}, 8},   // left edge 10 points left of the right edge
        {100, 0.5, true, {50, 10}, 10}, // selected: larger, 3 points above the bottom
        {6, 1, false, {4, 10}, 8},      // narrower than 10 points: at the left edge
    };
    for (const auto& c : cases) {
        const auto geometry = timelineZoomCueMarkerGeometry(c.width, 18, c.position, c.selected);
        EXPECT_EQ(geometry.centre, c.centre) << c.width << " " << c.position;
        EXPECT_EQ(geometry.diameter, c.diameter);
    }
}

TEST(TimelineZoomCueRulesTest, HitRegionsNeedAMarkerAndLayersOfEightyPoints)
{
    TimelineClip first = fastLayer(0);
    const TimelineClip second = test::screenClip(3, 7);
    const ZelZoomKeyframe keyframe = cueKeyframeAt(6);
    const auto items = [&] {
        std::vector<EditorTimelineClipItem> list;
        for (const TimelineClip& clip : {first, second}) {
            EditorTimelineClipItem item;
            item.id = clip.id.toString();
            item.startTime = clip.startTime;
            item.duration = clip.duration;
            item.sourceClipID = clip.id;
            list.push_back(item);
        }
        return list;
    }();
    const auto cueOf = [&](bool withKeyframes) {
        return [&, withKeyframes](const TimelineClip& clip) -> std::optional<TimelineZoomCue> {
            if (!withKeyframes || clip.id != first.id)
                return std::nullopt;
            return timelineZoomCue(clip, {keyframe}, std::nullopt);
        };
    };
    // 1000 points for 10 s: the layers are 300 and 700 points wide.
    const auto regions =
        timelineZoomCueHitRegions(items, {first, second}, cueOf(true), 1000, 10, 18);
    ASSERT_EQ(regions.size(), 1u);
    EXPECT_EQ(regions[0].keyframeID, keyframe.id);
    EXPECT_EQ(regions[0].clipRect, QRectF(0, 0, 300, 18));
    EXPECT_EQ(regions[0].rect,
              QRectF(99 - 9, 10 - 9, 18, 18)); // an 8 pt circle from 5 pt before 1 s
    EXPECT_DOUBLE_EQ(regions[0].timelineTime, 1);
    // No layer with a cue, or the narrowest layer under 80 points: nothing takes the pointer.
    EXPECT_TRUE(
        timelineZoomCueHitRegions(items, {first, second}, cueOf(false), 1000, 10, 18).empty());
    EXPECT_TRUE(
        timelineZoomCueHitRegions(items, {first, second}, cueOf(true), 260, 10, 18).empty());
    EXPECT_FALSE(
        timelineZoomCueHitRegions(items, {first, second}, cueOf(true), 267, 10, 18).empty());
}

TEST(TimelineZoomCueRulesTest, ADraggedMarkerStaysInsideItsLayer)
{
    const TimelineClip clip = fastLayer(0);
    TimelineZoomCueHitRegion region;
    region.clipID = clip.id;
    region.clipRect = QRectF(50, 0, 300, 18);
    const TimelineZoomCueDragState drag = timelineZoomCueDragState(clip, region);
    EXPECT_DOUBLE_EQ(zoomCueDragKeyframeTime(drag, 5000), 10); // start + rate × duration
    EXPECT_DOUBLE_EQ(zoomCueDragKeyframeTime(drag, -40), 4);   // the reference start
    EXPECT_DOUBLE_EQ(zoomCueDragKeyframeTime(drag, 200), 7);   // half-way: 4 + 2 × 1.5
}

} // namespace
} // namespace frambolt
