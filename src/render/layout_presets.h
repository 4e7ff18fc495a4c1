#pragma once

// One-click layouts of a screen segment: presentation, size, corner radius and position
// presets, and the grid placements of the main media and the camera for a canvas ratio.
// Thread contract: pure functions, callable from any thread.

#include "render/editor_options.h"

namespace frambolt {

enum class GeneralPresentationPreset {
    defaultPreset,
    oneThirdTwoThirdsSplit,
    halfSplit,
    oneThirdTwoThirdsSplitVertical,
    halfSplitVertical,
};
// `default` is a keyword here, so that case is spelled defaultPreset.
enum class GeneralLayoutPreset { defaultPreset, small, large, full };
enum class GeneralCornerRadiusPreset { thirty, twenty, ten, zero };
enum class GeneralPositionPreset {
    defaultLayout,
    defaultLayoutCameraBottomRight,
    leftCenterRightCenter,
    bottomLeftTopRight,
    topLeftBottomRight,
};

template <>
struct EnumRawValues<GeneralPresentationPreset> {
    static constexpr std::array values{
        std::string_view("Default"), std::string_view("1/3 2/3"), std::string_view("1/2 Split"),
        std::string_view("1/3 2/3 Vertical"), std::string_view("1/2 Vertical")};
};
template <>
struct EnumRawValues<GeneralLayoutPreset> {
    static constexpr std::array values{std::string_view("Default"), std::string_view("Small"),
                                       std::string_view("Large"), std::string_view("Full")};
};
template <>
struct EnumRawValues<GeneralCornerRadiusPreset> {
    static constexpr std::array values{std::string_view("30"), std::string_view("20"),
                                       std::string_view("10"), std::string_view("0")};
};
template <>
struct EnumRawValues<GeneralPositionPreset> {
    static constexpr std::array values{
        std::string_view("Default"), std::string_view("Default/BotR"),
        std::string_view("LeftC/RightC"), std::string_view("BottomL/TopR"),
        std::string_view("TopL/BotR")};
};

struct PresetPlacements {
    PositionGridPlacement main = PositionGridPlacement::center;
    PositionGridPlacement camera = PositionGridPlacement::bottomLeft;

    bool operator==(const PresetPlacements&) const = default;
};

// Base placements; in 9:16 the placement on the lower grid row of the two moves to
// lowerCenter (for presentation presets only the two vertical ones adjust).
PresetPlacements adjustedPositions(GeneralPresentationPreset preset, EditorCanvasRatio ratio);
PresetPlacements adjustedPositions(GeneralPositionPreset preset, EditorCanvasRatio ratio);

} // namespace frambolt
