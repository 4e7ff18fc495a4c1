/*
 * Checks functions that merge two editor states, each taking some groups of fields from a source
 * and leaving the rest as the target has them, along with the descriptor that compares backgrounds
 * and the reset of the camera layout. LookToAllTest sets fields of source and target apart, so
 * that a field taken from the wrong side can show. The merges return a new state, while the reset
 * edits its argument in place. The zoom cases also follow a limit of 300 % and the replacement of
 * 150 % by the default.
 */
#include "editor/model/captions/look_to_all.h"

#include "editor/support/editor_test_support.h"

#include <gtest/gtest.h>

namespace frambolt {
namespace {

ZelZoomKeyframe lookKeyframeAt(double time, double zoom)
{
    ZelZoomKeyframe keyframe;
    keyframe.time = time;
    keyframe.zoomPercent = zoom;
    return keyframe;
}

std::vector<double> zooms(const std::vector<ZelZoomKeyframe>& keyframes)
{
    std::vector<double> result;
    for (const ZelZoomKeyframe& k : keyframes)
        result.push_back(k.zoomPercent);
    return result;
}

TEST(BackgroundStyleDescriptor, NamesTheSameFileByAnyPathAlike)
{
    ZelEditorState a = test::minimalEditorState();
    ZelEditorState b = a;
    // The ".." step drops pictures, so both paths name /tmp/sky.png; a descriptor built on the raw
    // URL text would tell them apart.
    a.uploadedBackgroundURL = QUrl::fromLocalFile(QStringLiteral("/tmp/pictures/../sky.png"));
    b.uploadedBackgroundURL = QUrl::fromLocalFile(QStringLiteral("/tmp/sky.png"));
    EXPECT_EQ(backgroundStyleDescriptor(a), backgroundStyleDescriptor(b));
    b.backgroundBlur = a.backgroundBlur + 1;
    EXPECT_NE(backgroundStyleDescriptor(a), backgroundStyleDescriptor(b));
    // Starting again from a copy of a takes back the blur change, so the added video alone must
    // account for the difference.
    b = a;
    b.uploadedBackgroundVideoURL = QUrl::fromLocalFile(QStringLiteral("/tmp/sky.mov"));
    EXPECT_NE(backgroundStyleDescriptor(a), backgroundStyleDescriptor(b));
}

class LookToAllTest : public ::testing::Test {
protected:
    LookToAllTest()
    {
        source.backgroundBlur = 12;
        // An empty optional here against a colour in the target shows whether a merge copies
        // absence too or only values that are set.
        source.gradientPrimaryColor.reset();
        source.paddingAmount = 40;
        source.shadowStrength = 0.7;
        source.cursorStyleRawValue = QStringLiteral("arrow");
        source.sceneTransitionStyleRawValue = QStringLiteral("slide");
        source.layerAnimationDuration = 1.5;
        source.mediaZoomDefaultPercent = 350; // beyond the limit
        source.mediaZoomKeyframes = {lookKeyframeAt(1, 150), lookKeyframeAt(2, 220)};
        source.cameraPiPPositionRawValue = QStringLiteral("topLeft");

        target.gradientPrimaryColor = RGBAColorData{1, 0, 0, 1};
        target.captionFontName = QStringLiteral("Serif");
        target.canvasRatioRawValue = QStringLiteral("9:16");
        target.cameraPiPPositionRawValue = QStringLiteral("bottomRight");
        target.mediaZoomDefaultPercent = 180;
        // The three zooms are the legacy 150 %, the target's own default of 180 %, and 151 %,
        // which is close to the first but matches neither.
        target.mediaZoomKeyframes = {lookKeyframeAt(1, 150), lookKeyframeAt(2, 180),
                                     lookKeyframeAt(3, 151)};
        target.annotations = {ZelAnnotation{}};
    }
    // Member initialisers run before the constructor body, so the body edits states that the
    // helper has already filled.
    ZelEditorState source = test::minimalEditorState();
    ZelEditorState target = test::minimalEditorState();
};

TEST_F(LookToAllTest, TheBackgroundMergeTakesOnlyTheBackground)
{
    const ZelEditorState merged = mergedBackgroundState(source, target);
    EXPECT_EQ(merged.backgroundBlur, 12);
    EXPECT_EQ(merged.gradientPrimaryColor, std::nullopt); // absent in the source: absent
    EXPECT_EQ(merged.paddingAmount, target.paddingAmount);
    EXPECT_EQ(merged.sceneTransitionStyleRawValue, target.sceneTransitionStyleRawValue);
    EXPECT_EQ(merged.mediaZoomKeyframes, target.mediaZoomKeyframes);
    EXPECT_EQ(backgroundStyleDescriptor(merged), backgroundStyleDescriptor(source));
}

TEST_F(LookToAllTest, PresetsTakeLayoutAndTransitionAndMoveLegacyZoomsToTheNewDefault)
{
    // 150.0005 counts as 150 while 151 does not, so the match allows a small rounding error.
    // Matched values take the source's default of 350, held to the limit of 300.
    for (const auto& [zoom, expected] :
         std::vector<std::pair<double, double>>{{150, 300}, {150.0005, 300}, {151, 151}}) {
        target.mediaZoomPercent = zoom;
        const ZelEditorState merged = mergedGeneralPresetsAndSceneTransitionState(source, target);
        EXPECT_EQ(merged.mediaZoomPercent, expected) << zoom;
        EXPECT_EQ(merged.mediaZoomDefaultPercent, 300);
        // 150 % and the target's own default become 300 %; times stay.
        EXPECT_EQ(zooms(merged.mediaZoomKeyframes), (std::vector<double>{300, 300, 151}));
        EXPECT_EQ(merged.mediaZoomKeyframes[2].time, 3);
        EXPECT_EQ(merged.paddingAmount, 40);
        EXPECT_EQ(merged.sceneTransitionStyleRawValue, QStringLiteral("slide"));
        EXPECT_EQ(merged.backgroundBlur, target.backgroundBlur);
        EXPECT_EQ(merged.shadowStrength, target.shadowStrength);
        EXPECT_EQ(merged.cursorStyleRawValue, target.cursorStyleRawValue);
        EXPECT_EQ(merged.layerAnimationDuration, target.layerAnimationDuration);
    }
}

TEST_F(LookToAllTest, TheVisualStyleLeavesCaptionsAnnotationsRatioAndCameraLayout)
{
    const ZelEditorState merged = mergedVisualStyleState(source, target);
    EXPECT_EQ(merged.backgroundBlur, 12);
    EXPECT_EQ(merged.shadowStrength, 0.7);
    EXPECT_EQ(merged.cursorStyleRawValue, QStringLiteral("arrow"));
    EXPECT_EQ(merged.layerAnimationDuration, 1.5);
    EXPECT_EQ(merged.mediaZoomDefaultPercent, 300);
    // The source's keyframes, at 150 % taking the source's default within the limit.
    EXPECT_EQ(zooms(merged.mediaZoomKeyframes), (std::vector<double>{300, 220}));
    EXPECT_EQ(merged.captionFontName, QStringLiteral("Serif"));
    EXPECT_EQ(merged.annotations, target.annotations);
    EXPECT_EQ(merged.canvasRatioRawValue, QStringLiteral("9:16"));
    EXPECT_EQ(merged.cameraPiPPositionRawValue, QStringLiteral("bottomRight"));
}

TEST_F(LookToAllTest, ResettingTheCameraLayoutClearsItAndTheLayerTransitionOnly)
{
    ZelEditorState state = source;
    // The fixture leaves this field alone, so it gets a value here; otherwise the check for its
    // absence could pass without the reset doing anything.
    state.layerTransitionStartOpacity = 0.2;
    resetCameraLayoutState(state);
    EXPECT_EQ(state.cameraPiPPositionRawValue, std::nullopt);
    EXPECT_EQ(state.layerAnimationDuration, std::nullopt);
    EXPECT_EQ(state.layerTransitionStartOpacity, std::nullopt);
    EXPECT_EQ(state.sceneTransitionStyleRawValue, QStringLiteral("slide"));
    EXPECT_EQ(state.backgroundBlur, 12);
}

} // namespace
} // namespace frambolt
