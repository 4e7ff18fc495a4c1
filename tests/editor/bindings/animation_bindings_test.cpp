/*
 * Sets animation values through the inspector's bindings and checks what is stored in the
 * annotation, the look or the camera clip. A test selects an item, sets a value through a binding
 * and reads the live state back. The stored value often differs from the one set: it is limited to
 * a range, left absent when it equals the default, or changed because timing, start mode and
 * duration depend on each other. The word-timing editor's draft is part of that state and is
 * refilled or reset when the timing changes.
 */
#include "editor/bindings/inspector_bindings_fixture.h"
#include "editor/model/captions/word_timing_draft.h"
#include "editor/support/editor_view_test_support.h"
#include "render/text/text_word_timing.h"

namespace frambolt {
namespace {

class AnimationBindingsTest : public test::InspectorBindingsTest {
protected:
    AnimationBindings& animation() { return bindings().animation(); }
    // A copy of the fixture's segment with another length. The duration bindings take a clip
    // because its length limits what they store.
    TimelineClip clipLasting(double seconds) const
    {
        TimelineClip clip = segment;
        clip.duration = seconds;
        return clip;
    }
};

TEST_F(AnimationBindingsTest, WordByWordTimingNeedsAStaggeredTextStart)
{
    select(rectangle);
    animation().selectedAnnotationAnimationDurationBinding().set(0.8);
    EXPECT_EQ(live(rectangle).animationDuration, 0.8);
    later();
    animation().selectedAnnotationAnimationTimingBinding().set(ZoomAnimationTiming::wordByWord);
    // Word by word needs a staggered text start to run an intro. A rectangle has none, so the
    // duration of 0.8 drops to 0 while the timing itself is stored.
    EXPECT_EQ(live(rectangle).animationDuration, 0);
    EXPECT_EQ(live(rectangle).animationTimingRawValue, "wordByWord");
    // Only text shows word by word.
    EXPECT_EQ(animation().selectedAnnotationAnimationTimingBinding().get(),
              ZoomAnimationTiming::easeInOut);

    // "all" → "wordByWord" without a running time gives 0.5 s, at most the visible time.
    select(text);
    later();
    animation().selectedTextStartAnimationModeBinding().set(TextStartAnimationMode::wordByWord);
    EXPECT_EQ(live(text).animationDuration, 0.5);
    EXPECT_EQ(live(text).textStartAnimationModeRawValue, "wordByWord");
    later();
    animation().selectedTextStartAnimationModeBinding().set(TextStartAnimationMode::letterByLetter);
    later();
    // The start mode is now staggered, so 0.7 survives the switch to word by word below, unlike
    // the rectangle's 0.8.
    animation().selectedAnnotationAnimationDurationBinding().set(0.7);
    later();
    animation().selectedAnnotationAnimationTimingBinding().set(ZoomAnimationTiming::wordByWord);
    EXPECT_EQ(live(text).animationDuration, 0.7);
    EXPECT_EQ(animation().selectedAnnotationAnimationTimingBinding().get(),
              ZoomAnimationTiming::wordByWord);
    later();
    animation().selectedTextStartAnimationModeBinding().set(TextStartAnimationMode::all);
    // "all" is the default and is stored as no value. The timing stays word by word, and the
    // duration remains 0.7 until it is next set.
    EXPECT_FALSE(live(text).textStartAnimationModeRawValue);
    EXPECT_EQ(live(text).animationDuration, 0.7);
    // Word by word without a staggered start runs no intro: any duration is stored as 0.
    later();
    animation().selectedAnnotationAnimationDurationBinding().set(0.9);
    EXPECT_EQ(live(text).animationDuration, 0);

    // A caption shorter than 0.5 s gets its visible duration.
    select(firstCaption);
    later();
    view->commitLook([&](EditorLookEdit& edit) {
        for (EditorAnnotation& a : edit.annotations())
            if (a.id == firstCaption.id) {
                // Both values matter here. With a duration of 0 the binding has to choose one
                // itself, and it takes the smaller of 0.5 and the visible 0.3.
                a.duration = 0.3;
                a.animationDuration = 0;
            }
    });
    later();
    animation().selectedTextStartAnimationModeBinding().set(TextStartAnimationMode::wordByWord);
    EXPECT_DOUBLE_EQ(*live(firstCaption).animationDuration, 0.3);

    // Choosing another timing closes the word-timing editor.
    // (The editor's own state, set the way its word-timing commands leave it.)
    WordTimingDraftState& tasks = test::arrangedState(*view).wordTimingDraft;
    // Opens the editor with a draft that is not empty, so that closing it and resetting the draft
    // to "[]" can both be seen.
    tasks.isAnnotationWordTimingJSONEditorExpanded = true;
    tasks.annotationWordTimingJSONDraft = QStringLiteral("[1]");
    later();
    animation().selectedAnnotationAnimationTimingBinding().set(ZoomAnimationTiming::linear);
    EXPECT_FALSE(view->state().wordTimingDraft.isAnnotationWordTimingJSONEditorExpanded);
    EXPECT_EQ(view->state().wordTimingDraft.annotationWordTimingJSONDraft, "[]");
}

// Refilling depends on whether the editor is open: a collapsed one keeps its draft, an open one
// takes the annotation's words and drops its error message.
TEST_F(AnimationBindingsTest, AnOpenWordTimingEditorFollowsTheWordByWordTiming)
{
    // Unsorted, padded words: the draft shows them cleaned and ordered.
    const std::vector<CaptionWordTiming> spoken = {{QStringLiteral(" words "), 0.6, 0.9},
                                                   {QStringLiteral("First"), 0.1, 0.05}};
    view->commitLook([&](EditorLookEdit& edit) {
        for (EditorAnnotation& a : edit.annotations())
            if (a.id == firstCaption.id)
                a.wordAnimationTimings = spoken;
    });
    const QString expected = encodedWordAnimationJSONString(spoken);
    // "[]" is also the draft of an editor that was never filled. If the expected text were the
    // same, the comparison below would pass without a refill.
    ASSERT_NE(expected, "[]");
    select(firstCaption);
    WordTimingDraftState& tasks = test::arrangedState(*view).wordTimingDraft;

    // A collapsed editor is left alone.
    later();
    animation().selectedAnnotationAnimationTimingBinding().set(ZoomAnimationTiming::wordByWord);
    EXPECT_EQ(view->state().wordTimingDraft.annotationWordTimingJSONDraft, "[]");

    // An open one is refilled from the annotation and loses a stale error.
    later();
    // Goes back to linear first, so that choosing word by word again is a real change. The editor
    // is opened after this line because leaving word by word closes it and clears the draft.
    animation().selectedAnnotationAnimationTimingBinding().set(ZoomAnimationTiming::linear);
    tasks.isAnnotationWordTimingJSONEditorExpanded = true;
    tasks.annotationWordTimingJSONDraft = QStringLiteral("{");
    tasks.annotationWordTimingJSONErrorMessage = QStringLiteral("Invalid word timing JSON.");
    later();
    animation().selectedAnnotationAnimationTimingBinding().set(ZoomAnimationTiming::wordByWord);
    EXPECT_TRUE(view->state().wordTimingDraft.isAnnotationWordTimingJSONEditorExpanded);
    EXPECT_EQ(view->state().wordTimingDraft.annotationWordTimingJSONDraft, expected);
    EXPECT_FALSE(view->state().wordTimingDraft.annotationWordTimingJSONErrorMessage);

    // Without a text annotation the draft is empty, and unforced a collapsed draft stays.
    EXPECT_TRUE(refreshSelectedAnnotationWordTimingJSONDraft(tasks, &live(rectangle), true));
    // The call was forced, and a rectangle has no words, so the draft becomes an empty list
    // instead of keeping the caption's.
    EXPECT_EQ(tasks.annotationWordTimingJSONDraft, "[]");
    tasks.isAnnotationWordTimingJSONEditorExpanded = false;
    tasks.annotationWordTimingJSONDraft = QStringLiteral("[1]");
    // The last argument is false and the editor is collapsed, so the function reports no refresh
    // and "[1]" stays, although this caption does have words.
    EXPECT_FALSE(refreshSelectedAnnotationWordTimingJSONDraft(tasks, &live(firstCaption), false));
    EXPECT_EQ(tasks.annotationWordTimingJSONDraft, "[1]");
}

TEST_F(AnimationBindingsTest, StartDelayAndLayerValuesAtTheirDefaultAreAbsent)
{
    select(text);
    EditorBinding<double> delay = animation().selectedTextStartAnimationDelayBinding();
    // 1.7 is limited to 1.0. 0.04005 is close enough to the default of 0.04 to be stored as
    // absent. -0.2 becomes 0.0, which is not the default and therefore has to be stored.
    const std::vector<std::pair<double, std::optional<double>>> delays = {
        {1.7, 1.0}, {0.04005, std::nullopt}, {-0.2, 0.0}};
    for (const auto& [set, stored] : delays) {
        later();
        delay.set(set);
        EXPECT_EQ(live(text).textStartAnimationDelay, stored) << set;
    }

    // The clip's length is the upper limit, so 3 becomes 2 in a clip of 2 s. In a clip of 0.01 s
    // the lower limit of 0.05 wins over the length. 0.00005 counts as 0, the default, and is left
    // absent.
    const std::vector<std::tuple<double, double, std::optional<double>>> durations = {
        {3, 2, 2.0}, {3, 0.01, 0.05}, {0.00005, 2, std::nullopt}};
    for (const auto& [set, clipSeconds, stored] : durations) {
        later();
        animation().selectedScreenLayerAnimationDurationBinding(clipLasting(clipSeconds)).set(set);
        EXPECT_EQ(view->state().look.layerAnimationDuration, stored) << set << " " << clipSeconds;
    }
    later();
    // The default here is 1, not 0, and a value within the same small tolerance of it is left
    // absent.
    animation().selectedSceneTransitionAnimationDurationBinding(clipLasting(4)).set(1.00005);
    EXPECT_FALSE(view->state().look.sceneTransitionAnimationDuration);

    EditorBinding<ZoomAnimationTiming> timing =
        animation().selectedScreenLayerAnimationTimingBinding();
    later();
    timing.set(ZoomAnimationTiming::bounce);
    EXPECT_EQ(view->state().look.layerAnimationTimingRawValue, "bounce");
    later();
    // Choosing the default again removes the stored value instead of writing its name, so a look
    // that was changed and set back has no trace of the change.
    timing.set(ZoomAnimationTiming::easeInOut);
    EXPECT_FALSE(view->state().look.layerAnimationTimingRawValue);
    later();
    animation().selectedSceneTransitionStyleBinding().set(ScreenSceneTransitionStyle::fade);
    EXPECT_EQ(view->state().look.sceneTransitionStyleRawValue, "fade");
    later();
    animation().selectedSceneTransitionStyleBinding().set(ScreenSceneTransitionStyle::none);
    EXPECT_FALSE(view->state().look.sceneTransitionStyleRawValue);

    // Start values: the defaults, and a stored blur beyond the range read clamped.
    EXPECT_EQ(animation().selectedScreenLayerTransitionStartState(),
              (TransitionVisualState{0, 0, 5, 10, 1}));
    later();
    // Written straight into the look, past the binding, so that a value beyond the range really is
    // stored. The limit of 40 is applied when it is read.
    view->commitLook([](EditorLookEdit& edit) { edit.look().layerTransitionStartBlur = 55; });
    EXPECT_EQ(animation().selectedScreenLayerTransitionStartState().blurRadius, 40);

    EXPECT_EQ(AnimationBindings::zoomAnimationTimingOptions().size(), 6u);
}

TEST_F(AnimationBindingsTest, CameraLayerTimingIsTheCameraClipsOwn)
{
    selectCamera();
    EditorBinding<ZoomAnimationTiming> timing =
        animation().cameraLayerAnimationTimingBinding(camera);
    // The clip has no look of its own yet and already shows this timing. Setting it must neither
    // record a step nor give the clip an editor state.
    expectNothingRecorded([&] { timing.set(ZoomAnimationTiming::easeInOut); });
    EXPECT_FALSE(liveCamera().editorState);
    timing.set(ZoomAnimationTiming::bounce);
    ASSERT_TRUE(liveCamera().editorState);
    EXPECT_EQ(liveCamera().editorState->layerAnimationTimingRawValue, "bounce");
    // The binding is made anew from the live clip, which by now has an editor state of its own.
    EXPECT_EQ(animation().cameraLayerAnimationTimingBinding(liveCamera()).get(),
              ZoomAnimationTiming::bounce);
    later();
    animation().cameraLayerAnimationDurationBinding(liveCamera()).set(10);
    // The 10 s asked for are limited to 3.
    EXPECT_EQ(liveCamera().editorState->layerAnimationDuration, 3);
    // The screen layer's own timing is untouched.
    EXPECT_FALSE(view->state().look.layerAnimationTimingRawValue);
}

} // namespace
} // namespace frambolt
