/*
 * Checks the layout presets against fixed tables: raw text must turn into the right enum value,
 * and each preset must give the right pair of placements at each canvas ratio. The two placement
 * tests share one row type, which holds one pair for 9:16 and one for the remaining ratios. Both
 * loop over the ratios the enum lists, so a ratio added there is compared with the base pair
 * without any change to the tables.
 */
#include "render/layout/layout_presets.h"

#include <gtest/gtest.h>

namespace frambolt {
namespace {

using P = PositionGridPlacement;

TEST(LayoutPresets, RawValuesParseExactly)
{
    EXPECT_EQ(enumFromRawValue<GeneralPresentationPreset>(u"1/3 2/3 Vertical"),
              GeneralPresentationPreset::oneThirdTwoThirdsSplitVertical);
    EXPECT_EQ(enumFromRawValue<GeneralPositionPreset>(u"TopL/BotR"),
              GeneralPositionPreset::topLeftBottomRight);
    EXPECT_EQ(enumFromRawValue<GeneralCornerRadiusPreset>(u"0"), GeneralCornerRadiusPreset::zero);
    // Text has to match a raw value in full: 15 names no corner radius preset, and the lower-case
    // default below names no layout preset. Both give an empty optional, not a nearest or fallback
    // value.
    EXPECT_EQ(enumFromRawValue<GeneralCornerRadiusPreset>(u"15"), std::nullopt);
    EXPECT_EQ(enumFromRawValue<GeneralLayoutPreset>(u"default"), std::nullopt);
}

struct PlacementCase {
    const char* name;
    PresetPlacements base;
    PresetPlacements portrait;
};

TEST(LayoutPresets, PresentationPlacementsPerRatio)
{
    // In 9:16 only the two vertical splits change, and only in their first placement, from
    // bottomCenter to lowerCenter.
    const std::pair<GeneralPresentationPreset, PlacementCase> cases[] = {
        {GeneralPresentationPreset::defaultPreset,
         {"Default", {P::center, P::bottomLeft}, {P::center, P::bottomLeft}}},
        {GeneralPresentationPreset::oneThirdTwoThirdsSplit,
         {"1/3 2/3", {P::centerRight, P::centerLeft}, {P::centerRight, P::centerLeft}}},
        {GeneralPresentationPreset::halfSplit,
         {"1/2 Split", {P::centerRight, P::centerLeft}, {P::centerRight, P::centerLeft}}},
        {GeneralPresentationPreset::oneThirdTwoThirdsSplitVertical,
         {"1/3 2/3 Vertical", {P::bottomCenter, P::topCenter}, {P::lowerCenter, P::topCenter}}},
        {GeneralPresentationPreset::halfSplitVertical,
         {"1/2 Vertical", {P::bottomCenter, P::topCenter}, {P::lowerCenter, P::topCenter}}},
    };
    for (const auto& [preset, c] : cases) {
        for (EditorCanvasRatio ratio : allCases<EditorCanvasRatio>()) {
            const auto expected = ratio == EditorCanvasRatio::ratio9x16 ? c.portrait : c.base;
            EXPECT_EQ(adjustedPositions(preset, ratio), expected)
                << c.name << " " << rawValue(ratio).toStdString();
        }
    }
}

TEST(LayoutPresets, PositionPlacementsPerRatio)
{
    // Here 9:16 turns a bottom corner into lowerCenter whichever member holds it: BottomL/TopR
    // changes its second placement, TopL/BotR its first. Top corners and centre placements stay as
    // they are.
    const std::pair<GeneralPositionPreset, PlacementCase> cases[] = {
        {GeneralPositionPreset::defaultLayout,
         {"Default", {P::center, P::bottomLeft}, {P::center, P::lowerCenter}}},
        {GeneralPositionPreset::defaultLayoutCameraBottomRight,
         {"Default/BotR", {P::center, P::bottomRight}, {P::center, P::lowerCenter}}},
        {GeneralPositionPreset::leftCenterRightCenter,
         {"LeftC/RightC", {P::centerRight, P::centerLeft}, {P::centerRight, P::centerLeft}}},
        {GeneralPositionPreset::bottomLeftTopRight,
         {"BottomL/TopR", {P::topRight, P::bottomLeft}, {P::topRight, P::lowerCenter}}},
        {GeneralPositionPreset::topLeftBottomRight,
         {"TopL/BotR", {P::bottomRight, P::topLeft}, {P::lowerCenter, P::topLeft}}},
    };
    for (const auto& [preset, c] : cases) {
        for (EditorCanvasRatio ratio : allCases<EditorCanvasRatio>()) {
            const auto expected = ratio == EditorCanvasRatio::ratio9x16 ? c.portrait : c.base;
            EXPECT_EQ(adjustedPositions(preset, ratio), expected)
                << c.name << " " << rawValue(ratio).toStdString();
        }
    }
}

} // namespace
} // namespace frambolt
