/*
 * Resolves a camera clip's intro and outro for display and turns edits of them into the fractions
 * and optional values that the camera clip style takes. Reads ask the style for the selected clip
 * and its state at call time, and writes go back through the same style. A dragged range passes
 * through a pure function that turns seconds into fractions. The start-value bindings refer to
 * this object and to the bindings controller, so both must outlive them.
 */
#include "editor/camera/camera_layer_transitions.h"

#include "editor/bindings/inspector_bindings_controller.h"
#include "core/main_thread_check.h"

#include <algorithm>
#include <cmath>

namespace frambolt {

namespace {

constexpr double kCameraTransitionMinimumClip = 0.05;
constexpr double kCameraTransitionDefaultWithin = 0.0001;

double cameraStartValueOf(const TransitionVisualState& state,
                          CameraClipStyle::TransitionStartValue field)
{
    using Field = CameraClipStyle::TransitionStartValue;
    // Without a default label, a compiler can warn when a new field has no case here; the 0 below
    // only serves values outside the listed ones.
    switch (field) {
    case Field::opacity: return state.opacity;
    case Field::horizontalOffset: return state.horizontalOffset;
    case Field::verticalOffset: return state.verticalOffset;
    case Field::blur: return state.blurRadius;
    case Field::scale: return state.scale;
    }
    return 0;
}

} // namespace

LayerTransitionModel cameraLayerTransitionModel(const TimelineClip& clip,
                                                const ZelEditorState& state)
{
    return resolvedLayerTransitionModel(clip.startTime, clip.duration, state, false, false);
}

CameraTransitionRangeFractions
cameraTransitionRangeFractions(double clipDuration, std::optional<double> animationDuration,
                               double inStart, double outStart)
{
    // A not-a-number duration fails the comparison and takes the minimum, so the divisions below
    // never divide by zero or by not-a-number.
    const double d =
        clipDuration >= kCameraTransitionMinimumClip ? clipDuration : kCameraTransitionMinimumClip;
    const bool inValid = inStart >= 0; // false for not-a-number too
    const double in = inValid ? std::min(inStart, d) : 0.0;
    double out = 0;
    // With a valid in start the windows cannot cross: in 4 and out 2 on a 10 s clip both become 4.
    // With an invalid one, a valid out start is still kept.
    if (inValid)
        out = std::isnan(outStart) ? in : std::max(outStart, in);
    else
        out = outStart >= 0 ? outStart : 0.0;
    out = std::min(out, d);
    const double stored = animationDuration.value_or(TransitionDefaults::layerAnimationDuration);
    // A negative or not-a-number duration counts as no animation, which puts the default out at 1.
    const double a = stored >= 0 ? std::min(stored, d) : 0.0;
    // A 10 s clip with a 2 s animation, in at 1 and out at 7, gives 0.1, 0.7 and a default out of
    // 0.8.
    return {in / d, out / d, std::max(1 - a / d, 0.0)};
}

const std::vector<CameraTransitionStartRow>& cameraTransitionStartRows()
{
    using Field = CameraClipStyle::TransitionStartValue;
    // Built once on first use, so the returned reference stays valid for later calls.
    static const std::vector<CameraTransitionStartRow> rows{
        {QStringLiteral("Opacity"), Field::opacity, 0, 1, 0, "%.2f"},
        {QStringLiteral("X"), Field::horizontalOffset, -200, 200, 0, "%.0f"},
        {QStringLiteral("Y"), Field::verticalOffset, -200, 200, 5, "%.0f"},
        {QStringLiteral("Blur"), Field::blur, 0, 40, 10, "%.0f"},
        {QStringLiteral("Scale"), Field::scale, -2, 2, 1, "%.2f"},
    };
    return rows;
}

CameraLayerTransitions::CameraLayerTransitions(InspectorBindingsController& bindings)
    : m_bindings(bindings)
{
}

std::optional<LayerTransitionModel> CameraLayerTransitions::selectedClipModel() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    CameraClipStyle& style = m_bindings.cameraClipStyle();
    const std::optional<TimelineClip> clip = style.selectedCameraClip();
    if (!clip)
        return std::nullopt;
    return cameraLayerTransitionModel(*clip, style.cameraClipEditorState(*clip));
}

void CameraLayerTransitions::applyTransitionRangeToSelectedCameraClip(const TimelineClip& clip,
                                                                      double inStart,
                                                                      double outStart)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    CameraClipStyle& style = m_bindings.cameraClipStyle();
    // The fractions come from the passed clip's length and state, but the style writes to its
    // selected clip, so the two must be the same clip.
    const ZelEditorState state = style.cameraClipEditorState(clip);
    const CameraTransitionRangeFractions f = cameraTransitionRangeFractions(
        clip.duration, state.layerAnimationDuration, inStart, outStart);
    // The default out goes before the dragged out; both are doubles, so swapping them would
    // compile unnoticed.
    style.setTransitionRange(f.in, 0, f.defaultOut, f.out);
}

EditorBinding<double> CameraLayerTransitions::startValueBinding(const CameraTransitionStartRow& row)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    InspectorBindingsController& bindings = m_bindings;
    // The getter copies the field and the setter copies the row, so the binding does not depend on
    // the caller's row staying alive.
    return {[this, field = row.field] {
                CameraClipStyle& style = m_bindings.cameraClipStyle();
                const std::optional<TimelineClip> clip = style.selectedCameraClip();
                // Without a selected clip, the control shows what an untouched state resolves to.
                const ZelEditorState state =
                    clip ? style.cameraClipEditorState(*clip) : ZelEditorState{};
                return cameraStartValueOf(resolvedLayerTransitionStartState(state), field);
            },
            [this, row](double value) {
                // std::clamp would let not-a-number through to the stored look.
                if (!std::isfinite(value))
                    return;
                const double v = std::clamp(value, row.minimum, row.maximum);
                // Checked after the clamp. In the Y row, 300 is stored as 200, while 5.00005 is
                // close enough to the default of 5 to be stored as absent.
                const std::optional<double> stored =
                    std::abs(v - row.defaultValue) <= kCameraTransitionDefaultWithin
                        ? std::nullopt
                        : std::optional(v);
                m_bindings.cameraClipStyle().setTransitionStartValue(row.field, stored);
            },
            [&bindings] { bindings.beginGesture(); }, [&bindings] { bindings.endGesture(); }};
}

} // namespace frambolt
