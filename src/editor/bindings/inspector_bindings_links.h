#pragma once

// What layer timing calls on the inspector's bindings: their gesture brackets, so a slider
// drag of another pane lands as one undo step and one save (InspectorBindingsController
// implements it); the camera clip's transitions (CameraClipStyle's); the screen layer's
// transition start and the word-timing editor following the annotation's timing
// (AnimationBindings').
//
// Thread contract: main thread only.

#include "editor/model/timing/transition_start_values.h"
#include "project/timeline_model.h"
#include "project/zel_editor_state.h"
#include "render/transitions/transition_models.h"

#include <optional>

namespace frambolt {

class BindingGestures {
public:
    // Nested brackets count; the outermost end saves.
    virtual void beginGesture() = 0;
    virtual void endGesture() = 0;

protected:
    ~BindingGestures() = default;
};

// The selected camera clip, its resolved look, and its transition's range and start values.
class CameraClipTransitions {
public:
    // The clip's own look, else `fallbackScreenState` (none: the look on show) without its
    // layer and scene transitions.
    virtual ZelEditorState
    cameraClipEditorState(const TimelineClip& clip,
                          const std::optional<ZelEditorState>& fallbackScreenState = {}) const = 0;
    // The selected clip of the first camera track; none when it is gone.
    virtual std::optional<TimelineClip> selectedCameraClip() const = 0;
    // Fractions of the clip; a start within 0.0001 of its default is stored as absent.
    virtual void setTransitionRange(double inStart, double defaultInStart, double defaultOutStart,
                                    double outStart) = 0;
    virtual void setTransitionStartValue(TransitionStartField field,
                                         std::optional<double> value) = 0;

protected:
    ~CameraClipTransitions() = default;
};

// The word-timing editor (layer timing's) following the selected annotation's new timing;
// `wordByWord`: whether it is word by word.
class WordTimingFollower {
public:
    virtual void followSelectedAnnotationTiming(bool wordByWord) = 0;

protected:
    ~WordTimingFollower() = default;
};

// The screen layer's transition start values of the look on show, and who follows the
// selected annotation's timing choice.
class ScreenLayerAnimation {
public:
    virtual TransitionVisualState selectedScreenLayerTransitionStartState() const = 0;
    // Set by the follower while it lives, cleared (null) when it goes; none: nothing follows.
    virtual void setWordTimingFollower(WordTimingFollower* follower) = 0;

protected:
    ~ScreenLayerAnimation() = default;
};

} // namespace frambolt
