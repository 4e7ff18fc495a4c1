#include "render/layout_presets.h"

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

} // namespace frambolt
