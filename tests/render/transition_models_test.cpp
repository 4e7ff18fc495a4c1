/*
 * Pins how annotations and layers fade in and out, from the resolved start look and animation
 * length, through a model of intro and outro times, to the look sampled at one moment. The intro
 * blends from the start look to the normal look and the outro runs the same blend backwards, so
 * halfway expectations are midpoints of the two constants. The helpers leave fields unset to show
 * the defaults, and a test sets just the fields it is about.
 */
#include "render/transitions/transition_models.h"

#include <QUuid>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

ZelAnnotation annotation(double start, double duration)
{
    ZelAnnotation a;
    a.id = QUuid::createUuid();
    a.toolRawValue = QStringLiteral("text");
    a.geometry = ZelAnnotationGeometry::text(ZelPoint{0.5, 0.5}, QStringLiteral("Hello"));
    a.startTime = start;
    a.duration = duration;
    return a;
}

// The role is the only difference from a plain annotation, yet it brings a default fade of 0.5 s.
ZelAnnotation caption(double start, double duration)
{
    ZelAnnotation a = annotation(start, duration);
    a.roleRawValue = QStringLiteral("caption");
    return a;
}

// A failed check reports a line inside this helper, so the last argument has to name the sampled
// moment.
void expectLook(const TransitionVisualState& actual, const TransitionVisualState& expected,
                const char* what)
{
    EXPECT_NEAR(actual.opacity, expected.opacity, 1e-9) << what;
    EXPECT_NEAR(actual.horizontalOffset, expected.horizontalOffset, 1e-9) << what;
    EXPECT_NEAR(actual.verticalOffset, expected.verticalOffset, 1e-9) << what;
    EXPECT_NEAR(actual.blurRadius, expected.blurRadius, 1e-9) << what;
    EXPECT_NEAR(actual.scale, expected.scale, 1e-9) << what;
}

// Field order is opacity, horizontal offset, vertical offset, blur radius, scale. The normal look
// works out as 1, 0, 0, 0, 1, which gives the halfway look 0.5, 0, 2.5, 5, 1.
const TransitionVisualState kDefaultStart{0, 0, 5, 10, 1};
const TransitionVisualState kNormal{};

TEST(TransitionModels, StartStatesFallBackAndClamp)
{
    ZelAnnotation a = annotation(0, 5);
    EXPECT_EQ(resolvedAnnotationTransitionStartState(a), kDefaultStart);
    // Each value lies outside its range and goes to the nearest limit: scale −3 to −2, blur 50 to
    // 40, offsets 250 and −900 to 200 and −200, opacity −1 to 0.
    a.transitionStartScale = -3;
    a.transitionStartBlur = 50;
    a.transitionStartX = 250;
    a.transitionStartY = -900;
    a.transitionStartOpacity = -1;
    EXPECT_EQ(resolvedAnnotationTransitionStartState(a),
              (TransitionVisualState{0, 200, -200, 40, -2}));
    a.transitionStartOpacity = std::nan("");
    // A negative blur is clamped to 0; it does not fall back to the default of 10.
    a.transitionStartBlur = -4;
    EXPECT_EQ(resolvedAnnotationTransitionStartState(a).opacity, 0);
    EXPECT_EQ(resolvedAnnotationTransitionStartState(a).blurRadius, 0);

    ZelEditorState layer;
    layer.layerTransitionStartOpacity = 0.4;
    layer.layerTransitionStartScale = 0.8;
    EXPECT_EQ(resolvedLayerTransitionStartState(layer),
              (TransitionVisualState{0.4, 0, 5, 10, 0.8}));
}

TEST(TransitionModels, AnimationDurations)
{
    const ZelAnnotation plain = annotation(0, 5);
    EXPECT_EQ(resolvedAnnotationAnimationDuration(plain, 30), 0);
    // The fade never outlasts the annotation: 0.5 s fits into 5 s, but a 0.3 s caption gets 0.3 s.
    EXPECT_EQ(resolvedAnnotationAnimationDuration(caption(0, 5), 30), 0.5);
    EXPECT_EQ(resolvedAnnotationAnimationDuration(caption(0, 0.3), 30), 0.3);

    ZelAnnotation stored = annotation(0, 2);
    stored.animationDuration = 9;
    EXPECT_EQ(resolvedAnnotationAnimationDuration(stored, 30), 2);
    stored.animationDuration = -1;
    EXPECT_EQ(resolvedAnnotationAnimationDuration(stored, 30), 0);

    ZelAnnotation words = caption(0, 5);
    // Word-by-word timing alone switches the fade off, even with 1 s stored. The stored length
    // counts again once the start mode is word by word too.
    words.animationTimingRawValue = QStringLiteral("wordByWord");
    words.animationDuration = 1;
    EXPECT_EQ(resolvedAnnotationAnimationDuration(words, 30), 0);
    EXPECT_EQ(annotationDefaultAnimationDuration(&words), 0);
    words.textStartAnimationModeRawValue = QStringLiteral("wordByWord");
    EXPECT_TRUE(annotationUsesStaggeredTextStartAnimation(words));
    EXPECT_EQ(resolvedAnnotationAnimationDuration(words, 30), 1);
    words.textStartAnimationModeRawValue = QStringLiteral("all");
    EXPECT_FALSE(annotationUsesStaggeredTextStartAnimation(words));
    EXPECT_EQ(annotationDefaultAnimationDuration(nullptr), 0);
}

TEST(TransitionModels, AnnotationLookOverTime)
{
    // No stored values, no role: no animation, the normal look throughout.
    const ZelAnnotation plain = annotation(2, 3);
    for (double t : {0.0, 2.0, 3.5, 4.9999, 5.0, 9.0})
        expectLook(annotationTransitionRenderState(plain, t, 30), kNormal, "plain");

    // A caption fades in over 0.5 s with easeInOut and never fades out.
    const ZelAnnotation c = caption(2, 3);
    expectLook(annotationTransitionRenderState(c, 1, 30), kDefaultStart, "before");
    expectLook(annotationTransitionRenderState(c, 2, 30), kDefaultStart, "start");
    // Halfway through the 0.5 s intro easeInOut gives exactly 0.5, so offset 5 becomes 2.5 and
    // blur 10 becomes 5.
    expectLook(annotationTransitionRenderState(c, 2.25, 30), {0.5, 0, 2.5, 5, 1}, "half");
    expectLook(annotationTransitionRenderState(c, 2.5, 30), kNormal, "after intro");
    expectLook(annotationTransitionRenderState(c, 5, 30), kNormal, "end");

    // Intro and outro of 1 s each, linear, with a stored start scale.
    ZelAnnotation both = annotation(0, 4);
    both.animationDuration = 1;
    both.animationTimingRawValue = QStringLiteral("linear");
    both.transitionStartScale = 0.5;
    const auto model = resolvedAnnotationTransitionModel(both, 30);
    EXPECT_EQ(model.transitionInStart, 0);
    // The 4 s length minus the 1 s animation puts the outro at 3 s, so 3.5 s is its middle and
    // mirrors 0.5 s.
    EXPECT_EQ(model.transitionOutStart, 3);
    expectLook(annotationTransitionRenderState(both, 0.5, 30), {0.5, 0, 2.5, 5, 0.75}, "intro");
    expectLook(annotationTransitionRenderState(both, 3.5, 30), {0.5, 0, 2.5, 5, 0.75}, "outro");
    // The look at the end or later is the look at trimEnd − ε.
    EXPECT_EQ(annotationTransitionRenderState(both, 4, 30),
              annotationTransitionRenderState(both, 3.9999, 30));
    EXPECT_EQ(annotationTransitionRenderState(both, 50, 30),
              annotationTransitionRenderState(both, 3.9999, 30));
    // Time is held just short of the end, so the last look keeps a trace of opacity, about 0.0001
    // with linear timing.
    EXPECT_GT(annotationTransitionRenderState(both, 3.9999, 30).opacity, 0);

    // Stored in 0.3 and out 0.2: out becomes 0.3.
    both.transitionInStartNormalized = 0.3;
    both.transitionOutStartNormalized = 0.2;
    // Stored times are fractions of the 4 s length: 0.3 is 1.2 s, while 0.2 would be 0.8 s, before
    // the intro starts.
    const auto raised = resolvedAnnotationTransitionModel(both, 30);
    EXPECT_NEAR(raised.transitionInStart, 1.2, 1e-12);
    EXPECT_NEAR(raised.transitionOutStart, 1.2, 1e-12);
}

TEST(TransitionModels, LayerModelsAndSuppression)
{
    ZelEditorState state;
    state.layerAnimationDuration = 1;
    state.layerAnimationTimingRawValue = QStringLiteral("linear");
    const auto model = resolvedLayerTransitionModel(10, 4, state, false, false);
    EXPECT_EQ(model.trimStart, 10);
    EXPECT_EQ(model.trimEnd, 14);
    EXPECT_EQ(model.transitionInStart, 10);
    EXPECT_EQ(model.transitionOutStart, 13);
    expectLook(transitionRenderState(model, 10), kDefaultStart, "intro start");
    expectLook(transitionRenderState(model, 10.5), {0.5, 0, 2.5, 5, 1}, "mid intro");
    expectLook(transitionRenderState(model, 12), kNormal, "hold");
    expectLook(transitionRenderState(model, 13.5), {0.5, 0, 2.5, 5, 1}, "mid outro");

    // Suppressed ends: the clip starts and ends in its normal look.
    const auto quiet = resolvedLayerTransitionModel(10, 4, state, true, true);
    // The intro start moves back by one animation length, 10 − 1 = 9, so the blend is over when
    // the clip begins. The outro start moves to the clip's end, which leaves it no time to run.
    EXPECT_EQ(quiet.transitionInStart, 9);
    EXPECT_EQ(quiet.transitionOutStart, 14);
    expectLook(transitionRenderState(quiet, 10), kNormal, "suppressed intro");
    expectLook(transitionRenderState(quiet, 13.9999), kNormal, "suppressed outro");

    // Defaults: no animation; negative start and tiny durations are repaired.
    const auto plain = resolvedLayerTransitionModel(-2, 0.01, ZelEditorState{}, false, false);
    EXPECT_EQ(plain.trimStart, 0);
    EXPECT_EQ(plain.trimDuration, 0.05);
    EXPECT_EQ(plain.animationDuration, 0);
    EXPECT_EQ(plain.animationTiming, ZoomAnimationTiming::easeInOut);
    expectLook(transitionRenderState(plain, 0.01), kNormal, "plain layer");

    ZelEditorState stored = state;
    stored.layerTransitionInStartNormalized = -0.5; // below 0: ignored
    stored.layerTransitionOutStartNormalized = 2;
    // The stored 2 is limited to 1, the clip's end at 10 s; with nothing stored the 1 s animation
    // would start the outro at 9 s.
    const auto clamped = resolvedLayerTransitionModel(0, 10, stored, false, false);
    EXPECT_EQ(clamped.transitionInStart, 0);
    EXPECT_EQ(clamped.transitionOutStart, 10);
}

TEST(TransitionModels, RenderedAnnotationsDropFadedOnes)
{
    const auto c = caption(2, 3);
    const auto plain = annotation(2, 3);
    // At 2 s the caption's opacity is still 0, so it is left out; at 2.3 s it is partly visible
    // and keeps its place in the input order.
    EXPECT_EQ(renderedAnnotations({c, plain}, 2, 30), std::vector{plain});
    EXPECT_EQ(renderedAnnotations({c, plain}, 2.3, 30), (std::vector{c, plain}));
}

} // namespace
} // namespace frambolt
