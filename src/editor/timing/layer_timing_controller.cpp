// The annotation side of the layer timing commands: start time and trim, intro and outro
// moments of every kind of layer, start values and the caption word-timing draft.

#include "editor/timing/layer_timing_controller.h"

#include "editor/model/captions/caption_word_trim.h"
#include "editor/model/captions/word_timing_draft.h"
#include "editor/clips/screen_track_commit.h"
#include "editor/editing_context/timeline_editing_context.h"
#include "core/main_thread_check.h"
#include "render/text/text_word_timing.h"

#include <algorithm>
#include <cmath>

namespace frambolt {

namespace {

// Compared against both fractions of a length and plain seconds, so its reach varies: as a
// fraction of a 100-second clip it covers 0.01 seconds, as seconds it covers 0.0001.
constexpr double kLayerTimingTolerance = 0.0001;

// The clip's intro and outro fractions as the model resolves them without a stored value.
std::pair<double, double> defaultLayerTransitionFractions(double clipDuration,
                                                          const ZelEditorState& look)
{
    // The floor keeps a zero or tiny clip duration from becoming the divisor below.
    const double d = std::max(clipDuration, kShortestAnnotationSpan);
    const double stored =
        look.layerAnimationDuration.value_or(TransitionDefaults::layerAnimationDuration);
    // NaN has to be caught before the limits: std::max(NaN, 0.0) returns NaN and std::min(d, NaN)
    // then returns d, which would stretch the animation over the whole clip. Negative durations
    // count as 0.
    const double a = std::min(d, std::isnan(stored) ? 0.0 : std::max(stored, 0.0));
    // The intro starts with the clip and the outro starts one animation length before its end: a
    // 10-second clip with a 0.5-second animation gives 0 and 0.95. An animation as long as the
    // clip, or longer, puts the outro at 0 too.
    return {0.0, std::max(1 - a / d, 0.0)};
}

// An empty result means "at the default", and storing it clears the field, so the moment goes on
// following the clip's length and animation duration. With a default of 0.95, a fraction of
// 0.95004 comes back empty and 0.96 comes back as itself.
std::optional<double> fractionUnlessDefault(double fraction, double defaultFraction)
{
    return std::abs(fraction - defaultFraction) <= kLayerTimingTolerance ? std::nullopt
                                                                         : std::optional(fraction);
}

// Intro and outro moments (seconds from the layer's start) as fractions of its length, the
// intro within the layer and the outro between the intro and the end.
std::pair<double, double> transitionFractions(double in, double out, double length)
{
    const double l = std::max(length, kShortestAnnotationSpan);
    // std::clamp lets NaN through, hence the tests first: a NaN intro becomes the layer's start
    // and a NaN outro falls on the intro.
    const double i = std::clamp(std::isnan(in) ? 0.0 : in, 0.0, l);
    // The lower bound is the intro already clamped, so the two can meet but not cross. For a
    // length of 4, an intro at 1 and an outro at 0.5 both land on 1 and return 0.25 and 0.25.
    const double o = std::clamp(std::isnan(out) ? i : out, i, l);
    return {i / l, o / l};
}

// An empty value clears the stored field, leaving the start value to be resolved again. The switch
// has no default branch, so a new field needs its own case here and in setLookStartValue, or
// setting it changes nothing.
void setAnnotationStartValue(EditorAnnotation& a, TransitionStartField field,
                             std::optional<double> value)
{
    switch (field) {
    case TransitionStartField::opacity: a.transitionStartOpacity = value; break;
    case TransitionStartField::horizontalOffset: a.transitionStartX = value; break;
    case TransitionStartField::verticalOffset: a.transitionStartY = value; break;
    case TransitionStartField::blur: a.transitionStartBlur = value; break;
    case TransitionStartField::scale: a.transitionStartScale = value; break;
    }
}

// Runs on a scratch copy to detect a change and then on the live edit, so both get the identical
// assignment.
void setLookStartValue(SegmentLookState& look, TransitionStartField field,
                       std::optional<double> value)
{
    switch (field) {
    case TransitionStartField::opacity: look.layerTransitionStartOpacity = value; break;
    case TransitionStartField::horizontalOffset: look.layerTransitionStartX = value; break;
    case TransitionStartField::verticalOffset: look.layerTransitionStartY = value; break;
    case TransitionStartField::blur: look.layerTransitionStartBlur = value; break;
    case TransitionStartField::scale: look.layerTransitionStartScale = value; break;
    }
}

} // namespace

LayerTimingController::LayerTimingController(EditorCommitPort& editor,
                                             EditorStateWriter<WordTimingDraftState> draft,
                                             LayerTimingLinks links)
    : m_editor(editor), m_wordTimingDraft(std::move(draft)), m_links(links)
{
    // Registered in the body, once the members exist, because the animation side calls
    // followSelectedAnnotationTiming through this pointer and that method uses the draft writer.
    m_links.animation.setWordTimingFollower(this);
}

LayerTimingController::~LayerTimingController()
{
    // The animation side outlives the controller and would otherwise keep a dangling pointer.
    m_links.animation.setWordTimingFollower(nullptr);
}

// Null when nothing is selected or when the selected ID is no longer in the list. The pointer
// leads into the editor's own annotation list, so fetch it again after a commit instead of keeping
// it.
const EditorAnnotation* LayerTimingController::selectedAnnotation() const
{
    const auto& id = m_editor.state().selection.selectedAnnotationID;
    if (!id)
        return nullptr;
    const auto& list = m_editor.state().annotations;
    const auto it = std::ranges::find(list, *id, &EditorAnnotation::id);
    return it == list.end() ? nullptr : &*it;
}

void LayerTimingController::editSelectedAnnotation(
    const std::function<void(EditorAnnotation&)>& change)
{
    const EditorAnnotation* selected = selectedAnnotation();
    if (!selected)
        return;
    // The change is tried on a copy first, so an edit that alters nothing ends at the comparison
    // without a commit, and therefore without an undo step or save of its own.
    EditorAnnotation copy = *selected;
    change(copy);
    if (copy == *selected)
        return;
    m_editor.commitLook([&](EditorLookEdit& edit) {
        auto& list = edit.annotations();
        // The edit exposes its own list, so the annotation is found again by ID rather than
        // through the pointer read from the state. If the ID is missing there, nothing is
        // replaced.
        if (const auto it = std::ranges::find(list, copy.id, &EditorAnnotation::id);
            it != list.end())
            *it = std::move(copy);
    });
}

// --- annotation start time and trim ------------------------------------------------------

void LayerTimingController::beginAnnotationRangeGesture()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Must be paired with endAnnotationRangeGesture. The range changes in between push no undo
    // step themselves; they rely on the one that belongs to this gesture.
    m_links.drags.beginTimelineDragEdit(std::nullopt);
}

void LayerTimingController::endAnnotationRangeGesture()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_links.drags.endTimelineDragEdit();
}

bool LayerTimingController::setAnnotationTimelineRange(const QUuid& annotationID, double start,
                                                       double end)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const auto& list = m_editor.state().annotations;
    const auto found = std::ranges::find(list, annotationID, &EditorAnnotation::id);
    // NaN is turned away here because it fails every ordered comparison and would slip past
    // ordinary range limits. The caller gets the same false as for an unknown ID or a refused
    // trim.
    if (found == list.end() || std::isnan(start) || std::isnan(end))
        return false;
    // A timed caption that would keep none of its words stays whole: a row never deletes it.
    return m_links.trims.applyTrimRangeToAnnotation(annotationID,
                                                    m_editor.timelineContext().timelineDuration(),
                                                    start, end, false, WordlessCaptionTrim::refuse);
}

void LayerTimingController::resetAnnotationStartTime(const QUuid& annotationID)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const auto& list = m_editor.state().annotations;
    const auto found = std::ranges::find(list, annotationID, &EditorAnnotation::id);
    if (found == list.end())
        return;
    const double total = m_editor.timelineContext().timelineDuration();
    const AnnotationResolvedTiming timing = resolvedAnnotationTiming(*found, total);
    // The length is taken from the resolved timing, so an annotation without a stored range can be
    // moved as well. One playing from 3 to 5 seconds ends up at 0 to 2.
    const double length = std::max(timing.end - timing.start, kShortestAnnotationSpan);
    // Besides an annotation already at the start, this skips one that fills the whole timeline,
    // since it has no room to move.
    if (timing.start <= kLayerTimingTolerance || total - length <= kLayerTimingTolerance)
        return;
    if (!annotationPiece(*found, timing.start, 0, length))
        return; // checked first: a refused reset must leave no undo step behind
    EditorChangeScope scope(m_editor);
    // Pushed before the trim so that undo returns to the position the annotation had before the
    // reset.
    m_links.drags.pushTimelineUndoStep();
    m_links.trims.applyTrimRangeToAnnotation(annotationID, total, 0, length, true,
                                             WordlessCaptionTrim::refuse);
}

// --- intro and outro moments -------------------------------------------------------------

void LayerTimingController::beginTransitionGesture()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_links.gestures.beginGesture();
}

void LayerTimingController::endTransitionGesture()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_links.gestures.endGesture();
}

void LayerTimingController::applyTransitionRangeToAnnotation(const QUuid& annotationID,
                                                             double transitionInStart,
                                                             double transitionOutStart)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const auto& list = m_editor.state().annotations;
    const auto found = std::ranges::find(list, annotationID, &EditorAnnotation::id);
    if (found == list.end() || std::isnan(transitionInStart) || std::isnan(transitionOutStart))
        return;
    const double total = m_editor.timelineContext().timelineDuration();
    const double length = resolvedAnnotationTiming(*found, total).duration;
    // Both moments are divided by this length further down, so a layer of practically no length is
    // left alone.
    if (length <= kLayerTimingTolerance)
        return;
    // Out-of-range moments are pulled in rather than refused. On a 4-second annotation, an intro
    // at -1 becomes 0 and an outro at 6 becomes 4.
    const double in = std::clamp(transitionInStart, 0.0, length);
    const double out = std::min(std::max(transitionOutStart, in), length);

    const ZelAnnotation record = serializeAnnotation(*found);
    // The default outro depends on the animation's length, so a missing duration is filled in from
    // the annotation's own default and then kept within the layer.
    const double animation =
        std::clamp(found->animationDuration.value_or(annotationDefaultAnimationDuration(&record)),
                   0.0, length);
    const auto [defaultIn, defaultOut] =
        defaultAnnotationTransitionNormalizedBounds(record, length, animation);
    // The moments now in effect are the stored fractions or, where absent, the defaults. They pass
    // through the same limits as the request, so the comparison below is between like values.
    const double currentIn =
        std::clamp(found->transitionInStartNormalized.value_or(defaultIn), 0.0, 1.0);
    const double currentOut = std::min(
        std::max(found->transitionOutStartNormalized.value_or(defaultOut), currentIn), 1.0);
    // Both moments have to match for the call to do nothing; if one differs, both are stored. On a
    // 4-second annotation resolved to 0 and 0.875, a request for 0 and 3.5 seconds changes
    // nothing, while 0 and 3 stores 0 and 0.75.
    if (std::abs(currentIn - in / length) <= kLayerTimingTolerance &&
        std::abs(currentOut - out / length) <= kLayerTimingTolerance)
        return;
    m_editor.commitLook([&](EditorLookEdit& edit) {
        auto& live = edit.annotations();
        const auto it = std::ranges::find(live, annotationID, &EditorAnnotation::id);
        if (it == live.end())
            return;
        it->transitionInStartNormalized = in / length;
        it->transitionOutStartNormalized = out / length;
    });
}

void LayerTimingController::applyScreenLayerTransitionRange(const TimelineClip& clip,
                                                            double transitionInStart,
                                                            double transitionOutStart)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const ZelEditorState look = m_editor.timelineContext().currentEditorState();
    // Unlike the annotation path, NaN moments are replaced here instead of cancelling the call.
    const auto [in, out] =
        transitionFractions(transitionInStart, transitionOutStart, clip.duration);
    const auto [defaultIn, defaultOut] = defaultLayerTransitionFractions(clip.duration, look);
    const std::optional<double> storedIn = fractionUnlessDefault(in, defaultIn);
    const std::optional<double> storedOut = fractionUnlessDefault(out, defaultOut);
    const SegmentLookState& current = m_editor.state().look;
    // Compared in stored form, so dragging a customised moment back to its default counts as a
    // change and clears the field, while a default moment that was already absent commits nothing.
    if (storedIn == current.layerTransitionInStartNormalized &&
        storedOut == current.layerTransitionOutStartNormalized)
        return;
    m_editor.commitLook([&](EditorLookEdit& edit) {
        edit.look().layerTransitionInStartNormalized = storedIn;
        edit.look().layerTransitionOutStartNormalized = storedOut;
    });
}

void LayerTimingController::applyCameraLayerTransitionRange(const TimelineClip& clip,
                                                            double transitionInStart,
                                                            double transitionOutStart)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // The defaults come from this camera clip's own look, whose animation duration can differ from
    // that of the look on show.
    const ZelEditorState look = m_links.cameraStyle.cameraClipEditorState(clip);
    const auto [in, out] =
        transitionFractions(transitionInStart, transitionOutStart, clip.duration);
    const auto [defaultIn, defaultOut] = defaultLayerTransitionFractions(clip.duration, look);
    // Mind the argument order: the two defaults sit between the intro and the outro. All four are
    // doubles, so a swapped pair would compile without complaint.
    m_links.cameraStyle.setTransitionRange(in, defaultIn, defaultOut, out);
}

TransitionVisualState LayerTimingController::selectedAnnotationTransitionStartState() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const EditorAnnotation* a = selectedAnnotation();
    // Without a selection an empty annotation is resolved, so callers get a complete set of
    // default start values and need no special case.
    return a ? resolvedAnnotationTransitionStartState(serializeAnnotation(*a))
             : resolvedAnnotationTransitionStartState(ZelAnnotation{});
}

void LayerTimingController::setSelectedAnnotationTransitionStartValue(TransitionStartField field,
                                                                      double value)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Converted to its stored form once, before the edit, so the comparison in
    // editSelectedAnnotation sees exactly what would be saved and a repeated slider value commits
    // nothing.
    const std::optional<double> stored = storedTransitionStartValue(field, value);
    editSelectedAnnotation([&](EditorAnnotation& a) { setAnnotationStartValue(a, field, stored); });
}

TransitionVisualState LayerTimingController::screenLayerTransitionStartState() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_links.animation.selectedScreenLayerTransitionStartState();
}

void LayerTimingController::setScreenLayerTransitionStartValue(TransitionStartField field,
                                                               double value)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const std::optional<double> stored = storedTransitionStartValue(field, value);
    // A scratch copy of the look shows whether the value changes anything; comparing whole looks
    // avoids a separate check for each kind of field.
    SegmentLookState probe = m_editor.state().look;
    setLookStartValue(probe, field, stored);
    if (probe == m_editor.state().look)
        return;
    m_editor.commitLook(
        [&](EditorLookEdit& edit) { setLookStartValue(edit.look(), field, stored); });
}

TransitionVisualState
LayerTimingController::cameraLayerTransitionStartState(const TimelineClip& clip) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return resolvedLayerTransitionStartState(m_links.cameraStyle.cameraClipEditorState(clip));
}

void LayerTimingController::setCameraLayerTransitionStartValue(TransitionStartField field,
                                                               double value)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // No clip is passed, unlike in the matching getter: the write goes to the camera clip that the
    // camera style side is working on.
    m_links.cameraStyle.setTransitionStartValue(field, storedTransitionStartValue(field, value));
}

// --- caption word timings ----------------------------------------------------------------

void LayerTimingController::setWordTimingJSONEditorExpanded(bool expanded)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    EditorChangeScope scope(m_editor);
    auto tasks = m_wordTimingDraft.write();
    tasks->isAnnotationWordTimingJSONEditorExpanded = expanded;
    if (expanded) {
        refreshSelectedAnnotationWordTimingJSONDraft(*tasks, selectedAnnotation(), true);
    } else {
        // Folding drops text that was typed but not applied, together with its error, so neither
        // is still there when the editor is next unfolded. The annotation's timings are untouched.
        tasks->annotationWordTimingJSONDraft = QStringLiteral("[]");
        tasks->annotationWordTimingJSONErrorMessage.reset();
    }
    m_editor.announceStateChanged();
}

void LayerTimingController::setWordTimingJSONDraft(const QString& draft)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Unchanged text stops here, so a text field that echoes back the draft it was just given sets
    // off no further announcement.
    if (m_editor.state().wordTimingDraft.annotationWordTimingJSONDraft == draft)
        return;
    EditorChangeScope scope(m_editor);
    m_wordTimingDraft.write()->annotationWordTimingJSONDraft = draft;
    m_editor.announceStateChanged();
}

void LayerTimingController::followSelectedAnnotationTiming(bool wordByWord)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    EditorChangeScope scope(m_editor);
    if (!wordByWord) {
        // The word timings are edited under word-by-word timing only.
        auto draft = m_wordTimingDraft.write();
        draft->isAnnotationWordTimingJSONEditorExpanded = false;
        draft->annotationWordTimingJSONDraft = QStringLiteral("[]");
        draft->annotationWordTimingJSONErrorMessage.reset();
    } else if (m_editor.state().wordTimingDraft.isAnnotationWordTimingJSONEditorExpanded) {
        // Refills an editor that is open. A closed one needs nothing, because unfolding it fills
        // the draft anyway.
        refreshSelectedAnnotationWordTimingJSONDraft(*m_wordTimingDraft.write(),
                                                     selectedAnnotation(), true);
    }
}

void LayerTimingController::reloadWordTimingJSONDraft()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    EditorChangeScope scope(m_editor);
    refreshSelectedAnnotationWordTimingJSONDraft(*m_wordTimingDraft.write(), selectedAnnotation(),
                                                 true);
    m_editor.announceStateChanged();
}

void LayerTimingController::applyWordTimingJSONDraft()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // With no annotation selected there is nowhere to store the timings, so the typed text and any
    // error stay as they are.
    if (!selectedAnnotation())
        return;
    EditorChangeScope scope(m_editor);
    const auto parsed =
        parsedWordTimingJSONDraft(m_editor.state().wordTimingDraft.annotationWordTimingJSONDraft);
    // Parsing has three outcomes: an error, a list, or success without a list. This branch takes
    // the error alone and leaves the typed text in place so it can be corrected.
    if (!parsed) {
        // The annotation keeps the timings it had.
        m_wordTimingDraft.write()->annotationWordTimingJSONErrorMessage = parsed.error();
        m_editor.announceStateChanged();
        return;
    }
    const std::optional<std::vector<CaptionWordTiming>>& timings = *parsed;
    // An empty optional is assigned like a list and removes the timings. Timings equal to the
    // stored ones commit nothing, yet the steps below still tidy the draft and clear the error.
    editSelectedAnnotation([&](EditorAnnotation& a) { a.wordAnimationTimings = timings; });
    auto tasks = m_wordTimingDraft.write();
    if (timings) // the stored list, sorted and tidied, replaces what was typed
        tasks->annotationWordTimingJSONDraft = encodedWordAnimationJSONString(*timings);
    // Clears the message a previous failed attempt may have left, now that the draft has been
    // accepted.
    tasks->annotationWordTimingJSONErrorMessage.reset();
    m_editor.announceStateChanged();
}

} // namespace frambolt
