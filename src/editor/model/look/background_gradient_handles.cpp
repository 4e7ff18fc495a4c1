/*
 * Connects the background presets to the shared gradient handle geometry. A drag step copies the
 * preset's geometry into a GradientRenderControls, moves one handle there and writes the whole set
 * back, while the drag and selected handles are kept in the presets between steps.
 */
#include "editor/model/look/background_gradient_handles.h"

#include "render/backgrounds/gradient_handles.h"

namespace frambolt {

GradientRenderControls gradientControls(const BackgroundPresetState& presets)
{
    // The values are positional, so their order must follow the members of GradientRenderControls.
    return {presets.gradientLinearStartPoint,   presets.gradientLinearEndPoint,
            presets.gradientRadialCenterPoint,  presets.gradientRadialRadiusPoint,
            presets.gradientAngularCenterPoint, presets.gradientAngularRotationDegrees};
}

void setGradientControls(BackgroundPresetState& presets, const GradientRenderControls& controls)
{
    presets.gradientLinearStartPoint = controls.linearStart;
    presets.gradientLinearEndPoint = controls.linearEnd;
    presets.gradientRadialCenterPoint = controls.radialCenter;
    presets.gradientRadialRadiusPoint = controls.radialRadiusHandle;
    presets.gradientAngularCenterPoint = controls.angularCenter;
    presets.gradientAngularRotationDegrees = controls.angularRotationDegrees;
}

void moveGradientHandle(BackgroundPresetState& presets, QPointF location, QSizeF size)
{
    GradientRenderControls controls = gradientControls(presets);
    // The handle is looked up only while none is held, so crossing another handle does not switch
    // to it. Whoever ends the drag must reset gradientDragHandle, or the next drag moves the old
    // handle again.
    if (!presets.gradientDragHandle)
        presets.gradientDragHandle =
            nearestGradientHandle(controls, presets.selectedGradientStyle, location, size);
    // With no handle found, the selection and the geometry stay as they were.
    if (!presets.gradientDragHandle)
        return;
    presets.selectedGradientColorHandle = presets.gradientDragHandle;
    // This changes only the local copy; the presets see the move through the write-back below.
    updateGradientHandle(controls, *presets.gradientDragHandle, location, size);
    setGradientControls(presets, controls);
}

std::optional<RGBAColorData> selectedGradientHandleColour(const BackgroundPresetState& presets)
{
    if (!presets.selectedGradientColorHandle)
        return std::nullopt;
    return isStartGradientHandle(*presets.selectedGradientColorHandle)
               ? presets.gradientPrimaryColor
               : presets.gradientSecondaryColor;
}

} // namespace frambolt
