#include "render/layout/layout_presets.h"

#include "render/frame/stage_geometry.h"

#include <cmath>

namespace frambolt {

namespace {

using P = PositionGridPlacement;

PresetPlacements basePlacements(GeneralPresentationPreset preset)
{
    switch (preset) {
    case GeneralPresentationPreset::defaultPreset: return {P::center, P::bottomLeft};
    case GeneralPresentationPreset::oneThirdTwoThirdsSplit:
    case GeneralPresentationPreset::halfSplit: return {P::centerRight, P::centerLeft};
    case GeneralPresentationPreset::oneThirdTwoThirdsSplitVertical:
    case GeneralPresentationPreset::halfSplitVertical: return {P::bottomCenter, P::topCenter};
    }
    return {};
}

PresetPlacements basePlacements(GeneralPositionPreset preset)
{
    switch (preset) {
    case GeneralPositionPreset::defaultLayout: return {P::center, P::bottomLeft};
    case GeneralPositionPreset::defaultLayoutCameraBottomRight: return {P::center, P::bottomRight};
    case GeneralPositionPreset::leftCenterRightCenter: return {P::centerRight, P::centerLeft};
    case GeneralPositionPreset::bottomLeftTopRight: return {P::topRight, P::bottomLeft};
    case GeneralPositionPreset::topLeftBottomRight: return {P::bottomRight, P::topLeft};
    }
    return {};
}

// The placement on the lower grid row of the two becomes lowerCenter; same rows stay.
PresetPlacements adjustedForPortrait(PresetPlacements placements)
{
    const int mainRow = gridRow(placements.main);
    const int cameraRow = gridRow(placements.camera);
    if (mainRow > cameraRow)
        placements.main = P::lowerCenter;
    else if (cameraRow > mainRow)
        placements.camera = P::lowerCenter;
    return placements;
}

} // namespace

PresetPlacements adjustedPositions(GeneralPresentationPreset preset, EditorCanvasRatio ratio)
{
    const PresetPlacements base = basePlacements(preset);
    const bool vertical = preset == GeneralPresentationPreset::oneThirdTwoThirdsSplitVertical ||
                          preset == GeneralPresentationPreset::halfSplitVertical;
    if (ratio != EditorCanvasRatio::ratio9x16 || !vertical)
        return base;
    return adjustedForPortrait(base);
}

PresetPlacements adjustedPositions(GeneralPositionPreset preset, EditorCanvasRatio ratio)
{
    const PresetPlacements base = basePlacements(preset);
    if (ratio != EditorCanvasRatio::ratio9x16)
        return base;
    return adjustedForPortrait(base);
}

namespace {

constexpr double kPresetAmountTolerance = 0.5;

bool presetAmountMatches(double a, double b)
{
    return std::abs(a - b) <= kPresetAmountTolerance + 1e-9;
}

PositionGridPlacement storedPlacement(const std::optional<QString>& raw,
                                      PositionGridPlacement fallback)
{
    return enumFromRawValue<PositionGridPlacement>(raw).value_or(fallback);
}

} // namespace

MainMediaPreset mainMediaPreset(GeneralPresentationPreset preset)
{
    switch (preset) {
    case GeneralPresentationPreset::defaultPreset: return MainMediaPreset::defaultPreset;
    case GeneralPresentationPreset::oneThirdTwoThirdsSplit:
    case GeneralPresentationPreset::oneThirdTwoThirdsSplitVertical:
        return MainMediaPreset::twoThirds;
    case GeneralPresentationPreset::halfSplit:
    case GeneralPresentationPreset::halfSplitVertical: return MainMediaPreset::half;
    }
    return MainMediaPreset::defaultPreset;
}

CameraLayerPreset cameraLayerPreset(GeneralPresentationPreset preset)
{
    switch (preset) {
    case GeneralPresentationPreset::defaultPreset: return CameraLayerPreset::defaultPreset;
    case GeneralPresentationPreset::oneThirdTwoThirdsSplit:
    case GeneralPresentationPreset::oneThirdTwoThirdsSplitVertical:
        return CameraLayerPreset::oneThird;
    case GeneralPresentationPreset::halfSplit:
    case GeneralPresentationPreset::halfSplitVertical: return CameraLayerPreset::half;
    }
    return CameraLayerPreset::defaultPreset;
}

CameraLayerShape cameraLayerShape(GeneralPresentationPreset preset)
{
    switch (preset) {
    case GeneralPresentationPreset::defaultPreset: return CameraLayerShape::square;
    case GeneralPresentationPreset::oneThirdTwoThirdsSplit:
    case GeneralPresentationPreset::halfSplit: return CameraLayerShape::portrait;
    case GeneralPresentationPreset::oneThirdTwoThirdsSplitVertical:
    case GeneralPresentationPreset::halfSplitVertical: return CameraLayerShape::landscape;
    }
    return CameraLayerShape::square;
}

bool generalPresentationPresetMatches(GeneralPresentationPreset preset,
                                      const ZelEditorState& screen, const ZelEditorState& camera,
                                      const LayoutPresetEnvironment& env)
{
    const PresetPlacements placements =
        adjustedPositions(preset, resolvedCanvasRatio(screen, env.canvasRatio));
    if (storedPlacement(screen.mediaContainerPositionRawValue, PositionGridPlacement::center) !=
        placements.main)
        return false;
    if (resolvedCameraPiPSettings(camera, env.stageSize).position != placements.camera)
        return false;
    if (matchedMainMediaPreset(screen, env) != mainMediaPreset(preset))
        return false;
    const CameraLayerShape shape = cameraLayerShape(preset);
    if (cameraShape(camera) != shape)
        return false;
    return cameraLayerPresetMatches(cameraLayerPreset(preset), camera, env.stageSize, shape,
                                    env.canvasRatio);
}

std::optional<GeneralPresentationPreset>
matchedGeneralPresentationPreset(const ZelEditorState& screen, const ZelEditorState& camera,
                                 const LayoutPresetEnvironment& env)
{
    for (const GeneralPresentationPreset preset : allCases<GeneralPresentationPreset>())
        if (generalPresentationPresetMatches(preset, screen, camera, env))
            return preset;
    return std::nullopt;
}

std::optional<GeneralCornerRadiusPreset>
matchedGeneralCornerRadiusPreset(const ZelEditorState& screen, const ZelEditorState& camera,
                                 bool hasCameraClip, const LayoutPresetEnvironment& env)
{
    const double cameraRadius = resolvedCameraPiPSettings(camera, env.stageSize).cornerRadius;
    for (const GeneralCornerRadiusPreset preset : allCases<GeneralCornerRadiusPreset>()) {
        const double value = cornerRadiusValue(preset);
        if (presetAmountMatches(screen.cornerRadius, value) &&
            (!hasCameraClip || presetAmountMatches(cameraRadius, value)))
            return preset;
    }
    return std::nullopt;
}

std::optional<GeneralLayoutPreset> matchedGeneralLayoutPreset(const ZelEditorState& screen,
                                                              const ZelEditorState& camera,
                                                              bool hasCameraClip,
                                                              const LayoutPresetEnvironment& env)
{
    const CameraPiPSettings pip = resolvedCameraPiPSettings(camera, env.stageSize);
    for (const GeneralLayoutPreset preset : allCases<GeneralLayoutPreset>()) {
        const GeneralLayoutValues values = layoutValues(preset);
        const bool screenMatches = presetAmountMatches(screen.paddingAmount, values.padding) &&
                                   presetAmountMatches(screen.insetAmount, values.inset) &&
                                   presetAmountMatches(screen.cornerRadius, values.cornerRadius);
        const bool cameraMatches =
            !hasCameraClip || (presetAmountMatches(pip.padding, values.cameraPadding) &&
                               presetAmountMatches(pip.inset, 0) &&
                               presetAmountMatches(pip.cornerRadius, values.cameraCornerRadius));
        if (screenMatches && cameraMatches)
            return preset;
    }
    return std::nullopt;
}

std::optional<GeneralPositionPreset>
matchedGeneralPositionPreset(const ZelEditorState& screen, const ZelEditorState& camera,
                             bool hasCameraClip, const LayoutPresetEnvironment& env)
{
    const PositionGridPlacement main =
        storedPlacement(screen.mediaContainerPositionRawValue, env.mainMediaPosition);
    const EditorCanvasRatio ratio = resolvedCanvasRatio(screen, env.canvasRatio);
    const PositionGridPlacement cameraCell =
        resolvedCameraPiPSettings(camera, env.stageSize).position;
    for (const GeneralPositionPreset preset : allCases<GeneralPositionPreset>()) {
        const PresetPlacements placements = adjustedPositions(preset, ratio);
        if (main == placements.main && (!hasCameraClip || cameraCell == placements.camera))
            return preset;
    }
    return std::nullopt;
}

double cornerRadiusValue(GeneralCornerRadiusPreset preset)
{
    switch (preset) {
    case GeneralCornerRadiusPreset::thirty: return 30;
    case GeneralCornerRadiusPreset::twenty: return 20;
    case GeneralCornerRadiusPreset::ten: return 10;
    case GeneralCornerRadiusPreset::zero: return 0;
    }
    return 30;
}

GeneralLayoutValues layoutValues(GeneralLayoutPreset preset)
{
    switch (preset) {
    case GeneralLayoutPreset::defaultPreset: return {40, 50, 30, 40, 0, 30};
    case GeneralLayoutPreset::small: return {40, 60, 30, 60, 0, 30};
    case GeneralLayoutPreset::large: return {20, 20, 30, 20, 0, 30};
    case GeneralLayoutPreset::full: return {0, 0, 0, 0, 0, 0};
    }
    return {40, 50, 30, 40, 0, 30};
}

std::optional<QString> storedMainMediaPosition(PositionGridPlacement placement)
{
    if (placement == PositionGridPlacement::center)
        return std::nullopt;
    return rawValue(placement);
}

std::optional<QString> storedCameraPosition(PositionGridPlacement placement)
{
    if (placement == PositionGridPlacement::bottomLeft)
        return std::nullopt;
    return rawValue(placement);
}

ZelEditorState applyingGeneralPresentationPreset(GeneralPresentationPreset preset,
                                                 const ZelEditorState& state,
                                                 const LayoutPresetEnvironment& env)
{
    const EditorCanvasRatio ratio = resolvedCanvasRatio(state, env.canvasRatio);
    ZelEditorState copy = state;
    copy.mediaContainerPositionRawValue =
        storedMainMediaPosition(adjustedPositions(preset, ratio).main);
    const MainMediaPreset main = mainMediaPreset(preset);
    const MainMediaPresetMetrics metrics = mainMediaPresetMetrics(main, copy, env);
    copy.mediaContainerWidthNormalized = metrics.width / 100;
    copy.mediaContainerHeightNormalized = metrics.height / 100;
    copy.cornerRadius = metrics.cornerRadius;
    copy.paddingAmount = metrics.padding;
    copy.insetAmount = mainMediaPresetInset(main);
    applyGeneralPresentationPresetToCamera(preset, copy, ratio, env);
    return copy;
}

void applyGeneralPresentationPresetToCamera(GeneralPresentationPreset preset, ZelEditorState& state,
                                            EditorCanvasRatio ratio,
                                            const LayoutPresetEnvironment& env)
{
    state.cameraPiPPositionRawValue = storedCameraPosition(adjustedPositions(preset, ratio).camera);
    state.cameraPiPShapeRawValue = storedCameraShape(cameraLayerShape(preset));
    if (preset == GeneralPresentationPreset::defaultPreset) {
        state.cameraPiPKeepsAspectRatio.reset();
        state.cameraPiPWidthNormalized.reset();
        state.cameraPiPHeightNormalized.reset();
        state.cameraPiPPaddingAmount.reset();
        state.cameraPiPCornerRadiusAmount.reset();
        return;
    }
    state.cameraPiPKeepsAspectRatio = true;
    const CameraLayerPresetMetrics metrics =
        cameraLayerPresetMetrics(cameraLayerPreset(preset), env.stageSize, state, env.canvasRatio);
    state.cameraPiPWidthNormalized = metrics.widthNormalized;
    state.cameraPiPHeightNormalized = metrics.heightNormalized;
    state.cameraPiPPaddingAmount = metrics.paddingAmount;
    state.cameraPiPCornerRadiusAmount = metrics.cornerRadiusAmount;
}

} // namespace frambolt
