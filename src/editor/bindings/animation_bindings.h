#pragma once

// The timing rows of the inspector: the selected annotation's intro/outro duration, timing
// curve, text start mode and start delay; the screen layer's animation and transition start
// values and the segment's scene transition (the look on show); the selected camera clip's
// layer animation (its own look, through the camera clip style).
//
// Durations are seconds. A per-clip duration is limited by the clip's duration raised to at
// least 0.05 s. A value within 0.0001 of its default, and the default timing (ease in and
// out), are stored as absent.
//
// Thread contract: main thread only.

#include "editor/bindings/binding_commits.h"
#include "editor/bindings/camera_clip_style.h"
#include "render/editor_options.h"
#include "render/transitions/transition_models.h"

#include <functional>
#include <vector>

namespace frambolt {

class AnimationBindings : public ScreenLayerAnimation {
public:
    AnimationBindings(BindingCommits& commits, CameraClipStyle& camera);

    // The word-timing editor, which is layer timing's, follows the selected annotation's new
    // timing; none: it stays as it is.
    void setWordTimingFollower(WordTimingFollower* follower) override { m_wordTiming = follower; }

    // --- the selected annotation ---
    // 0 … the visible duration; 0 whatever is asked under word-by-word timing without a
    // staggered text start.
    EditorBinding<double> selectedAnnotationAnimationDurationBinding();
    // Word by word only for text (other annotations read ease in and out); choosing it
    // without a staggered start sets the duration to 0; choosing any other timing closes the
    // word-timing editor and empties its draft.
    EditorBinding<ZoomAnimationTiming> selectedAnnotationAnimationTimingBinding();
    // Text only; a staggered start without a running time gets 0.5 s (at most the visible
    // duration); "all" is stored as absent.
    EditorBinding<TextStartAnimationMode> selectedTextStartAnimationModeBinding();
    EditorBinding<double> selectedTextStartAnimationDelayBinding(); // 0…1 s, default 0.04
    // The timing curves the layer and zoom pickers offer (all but word by word).
    static std::vector<ZoomAnimationTiming> zoomAnimationTimingOptions();

    // --- the screen layer and scene transition of the look on show ---
    TransitionVisualState selectedScreenLayerTransitionStartState() const override;
    EditorBinding<double> selectedScreenLayerAnimationDurationBinding(const TimelineClip& clip);
    EditorBinding<ZoomAnimationTiming> selectedScreenLayerAnimationTimingBinding();
    EditorBinding<double> selectedSceneTransitionAnimationDurationBinding(const TimelineClip& clip);
    EditorBinding<ZoomAnimationTiming> selectedSceneTransitionAnimationTimingBinding();
    EditorBinding<ScreenSceneTransitionStyle> selectedSceneTransitionStyleBinding();

    // --- the camera clip: the getters read `clip`, the setters change the selected one ---
    EditorBinding<double> cameraLayerAnimationDurationBinding(const TimelineClip& clip);
    EditorBinding<ZoomAnimationTiming> cameraLayerAnimationTimingBinding(const TimelineClip& clip);

private:
    // The plain edit of the selected annotation, for every tool.
    void editSelectedAnnotation(const std::function<void(EditorAnnotation&)>& change);
    double timelineDuration() const;

    BindingCommits& m_commits;
    CameraClipStyle& m_camera;
    WordTimingFollower* m_wordTiming = nullptr;
};

} // namespace frambolt
