/*
 * Builds the getter and setter pairs behind the inspector's timing controls for three targets: the
 * selected annotation, the look on show and the selected camera clip. Getters turn stored
 * optionals into usable values through defaults and limits. Numeric setters drop non-finite input,
 * limit the rest and hand the change to the commit core or the camera clip style, mostly with a
 * default stored as absent. Sliders are wrapped by BindingCommits::continuous so that a drag is
 * bracketed as a gesture; pickers are plain pairs. The lambdas capture this, so the object must
 * outlive every binding it hands out.
 */
#include "editor/bindings/animation_bindings.h"

#include "editor/model/captions/word_timing_draft.h"
#include "editor/editing_context/timeline_editing_context.h"
#include "core/main_thread_check.h"
#include "render/text/text_defaults.h"
#include "render/transitions/scene_transition_model.h"

#include <algorithm>
#include <cmath>

namespace frambolt {

namespace {

using AnimationDefaults = TransitionDefaults;
// The limit is inclusive. It also serves as the threshold below which an annotation counts as
// having no running animation.
constexpr double kAnimationDefaultWithin = 0.0001;
// Keeps the upper limit above zero, so that even a clip of no length leaves a usable range.
constexpr double kShortestAnimatedClipDuration = 0.05;
// The scene transition setter stores this value as absent, so the resolver used by the getter has
// to read absent as the same 1 s.
constexpr double kDefaultSceneTransitionDuration = 1;

// An absent string and a string that names no timing both give the fallback. The stored string is
// left alone, so an unknown one stays until a setter replaces it.
ZoomAnimationTiming parsedAnimationTiming(const std::optional<QString>& raw,
                                          ZoomAnimationTiming fallback)
{
    if (!raw)
        return fallback;
    return enumFromRawValue<ZoomAnimationTiming>(QStringView(*raw)).value_or(fallback);
}

// A layer, scene or camera timing: the default as absent.
std::optional<QString> storedLayerAnimationTiming(ZoomAnimationTiming timing)
{
    // Scene and camera timings are compared with the layer default too, so their getters must read
    // absent as that same timing.
    return timing == AnimationDefaults::layerAnimationTiming ? std::nullopt
                                                             : std::optional(rawValue(timing));
}

// Compares by distance because slider values rarely hit a default exactly. With a default of 0.04,
// 0.04005 becomes absent while 0.0402 is stored as it is, without rounding.
std::optional<double> animationValueUnlessDefault(double value, double defaultValue)
{
    return std::abs(value - defaultValue) <= kAnimationDefaultWithin ? std::nullopt
                                                                     : std::optional(value);
}

double animationClipDurationLimit(const TimelineClip& clip)
{
    // A 3 s clip gives 3, a 0.02 s clip gives 0.05.
    return std::max(clip.duration, kShortestAnimatedClipDuration);
}

// Raises negatives to 0 first, then applies the upper limit: for a 2 s clip, -1 gives 0 and 3
// gives 2. Neither step filters a NaN, so setters test for finite input before calling this.
double animationLimitedToClip(double value, const TimelineClip& clip)
{
    return std::min(animationClipDurationLimit(clip), std::max(value, 0.0));
}

} // namespace

AnimationBindings::AnimationBindings(BindingCommits& commits, CameraClipStyle& camera)
    : m_commits(commits), m_camera(camera)
{
}

double AnimationBindings::timelineDuration() const
{
    // Asked anew on each call, because the timeline can change while a binding is alive.
    return m_commits.editor().timelineContext().timelineDuration();
}

void AnimationBindings::editSelectedAnnotation(const std::function<void(EditorAnnotation&)>& change)
{
    // The result is dropped: without a selection, or with an unchanged copy, nothing is recorded
    // and callers here have nothing further to undo.
    m_commits.editSelectedAnnotation(change);
}

// --- the selected annotation -------------------------------------------------------------

EditorBinding<double> AnimationBindings::selectedAnnotationAnimationDurationBinding()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_commits.continuous(EditorBinding<double>{
        [this] {
            // The pointer leads into the live annotation list, so it is looked up on each read and
            // never captured.
            const EditorAnnotation* a = m_commits.selectedAnnotation();
            return a ? resolvedAnnotationAnimationDuration(serializeAnnotation(*a),
                                                           timelineDuration())
                     : AnimationDefaults::annotationAnimationDuration;
        },
        [this](double value) {
            // Infinity is dropped as well instead of being limited to the visible duration, so the
            // stored value stays as it was.
            if (!std::isfinite(value))
                return;
            const double timeline = timelineDuration();
            editSelectedAnnotation([&](EditorAnnotation& a) {
                // Serialized before anything is written, so the staggered test below judges the
                // annotation as it stood.
                const ZelAnnotation record = serializeAnnotation(a);
                const ZoomAnimationTiming timing = parsedAnimationTiming(
                    a.animationTimingRawValue, AnimationDefaults::annotationAnimationTiming);
                // Only word by word without a staggered start forces 0. Otherwise the request is
                // limited to the visible duration: with 2 s visible, 3 stores 2 and -1 stores 0.
                if (timing != ZoomAnimationTiming::wordByWord ||
                    annotationUsesStaggeredTextStartAnimation(record))
                    a.animationDuration = std::min(resolvedAnnotationTiming(a, timeline).duration,
                                                   std::max(value, 0.0));
                else
                    a.animationDuration = 0.0;
            });
        }});
}

EditorBinding<ZoomAnimationTiming> AnimationBindings::selectedAnnotationAnimationTimingBinding()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return {[this] {
                const EditorAnnotation* a = m_commits.selectedAnnotation();
                if (!a)
                    return AnimationDefaults::annotationAnimationTiming;
                const ZoomAnimationTiming timing = parsedAnimationTiming(
                    a->animationTimingRawValue, AnimationDefaults::annotationAnimationTiming);
                // Only the reading is masked here; the stored string stays word by word. The test
                // goes by tool, not by geometry.
                if (a->tool != EditorTool::text && timing == ZoomAnimationTiming::wordByWord)
                    return AnimationDefaults::annotationAnimationTiming;
                return timing;
            },
            [this](ZoomAnimationTiming timing) {
                // Leaves before the scope opens, so without a selection the word-timing follower
                // is not told either.
                if (!m_commits.selectedAnnotation())
                    return;
                // Spans both the annotation edit and the follower's reaction, so the two belong to
                // one change.
                EditorChangeScope scope(m_commits.editor());
                editSelectedAnnotation([&](EditorAnnotation& a) {
                    // Tested while the copy still carries its old timing. The 0 overwrites the
                    // previous duration, and switching back to another timing does not restore it.
                    if (timing == ZoomAnimationTiming::wordByWord &&
                        !annotationUsesStaggeredTextStartAnimation(serializeAnnotation(a)))
                        a.animationDuration = 0.0;
                    // Unlike layer and scene timings, an annotation's default timing is stored by
                    // name and not as absent.
                    a.animationTimingRawValue = rawValue(timing);
                });
                // Runs after the edit so that the follower finds the new timing in place. It is
                // called even when the chosen timing was already set and the edit recorded
                // nothing.
                if (m_wordTiming)
                    m_wordTiming->followSelectedAnnotationTiming(timing ==
                                                                 ZoomAnimationTiming::wordByWord);
            }};
}

EditorBinding<TextStartAnimationMode> AnimationBindings::selectedTextStartAnimationModeBinding()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return {[this] {
                const EditorAnnotation* text = m_commits.selectedTextAnnotation();
                return text ? resolvedTextStartAnimationMode(serializeAnnotation(*text))
                            : TextStartAnimationMode::all;
            },
            [this](TextStartAnimationMode mode) {
                // Read once before the edit, so both durations below are resolved against the same
                // timeline.
                const double timeline = timelineDuration();
                editSelectedAnnotation([&](EditorAnnotation& a) {
                    // Leaves the copy untouched, which the commit core recognises as no change: no
                    // undo step and no save.
                    if (!a.geometry.asText())
                        return;
                    // Going back to all clears only the mode; a duration filled in by an earlier
                    // staggered choice remains.
                    if (mode == TextStartAnimationMode::all) {
                        a.textStartAnimationModeRawValue.reset();
                        return;
                    }
                    // Both times are taken before the mode is written, so the check below sees
                    // what ran under the old mode.
                    const double running =
                        resolvedAnnotationAnimationDuration(serializeAnnotation(a), timeline);
                    const double visible = resolvedAnnotationTiming(a, timeline).duration;
                    a.textStartAnimationModeRawValue = rawValue(mode);
                    // A duration already running is kept. With none, 4 s visible gives the 0.5 s
                    // default and 0.3 s visible gives 0.3.
                    if (running <= kAnimationDefaultWithin)
                        a.animationDuration =
                            std::min(visible, AnimationDefaults::generatedCaptionAnimationDuration);
                });
            }};
}

EditorBinding<double> AnimationBindings::selectedTextStartAnimationDelayBinding()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_commits.continuous(EditorBinding<double>{
        [this] {
            const EditorAnnotation* text = m_commits.selectedTextAnnotation();
            return text ? resolvedTextStartAnimationDelay(serializeAnnotation(*text))
                        : AnimationDefaults::textStartAnimationDelay;
        },
        [this](double value) {
            if (!std::isfinite(value))
                return;
            // Limited before the comparison with the default: 1.7 becomes 1 and is stored, 0.04005
            // becomes absent.
            const double delay = std::clamp(value, 0.0, 1.0);
            editSelectedAnnotation([&](EditorAnnotation& a) {
                if (a.geometry.asText())
                    a.textStartAnimationDelay = animationValueUnlessDefault(
                        delay, AnimationDefaults::textStartAnimationDelay);
            });
        }});
}

std::vector<ZoomAnimationTiming> AnimationBindings::zoomAnimationTimingOptions()
{
    std::vector<ZoomAnimationTiming> options;
    // Walks the enum's own case list, so the pickers keep its order and a newly added timing
    // appears in them without a change here.
    for (ZoomAnimationTiming timing : allCases<ZoomAnimationTiming>())
        if (timing != ZoomAnimationTiming::wordByWord)
            options.push_back(timing);
    return options;
}

// --- screen layer and scene transition ---------------------------------------------------

TransitionVisualState AnimationBindings::selectedScreenLayerTransitionStartState() const
{
    // Each field takes its default first and is limited afterwards, so out-of-range stored numbers
    // are tamed on reading and not rewritten. A stored opacity of 1.4 reads as 1.
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const SegmentLookState& look = m_commits.state().look;
    TransitionVisualState start;
    start.opacity = std::clamp(look.layerTransitionStartOpacity.value_or(0), 0.0, 1.0);
    start.horizontalOffset = std::clamp(look.layerTransitionStartX.value_or(0), -200.0, 200.0);
    // Absent does not mean at rest for every field: an untouched look starts 5 off vertically here
    // and with a blur of 10 below, at opacity 0.
    start.verticalOffset = std::clamp(look.layerTransitionStartY.value_or(5), -200.0, 200.0);
    start.blurRadius = std::clamp(look.layerTransitionStartBlur.value_or(10), 0.0, 40.0);
    // The range runs below zero, so a negative scale passes through and is not raised to 0.
    start.scale = std::clamp(look.layerTransitionStartScale.value_or(1), -2.0, 2.0);
    return start;
}

EditorBinding<double>
AnimationBindings::selectedScreenLayerAnimationDurationBinding(const TimelineClip& clip)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // The clip is captured by value, so the binding survives the caller's object. Its limit is the
    // duration at the time of building; a clip trimmed later needs a new binding.
    return m_commits.continuous(EditorBinding<double>{
        [this, clip] {
            return animationLimitedToClip(m_commits.state().look.layerAnimationDuration.value_or(
                                              AnimationDefaults::layerAnimationDuration),
                                          clip);
        },
        [this, clip](double value) {
            if (!std::isfinite(value))
                return;
            // The limit comes before the default test. On a clip clearly shorter than the default,
            // asking for the default therefore stores the clip's limit, not absent.
            const auto stored = animationValueUnlessDefault(
                animationLimitedToClip(value, clip), AnimationDefaults::layerAnimationDuration);
            // A drag held against the limit yields the same stored value again and again; this
            // keeps those repeats from reaching the commit core.
            if (stored == m_commits.state().look.layerAnimationDuration)
                return;
            m_commits.editor().commitLook(
                [&](EditorLookEdit& edit) { edit.look().layerAnimationDuration = stored; });
        }});
}

EditorBinding<ZoomAnimationTiming> AnimationBindings::selectedScreenLayerAnimationTimingBinding()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return {[this] {
                return parsedAnimationTiming(m_commits.state().look.layerAnimationTimingRawValue,
                                             AnimationDefaults::layerAnimationTiming);
            },
            [this](ZoomAnimationTiming timing) {
                const auto stored = storedLayerAnimationTiming(timing);
                // Compares stored forms, not timings shown. An unknown string reads as the
                // default, yet picking the default still differs from it and so clears it.
                if (stored == m_commits.state().look.layerAnimationTimingRawValue)
                    return;
                m_commits.editor().commitLook([&](EditorLookEdit& edit) {
                    edit.look().layerAnimationTimingRawValue = stored;
                });
            }};
}

EditorBinding<double>
AnimationBindings::selectedSceneTransitionAnimationDurationBinding(const TimelineClip& clip)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_commits.continuous(EditorBinding<double>{
        [this, clip] {
            // Passes the raised clip duration as a limit and leaves the rest to the resolver
            // shared with the scene transition model.
            return resolvedSceneTransitionAnimationDuration(
                m_commits.editor().timelineContext().currentEditorState(),
                animationClipDurationLimit(clip));
        },
        [this, clip](double value) {
            if (!std::isfinite(value))
                return;
            // On a 3 s clip a request of 1 becomes absent; on a 0.4 s clip the same request is
            // stored as 0.4.
            const auto stored = animationValueUnlessDefault(animationLimitedToClip(value, clip),
                                                            kDefaultSceneTransitionDuration);
            if (stored == m_commits.state().look.sceneTransitionAnimationDuration)
                return;
            m_commits.editor().commitLook([&](EditorLookEdit& edit) {
                edit.look().sceneTransitionAnimationDuration = stored;
            });
        }});
}

EditorBinding<ZoomAnimationTiming>
AnimationBindings::selectedSceneTransitionAnimationTimingBinding()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return {[this] {
                return resolvedSceneTransitionAnimationTiming(
                    m_commits.editor().timelineContext().currentEditorState());
            },
            [this](ZoomAnimationTiming timing) {
                // Uses the layer rule for absent, although the getter resolves through the scene
                // transition's own function.
                const auto stored = storedLayerAnimationTiming(timing);
                if (stored == m_commits.state().look.sceneTransitionAnimationTimingRawValue)
                    return;
                m_commits.editor().commitLook([&](EditorLookEdit& edit) {
                    edit.look().sceneTransitionAnimationTimingRawValue = stored;
                });
            }};
}

EditorBinding<ScreenSceneTransitionStyle> AnimationBindings::selectedSceneTransitionStyleBinding()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return {[this] {
                // A reference into the live state, used only within this call. A string that names
                // no style reads as none, like an absent one.
                const auto& raw = m_commits.state().look.sceneTransitionStyleRawValue;
                return raw ? enumFromRawValue<ScreenSceneTransitionStyle>(QStringView(*raw))
                                 .value_or(ScreenSceneTransitionStyle::none)
                           : ScreenSceneTransitionStyle::none;
            },
            [this](ScreenSceneTransitionStyle style) {
                // None has no stored string of its own, so removing a transition clears the field.
                const auto stored = style == ScreenSceneTransitionStyle::none
                                        ? std::nullopt
                                        : std::optional(rawValue(style));
                if (stored == m_commits.state().look.sceneTransitionStyleRawValue)
                    return;
                m_commits.editor().commitLook([&](EditorLookEdit& edit) {
                    edit.look().sceneTransitionStyleRawValue = stored;
                });
            }};
}

// --- camera clip -------------------------------------------------------------------------

EditorBinding<double>
AnimationBindings::cameraLayerAnimationDurationBinding(const TimelineClip& clip)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_commits.continuous(EditorBinding<double>{
        [this, clip] {
            // An absent duration is limited too, so a short clip never shows a default longer than
            // its limit.
            return animationLimitedToClip(
                m_camera.cameraClipEditorState(clip).layerAnimationDuration.value_or(
                    AnimationDefaults::layerAnimationDuration),
                clip);
        },
        [this, clip](double value) {
            if (!std::isfinite(value))
                return;
            // The limit comes from the captured clip while the update goes to the selected one, so
            // the binding should be built for the clip that is selected.
            const auto stored = animationValueUnlessDefault(
                animationLimitedToClip(value, clip), AnimationDefaults::layerAnimationDuration);
            m_camera.updateSelectedCameraClipStyle(
                [&](ZelEditorState& s) { s.layerAnimationDuration = stored; });
        }});
}

EditorBinding<ZoomAnimationTiming>
AnimationBindings::cameraLayerAnimationTimingBinding(const TimelineClip& clip)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Only the getter needs the clip; the setter finds its target through the selection when it
    // runs.
    return {[this, clip] {
                return parsedAnimationTiming(
                    m_camera.cameraClipEditorState(clip).layerAnimationTimingRawValue,
                    AnimationDefaults::layerAnimationTiming);
            },
            [this](ZoomAnimationTiming timing) {
                m_camera.updateSelectedCameraClipStyle([&](ZelEditorState& s) {
                    s.layerAnimationTimingRawValue = storedLayerAnimationTiming(timing);
                });
            }};
}

} // namespace frambolt
