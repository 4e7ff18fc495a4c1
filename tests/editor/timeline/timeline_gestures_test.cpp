// The rules of the timeline's mouse gestures apart from widgets: whole-point quantisation, the
// ranges edge trims give, trim handle placement and which item of a row a press picks.

#include "editor/model/timeline/timeline_gestures.h"

#include <gtest/gtest.h>

namespace frambolt {
namespace {

TEST(TimelineGestureRulesTest, TranslationsRoundToWholePointsHalvesAwayFromZero)
{
    const struct {
        double translation;
        double expected;
    } cases[] = {{10.4, 10}, {10.6, 11}, {-10.5, -11}, {10.5, 11}, {2.9, 3}, {-0.4, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(quantizedDragTranslation(c.translation), c.expected) << c.translation;
    EXPECT_TRUE(isNewQuantizedDragTranslation(0, kNoQuantizedDragPosition));
    EXPECT_FALSE(isNewQuantizedDragTranslation(4, 4));
    EXPECT_TRUE(isNewQuantizedDragTranslation(5, 4));
}

TEST(TimelineGestureRulesTest, EdgeTrimRangesKeepTheirLimits)
{
    // Timeline 10 s on a 1000 pt track: 1 pt is 0.01 s.
    const auto audio = [](TrimHandle handle, double start, double duration, double offset,
                          double source) {
        return TimelineClipTrimDragState{
            selection::Audio{QUuid::createUuid()}, handle, start, duration, offset, source, 10};
    };
    const TimelineClipTrimDragState annotationEnd{
        trim_target::Annotation{QUuid::createUuid()}, TrimHandle::end, 2, 3, 0, 0, 10};
    TimelineClipTrimDragState annotationStart = annotationEnd;
    annotationStart.handle = TrimHandle::start;
    // An annotation from 2 s to 3 s owned by a segment from 1 s to 4 s of the 10 s timeline.
    TimelineClipTrimDragState ownedEnd = annotationEnd;
    ownedEnd.originalDuration = 1;
    ownedEnd.ownerSegment = TimelineSegmentSpan{1, 4};
    TimelineClipTrimDragState ownedStart = ownedEnd;
    ownedStart.handle = TrimHandle::start;
    const TimelineClipTrimDragState cameraEnd{
        selection::Camera{QUuid::createUuid()}, TrimHandle::end, 2, 3, 0, 0, 10};

    const struct {
        const char* name;
        TimelineClipTrimDragState drag;
        double tx;
        TimelineTrimRange expected;
    } cases[] = {
        // The audio end stops where the source ends (start + source − offset) ...
        {"audio end at source end", audio(TrimHandle::end, 1, 1.5, 0.5, 4), 5000, {1, 4.5, 0.5}},
        // ... or at the timeline's length, whichever is earlier.
        {"audio end at timeline end", audio(TrimHandle::end, 8, 1, 0, 30), 5000, {8, 10, 0}},
        {"audio end far left", audio(TrimHandle::end, 1, 1.5, 0.5, 4), -5000, {1, 1.05, 0.5}},
        // A start stops where the offset would turn negative; the offset moves with it.
        {"audio start at first sample", audio(TrimHandle::start, 3, 1, 0.5, 4), -5000, {2.5, 4, 0}},
        {"audio start at zero", audio(TrimHandle::start, 0.2, 1, 2, 4), -5000, {0, 1.2, 1.8}},
        {"audio start far right", audio(TrimHandle::start, 3, 1, 0.5, 4), 5000, {3.95, 4, 1.45}},
        {"audio start by 10 pt", audio(TrimHandle::start, 3, 1, 0.5, 4), 10, {3.1, 4, 0.6}},
        {"annotation end at timeline end", annotationEnd, 5000, {2, 10, 0}},
        {"annotation end far left", annotationEnd, -5000, {2, 2.05, 0}},
        {"annotation start far right", annotationStart, 5000, {4.95, 5, 0}},
        {"annotation start far left", annotationStart, -5000, {0, 5, 0}},
        // An owned annotation stays inside its segment, however far the pointer goes.
        {"owned annotation end at segment end", ownedEnd, 5000, {2, 4, 0}},
        {"owned annotation end by 50 pt", ownedEnd, 50, {2, 3.5, 0}},
        {"owned annotation end back to the start", ownedEnd, -5000, {2, 2.05, 0}},
        {"owned annotation start at segment start", ownedStart, -5000, {1, 3, 0}},
        // A camera end is not held by the timeline here: its segment holds it afterwards.
        {"camera end unbounded", cameraEnd, 1000, {2, 15, 0}},
    };
    for (const auto& c : cases) {
        const TimelineTrimRange range = timelineTrimRange(c.drag, c.tx, 1000);
        EXPECT_NEAR(range.start, c.expected.start, 1e-9) << c.name;
        EXPECT_NEAR(range.end, c.expected.end, 1e-9) << c.name;
        EXPECT_NEAR(range.sourceStartOffset, c.expected.sourceStartOffset, 1e-9) << c.name;
    }
    // A track under 1 pt counts as 1 pt: one point is the whole timeline.
    EXPECT_NEAR(timelineTrimRange(cameraEnd, 1, 0.5).end, 15, 1e-9);
}

TEST(TimelineGestureRulesTest, TrimHandlesSitAtTheEndOfItemsOf50PointsOrMore)
{
    EXPECT_FALSE(timelineTrimHandleGeometry(TrimHandle::end, 100, 49.9, 18));
    const auto end = timelineTrimHandleGeometry(TrimHandle::end, 100, 50, 18);
    ASSERT_TRUE(end);
    EXPECT_EQ(end->diameter, 14);
    EXPECT_EQ(end->centre, QPointF(100 + 50 - 2 - 7, 11));
    const auto start = timelineTrimHandleGeometry(TrimHandle::start, 100, 80, 18);
    ASSERT_TRUE(start);
    EXPECT_EQ(start->centre, QPointF(109, 11));
}

EditorTimelineClipItem item(const QString& id, double start, double duration)
{
    EditorTimelineClipItem result;
    result.id = id;
    result.startTime = start;
    result.duration = duration;
    return result;
}

TEST(TimelineGestureRulesTest, APressPicksTheNearerCentreAndWithinHalfAPointTheShorterItem)
{
    // 10 s on 1000 pt.
    const auto pick = [](const std::vector<EditorTimelineClipItem>& items, double x,
                         bool annotation = true) {
        const auto found = timelineRowItemAt(items, x, 1000, 10, annotation);
        return found ? found->id : QStringLiteral("none");
    };
    const std::vector<EditorTimelineClipItem> overlapping{item("long", 1, 4), item("short", 2, 1)};
    EXPECT_EQ(pick(overlapping, 250), "short"); // centre 250 against 300
    EXPECT_EQ(pick(overlapping, 290), "long");  // 10 from 300, 40 from 250
    EXPECT_EQ(pick(overlapping, 600), "none");
    // Centres 0.4 pt apart: a tie, the shorter wins whichever is listed first.
    const std::vector<EditorTimelineClipItem> tie{item("a", 1, 4), item("b", 2.004, 2.0)};
    EXPECT_EQ(pick(tie, 300), "b");
    const std::vector<EditorTimelineClipItem> tieReversed{tie[1], tie[0]};
    EXPECT_EQ(pick(tieReversed, 300), "b");
    // A very short annotation still takes 4 pt centred on it, kept inside the track.
    EXPECT_EQ(pick({item("tiny", 5, 0.001)}, 501.9), "tiny");
    EXPECT_EQ(pick({item("tiny", 5, 0.001)}, 502.7), "none");
    EXPECT_EQ(pick({item("end", 9.9999, 0.0001)}, 996.5), "end");
    // Other rows: at least 3 pt from the item's start.
    EXPECT_EQ(pick({item("cam", 5, 0.001)}, 502.9, false), "cam");
    EXPECT_EQ(pick({item("cam", 5, 0.001)}, 499.9, false), "none");
}

TEST(TimelineGestureRulesTest, StartDragsKeepAnnotationsOnTheTimelineAndLeaveCamerasToTheirSegment)
{
    const TimelineStartDrag drag{QUuid::createUuid(), 2, 3};
    EXPECT_DOUBLE_EQ(annotationDragStart(drag, 10, 1000, 10), 2.1);
    EXPECT_DOUBLE_EQ(annotationDragStart(drag, -5000, 1000, 10), 0);
    EXPECT_DOUBLE_EQ(annotationDragStart(drag, 5000, 1000, 10), 7);
    EXPECT_DOUBLE_EQ(cameraDragStart(drag, 5000, 1000, 10), 52);
}

} // namespace
} // namespace frambolt
