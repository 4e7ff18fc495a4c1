#pragma once

// A camera clip's intro and outro: the window model the transition range control draws, the
// commit of a dragged in/out range and the start values the layer animates from. Everything
// lives in the clip's own look; a borrowing clip borrows no transition, so it shows the
// defaults whatever its segment's transition is. Commits go through the camera clip style
// (one undo step and one save, a drag one of each; landing on the stored values records
// nothing).
//
// Times are timeline seconds; a clip counts at least 0.05 s long.
//
// Thread contract: main thread only.

#include "editor/bindings/camera_clip_style.h"
#include "editor/model/bindings/editor_pane_bindings.h"
#include "project/timeline_model.h"
#include "render/transitions/transition_models.h"

#include <QString>

#include <optional>
#include <vector>

namespace frambolt {

class InspectorBindingsController;

// The intro and outro windows of a camera clip with `state`, at its place on the timeline.
LayerTransitionModel cameraLayerTransitionModel(const TimelineClip& clip,
                                                const ZelEditorState& state);

// What a dragged range stores: in and out as fractions of the clip, and the default out
// (1 − animation duration ÷ clip) a value is compared with. `inStart` and `outStart` are
// seconds from the clip's start; a negative or not-a-number start counts as 0, the out start
// is raised to the in start and both are held to the clip.
struct CameraTransitionRangeFractions {
    double in = 0;
    double out = 1;
    double defaultOut = 1;
    bool operator==(const CameraTransitionRangeFractions&) const = default;
};
CameraTransitionRangeFractions
cameraTransitionRangeFractions(double clipDuration, std::optional<double> animationDuration,
                               double inStart, double outStart);

// One row of the "Start animation" block.
struct CameraTransitionStartRow {
    QString title;
    CameraClipStyle::TransitionStartValue field;
    double minimum;
    double maximum;
    double defaultValue; // also what "Reset" writes
    const char* format;
};
// Opacity, X, Y, Blur and Scale in that order.
const std::vector<CameraTransitionStartRow>& cameraTransitionStartRows();

class CameraLayerTransitions {
public:
    explicit CameraLayerTransitions(InspectorBindingsController& bindings);

    // The selected camera clip's model; none without one.
    std::optional<LayerTransitionModel> selectedClipModel() const;
    // Commits a dragged range of `clip` (the clip the pane shows) to the selected camera clip;
    // an in start within 0.0001 of 0 and an out start within 0.0001 of its default are stored
    // as absent, so a default outro follows later changes of the animation duration.
    void applyTransitionRangeToSelectedCameraClip(const TimelineClip& clip, double inStart,
                                                  double outStart);
    // A start value: the resolved value of the selected clip's look; a set clamps to the
    // row's range and stores absent within 0.0001 of the default. A drag is one step.
    EditorBinding<double> startValueBinding(const CameraTransitionStartRow& row);

private:
    InspectorBindingsController& m_bindings;
};

} // namespace frambolt
