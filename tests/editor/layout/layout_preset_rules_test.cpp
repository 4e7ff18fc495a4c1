// The pure layout rules the general pane and the camera pane read: the reference stage, the
// aspect-ratio pairs, the size preset metrics and which preset a look shows.

#include "render/layout/layout_presets.h"

#include "editor/support/editor_test_support.h"

#include <gtest/gtest.h>

namespace frambolt {
namespace {

ZelEditorState look(double padding, double inset, double radius)
{
    ZelEditorState state = test::minimalEditorState();
    state.paddingAmount = padding;
    state.insetAmount = inset;
    state.cornerRadius = radius;
    return state;
}

LayoutPresetEnvironment environment(EditorCanvasRatio ratio = EditorCanvasRatio::ratio16x9)
{
    LayoutPresetEnvironment env;
    env.canvasRatio = ratio;
    env.stageSize = referenceCanvasSize(ratio);
    return env;
}

TEST(LayoutPresetRulesTest, ReferenceStageIsTheLiveStageOnlyWhenBothSidesExceedOnePoint)
{
    EXPECT_EQ(referenceStageSize({0, 0}, EditorCanvasRatio::ratio9x16), QSizeF(1080, 1920));
    EXPECT_EQ(referenceStageSize({1, 500}, EditorCanvasRatio::ratio4x3), QSizeF(1920, 1440));
    EXPECT_EQ(referenceStageSize({800, 450}, EditorCanvasRatio::ratio9x16), QSizeF(800, 450));
}

TEST(LayoutPresetRulesTest, AspectPairsKeepTheSourceAspectWithinFiveToHundred)
{
    LayoutPresetEnvironment env = environment();
    const ZelEditorState bare = look(0, 0, 0);
    // A 16:9 source on a 16:9 stage: equal percents both ways.
    const PercentPair same = mainMediaAspectRatioPairPreservingWidth(60, bare, env);
    EXPECT_NEAR(same.width, 60, 1e-9);
    EXPECT_NEAR(same.height, 60, 1e-9);
    // A tall source asked for the full width: the height caps at 100 and the width fits.
    env.sourceSize = {1080, 1920};
    const PercentPair tall = mainMediaAspectRatioPairPreservingWidth(100, bare, env);
    EXPECT_NEAR(tall.height, 100, 1e-9);
    EXPECT_NEAR(tall.width, 31.640625, 1e-6);
    const PercentPair byHeight = mainMediaAspectRatioPairPreservingHeight(100, bare, env);
    EXPECT_NEAR(byHeight.width, 31.640625, 1e-6);
    // No area left: the asked percent clamped, the working other percent kept.
    env.mediaWidthPercent = 42;
    env.mediaHeightPercent = 24;
    const ZelEditorState crowded = look(120, 120, 0);
    env.stageSize = {50, 50}; // 48 points of margin on every side
    const PercentPair none = mainMediaAspectRatioPairPreservingHeight(130, crowded, env);
    EXPECT_EQ(none.width, 42);
    EXPECT_EQ(none.height, 100);
    const PercentPair noneWidth = mainMediaAspectRatioPairPreservingWidth(2, crowded, env);
    EXPECT_EQ(noneWidth.width, 5);
    EXPECT_EQ(noneWidth.height, 24);
}

TEST(LayoutPresetRulesTest, MainMediaPresetMatchingWithinItsTolerances)
{
    const LayoutPresetEnvironment env = environment();
    struct Case {
        double width, padding, inset, radius;
        std::optional<MainMediaPreset> expected;
    };
    const Case cases[] = {
        {0.67, 40, 0, 20, MainMediaPreset::twoThirds},
        {0.67, 40, 50, 20, std::nullopt},
        {0.679, 40, 0, 20, MainMediaPreset::twoThirds}, // within 1 percent
        {0.682, 40, 0, 20, std::nullopt},
        {1.0, 40, 50, 30, MainMediaPreset::defaultPreset},
        {1.0, 40, 0, 30, std::nullopt},
        {1.0, 0, 0, 0, MainMediaPreset::full},
        {0.57, 40.5, 0.5, 19.5, MainMediaPreset::half}, // a difference equal to 0.5 matches
    };
    for (const Case& c : cases) {
        ZelEditorState state = look(c.padding, c.inset, c.radius);
        state.mediaContainerWidthNormalized = c.width;
        state.mediaContainerHeightNormalized = 1.0;
        EXPECT_EQ(matchedMainMediaPreset(state, env), c.expected) << c.width << " " << c.inset;
    }
}

TEST(LayoutPresetRulesTest, KeptAspectOnAnUprightCanvasFixesTheHeight)
{
    LayoutPresetEnvironment env = environment(EditorCanvasRatio::ratio9x16);
    env.sourceSize = {1080, 1920};
    ZelEditorState state = look(0, 0, 0);
    state.canvasRatioRawValue = QStringLiteral("9:16");
    state.mediaContainerKeepsAspectRatio = true;
    const MainMediaPresetMetrics half = mainMediaPresetMetrics(MainMediaPreset::half, state, env);
    EXPECT_NEAR(half.height, 57, 1e-9);
    // Measured in the area left by the preset's own padding of 40 (1000 × 1840).
    EXPECT_NEAR(half.width, 57 * (9.0 / 16.0) / (1000.0 / 1840.0), 1e-9);
    EXPECT_EQ(half.padding, 40);
    // On a 16:9 canvas the width percent is the fixed one.
    state.canvasRatioRawValue = QStringLiteral("16:9");
    env = environment();
    EXPECT_NEAR(mainMediaPresetMetrics(MainMediaPreset::half, state, env).width, 57, 1e-9);
}

TEST(LayoutPresetRulesTest, CameraPresetMetricsOnLandscapeAndUprightStages)
{
    struct Case {
        CameraLayerPreset preset;
        std::optional<QString> shape;
        EditorCanvasRatio ratio;
        double width, height;
    };
    const Case cases[] = {
        {CameraLayerPreset::half, QStringLiteral("landscape"), EditorCanvasRatio::ratio16x9, 0.39,
         0.52},
        {CameraLayerPreset::full, std::nullopt, EditorCanvasRatio::ratio16x9, 0.5625, 1},
        {CameraLayerPreset::oneThird, QStringLiteral("portrait"), EditorCanvasRatio::ratio16x9, 0.3,
         0.3 * 16 / 9 / 0.75},
        {CameraLayerPreset::oneThird, QStringLiteral("portrait"), EditorCanvasRatio::ratio9x16, 0.4,
         0.3},
        {CameraLayerPreset::full, QStringLiteral("portrait"), EditorCanvasRatio::ratio9x16, 1,
         0.75},
    };
    for (const Case& c : cases) {
        ZelEditorState state = test::minimalEditorState();
        state.canvasRatioRawValue = rawValue(c.ratio);
        state.cameraPiPShapeRawValue = c.shape;
        state.cameraPiPKeepsAspectRatio = true;
        const CameraLayerPresetMetrics metrics =
            cameraLayerPresetMetrics(c.preset, referenceCanvasSize(c.ratio), state, c.ratio);
        EXPECT_NEAR(metrics.widthNormalized, c.width, 1e-9) << rawValue(c.preset).toStdString();
        EXPECT_NEAR(metrics.heightNormalized, c.height, 1e-9) << rawValue(c.preset).toStdString();
    }
    // A free aspect: the target width over the full height, whatever the stage.
    ZelEditorState free = test::minimalEditorState();
    applyCameraLayerPreset(free, CameraLayerPreset::oneThird, {1920, 1080},
                           EditorCanvasRatio::ratio16x9);
    EXPECT_EQ(free.cameraPiPWidthNormalized, 0.3);
    EXPECT_EQ(free.cameraPiPHeightNormalized, 1.0);
    EXPECT_EQ(free.cameraPiPPaddingAmount, 40.0);
    EXPECT_EQ(free.cameraPiPCornerRadiusAmount, 30.0);
    // No stage: the target width and the resolved height.
    ZelEditorState kept = test::minimalEditorState();
    kept.cameraPiPKeepsAspectRatio = true;
    const CameraLayerPresetMetrics zero = cameraLayerPresetMetrics(
        CameraLayerPreset::half, {0, 0}, kept, EditorCanvasRatio::ratio16x9);
    EXPECT_NEAR(zero.widthNormalized, 0.39, 1e-9);
    EXPECT_NEAR(zero.heightNormalized, 0.24, 1e-9);
    // `default` removes the stored values and then reads as `default`; a stored padding alone
    // is never `default`.
    applyCameraLayerPreset(free, CameraLayerPreset::defaultPreset, {1920, 1080},
                           EditorCanvasRatio::ratio16x9);
    EXPECT_EQ(matchedCameraLayerPreset(free, {1920, 1080}, EditorCanvasRatio::ratio16x9),
              CameraLayerPreset::defaultPreset);
    free.cameraPiPPaddingAmount = 40;
    EXPECT_EQ(matchedCameraLayerPreset(free, {1920, 1080}, EditorCanvasRatio::ratio16x9),
              std::nullopt);
}

TEST(LayoutPresetRulesTest, CornerLayoutAndPositionGetters)
{
    const LayoutPresetEnvironment wide = environment();
    ZelEditorState screen = look(40, 50, 29.6);
    EXPECT_EQ(matchedGeneralCornerRadiusPreset(screen, screen, false, wide),
              GeneralCornerRadiusPreset::thirty);
    screen.cornerRadius = 25;
    EXPECT_EQ(matchedGeneralCornerRadiusPreset(screen, screen, false, wide), std::nullopt);
    // The camera's resolved radius (30 by default) must match too when a clip is in context.
    screen.cornerRadius = 20;
    const ZelEditorState camera = test::minimalEditorState();
    EXPECT_EQ(matchedGeneralCornerRadiusPreset(screen, camera, false, wide),
              GeneralCornerRadiusPreset::twenty);
    EXPECT_EQ(matchedGeneralCornerRadiusPreset(screen, camera, true, wide), std::nullopt);

    screen.cornerRadius = 30;
    EXPECT_EQ(matchedGeneralLayoutPreset(screen, camera, false, wide),
              GeneralLayoutPreset::defaultPreset);
    ZelEditorState roomyCamera = camera;
    roomyCamera.cameraPiPPaddingAmount = 60;
    EXPECT_EQ(matchedGeneralLayoutPreset(screen, roomyCamera, true, wide), std::nullopt);

    // The camera at lowerCenter is the upright canvas's default layout, and nothing on 16:9.
    ZelEditorState upright = screen;
    upright.canvasRatioRawValue = QStringLiteral("9:16");
    ZelEditorState lowCamera = camera;
    lowCamera.cameraPiPPositionRawValue = QStringLiteral("lowerCenter");
    EXPECT_EQ(matchedGeneralPositionPreset(upright, lowCamera, true,
                                           environment(EditorCanvasRatio::ratio9x16)),
              GeneralPositionPreset::defaultLayout);
    EXPECT_EQ(matchedGeneralPositionPreset(screen, lowCamera, true, wide), std::nullopt);
    // Without a camera clip the first preset with the main media's cell wins.
    EXPECT_EQ(matchedGeneralPositionPreset(screen, lowCamera, false, wide),
              GeneralPositionPreset::defaultLayout);
}

TEST(LayoutPresetRulesTest, EveryPresentationPresetReadsBackAfterItIsApplied)
{
    for (const EditorCanvasRatio ratio :
         {EditorCanvasRatio::ratio16x9, EditorCanvasRatio::ratio9x16}) {
        const LayoutPresetEnvironment env = environment(ratio);
        for (const GeneralPresentationPreset preset : allCases<GeneralPresentationPreset>()) {
            ZelEditorState state = look(10, 10, 10);
            state.canvasRatioRawValue = rawValue(ratio);
            state.cameraPiPShapeRawValue = QStringLiteral("circle");
            state.cameraPiPStrokeWidth = 3;
            const ZelEditorState applied = applyingGeneralPresentationPreset(preset, state, env);
            EXPECT_EQ(matchedGeneralPresentationPreset(applied, applied, env), preset)
                << rawValue(preset).toStdString() << " " << rawValue(ratio).toStdString();
            EXPECT_EQ(applied.cameraPiPStrokeWidth, 3.0); // stroke is not the preset's
        }
    }
    // The default preset falls back to the stage's defaults.
    ZelEditorState state = look(0, 0, 0);
    state.cameraPiPWidthNormalized = 0.5;
    state.cameraPiPKeepsAspectRatio = true;
    state.cameraPiPShapeRawValue = QStringLiteral("portrait");
    const ZelEditorState reset = applyingGeneralPresentationPreset(
        GeneralPresentationPreset::defaultPreset, state, environment());
    EXPECT_FALSE(reset.cameraPiPWidthNormalized);
    EXPECT_FALSE(reset.cameraPiPKeepsAspectRatio);
    EXPECT_FALSE(reset.cameraPiPShapeRawValue);
    EXPECT_EQ(reset.insetAmount, 50);
    EXPECT_EQ(reset.mediaContainerWidthNormalized, 1.0);
    // halfSplitVertical on an upright canvas: media lowerCenter, camera topCenter, landscape.
    ZelEditorState uprightState = look(0, 0, 0);
    uprightState.canvasRatioRawValue = QStringLiteral("9:16");
    const ZelEditorState vertical =
        applyingGeneralPresentationPreset(GeneralPresentationPreset::halfSplitVertical,
                                          uprightState, environment(EditorCanvasRatio::ratio9x16));
    EXPECT_EQ(vertical.mediaContainerPositionRawValue, QStringLiteral("lowerCenter"));
    EXPECT_EQ(vertical.cameraPiPPositionRawValue, QStringLiteral("topCenter"));
    EXPECT_EQ(vertical.cameraPiPShapeRawValue, QStringLiteral("landscape"));
}

} // namespace
} // namespace frambolt
