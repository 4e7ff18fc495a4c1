#pragma once

// The screen layer's Layout tab and the general pane's default zoom block as bindings over the
// segment's working look: the main media window's cells, size preset, free size with its
// aspect lock, padding, inset, corners, stroke, shadow and blur; the transition's start values
// and range; the zoom percent, the default zoom and the camera's scaling during a zoom.
//
// Every write goes through commitLook: the look is written back onto its segment, recorded
// for undo (a slider drag inside the inspector's gesture brackets is one step) and saved.
//
// Thread contract: main thread only.

#include "editor/model/bindings/editor_pane_bindings.h"
#include "editor/editor_commit_port.h"
#include "editor/layout/layout_presets_links.h"
#include "editor/model/look/segment_look_state.h"
#include "project/timeline_model.h"
#include "render/transitions/transition_models.h"

#include <QColor>

#include <array>
#include <optional>

namespace frambolt {

// One slider of the "Start animation" block: an optional working value, absent at its
// default, read through the resolved start state and limited to its range.
struct TransitionStartValueRow {
    QString title;
    std::optional<double> SegmentLookState::*stored;
    double TransitionVisualState::*resolved;
    double minimum;
    double maximum;
    double defaultValue;
    int decimals; // of the value text
};
// Opacity, X, Y, Blur and Scale, in that order.
const std::array<TransitionStartValueRow, 5>& transitionStartValueRows();

class MainMediaLayoutCommands {
public:
    MainMediaLayoutCommands(EditorCommitPort& editor, const LayoutPresetEnvironmentSource& presets);

    // The window's cell, or where the media sits inside it.
    EditorBinding<PositionGridPlacement> positionBinding(bool contentPosition);
    // The preset the look matches, else `default`; writing applies it.
    EditorBinding<MainMediaPreset> presetBinding();
    // The preset's size and padding, inset 50 for `default` and 0 for the others, its corner
    // radius; the aspect lock and the cells stay.
    void applyMainMediaPreset(MainMediaPreset preset);
    // Turning the lock on fits both percents to the media's aspect (by width on 16:9 and 4:3
    // canvases, by height on the others); turning it off changes nothing else.
    EditorBinding<bool> keepsAspectRatioBinding();
    // 5…100; with the lock on the other percent follows.
    EditorBinding<double> widthPercentBinding();
    EditorBinding<double> heightPercentBinding();
    // A plain number of the working look, written as given.
    EditorBinding<double> lookValueBinding(double SegmentLookState::*field);
    EditorBinding<QColor> strokeColourBinding();

    EditorBinding<double> transitionStartValueBinding(const TransitionStartValueRow& row);
    // The clip's intro and outro window under the working look.
    LayerTransitionModel transitionModel(const TimelineClip& clip) const;
    // The range control's moments, seconds from the clip's start (screenLayerTransitionRange).
    void applyTransitionRangeToSelectedScreenClip(const TimelineClip& clip, double inStart,
                                                  double outStart);

    // The zoom inspector's percent, 100…300; at 100 with nothing selected no keyframe is made.
    EditorBinding<double> zoomPercentBinding();
    // 100…300; keyframes at the old default or at 150 % follow it (the zoom editor's rule).
    EditorBinding<double> defaultZoomPercentBinding();
    // Writes only a changed value.
    EditorBinding<bool> autoScaleCameraBinding();

private:
    void setPercents(double width, double height);

    EditorCommitPort& m_editor;
    const LayoutPresetEnvironmentSource& m_presets;
};

} // namespace frambolt
