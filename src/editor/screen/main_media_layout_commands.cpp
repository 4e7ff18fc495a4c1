#include "editor/screen/main_media_layout_commands.h"

#include "editor/model/editor_look_edit.h"
#include "editor/model/screen/screen_layer_rules.h"
#include "editor/editing_context/timeline_editing_context.h"
#include "core/main_thread_check.h"
#include "render/layout/layout_preset_metrics.h"

#include <algorithm>
#include <cmath>

namespace frambolt {

namespace {

constexpr double kDefaultTolerance = 0.0001;

bool locksByWidth(EditorCanvasRatio ratio)
{
    return ratio == EditorCanvasRatio::ratio16x9 || ratio == EditorCanvasRatio::ratio4x3;
}

} // namespace

const std::array<TransitionStartValueRow, 5>& transitionStartValueRows()
{
    static const std::array<TransitionStartValueRow, 5> rows = {{
        {QStringLiteral("Opacity"), &SegmentLookState::layerTransitionStartOpacity,
         &TransitionVisualState::opacity, 0, 1, 0, 2},
        {QStringLiteral("X"), &SegmentLookState::layerTransitionStartX,
         &TransitionVisualState::horizontalOffset, -200, 200, 0, 0},
        {QStringLiteral("Y"), &SegmentLookState::layerTransitionStartY,
         &TransitionVisualState::verticalOffset, -200, 200, 5, 0},
        {QStringLiteral("Blur"), &SegmentLookState::layerTransitionStartBlur,
         &TransitionVisualState::blurRadius, 0, 40, 10, 0},
        {QStringLiteral("Scale"), &SegmentLookState::layerTransitionStartScale,
         &TransitionVisualState::scale, -2, 2, 1, 2},
    }};
    return rows;
}

MainMediaLayoutCommands::MainMediaLayoutCommands(EditorCommitPort& editor,
                                                 const LayoutPresetEnvironmentSource& presets)
    : m_editor(editor), m_presets(presets)
{
}

EditorBinding<PositionGridPlacement> MainMediaLayoutCommands::positionBinding(bool content)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return {[this, content] {
                const SegmentLookState& look = m_editor.state().look;
                return content ? look.mainMediaContentPosition : look.mainMediaPosition;
            },
            [this, content](PositionGridPlacement placement) {
                m_editor.commitLook([&](EditorLookEdit& edit) {
                    (content ? edit.look().mainMediaContentPosition
                             : edit.look().mainMediaPosition) = placement;
                });
            }};
}

EditorBinding<MainMediaPreset> MainMediaLayoutCommands::presetBinding()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return {[this] {
                return matchedMainMediaPreset(m_editor.timelineContext().currentEditorState(),
                                              m_presets.environment())
                    .value_or(MainMediaPreset::defaultPreset);
            },
            [this](MainMediaPreset preset) { applyMainMediaPreset(preset); }};
}

void MainMediaLayoutCommands::applyMainMediaPreset(MainMediaPreset preset)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Measured with the preset's own inset, which it writes below: with the aspect lock on,
    // the fitted size depends on the inset, and the look is to show the preset afterwards.
    ZelEditorState measured = m_editor.timelineContext().currentEditorState();
    measured.insetAmount = mainMediaPresetInset(preset);
    const MainMediaPresetMetrics metrics =
        mainMediaPresetMetrics(preset, measured, m_presets.environment());
    m_editor.commitLook([&](EditorLookEdit& edit) {
        SegmentLookState& look = edit.look();
        look.mediaContainerWidthPercent = metrics.width;
        look.mediaContainerHeightPercent = metrics.height;
        look.paddingAmount = metrics.padding;
        look.insetAmount = mainMediaPresetInset(preset);
        look.cornerRadius = metrics.cornerRadius;
    });
}

void MainMediaLayoutCommands::setPercents(double width, double height)
{
    m_editor.commitLook([&](EditorLookEdit& edit) {
        edit.look().mediaContainerWidthPercent = width;
        edit.look().mediaContainerHeightPercent = height;
    });
}

EditorBinding<bool> MainMediaLayoutCommands::keepsAspectRatioBinding()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return {[this] { return m_editor.state().look.mediaContainerKeepsAspectRatio; },
            [this](bool on) {
                EditorChangeScope scope(m_editor);
                const ZelEditorState current = m_editor.timelineContext().currentEditorState();
                const LayoutPresetEnvironment env = m_presets.environment();
                const SegmentLookState& look = m_editor.state().look;
                std::optional<PercentPair> pair;
                if (on)
                    pair = locksByWidth(resolvedCanvasRatio(current, env.canvasRatio))
                               ? mainMediaAspectRatioPairPreservingWidth(
                                     look.mediaContainerWidthPercent, current, env)
                               : mainMediaAspectRatioPairPreservingHeight(
                                     look.mediaContainerHeightPercent, current, env);
                // One edit: the lock and the fitted size are one undo step.
                m_editor.commitLook([&](EditorLookEdit& edit) {
                    edit.look().mediaContainerKeepsAspectRatio = on;
                    if (pair) {
                        edit.look().mediaContainerWidthPercent = pair->width;
                        edit.look().mediaContainerHeightPercent = pair->height;
                    }
                });
            }};
}

EditorBinding<double> MainMediaLayoutCommands::widthPercentBinding()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return {[this] { return m_editor.state().look.mediaContainerWidthPercent; },
            [this](double value) {
                const double width = std::clamp(value, 5.0, 100.0);
                const SegmentLookState& look = m_editor.state().look;
                if (!look.mediaContainerKeepsAspectRatio) {
                    setPercents(width, look.mediaContainerHeightPercent);
                    return;
                }
                const PercentPair pair = mainMediaAspectRatioPairPreservingWidth(
                    width, m_editor.timelineContext().currentEditorState(),
                    m_presets.environment());
                setPercents(pair.width, pair.height);
            }};
}

EditorBinding<double> MainMediaLayoutCommands::heightPercentBinding()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return {[this] { return m_editor.state().look.mediaContainerHeightPercent; },
            [this](double value) {
                const double height = std::clamp(value, 5.0, 100.0);
                const SegmentLookState& look = m_editor.state().look;
                if (!look.mediaContainerKeepsAspectRatio) {
                    setPercents(look.mediaContainerWidthPercent, height);
                    return;
                }
                const PercentPair pair = mainMediaAspectRatioPairPreservingHeight(
                    height, m_editor.timelineContext().currentEditorState(),
                    m_presets.environment());
                setPercents(pair.width, pair.height);
            }};
}

EditorBinding<double> MainMediaLayoutCommands::lookValueBinding(double SegmentLookState::*field)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return {[this, field] { return m_editor.state().look.*field; },
            [this, field](double value) {
                m_editor.commitLook([&](EditorLookEdit& edit) { edit.look().*field = value; });
            }};
}

EditorBinding<QColor> MainMediaLayoutCommands::strokeColourBinding()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return {[this] { return m_editor.state().look.mediaStrokeColor.qColor(); },
            [this](QColor colour) {
                m_editor.commitLook([&](EditorLookEdit& edit) {
                    // The well edits the colour only; opacity is its own row.
                    colour.setAlphaF(1);
                    edit.look().mediaStrokeColor = RGBAColorData::fromQColor(colour);
                });
            }};
}

EditorBinding<double>
MainMediaLayoutCommands::transitionStartValueBinding(const TransitionStartValueRow& row)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return {
        [this, row] {
            return resolvedLayerTransitionStartState(
                       m_editor.timelineContext().currentEditorState()).*
                   row.resolved;
        },
        [this, row](double value) {
            const double clamped =
                std::isnan(value) ? row.defaultValue : std::clamp(value, row.minimum, row.maximum);
            std::optional<double> stored;
            if (std::abs(clamped - row.defaultValue) > kDefaultTolerance)
                stored = clamped;
            m_editor.commitLook([&](EditorLookEdit& edit) { edit.look().*row.stored = stored; });
        }};
}

LayerTransitionModel MainMediaLayoutCommands::transitionModel(const TimelineClip& clip) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return resolvedLayerTransitionModel(clip.startTime, clip.duration,
                                        m_editor.timelineContext().currentEditorState(), false,
                                        false);
}

void MainMediaLayoutCommands::applyTransitionRangeToSelectedScreenClip(const TimelineClip& clip,
                                                                       double inStart,
                                                                       double outStart)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const ScreenLayerTransitionRange range = screenLayerTransitionRange(
        clip.duration, m_editor.state().look.layerAnimationDuration, inStart, outStart);
    m_editor.commitLook([&](EditorLookEdit& edit) {
        edit.look().layerTransitionInStartNormalized = range.inStartNormalized;
        edit.look().layerTransitionOutStartNormalized = range.outStartNormalized;
    });
}

EditorBinding<double> MainMediaLayoutCommands::zoomPercentBinding()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return {[this] { return m_editor.state().zoom.working().mediaZoomPercent; },
            [this](double value) {
                m_editor.commitLook([&](EditorLookEdit& edit) {
                    edit.zoom().setPlaybackTime(m_editor.state().playbackTime);
                    edit.zoom().applyZoomPercent(value);
                });
            }};
}

EditorBinding<double> MainMediaLayoutCommands::defaultZoomPercentBinding()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return {[this] { return m_editor.state().zoom.working().mediaZoomDefaultPercent; },
            [this](double value) {
                m_editor.commitLook(
                    [&](EditorLookEdit& edit) { edit.zoom().applyMediaZoomDefaultPercent(value); });
            }};
}

EditorBinding<bool> MainMediaLayoutCommands::autoScaleCameraBinding()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return {[this] { return m_editor.state().zoom.working().cameraAutoScalesDuringZoom; },
            [this](bool on) {
                if (m_editor.state().zoom.working().cameraAutoScalesDuringZoom == on)
                    return;
                m_editor.commitLook(
                    [&](EditorLookEdit& edit) { edit.zoom().setCameraAutoScalesDuringZoom(on); });
            }};
}

} // namespace frambolt
