#pragma once

// One-click layouts of a screen segment: presentation, size, corner radius and position
// presets, and the grid placements of the main media and the camera for a canvas ratio.
// Thread contract: pure functions, callable from any thread.

#include "project/zel_editor_state.h"
#include "render/editor_options.h"
#include "render/layout/layout_preset_metrics.h"

#include <optional>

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

// --- which preset a segment shows, and what applying one writes ---
// `screen` is the segment's look, `camera` the look styling its camera clip in context (the
// segment's look when there is none); `hasCameraClip` says whether a camera clip is in
// context. Numbers match within 0.5, percents within 1, camera fractions within 0.01.

bool generalPresentationPresetMatches(GeneralPresentationPreset preset,
                                      const ZelEditorState& screen, const ZelEditorState& camera,
                                      const LayoutPresetEnvironment& env);
std::optional<GeneralPresentationPreset>
matchedGeneralPresentationPreset(const ZelEditorState& screen, const ZelEditorState& camera,
                                 const LayoutPresetEnvironment& env);
std::optional<GeneralCornerRadiusPreset>
matchedGeneralCornerRadiusPreset(const ZelEditorState& screen, const ZelEditorState& camera,
                                 bool hasCameraClip, const LayoutPresetEnvironment& env);
std::optional<GeneralLayoutPreset> matchedGeneralLayoutPreset(const ZelEditorState& screen,
                                                              const ZelEditorState& camera,
                                                              bool hasCameraClip,
                                                              const LayoutPresetEnvironment& env);
std::optional<GeneralPositionPreset>
matchedGeneralPositionPreset(const ZelEditorState& screen, const ZelEditorState& camera,
                             bool hasCameraClip, const LayoutPresetEnvironment& env);

double cornerRadiusValue(GeneralCornerRadiusPreset preset);
struct GeneralLayoutValues {
    double padding = 0;
    double inset = 0;
    double cornerRadius = 0;
    double cameraPadding = 0;
    double cameraInset = 0;
    double cameraCornerRadius = 0;
};
GeneralLayoutValues layoutValues(GeneralLayoutPreset preset);

// The stored forms of placements: the main media's `center` and the camera's `bottomLeft`
// are absent (their defaults).
std::optional<QString> storedMainMediaPosition(PositionGridPlacement placement);
std::optional<QString> storedCameraPosition(PositionGridPlacement placement);

// A copy of `state` showing the preset: the main media's cell, size, padding, radius and
// inset, and the camera part below. Placements follow the state's own ratio.
ZelEditorState applyingGeneralPresentationPreset(GeneralPresentationPreset preset,
                                                 const ZelEditorState& state,
                                                 const LayoutPresetEnvironment& env);
// The camera part alone: cell, shape, and for the split presets a kept aspect with the size,
// padding and radius of the preset's camera size (the default preset removes them so the
// stage's defaults apply). Placements follow `ratio`.
void applyGeneralPresentationPresetToCamera(GeneralPresentationPreset preset, ZelEditorState& state,
                                            EditorCanvasRatio ratio,
                                            const LayoutPresetEnvironment& env);

// The main media and camera size presets a presentation preset is made of.
MainMediaPreset mainMediaPreset(GeneralPresentationPreset preset);
CameraLayerPreset cameraLayerPreset(GeneralPresentationPreset preset);
CameraLayerShape cameraLayerShape(GeneralPresentationPreset preset);

} // namespace frambolt
