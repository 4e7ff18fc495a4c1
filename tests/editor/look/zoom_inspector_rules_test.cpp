// The zoom inspector's rules without widgets: the anchor grid, the keyframe time model and
// duration bounds, the rate and time texts, and the keyframe editor's anchor, duration, easing
// and pose commands.

#include "core/clock_text.h"
#include "editor/model/look/zoom_anchor_grid.h"
#include "editor/model/look/zoom_keyframe_editor.h"
#include "editor/model/look/zoom_keyframe_timing.h"

#include <gtest/gtest.h>

namespace frambolt {
namespace {

namespace grid = zoom_anchor_grid;

ZelZoomKeyframe keyframeAt(double time, double percent = 150)
{
    ZelZoomKeyframe k;
    k.id = QUuid::createUuid();
    k.time = time;
    k.zoomPercent = percent;
    return k;
}

// A clip 4 s long at rate 2 whose zoom reference starts at 1 s and lasts 10 s.
TimelineClip fastClip()
{
    TimelineClip clip;
    clip.id = QUuid::createUuid();
    clip.duration = 4;
    clip.zoomPlaybackRate = 2;
    clip.zoomReferenceStartOffset = 1;
    clip.zoomReferenceDuration = 10;
    return clip;
}

TEST(ZoomAnchorGridTest, SnapsHalvesAwayAndKeepsThePointerOnThePad)
{
    const QRectF rect(20, 20, 160, 80);
    // Halfway between two grid points (unit 0.0625) goes up to 0.125.
    EXPECT_EQ(grid::snappedAnchor({0.0625, 0.5625}, 8), QPointF(0.125, 0.625));
    EXPECT_EQ(grid::snappedAnchor({0.3, 0.7}, 1), QPointF(0, 1)); // below 2 steps: one step
    // Past an edge: 0 or 1 on that axis.
    EXPECT_EQ(grid::normalizedPoint({-40, 500}, rect), QPointF(0, 1));
    EXPECT_EQ(grid::normalizedPoint({100, 60}, rect), QPointF(0.5, 0.5));
    EXPECT_FALSE(grid::normalizedPoint({1, 1}, QRectF(0, 0, 0, 10)));
    // The grid sits 20 points in, at least 1 × 1.
    EXPECT_EQ(grid::gridRect(QRectF(0, 0, 300, 180)), QRectF(20, 20, 260, 140));
    EXPECT_EQ(grid::gridRect(QRectF(0, 0, 30, 180)).width(), 1);
    // An anchor off the grid (an imported 0.37) lights no dot as selected.
    for (int n = 0; n <= 8; ++n)
        EXPECT_FALSE(grid::isAnchorDot({0.37, 0.5}, n, 4));
    EXPECT_TRUE(grid::isAnchorDot({0.375, 0.5}, 3, 4));
    EXPECT_DOUBLE_EQ(grid::dotProximity({0.5, 0.5}, 4, 4), 1);
    EXPECT_DOUBLE_EQ(grid::dotProximity({0, 0}, 8, 0), 0); // 8 steps away
}

TEST(ZoomKeyframeTimingTest, TheTimeModelMapsClipTimeOntoTheReferenceSpan)
{
    ZelZoomKeyframe k = keyframeAt(5);
    const auto model = screenClipZoomKeyframeModel(fastClip(), &k);
    ASSERT_TRUE(model);
    EXPECT_EQ(model->localTime, 2);
    EXPECT_EQ(formattedTime(model->localTime), "0:02.00");
    EXPECT_EQ(zoomTimeForClipLocalTime(*model, 3), 7);
    EXPECT_EQ(zoomTimeForClipLocalTime(*model, 60), 9); // at most the clip's end
    EXPECT_EQ(zoomTimeForClipLocalTime(*model, -1), 1); // not before its start
    k.time = 0.5;                                       // before the reference start
    EXPECT_EQ(screenClipZoomKeyframeModel(fastClip(), &k)->localTime, 0);
    EXPECT_FALSE(screenClipZoomKeyframeModel(std::nullopt, &k));
    EXPECT_FALSE(screenClipZoomKeyframeModel(fastClip(), nullptr));
}

TEST(ZoomKeyframeTimingTest, TheDurationEndsAtTheGapToThePreviousKeyframe)
{
    TimelineClip clip;
    clip.id = QUuid::createUuid();
    clip.duration = 10;
    std::vector<ZelZoomKeyframe> keyframes{keyframeAt(2), keyframeAt(5)};
    auto model = *screenClipZoomKeyframeModel(clip, &keyframes[1]);
    EXPECT_DOUBLE_EQ(maxAnimationDuration(model, keyframes, 1), 3);
    clip.zoomPlaybackRate = 2;
    model = *screenClipZoomKeyframeModel(clip, &keyframes[1]);
    EXPECT_DOUBLE_EQ(maxAnimationDuration(model, keyframes, 1), 1.5);
    // The first keyframe may take its own time, but never less than 0.05 s.
    std::vector<ZelZoomKeyframe> early{keyframeAt(0.02)};
    model = *screenClipZoomKeyframeModel(clip, &early[0]);
    EXPECT_DOUBLE_EQ(maxAnimationDuration(model, early, 0), 0.05);
    // Without a selection: the whole reference span at the rate, within the clip.
    EXPECT_DOUBLE_EQ(maxAnimationDuration(model, early, std::nullopt), 5);
    keyframes[1].animationDuration = 2; // zoom time, 1 s at rate 2
    model = *screenClipZoomKeyframeModel(clip, &keyframes[1]);
    EXPECT_DOUBLE_EQ(animationDurationValue(model, keyframes, 1, 0.8), 1);
    EXPECT_DOUBLE_EQ(animationDurationSliderMaximum(model, keyframes, 1, 0.8), 1.5);
}

TEST(ZoomKeyframeTimingTest, TheRowShowsTheStoredDurationAndItsSliderHoldsIt)
{
    TimelineClip clip;
    clip.id = QUuid::createUuid();
    clip.duration = 10;
    // A zoom added at the clip's start: the gap is 0, the stored 0.8 s is what the row shows.
    std::vector<ZelZoomKeyframe> first{keyframeAt(0)};
    first[0].animationDuration = 0.8;
    auto model = *screenClipZoomKeyframeModel(clip, &first[0]);
    EXPECT_DOUBLE_EQ(maxAnimationDuration(model, first, 0), 0.05);
    EXPECT_DOUBLE_EQ(animationDurationValue(model, first, 0, 0.8), 0.8);
    EXPECT_DOUBLE_EQ(animationDurationSliderMaximum(model, first, 0, 0.8), 0.8);
    // In clip time: 1.6 s of zoom time at rate 2 is 0.8 s.
    clip.zoomPlaybackRate = 2;
    first[0].animationDuration = 1.6;
    model = *screenClipZoomKeyframeModel(clip, &first[0]);
    EXPECT_DOUBLE_EQ(animationDurationValue(model, first, 0, 0.8), 0.8);
    // Without a selected keyframe: the working duration, never below 0.
    EXPECT_DOUBLE_EQ(animationDurationValue(model, first, std::nullopt, -1), 0);
    EXPECT_DOUBLE_EQ(animationDurationSliderMaximum(model, first, std::nullopt, 0.8), 5);
}

TEST(ZoomInspectorTextTest, RatesAndTimes)
{
    const std::vector<std::pair<double, QString>> rates{
        {1, "1x"},     {0.5, "0.5x"}, {1.25, "1.25x"}, {2.0000001, "2x"}, {1.04, "1.04x"},
        {1.5, "1.5x"}, {8, "8x"},     {20, "8x"},      {0.1, "0.5x"}};
    for (const auto& [rate, text] : rates)
        EXPECT_EQ(formattedZoomPlaybackRate(rate), text) << rate;
    EXPECT_EQ(formattedTime(61.239), "1:01.23");
    EXPECT_EQ(formattedTime(-3), "0:00.00");
    EXPECT_EQ(formattedTime(0.29), "0:00.29");
}

struct ZoomInspectorEditing : ::testing::Test {
    ZoomKeyframeEditor editor;
    const QRectF padGrid{20, 20, 160, 160};
    void SetUp() override
    {
        // On the timeline from 10 s for 20 s, selected, at rate 2; the playhead 5 s in.
        editor.setEditedClip(ZoomEditClip{10, 20, zoomReferenceTiming(20, 0, 40, 2), true});
        editor.setPlaybackTime(15);
    }
    const ZelZoomKeyframe& selected() const
    {
        return editor.keyframes()[*editor.zoomKeyframeIndex(editor.selectedKeyframeID())];
    }
};

TEST_F(ZoomInspectorEditing, APadClickAddsAKeyframeWithTheLargerZoomOnTheNearestGridPoint)
{
    for (const auto& [working, expected] : {std::pair{100.0, 150.0}, std::pair{220.0, 220.0}}) {
        ZoomKeyframeEditor fresh = editor;
        MediaZoomWorkingState w = fresh.working();
        w.mediaZoomPercent = working;
        fresh.loadState(w, {}, std::nullopt);
        // Pointer at unit (0.31, 0.9): the nearest grid point is (0.25, 0.875).
        fresh.ensureMinimumZoomForAnchorInteraction();
        fresh.updateZoomAnchorPoint(QPointF(20 + 0.31 * 160, 20 + 0.9 * 160), padGrid, 8);
        ASSERT_EQ(fresh.keyframes().size(), 1u);
        const ZelZoomKeyframe& k = fresh.keyframes()[0];
        EXPECT_EQ(fresh.selectedKeyframeID(), k.id);
        EXPECT_EQ(k.zoomPercent, expected);
        EXPECT_EQ(k.time, 10); // 5 s into the clip at rate 2
        EXPECT_EQ(QPointF(k.anchorX, k.anchorY), QPointF(0.25, 0.875));
        EXPECT_EQ(fresh.mediaZoomAnchorPoint(), QPointF(0.25, 0.875));
    }
}

TEST_F(ZoomInspectorEditing, DurationIsStoredAsZoomTimeAndTheSameValueWritesNothing)
{
    editor.replaceMediaZoomKeyframes({keyframeAt(4), keyframeAt(12)}, std::nullopt, false);
    editor.replaceMediaZoomKeyframes(editor.keyframes(), editor.keyframes()[1].id, false);
    EXPECT_TRUE(editor.applyAnimationDuration(1, 1.5));
    EXPECT_DOUBLE_EQ(selected().animationDuration, 2); // 1 s at rate 2
    EXPECT_DOUBLE_EQ(editor.working().mediaZoomAnimationDuration, 1);
    EXPECT_FALSE(editor.applyAnimationDuration(1.00005, 1.5));
    EXPECT_TRUE(editor.applyAnimationDuration(9, 1.5)); // limited to the bound
    EXPECT_DOUBLE_EQ(selected().animationDuration, 3);
}

TEST_F(ZoomInspectorEditing, TimingWithoutSelectionIsTheNextKeyframesOnly)
{
    editor.replaceMediaZoomKeyframes({keyframeAt(30)}, std::nullopt, false); // none near
    ASSERT_FALSE(editor.selectedKeyframeID());
    const auto before = editor.keyframes();
    editor.applyZoomAnimationTiming(ZoomAnimationTiming::bounce);
    EXPECT_EQ(editor.keyframes(), before);
    editor.appendZoomKeyframeAtCurrentTime(150, std::nullopt);
    EXPECT_EQ(selected().animationTimingRawValue, u"bounce");
    // A keyframe whose timing names none reads as linear.
    auto keyframes = editor.keyframes();
    keyframes[0].animationTimingRawValue = QStringLiteral("wobble");
    editor.replaceMediaZoomKeyframes(keyframes, keyframes[0].id, false);
    EXPECT_EQ(editor.working().mediaZoomAnimationTiming, ZoomAnimationTiming::linear);
}

TEST_F(ZoomInspectorEditing, PosesCreateMoveAndResetOnlyWhatTheyShould)
{
    // "Flat" with nothing selected creates nothing.
    editor.applyZoomPerspectivePreset(ZoomPerspectivePreset::flat);
    EXPECT_TRUE(editor.keyframes().empty());
    // "Hero Left" with nothing near the playhead adds a 100 % keyframe carrying the pose.
    editor.applyZoomPerspectivePreset(ZoomPerspectivePreset::heroLeft);
    ASSERT_EQ(editor.keyframes().size(), 1u);
    EXPECT_EQ(selected().zoomPercent, 100);
    EXPECT_EQ(selected().rotationXDegrees, -10);
    EXPECT_EQ(selected().rotationYDegrees, 18);
    EXPECT_EQ(selected().rotationZDegrees, -2.5);
    EXPECT_EQ(selected().perspectiveAmount, 0.52);
    // "Iso Right" on a moved keyframe centres it again; zoom and anchor stay.
    editor.applyZoomOffsetX(120);
    editor.applyZoomOffsetY(-40);
    editor.applyZoomPercent(180);
    editor.applyZoomPerspectivePreset(ZoomPerspectivePreset::isoRight);
    EXPECT_EQ(QPointF(selected().offsetX, selected().offsetY), QPointF(0, 0));
    EXPECT_EQ(selected().rotationZDegrees, 30);
    EXPECT_EQ(selected().zoomPercent, 180);
    // A tilt of 90 is stored as 70.
    editor.applyZoomRotationXDegrees(90);
    EXPECT_EQ(selected().rotationXDegrees, 70);
    editor.resetSelectedZoomPerspectivePresentation();
    EXPECT_EQ(selected().rotationXDegrees, 0);
    EXPECT_EQ(selected().perspectiveAmount, 0.5);
    EXPECT_EQ(editor.keyframes().size(), 1u);
}

TEST_F(ZoomInspectorEditing, ZoomTimeMovesTheSelectedKeyframeAndRenumbers)
{
    editor.replaceMediaZoomKeyframes({keyframeAt(4), keyframeAt(12)}, std::nullopt, false);
    const QUuid first = editor.keyframes()[0].id;
    editor.replaceMediaZoomKeyframes(editor.keyframes(), first, false);
    TimelineClip clip;
    clip.id = QUuid::createUuid();
    clip.duration = 20;
    clip.zoomPlaybackRate = 2;
    clip.zoomReferenceDuration = 40;
    const auto model = *screenClipZoomKeyframeModel(clip, &selected());
    editor.applyZoomKeyframeTime(model, 8); // zoom time 16, past the other keyframe
    EXPECT_EQ(editor.keyframes()[1].id, first);
    EXPECT_EQ(editor.keyframes()[1].time, 16);
}

} // namespace
} // namespace frambolt
