/*
 * Drives the zoom keyframe editor without widgets and checks when an edit creates a keyframe,
 * selects one or writes into it. An edit goes in through an apply call; the tests then read back
 * both the keyframe list and the working state, which have to agree once a keyframe is selected.
 * Selection is held by ID, so it can also name a keyframe that is not in the list. Most cases use
 * rate 1, where the fixture's playhead sits at zoom time 5.
 */
#include "editor/model/look/zoom_keyframe_editor.h"

#include <gtest/gtest.h>

namespace frambolt {
namespace {

// The rate scales clip time to zoom time: 5 s into the clip is zoom time 5 at rate 1 and 10 at
// rate 2.
ZoomEditClip editClip(double rate = 1)
{
    // On the timeline from 10 s for 20 s; reference timeline from 0.
    return {10, 20, zoomReferenceTiming(20, 0, std::nullopt, rate), true};
}

// Each keyframe gets a fresh ID, so selection checks can tell two keyframes apart even when their
// values match.
ZelZoomKeyframe editorKeyframeAt(double time, double percent)
{
    ZelZoomKeyframe k;
    k.id = QUuid::createUuid();
    k.time = time;
    k.zoomPercent = percent;
    return k;
}

struct ZoomEditing : ::testing::Test {
    ZoomKeyframeEditor editor;
    void SetUp() override
    {
        editor.setEditedClip(editClip());
        editor.setPlaybackTime(15); // clip-local 5 s
    }
};

TEST_F(ZoomEditing, NeutralEditsCreateNothing)
{
    editor.applyZoomPercent(100);
    editor.applyZoomPerspectiveAmount(0.5);
    // An offset this small still counts as neutral: no keyframe is added, yet the working state
    // keeps the exact value.
    editor.applyZoomOffsetX(0.0005);
    EXPECT_TRUE(editor.keyframes().empty());
    EXPECT_EQ(editor.working().mediaZoomPercent, 100);
    EXPECT_EQ(editor.working().mediaZoomOffsetX, 0.0005);
}

TEST_F(ZoomEditing, FirstZoomCreatesAKeyframeAtThePlayhead)
{
    // Rate 2 makes the two time scales differ, so a missing conversion would show: the working 0.8
    // s is stored as 0.8 × 2 = 1.6.
    editor.setEditedClip(editClip(2));
    editor.setWorkingAnchor({0.25, 0.75});
    editor.setWorkingAnimation(0.8, ZoomAnimationTiming::bounce);
    editor.applyZoomPercent(180);
    ASSERT_EQ(editor.keyframes().size(), 1u);
    const ZelZoomKeyframe& k = editor.keyframes()[0];
    EXPECT_EQ(editor.selectedKeyframeID(), k.id);
    EXPECT_EQ(k.zoomPercent, 180);
    EXPECT_EQ(k.time, 10); // clip-local 5 s at rate 2
    EXPECT_EQ(k.anchorX, 0.25);
    EXPECT_EQ(k.anchorY, 0.75);
    EXPECT_NEAR(k.animationDuration, 1.6, 1e-12);
    EXPECT_EQ(k.animationTimingRawValue, u"bounce");
    // Loading it back divides the duration by the rate again.
    EXPECT_NEAR(editor.working().mediaZoomAnimationDuration, 0.8, 1e-12);
    EXPECT_EQ(editor.working().mediaZoomPercent, 180);
}

TEST_F(ZoomEditing, NearbyKeyframeIsSelectedFirstThenWrittenInto)
{
    const auto near = editorKeyframeAt(6.5, 220);
    editor.replaceMediaZoomKeyframes({near}, std::nullopt, false);
    // Within 2 s the replace already picks it; clear to test the edit path.
    editor.replaceMediaZoomKeyframes(editor.keyframes(), QUuid::createUuid(), false);
    // The unknown ID stays selected but has no index, so the next edit finds no keyframe to write
    // into.
    EXPECT_FALSE(editor.zoomKeyframeIndex(editor.selectedKeyframeID()));

    // This first edit only selects the keyframe 1.5 s away and loads its 220; the 130 is dropped.
    // The second call finds it selected and writes.
    editor.applyZoomPercent(130);
    EXPECT_EQ(editor.selectedKeyframeID(), near.id);
    EXPECT_EQ(editor.keyframes()[0].zoomPercent, 220);
    EXPECT_EQ(editor.working().mediaZoomPercent, 220);
    editor.applyZoomPercent(130);
    EXPECT_EQ(editor.keyframes()[0].zoomPercent, 130);
    EXPECT_EQ(editor.keyframes().size(), 1u);
}

TEST_F(ZoomEditing, FarKeyframeIsSelectedThroughTheFallback)
{
    const auto far = editorKeyframeAt(10, 200);
    editor.replaceMediaZoomKeyframes({far}, std::nullopt, false);
    EXPECT_FALSE(editor.selectedKeyframeID()); // 5 s away: no auto-selection
    // Distance limits the automatic selection, not this one: the edit picks the keyframe instead
    // of adding a second, and 170 is dropped.
    editor.applyZoomPercent(170);
    EXPECT_EQ(editor.selectedKeyframeID(), far.id);
    EXPECT_EQ(editor.keyframes()[0].zoomPercent, 200);
    EXPECT_EQ(editor.keyframes().size(), 1u);
}

TEST_F(ZoomEditing, PresentationValuesAreClampedIntoTheKeyframe)
{
    // A tilt is not neutral, so it creates the keyframe, at 100 % because no zoom was set.
    editor.applyZoomRotationXDegrees(90);
    ASSERT_EQ(editor.keyframes().size(), 1u);
    EXPECT_EQ(editor.keyframes()[0].rotationXDegrees, 70);
    EXPECT_EQ(editor.keyframes()[0].zoomPercent, 100);
    editor.applyZoomPerspectiveAmount(1.4);
    EXPECT_EQ(editor.keyframes()[0].perspectiveAmount, 1);
    // The working state holds the limited value too, not the 1.4 passed in.
    EXPECT_EQ(editor.working().mediaZoomPerspectiveAmount, 1);
    editor.applyZoomOffsetY(-5000);
    EXPECT_EQ(editor.keyframes()[0].offsetY, -800);
    EXPECT_EQ(editor.keyframes().size(), 1u);
}

TEST_F(ZoomEditing, DefaultPercentRewritesDefaultKeyframes)
{
    const auto atDefault = editorKeyframeAt(1, 150);
    const auto custom = editorKeyframeAt(12, 240);
    // Selecting the 150 keyframe explicitly lets the test see the working percent follow the
    // rewrite to 200.
    editor.replaceMediaZoomKeyframes({atDefault, custom}, atDefault.id, false);
    EXPECT_EQ(editor.working().mediaZoomPercent, 150);
    editor.applyMediaZoomDefaultPercent(200);
    EXPECT_EQ(editor.working().mediaZoomDefaultPercent, 200);
    EXPECT_EQ(editor.keyframes()[0].zoomPercent, 200);
    EXPECT_EQ(editor.keyframes()[1].zoomPercent, 240);
    EXPECT_EQ(editor.working().mediaZoomPercent, 200);
    EXPECT_EQ(editor.selectedKeyframeID(), atDefault.id);

    const auto before = editor.keyframes();
    // A change of 0.00005 is too small to rewrite any keyframe.
    editor.applyMediaZoomDefaultPercent(200.00005);
    EXPECT_EQ(editor.keyframes(), before);
}

TEST_F(ZoomEditing, CameraFlagAndExplicitUnknownSelection)
{
    editor.applyZoomPercent(200);
    const auto kept = editor.keyframes();
    // The camera scale is derived from the state, so turning the flag off changes it to 1 without
    // touching keyframes.
    EXPECT_EQ(editor.currentMediaZoomState().cameraAutoScale, 0.7);
    editor.setCameraAutoScalesDuringZoom(false);
    EXPECT_EQ(editor.currentMediaZoomState().cameraAutoScale, 1);
    EXPECT_EQ(editor.keyframes(), kept);

    const QUuid stranger = QUuid::createUuid();
    // An explicit ID is kept as given, even when no keyframe has it.
    editor.replaceMediaZoomKeyframes(editor.keyframes(), stranger, true);
    EXPECT_EQ(editor.selectedKeyframeID(), stranger);
    EXPECT_FALSE(editor.zoomKeyframeIndex(stranger));
}

TEST_F(ZoomEditing, PreferredSelectionRules)
{
    const auto a = editorKeyframeAt(4, 120);
    const auto b = editorKeyframeAt(6, 130); // both 1 s from the playhead: the earlier wins
    // Passed in reverse order, so the tie is decided by time and not by list position.
    editor.replaceMediaZoomKeyframes({b, a}, std::nullopt, false);
    EXPECT_EQ(editor.selectedKeyframeID(), a.id);
    EXPECT_FALSE(editor.preferredSelectedZoomKeyframeID({}, editClip(), std::nullopt));
    // Without a clip: the last keyframe, or nothing with a maximum distance.
    EXPECT_EQ(editor.preferredSelectedZoomKeyframeID({a, b}, std::nullopt, std::nullopt), a.id);
    // The first editor still has a selected, which wins over the last keyframe; a new editor has
    // no selection, so the last one is returned.
    ZoomKeyframeEditor fresh;
    EXPECT_EQ(fresh.preferredSelectedZoomKeyframeID({a, b}, std::nullopt, std::nullopt), b.id);
    EXPECT_FALSE(fresh.preferredSelectedZoomKeyframeID({a, b}, std::nullopt, 2.0));
}

} // namespace
} // namespace frambolt
