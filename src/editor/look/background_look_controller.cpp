/*
 * Turns background edits into commitLook calls whose callbacks write the new value into the look
 * or its background preset state. A handle drag takes the same route step by step, and its end
 * clears only the dragged handle, so the selected one stays available for recolouring.
 */
#include "editor/look/background_look_controller.h"

#include "editor/bindings/binding_commits.h"
#include "editor/model/look/background_gradient_handles.h"
#include "core/main_thread_check.h"
#include "render/backgrounds/gradient_handles.h"

#include <tuple>

namespace frambolt {

BackgroundLookController::BackgroundLookController(EditorCommitPort& editor) : m_editor(editor) {}

void BackgroundLookController::setBackgroundMode(EditorBackgroundMode mode)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_editor.commitLook([mode](EditorLookEdit& edit) { edit.look().backgroundMode = mode; });
}

void BackgroundLookController::setBackgroundBlur(double blur)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_editor.commitLook([blur](EditorLookEdit& edit) { edit.look().backgroundBlur = blur; });
}

void BackgroundLookController::setBackgroundColour(const RGBAColorData& colour)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // The colour is captured by reference, so the callback must run before this method returns.
    m_editor.commitLook([&colour](EditorLookEdit& edit) { edit.look().backgroundColor = colour; });
}

void BackgroundLookController::selectWallpaperPreset(const QString& presetID)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_editor.commitLook([&presetID](EditorLookEdit& edit) {
        edit.backgroundPresets().selectedWallpaperPresetID = presetID;
    });
}

void BackgroundLookController::selectGradientPreset(const GradientPreset& preset)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_editor.commitLook([&preset](EditorLookEdit& edit) {
        BackgroundPresetState& presets = edit.backgroundPresets();
        presets.selectedGradientPresetID = preset.id;
        // Both endpoints are overwritten together, so colours set earlier through
        // setSelectedGradientHandleColour are lost when a preset is picked.
        std::tie(presets.gradientPrimaryColor, presets.gradientSecondaryColor) =
            gradientEndpointColors(std::optional(preset));
        // With the selection cleared, setSelectedGradientHandleColour does nothing until a handle
        // is selected again.
        presets.selectedGradientColorHandle.reset();
        presets.gradientDragHandle.reset();
    });
}

void BackgroundLookController::setGradientStyle(EditorGradientStyle style)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_editor.commitLook(
        [style](EditorLookEdit& edit) { edit.backgroundPresets().selectedGradientStyle = style; });
}

void BackgroundLookController::moveGradientHandle(QPointF location, QSizeF size)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_editor.commitLook([location, size](EditorLookEdit& edit) {
        // The namespace qualifier is needed: inside the class the bare name finds this member
        // function, which does not take the preset state.
        frambolt::moveGradientHandle(edit.backgroundPresets(), location, size);
    });
}

void BackgroundLookController::endGradientHandleDrag()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_editor.commitLook(
        [](EditorLookEdit& edit) { edit.backgroundPresets().gradientDragHandle.reset(); });
}

void BackgroundLookController::setSelectedGradientHandleColour(const QColor& colour)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Read before the commit, so without a selected handle commitLook is not called at all.
    const auto handle = m_editor.state().backgroundPresets.selectedGradientColorHandle;
    if (!handle)
        return;
    const RGBAColorData stored = storedBindingColour(colour, colour.alphaF());
    m_editor.commitLook([&](EditorLookEdit& edit) {
        // A start handle recolours the primary colour; a handle of another kind recolours the
        // secondary one.
        BackgroundPresetState& presets = edit.backgroundPresets();
        (isStartGradientHandle(*handle) ? presets.gradientPrimaryColor
                                        : presets.gradientSecondaryColor) = stored;
    });
}

} // namespace frambolt
