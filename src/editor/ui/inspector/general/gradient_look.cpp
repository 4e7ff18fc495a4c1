#include "editor/ui/inspector/general/gradient_look.h"

#include "editor/bindings/binding_commits.h"
#include "editor/shell/frambolt_editor_view.h"
#include "render/backgrounds/gradient_handles.h"

namespace frambolt {

QString gradientStyleLabel(EditorGradientStyle style)
{
    switch (style) {
    case EditorGradientStyle::linear: return QStringLiteral("Linear");
    case EditorGradientStyle::radial: return QStringLiteral("Radial");
    case EditorGradientStyle::angular: return QStringLiteral("Angular");
    }
    return {};
}

GradientRenderControls gradientControls(const BackgroundPresetState& presets)
{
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
    if (!presets.gradientDragHandle)
        presets.gradientDragHandle =
            nearestGradientHandle(controls, presets.selectedGradientStyle, location, size);
    if (!presets.gradientDragHandle)
        return;
    presets.selectedGradientColorHandle = presets.gradientDragHandle;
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

void setSelectedGradientHandleColour(FramboltEditorView& editor, const QColor& colour)
{
    const auto handle = editor.state().backgroundPresets.selectedGradientColorHandle;
    if (!handle)
        return;
    const RGBAColorData stored = storedBindingColour(colour, colour.alphaF());
    editor.commitLook([&](EditorLookEdit& edit) {
        BackgroundPresetState& presets = edit.backgroundPresets();
        (isStartGradientHandle(*handle) ? presets.gradientPrimaryColor
                                        : presets.gradientSecondaryColor) = stored;
    });
}

} // namespace frambolt
