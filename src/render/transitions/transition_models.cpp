/*
 * Turns the stored animation settings of layers and annotations into a timing model, and the model
 * into a look at a given time. The two model functions place the intro and outro windows and
 * attach the start look; transitionRenderState then computes a presence from 0 to 1 and mixes the
 * start look with the normal one. Annotations share that last step because their model derives
 * from the layer model. renderedAnnotations runs the whole path for each annotation and filters by
 * the resulting opacity.
 */
#include "render/transitions/transition_models.h"

#include "render/annotation_visibility.h"
#include "render/annotation_roles.h"
#include "render/zoom_keyframes.h"

#include "core/finite_number.h"

#include <algorithm>
#include <cmath>

namespace frambolt {

namespace {

// Animations this short switch at once, and times are kept this far before the end of the trim.
constexpr double kTransitionTimeEpsilon = 0.0001;

// Callers fill this by position, and all five fields have the same type, so a swapped order would
// still compile.
struct StartValues {
    std::optional<double> opacity, x, y, blur, scale;
};

// Absent or not-a-number values take the default; then each is clamped to its bounds.
TransitionVisualState startStateFrom(const StartValues& v)
{
    // NaN has to be replaced before clamping, since std::clamp hands it back unchanged.
    const auto pick = [](const std::optional<double>& value, double fallback) {
        return value && !std::isnan(*value) ? *value : fallback;
    };
    TransitionVisualState s;
    // With nothing stored the start look is transparent, 5 points down, blurred by 10 and at scale
    // 1.
    s.opacity = v.opacity
                    ? (std::isnan(*v.opacity) || *v.opacity < 0 ? 0.0 : std::min(*v.opacity, 1.0))
                    : 0.0;
    s.horizontalOffset = std::clamp(pick(v.x, 0), -200.0, 200.0);
    s.verticalOffset = std::clamp(pick(v.y, 5), -200.0, 200.0);
    // An absent blur becomes 10, while a NaN or negative one becomes 0.
    s.blurRadius =
        v.blur ? (std::isnan(*v.blur) || *v.blur < 0 ? 0.0 : std::min(*v.blur, 40.0)) : 10.0;
    s.scale = std::clamp(pick(v.scale, 1), -2.0, 2.0);
    return s;
}

// Absent and unknown values both give nullopt, leaving the default to the caller.
std::optional<ZoomAnimationTiming> storedTiming(const std::optional<QString>& raw)
{
    return enumFromRawValue<ZoomAnimationTiming>(raw);
}

ZoomAnimationTiming annotationTiming(const ZelAnnotation& annotation)
{
    return storedTiming(annotation.animationTimingRawValue)
        .value_or(TransitionDefaults::annotationAnimationTiming);
}

} // namespace

TransitionVisualState resolvedAnnotationTransitionStartState(const ZelAnnotation& annotation)
{
    return startStateFrom({annotation.transitionStartOpacity, annotation.transitionStartX,
                           annotation.transitionStartY, annotation.transitionStartBlur,
                           annotation.transitionStartScale});
}

TransitionVisualState resolvedLayerTransitionStartState(const ZelEditorState& state)
{
    return startStateFrom({state.layerTransitionStartOpacity, state.layerTransitionStartX,
                           state.layerTransitionStartY, state.layerTransitionStartBlur,
                           state.layerTransitionStartScale});
}

bool annotationUsesStaggeredTextStartAnimation(const ZelAnnotation& annotation)
{
    // A stored text mode has no effect on other kinds of annotation.
    if (annotation.geometry.kind() != ZelAnnotationGeometry::Kind::text)
        return false;
    const auto mode =
        enumFromRawValue<TextStartAnimationMode>(annotation.textStartAnimationModeRawValue);
    return mode == TextStartAnimationMode::letterByLetter ||
           mode == TextStartAnimationMode::wordByWord;
}

// Accepts null, which gives the general default.
double annotationDefaultAnimationDuration(const ZelAnnotation* annotation)
{
    if (!annotation)
        return TransitionDefaults::annotationAnimationDuration;
    // Comes before the caption test, so a caption with wordByWord timing but no staggered text
    // gets 0 rather than 0.5.
    if (annotationTiming(*annotation) == ZoomAnimationTiming::wordByWord &&
        !annotationUsesStaggeredTextStartAnimation(*annotation))
        return 0;
    if (isCaption(*annotation))
        return TransitionDefaults::generatedCaptionAnimationDuration;
    return TransitionDefaults::annotationAnimationDuration;
}

double resolvedAnnotationAnimationDuration(const ZelAnnotation& annotation, double timelineDuration)
{
    const double d = resolvedAnnotationTiming(annotation, timelineDuration).duration;
    // Checked again here because a stored duration would otherwise bypass the zero from the
    // default.
    if (annotationTiming(annotation) == ZoomAnimationTiming::wordByWord &&
        !annotationUsesStaggeredTextStartAnimation(annotation))
        return 0;
    const double a =
        annotation.animationDuration.value_or(annotationDefaultAnimationDuration(&annotation));
    // The animation cannot outlast the trimmed annotation: a caption default of 0.5 on a 0.3 s
    // trim gives 0.3.
    return std::min(d, std::isnan(a) ? 0.0 : std::max(a, 0.0));
}

std::pair<double, double>
defaultAnnotationTransitionNormalizedBounds(const ZelAnnotation& annotation, double duration,
                                            double animationDuration)
{
    // An out fraction of 1 puts the outro at the very end, which transitionRenderState does not
    // reach, so captions have no fade-out by default.
    if (duration <= kTransitionTimeEpsilon || isCaption(annotation))
        return {0, 1};
    const double m = animationDuration >= 0 ? std::min(duration, animationDuration) : 0.0;
    // Places the outro so that it finishes with the annotation: duration 4 and animation 1 give
    // 0.75.
    return {0, std::max(1 - m / duration, 0.0)};
}

AnnotationTransitionModel resolvedAnnotationTransitionModel(const ZelAnnotation& annotation,
                                                            double timelineDuration)
{
    const auto timing = resolvedAnnotationTiming(annotation, timelineDuration);
    const double d = timing.duration;
    const double a = resolvedAnnotationAnimationDuration(annotation, timelineDuration);
    auto [in, out] = defaultAnnotationTransitionNormalizedBounds(annotation, d, a);
    // For a near-zero duration the stored fractions are ignored and the default bounds stay.
    if (d > kTransitionTimeEpsilon) {
        in = clampedToUnit(annotation.transitionInStartNormalized.value_or(in));
        // The outro may not start before the intro: in 0.2 with a stored out of 0.1 gives 0.2. A
        // NaN passes through max and min, so it is caught just below.
        out = std::min(std::max(annotation.transitionOutStartNormalized.value_or(out), in), 1.0);
        if (std::isnan(out))
            out = in;
    }
    AnnotationTransitionModel model;
    model.annotationID = annotation.id;
    model.timelineDuration = timelineDuration;
    model.trimStart = timing.start;
    model.trimDuration = d;
    model.trimEnd = timing.end;
    model.transitionInStart = timing.start + d * in;
    model.transitionOutStart = timing.start + d * out;
    model.animationDuration = a;
    model.animationTiming = annotationTiming(annotation);
    model.startState = resolvedAnnotationTransitionStartState(annotation);
    return model;
}

LayerTransitionModel resolvedLayerTransitionModel(double clipStartTime, double clipDuration,
                                                  const ZelEditorState& state, bool suppressIntro,
                                                  bool suppressOutro)
{
    const double start = std::max(clipStartTime, 0.0);
    // The floor keeps the divisions by d away from zero.
    const double d = std::max(clipDuration, 0.05);
    const double end = start + d;
    const double stored =
        state.layerAnimationDuration.value_or(TransitionDefaults::layerAnimationDuration);
    const double a = std::min(d, std::isnan(stored) ? 0.0 : std::max(stored, 0.0));
    double in = 0;
    // The comparison is false for NaN as well as for negatives, so both leave the intro at the
    // clip's start.
    if (state.layerTransitionInStartNormalized && *state.layerTransitionInStartNormalized >= 0)
        in = std::min(*state.layerTransitionInStartNormalized, 1.0);
    const double defaultOut = std::max(1 - std::min(d, a) / d, 0.0);
    double out =
        std::min(std::max(state.layerTransitionOutStartNormalized.value_or(defaultOut), in), 1.0);
    if (std::isnan(out))
        out = in;

    LayerTransitionModel model;
    model.trimStart = start;
    model.trimDuration = d;
    model.trimEnd = end;
    // A suppressed intro is moved so that it ends at the clip's start: start 10 and animation 0.5
    // give 9.5, and the clip opens at full presence.
    model.transitionInStart = suppressIntro ? start - a : start + d * in;
    // The end lies beyond the last time transitionRenderState evaluates, so a suppressed outro
    // does not begin.
    model.transitionOutStart = suppressOutro ? end : start + d * out;
    model.animationDuration = a;
    model.animationTiming = storedTiming(state.layerAnimationTimingRawValue)
                                .value_or(TransitionDefaults::layerAnimationTiming);
    model.startState = resolvedLayerTransitionStartState(state);
    return model;
}

TransitionVisualState transitionRenderState(const LayerTransitionModel& m, double time)
{
    // Times outside the trim hold the look at its edge. Stopping just short of the end matters
    // without an animation: there the outro starts at the end by default, and reaching it would
    // drop presence to 0.
    const double t = std::min(std::max(time, m.trimStart),
                              std::max(m.trimStart, m.trimEnd - kTransitionTimeEpsilon));
    const double inEnd = std::min(m.transitionInStart + m.animationDuration, m.trimEnd);
    const double outEnd = std::min(m.transitionOutStart + m.animationDuration, m.trimEnd);
    double presence = 0;
    if (m.animationDuration <= kTransitionTimeEpsilon) {
        // With no animation, presence is a plain on or off; the outro start itself is already off.
        presence = m.transitionInStart <= t && t < m.transitionOutStart ? 1.0 : 0.0;
    } else {
        double intro = 1;
        if (t <= m.transitionInStart)
            intro = 0;
        else if (m.transitionInStart < inEnd && t < inEnd)
            intro = transitionEasedProgress(
                (t - m.transitionInStart) /
                    std::max(inEnd - m.transitionInStart, kTransitionTimeEpsilon),
                m.animationTiming);
        double outro = 0;
        if (t <= m.transitionOutStart)
            outro = 1;
        else if (m.transitionOutStart < outEnd && t < outEnd)
            outro = 1 - transitionEasedProgress(
                            (t - m.transitionOutStart) /
                                std::max(outEnd - m.transitionOutStart, kTransitionTimeEpsilon),
                            m.animationTiming);
        // Overlapping windows multiply: halfway through both with easeInOut, 0.5 times 0.5 gives
        // 0.25.
        presence = intro * outro;
    }
    presence = std::isnan(presence) ? 0.0 : std::clamp(presence, 0.0, 1.0);
    const double w = std::max(1 - presence, 0.0);
    const TransitionVisualState& s = m.startState;
    // Opacity and scale approach 1, the rest 0. At presence 0.75 the default start look gives
    // opacity 0.75, a vertical offset of 1.25, blur 2.5 and scale 1.
    return {1 + (s.opacity - 1) * w, s.horizontalOffset * w, s.verticalOffset * w, s.blurRadius * w,
            1 + (s.scale - 1) * w};
}

TransitionVisualState annotationTransitionRenderState(const ZelAnnotation& annotation, double time,
                                                      double timelineDuration)
{
    return transitionRenderState(resolvedAnnotationTransitionModel(annotation, timelineDuration),
                                 time);
}

std::vector<ZelAnnotation> renderedAnnotations(const std::vector<ZelAnnotation>& visible,
                                               double time, double timelineDuration)
{
    std::vector<ZelAnnotation> result;
    for (const ZelAnnotation& annotation : visible) {
        // With a start opacity of 0 the opacity equals presence, so faded annotations drop out. A
        // start opacity of 0.5 keeps an annotation listed throughout, as its opacity does not go
        // below that.
        if (annotationTransitionRenderState(annotation, time, timelineDuration).opacity > 0.001)
            result.push_back(annotation);
    }
    return result;
}

} // namespace frambolt
