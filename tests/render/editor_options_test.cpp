/*
 * Checks the lookup tables behind the editor's options: the strings that enum values are read from
 * and written to, their titles, and the small conversions built on them. Parsing returns an
 * optional, so unmatched text shows up as an empty result and not as a default value. One template
 * helper walks the case list of whichever enum it is given, and a single test applies it to two
 * dozen enums. The remaining tests pin chosen titles, grid points, alignments, slider steps,
 * canvas sizes and font weights. No state is shared between the tests, so they can run in any
 * order.
 */
#include "render/editor_options.h"
#include "render/layout/layout_presets.h"

#include <gtest/gtest.h>

#include <set>

namespace frambolt {
namespace {

// Near misses matter as much as hits here: a change of case, a leading space or an enumerator-like
// spelling such as 16x9 has to give nullopt, so the parser may neither trim nor fold case.
TEST(EditorOptions, RawValuesParseExactlyAndCaseSensitively)
{
    EXPECT_EQ(enumFromRawValue<EditorBackgroundMode>(u"Wallpaper"),
              EditorBackgroundMode::wallpaper);
    EXPECT_EQ(enumFromRawValue<EditorBackgroundMode>(u"wallpaper"), std::nullopt);
    EXPECT_EQ(enumFromRawValue<EditorCanvasRatio>(u"16:9"), EditorCanvasRatio::ratio16x9);
    EXPECT_EQ(enumFromRawValue<EditorCanvasRatio>(u"9:16"), EditorCanvasRatio::ratio9x16);
    EXPECT_EQ(enumFromRawValue<EditorCanvasRatio>(u"16x9"), std::nullopt);
    EXPECT_EQ(enumFromRawValue<CaptionStylePreset>(u"Default"), CaptionStylePreset::defaultPreset);
    EXPECT_EQ(enumFromRawValue<CaptionStylePreset>(u"default"), std::nullopt);
    // Capitalisation differs even within one enum: "style" is lower case while "Layout" is not, so
    // no single case rule can stand in for the exact strings.
    EXPECT_EQ(enumFromRawValue<AnnotationInspectorTab>(u"style"), AnnotationInspectorTab::style);
    EXPECT_EQ(enumFromRawValue<AnnotationInspectorTab>(u"Style"), std::nullopt);
    EXPECT_EQ(enumFromRawValue<AnnotationInspectorTab>(u"Layout"), AnnotationInspectorTab::layout);
    EXPECT_EQ(enumFromRawValue<ZoomAnimationTiming>(u""), std::nullopt);
    EXPECT_EQ(enumFromRawValue<ZoomAnimationTiming>(u" linear"), std::nullopt);
    // An absent string gives the same empty result as an unmatched one, so callers can pass an
    // optional straight through.
    EXPECT_EQ(enumFromRawValue<ZoomAnimationTiming>(std::optional<QString>()), std::nullopt);
}

// E appears in no parameter, so each call has to name it explicitly.
template <class E>
void expectRoundTrip(std::size_t expectedCount)
{
    const auto cases = allCases<E>();
    // The loop below sees just what allCases lists, so the count is what reveals a case dropped
    // from or added to that list.
    EXPECT_EQ(cases.size(), expectedCount);
    std::set<QString> seen;
    for (E value : cases) {
        const QString raw = rawValue(value);
        // insert(...).second is false when the string is already in the set, which catches two
        // cases sharing one raw value.
        EXPECT_TRUE(seen.insert(raw).second) << raw.toStdString();
        // An empty optional never equals a value, so a raw string that fails to parse fails here
        // too.
        EXPECT_EQ(enumFromRawValue<E>(QStringView(raw)), value) << raw.toStdString();
    }
}

TEST(EditorOptions, EveryCaseRoundTripsThroughItsUniqueRawValue)
{
    // Adding or removing an enum case means changing its number here as well.
    expectRoundTrip<ScreenSceneTransitionStyle>(25);
    expectRoundTrip<EditorCanvasRatio>(5);
    expectRoundTrip<EditorBackgroundMode>(5);
    expectRoundTrip<EditorGradientStyle>(3);
    expectRoundTrip<PositionGridPlacement>(25);
    expectRoundTrip<AnnotationContainerPosition>(9);
    expectRoundTrip<EditorTool>(7);
    expectRoundTrip<AnnotationRectFillStyle>(4);
    expectRoundTrip<TextStartAnimationMode>(3);
    expectRoundTrip<TextBackgroundMaterial>(6);
    expectRoundTrip<TextBottomMarginAnchor>(2);
    expectRoundTrip<ZoomAnimationTiming>(7);
    expectRoundTrip<ZoomPerspectivePreset>(8);
    expectRoundTrip<MainMediaPreset>(4);
    expectRoundTrip<CameraLayerPreset>(4);
    expectRoundTrip<CameraLayerShape>(4);
    expectRoundTrip<ScreenLayerInspectorTab>(4);
    expectRoundTrip<CameraLayerInspectorTab>(2);
    expectRoundTrip<AnnotationInspectorTab>(3);
    expectRoundTrip<CaptionStylePreset>(12);
    expectRoundTrip<GeneralPresentationPreset>(5);
    expectRoundTrip<GeneralLayoutPreset>(4);
    expectRoundTrip<GeneralCornerRadiusPreset>(4);
    expectRoundTrip<GeneralPositionPreset>(5);
    // Every caption preset's raw value is capitalised.
    for (CaptionStylePreset preset : allCases<CaptionStylePreset>())
        EXPECT_TRUE(rawValue(preset).front().isUpper());
}

TEST(EditorOptions, TitlesOfTransitionsGridCellsAndCaptionPresets)
{
    EXPECT_EQ(title(ScreenSceneTransitionStyle::blurDissolve), u"Blur Dissolve");
    EXPECT_EQ(title(ScreenSceneTransitionStyle::scaleRight), u"Scale Right");
    EXPECT_EQ(title(PositionGridPlacement::center), u"Center");
    EXPECT_EQ(title(PositionGridPlacement::topCenter), u"Top Center");
    EXPECT_EQ(title(PositionGridPlacement::centerLeft), u"Center Left");
    EXPECT_EQ(title(PositionGridPlacement::centerRight), u"Center Right");
    EXPECT_EQ(title(PositionGridPlacement::lowerMidRight), u"Lower Mid Right");
    EXPECT_EQ(title(PositionGridPlacement::bottomCenter), u"Bottom Center");
    // Titles cannot be derived from case names: clean is shown as "Inter".
    EXPECT_EQ(title(CaptionStylePreset::clean), u"Inter");
    EXPECT_EQ(title(CaptionStylePreset::mono), u"System");
}

TEST(EditorOptions, GridPointsFollowRowAndColumn)
{
    EXPECT_EQ(normalizedPoint(PositionGridPlacement::topLeft), QPointF(0, 0));
    EXPECT_EQ(normalizedPoint(PositionGridPlacement::topMidRight), QPointF(0.75, 0));
    EXPECT_EQ(normalizedPoint(PositionGridPlacement::center), QPointF(0.5, 0.5));
    EXPECT_EQ(normalizedPoint(PositionGridPlacement::lowerLeft), QPointF(0, 0.75));
    EXPECT_EQ(normalizedPoint(PositionGridPlacement::bottomRight), QPointF(1, 1));
    EXPECT_EQ(point(PositionGridPlacement::bottomRight, QRectF(10, 20, 100, 50)), QPointF(110, 70));
    // Upper mid left is (0.25, 0.25), giving x = 10 + 0.25 × 100 = 35 and y = 20 + 0.25 × 50 =
    // 32.5.
    EXPECT_EQ(point(PositionGridPlacement::upperMidLeft, QRectF(10, 20, 100, 50)),
              QPointF(35, 32.5));
}

TEST(EditorOptions, ContainerPositionComposesFromAlignments)
{
    using H = AnnotationContainerHorizontalAlignment;
    using V = AnnotationContainerVerticalAlignment;
    EXPECT_EQ(annotationContainerPosition(H::right, V::bottom),
              AnnotationContainerPosition::bottomRight);
    EXPECT_EQ(annotationContainerPosition(H::center, V::center),
              AnnotationContainerPosition::center);
    EXPECT_EQ(annotationContainerPosition(H::center, V::top), AnnotationContainerPosition::top);
    EXPECT_EQ(annotationContainerPosition(H::left, V::bottom),
              AnnotationContainerPosition::bottomLeft);
    // Splitting each position into its two alignments and composing them again must return the
    // same position, which covers the combinations not spelled out above.
    for (AnnotationContainerPosition p : allCases<AnnotationContainerPosition>())
        EXPECT_EQ(annotationContainerPosition(horizontalAlignment(p), verticalAlignment(p)), p);
}

TEST(EditorOptions, MaterialFromSliderRoundsHalvesAwayAndClamps)
{
    // 2.5 goes up to step 3, regular, and 0.5 to step 1, ultraThin; rounding halves to even would
    // give 2 and 0. Values outside the steps stop at the ends, so -1 gives none and 9 gives
    // ultraThick.
    const std::pair<double, TextBackgroundMaterial> cases[] = {
        {2.5, TextBackgroundMaterial::regular},   {2.49, TextBackgroundMaterial::thin},
        {-1, TextBackgroundMaterial::none},       {9, TextBackgroundMaterial::ultraThick},
        {0.5, TextBackgroundMaterial::ultraThin}, {4.51, TextBackgroundMaterial::ultraThick},
        {-0.4, TextBackgroundMaterial::none},
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(textBackgroundMaterialFromSliderValue(value), expected) << value;
}

TEST(EditorOptions, CanvasRatiosAndFontWeights)
{
    EXPECT_EQ(referenceCanvasSize(EditorCanvasRatio::ratio3x4), QSizeF(1440, 1920));
    // Width over height: 9 / 16 = 0.5625.
    EXPECT_DOUBLE_EQ(aspectRatio(EditorCanvasRatio::ratio9x16), 0.5625);
    const auto& weights = annotationFontWeightOptions();
    EXPECT_EQ(weights.front().id, u"ultra_light");
    EXPECT_EQ(weights[6].title, u"Bold");
    EXPECT_EQ(weights[6].appKitWeight, 9);
    EXPECT_EQ(weights.back().appKitWeight, 13);
    // Starts at 1 because each weight is compared with the one before it; equal neighbours fail
    // too, so the list must rise strictly.
    for (std::size_t i = 1; i < weights.size(); ++i)
        EXPECT_LT(weights[i - 1].rawValue, weights[i].rawValue);
}

} // namespace
} // namespace frambolt
