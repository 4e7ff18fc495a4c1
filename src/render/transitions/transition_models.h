#pragma once

// Intro and outro transitions of layers (a clip's media window or camera picture) and of
// annotations: the start look, the timing windows, and the look at a timeline time. Shared
// by the live preview, the text renderer and export.
//
// Thread contract: pure functions, callable from any thread.

#include "project/zel_annotation.h"
#include "project/zel_editor_state.h"
#include "render/editor_options.h"

#include <QUuid>

#include <optional>
#include <utility>
#include <vector>

namespace frambolt {

// A look relative to the normal look (1, 0, 0, 0, 1).
struct TransitionVisualState {
    double opacity = 1;
    double horizontalOffset = 0; // points to the right
    double verticalOffset = 0;   // points downwards
    double blurRadius = 0;       // points
    double scale = 1;

    bool operator==(const TransitionVisualState&) const = default;
};

// Editor constants of the transition defaults.
struct TransitionDefaults {
    static constexpr double annotationAnimationDuration = 0;
    static constexpr double generatedCaptionAnimationDuration = 0.5;
    static constexpr ZoomAnimationTiming annotationAnimationTiming = ZoomAnimationTiming::easeInOut;
    static constexpr double layerAnimationDuration = 0;
    static constexpr ZoomAnimationTiming layerAnimationTiming = ZoomAnimationTiming::easeInOut;
    static constexpr double textStartAnimationDelay = 0.04;
    static constexpr double wordByWordFadeDuration = 0.3;
    static constexpr double wordByWordBaseOpacity = 0.7;
};

// Intro window [transitionInStart, +animationDuration] and outro window
// [transitionOutStart, +animationDuration], both within [trimStart, trimEnd].
struct LayerTransitionModel {
    double trimStart = 0;
    double trimDuration = 0;
    double trimEnd = 0;
    double transitionInStart = 0;
    double transitionOutStart = 0;
    double animationDuration = 0;
    ZoomAnimationTiming animationTiming = ZoomAnimationTiming::easeInOut;
    TransitionVisualState startState;

    bool operator==(const LayerTransitionModel&) const = default;
};

struct AnnotationTransitionModel : LayerTransitionModel {
    QUuid annotationID;
    double timelineDuration = 0;

    bool operator==(const AnnotationTransitionModel&) const = default;
};

TransitionVisualState resolvedAnnotationTransitionStartState(const ZelAnnotation& annotation);
TransitionVisualState resolvedLayerTransitionStartState(const ZelEditorState& state);

// Text drawn letter by letter or word by word animates its own start.
bool annotationUsesStaggeredTextStartAnimation(const ZelAnnotation& annotation);
double annotationDefaultAnimationDuration(const ZelAnnotation* annotation);
double resolvedAnnotationAnimationDuration(const ZelAnnotation& annotation,
                                           double timelineDuration);
// (in, out) fractions of the annotation's duration.
std::pair<double, double>
defaultAnnotationTransitionNormalizedBounds(const ZelAnnotation& annotation, double duration,
                                            double animationDuration);

AnnotationTransitionModel resolvedAnnotationTransitionModel(const ZelAnnotation& annotation,
                                                            double timelineDuration);
// A layer's clip at [clipStartTime, +clipDuration]. A suppressed intro or outro (the
// neighbouring scene transition takes its place) leaves the clip in its normal look.
LayerTransitionModel resolvedLayerTransitionModel(double clipStartTime, double clipDuration,
                                                  const ZelEditorState& state, bool suppressIntro,
                                                  bool suppressOutro);

// The look of a model at a timeline time.
TransitionVisualState transitionRenderState(const LayerTransitionModel& model, double time);
TransitionVisualState annotationTransitionRenderState(const ZelAnnotation& annotation, double time,
                                                      double timelineDuration);

// Of the annotations visible at `time`, those not faded out (opacity above 0.001), in order.
std::vector<ZelAnnotation> renderedAnnotations(const std::vector<ZelAnnotation>& visible,
                                               double time, double timelineDuration);

} // namespace frambolt
