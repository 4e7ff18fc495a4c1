/*
 * Builds the bindings that show and edit the selected camera clip's place, preset, shape, size and
 * frame. Getters work out their value from the clip's current state at each call, and setters
 * write through the camera clip style. A new shape, or a size change with the aspect ratio kept,
 * first goes through fittedSize so that width and height change together. Slider-like values are
 * wrapped by continuous(), which adds the gesture calls that group a drag. The bindings capture
 * this object, so it must outlive them.
 */
#include "editor/camera/camera_pane_look.h"

#include "editor/editor_read_port.h"
#include "core/main_thread_check.h"
#include "render/caption_style.h"
#include "render/layout/layout_preset_metrics.h"
#include "editor/bindings/inspector_bindings_controller.h"
#include "editor/layout/layout_presets_controller.h"

#include <algorithm>
#include <cmath>

namespace frambolt {

namespace {

constexpr double kPaneLookDefaultWithin = 0.0001;

// Turns a value close to its default into an absent one, so the look keeps following the default.
// With a default of 1, 0.99995 becomes absent and 0.9 is kept.
std::optional<double> paneLookUnlessDefault(double value, double defaultValue)
{
    return std::abs(value - defaultValue) <= kPaneLookDefaultWithin ? std::nullopt
                                                                    : std::optional(value);
}

} // namespace

CameraPaneLook::CameraPaneLook(const EditorReadPort& reads, InspectorBindingsController& bindings,
                               const LayoutPresetsController& layoutPresets)
    : m_reads(reads), m_bindings(bindings), m_layoutPresets(layoutPresets)
{
}

// Empty when no camera clip is selected; each caller picks its own fallback.
std::optional<ZelEditorState> CameraPaneLook::clipState() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    CameraClipStyle& style = m_bindings.cameraClipStyle();
    const std::optional<TimelineClip> clip = style.selectedCameraClip();
    if (!clip)
        return std::nullopt;
    return style.cameraClipEditorState(*clip);
}

QSizeF CameraPaneLook::stageSize() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_layoutPresets.referenceStageSize();
}

CameraPiPSettings CameraPaneLook::resolved() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Without a selected clip this resolves an untouched state, so getters built on it still have
    // a value to show.
    return resolvedCameraPiPSettings(clipState().value_or(ZelEditorState{}), stageSize());
}

// Overwrites any gesture callbacks the binding already has. The new ones hold the controller by
// reference and do not use this object.
template <class T>
EditorBinding<T> CameraPaneLook::continuous(EditorBinding<T> binding) const
{
    InspectorBindingsController& bindings = m_bindings;
    binding.beginGesture = [&bindings] { bindings.beginGesture(); };
    binding.endGesture = [&bindings] { bindings.endGesture(); };
    return binding;
}

// Finds the width and height, in percent, that suit a shape when one side leads. Without
// widthDrives the canvas ratio picks the leading side; without drivingPercent that side keeps its
// current size.
std::pair<double, double> CameraPaneLook::fittedSize(const ZelEditorState& state,
                                                     CameraLayerShape shape,
                                                     std::optional<bool> widthDrives,
                                                     std::optional<double> drivingPercent) const
{
    const QSizeF stage = stageSize();
    const CameraPiPSettings current = resolvedCameraPiPSettings(state, stage);
    const bool byWidth = widthDrives.value_or(
        layoutSizeFollowsWidth(resolvedCanvasRatio(state, m_reads.state().canvasRatio)));
    // Settings hold fractions while the bindings and the fit use percent: 0.25 becomes 25.
    const double currentWidth = current.widthFraction * 100;
    const double currentHeight = current.heightFraction * 100;
    // The current size is limited as well, so a layer resolved at 2 percent is fitted from 5.
    const double p =
        std::clamp(drivingPercent.value_or(byWidth ? currentWidth : currentHeight), 5.0, 100.0);
    // The last argument is the current size of the side that does not lead, so it switches
    // together with byWidth.
    const PercentPair fit = cameraShapeFit(cameraShapeAspect(shape), stage, byWidth, p,
                                           byWidth ? currentHeight : currentWidth);
    return {fit.width, fit.height};
}

EditorBinding<PositionGridPlacement> CameraPaneLook::position()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // A grid cell is picked in one go, so this binding has no gesture callbacks.
    return {[this] { return resolved().position; },
            [this](PositionGridPlacement cell) { m_bindings.cameraClipStyle().setPosition(cell); }};
}

EditorBinding<CameraLayerPreset> CameraPaneLook::preset()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return {[this] {
                const auto state = clipState();
                if (!state)
                    return CameraLayerPreset::defaultPreset;
                // A look that matches no preset reads as the default preset, the same as no
                // selection at all.
                return matchedCameraLayerPreset(*state, stageSize(), m_reads.state().canvasRatio)
                    .value_or(CameraLayerPreset::defaultPreset);
            },
            [this](CameraLayerPreset preset) {
                // Stage and ratio are read once, before the update. The edit function refers to
                // these locals, so it has to run before updateSelectedCameraClipStyle returns.
                const QSizeF stage = stageSize();
                const EditorCanvasRatio ratio = m_reads.state().canvasRatio;
                m_bindings.cameraClipStyle().updateSelectedCameraClipStyle(
                    [&](ZelEditorState& s) { applyCameraLayerPreset(s, preset, stage, ratio); });
            }};
}

EditorBinding<CameraLayerShape> CameraPaneLook::shape()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return {[this] {
                const auto state = clipState();
                return state ? cameraShape(*state) : CameraLayerShape::square;
            },
            [this](CameraLayerShape shape) {
                const auto state = clipState();
                if (!state)
                    return;
                // Fits the new shape, not the stored one, around the current size of the side the
                // canvas ratio picks. Shape and size then go to the style in one call, so they
                // cannot be stored apart.
                const auto [w, h] = fittedSize(*state, shape, std::nullopt, std::nullopt);
                m_bindings.cameraClipStyle().setShape(shape, w, h);
            }};
}

EditorBinding<bool> CameraPaneLook::keepsAspectRatio()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return {[this] {
                const auto state = clipState();
                // Reads as off both without a clip and when the clip has no stored choice.
                return state && state->cameraPiPKeepsAspectRatio.value_or(false);
            },
            [this](bool keeps) {
                const auto state = clipState();
                if (!state)
                    return;
                CameraClipStyle& style = m_bindings.cameraClipStyle();
                if (!keeps) {
                    style.setKeepsAspectRatio(false, 0, 0);
                    return;
                }
                // Turning the option on refits the layer to its present shape at once, without
                // waiting for the next size change.
                const auto [w, h] =
                    fittedSize(*state, cameraShape(*state), std::nullopt, std::nullopt);
                style.setKeepsAspectRatio(true, w, h);
            }};
}

EditorBinding<double> CameraPaneLook::width()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return continuous<double>({[this] { return resolved().widthFraction * 100; },
                               [this](double percent) {
                                   const auto state = clipState();
                                   // std::clamp would pass not-a-number on, and an infinite value
                                   // is dropped here instead of becoming a limit.
                                   if (!state || !std::isfinite(percent))
                                       return;
                                   CameraClipStyle& style = m_bindings.cameraClipStyle();
                                   const double p = std::clamp(percent, 5.0, 100.0);
                                   // With the ratio free, only the width is written and the height
                                   // stays as stored.
                                   if (!state->cameraPiPKeepsAspectRatio.value_or(false)) {
                                       style.setWidth(p);
                                       return;
                                   }
                                   // Passing true makes the width lead whatever the canvas ratio
                                   // is, because it is the side being dragged. An entry of 130 is
                                   // fitted as 100.
                                   const auto [w, h] =
                                       fittedSize(*state, cameraShape(*state), true, p);
                                   style.setSize(w, h);
                               }});
}

EditorBinding<double> CameraPaneLook::height()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return continuous<double>({[this] { return resolved().heightFraction * 100; },
                               [this](double percent) {
                                   const auto state = clipState();
                                   if (!state || !std::isfinite(percent))
                                       return;
                                   CameraClipStyle& style = m_bindings.cameraClipStyle();
                                   const double p = std::clamp(percent, 5.0, 100.0);
                                   if (!state->cameraPiPKeepsAspectRatio.value_or(false)) {
                                       style.setHeight(p);
                                       return;
                                   }
                                   // Here false makes the height lead; the result still comes back
                                   // as width first, then height.
                                   const auto [w, h] =
                                       fittedSize(*state, cameraShape(*state), false, p);
                                   style.setSize(w, h);
                               }});
}

// Shared by the plain sliders: the getter reads one member of the resolved settings, and the
// setter hands its value to store unchanged. Any limit on the value is therefore up to store,
// unlike in the width and stroke setters, which clamp first.
EditorBinding<double> CameraPaneLook::amount(double CameraPiPSettings::*field,
                                             std::function<void(double)> store)
{
    return continuous<double>({[this, field] { return resolved().*field; }, std::move(store)});
}

EditorBinding<double> CameraPaneLook::padding()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return amount(&CameraPiPSettings::padding,
                  [this](double v) { m_bindings.cameraClipStyle().setPadding(v); });
}

EditorBinding<double> CameraPaneLook::cornerRadius()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return amount(&CameraPiPSettings::cornerRadius,
                  [this](double v) { m_bindings.cameraClipStyle().setCornerRadius(v); });
}

EditorBinding<double> CameraPaneLook::inset()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return amount(&CameraPiPSettings::inset,
                  [this](double v) { m_bindings.cameraClipStyle().setInset(v); });
}

EditorBinding<double> CameraPaneLook::shadow()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // The slider shows the resolved shadowStrength, so what it reads back after a change is the
    // style's result, not the raw number sent.
    return amount(&CameraPiPSettings::shadowStrength,
                  [this](double v) { m_bindings.cameraClipStyle().setShadow(v); });
}

EditorBinding<double> CameraPaneLook::strokeWidth()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return continuous<double>({[this] {
                                   const auto state = clipState();
                                   // Read from the clip's state directly instead of through
                                   // resolved(), so the default and the range are applied here: a
                                   // stored 30 shows as 24.
                                   const double w = state ? state->cameraPiPStrokeWidth.value_or(
                                                                CameraStrokeDefaults::width)
                                                          : CameraStrokeDefaults::width;
                                   return std::clamp(w, 0.0, 24.0);
                               },
                               [this](double w) {
                                   if (!std::isfinite(w))
                                       return;
                                   // The clamp comes before the default check, so an entry past
                                   // either end is judged by the limit it lands on.
                                   const auto stored = paneLookUnlessDefault(
                                       std::clamp(w, 0.0, 24.0), CameraStrokeDefaults::width);
                                   m_bindings.cameraClipStyle().updateSelectedCameraClipStyle(
                                       [&](ZelEditorState& s) { s.cameraPiPStrokeWidth = stored; });
                               }});
}

// Not wrapped in continuous(), so changing the colour brings no gesture callbacks with it.
EditorBinding<QColor> CameraPaneLook::strokeColour()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return {
        [this] {
            const auto state = clipState();
            // No clip and no stored colour both pass an absent value, so they show the same
            // resolved colour.
            const RGBAColorData c =
                resolvedLayerStrokeColor(state ? state->cameraPiPStrokeColor : std::nullopt);
            // Alpha is fixed at 1 because the stroke's opacity has a binding of its own.
            return QColor::fromRgbF(float(c.red), float(c.green), float(c.blue), 1.0f);
        },
        [this](QColor colour) {
            // Qt's colour dialog returns an invalid colour when it is cancelled; that must leave
            // the stored stroke alone.
            if (!colour.isValid())
                return;
            // Colours may arrive in another model such as HSV, so they are converted before the
            // channels are read. Any alpha in the picked colour is dropped in favour of 1.
            const QColor rgb = colour.toRgb();
            const auto stored = storedLayerStrokeColor({rgb.redF(), rgb.greenF(), rgb.blueF(), 1});
            m_bindings.cameraClipStyle().updateSelectedCameraClipStyle(
                [&](ZelEditorState& s) { s.cameraPiPStrokeColor = stored; });
        }};
}

EditorBinding<double> CameraPaneLook::strokeOpacity()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return continuous<double>(
        {[this] {
             const auto state = clipState();
             const double o =
                 state ? state->cameraPiPStrokeOpacity.value_or(CameraStrokeDefaults::opacity)
                       : CameraStrokeDefaults::opacity;
             // Limits what is shown without rewriting the clip: a stored 1.5 reads as 1 until the
             // user sets a new value.
             return std::clamp(o, 0.0, 1.0);
         },
         [this](double o) {
             if (!std::isfinite(o))
                 return;
             // An entry of 1.4 becomes 1 before it is compared with the default, so only values
             // from 0 to 1 or an absent one are stored.
             const auto stored =
                 paneLookUnlessDefault(std::clamp(o, 0.0, 1.0), CameraStrokeDefaults::opacity);
             m_bindings.cameraClipStyle().updateSelectedCameraClipStyle(
                 [&](ZelEditorState& s) { s.cameraPiPStrokeOpacity = stored; });
         }});
}

} // namespace frambolt
