/*
 * Gives editing code one way to reach the editor's state, tracker, undo history and services, and
 * answers which look a screen segment has. The segment that owns the working look is read from
 * there, the others from the look stored on the clip, else from the project baseline. Flushing
 * writes the working look back to its owner. Playhead and selection helpers change the state first
 * and announce the change afterwards. Service hooks are tested before they are called, except
 * currentEditorState, which has to be set. Everything here runs on the main thread.
 */
#include "editor/editing_context/timeline_editing_context.h"

#include "editor/model/timeline/editor_timeline.h"
#include "editor/model/timeline/timeline_queries.h"
#include "core/main_thread_check.h"
#include "render/zoom_keyframes.h"

#include "project/timeline_queries.h"

#include <algorithm>
#include <cmath>

namespace frambolt {

namespace {

// A playhead move of up to half a millisecond is neither stored nor announced by setPlaybackTime.
constexpr double kPlaybackStoreTolerance = 0.0005;

ScreenClipZoomReferenceTiming zoomTimingOfClip(const TimelineClip& clip)
{
    return zoomReferenceTiming(clip.duration, clip.zoomReferenceStartOffset,
                               clip.zoomReferenceDuration, clip.zoomPlaybackRate);
}

} // namespace

TimelineEditingContext::TimelineEditingContext(EditorTimelineState& state,
                                               EditorStateTracker& tracker,
                                               EditorUndoHistory& history,
                                               TimelineEditingServices& services)
    : m_state(state), m_tracker(tracker), m_history(history), m_services(services)
{
}

// Remembers selection and hover as they are now. Writes made while this object lives are compared
// with that in the destructor, so create it before the first change.
TimelineEditingContext::SelectionWrite::SelectionWrite(TimelineEditingContext& context)
    : m_context(context), m_selection(context.state().selection),
      m_hoveredAnnotationID(context.state().pointer.hoveredAnnotationID),
      m_hoveredLayer(context.state().pointer.hoveredPreviewLayerTarget)
{
}

// Several writes in one scope give at most one announcement, also when the scope is left early. A
// value changed and then set back gives none.
TimelineEditingContext::SelectionWrite::~SelectionWrite()
{
    const EditorTimelineState& state = m_context.state();
    EditorChange changed;
    if (state.selection != m_selection)
        changed |= EditorChange::selection;
    if (state.pointer.hoveredAnnotationID != m_hoveredAnnotationID ||
        state.pointer.hoveredPreviewLayerTarget != m_hoveredLayer)
        changed |= EditorChange::hover;
    if (changed.any())
        m_context.announce(changed);
}

// Brackets a scope between the begin and end hooks, so that an early return still ends the step.
TimelineEditingContext::ClockStep::ClockStep(TimelineEditingContext& context)
    : m_services(context.services())
{
    if (m_services.beginClockStep)
        m_services.beginClockStep();
}

TimelineEditingContext::ClockStep::~ClockStep()
{
    if (m_services.endClockStep)
        m_services.endClockStep();
}

std::optional<QUuid> TimelineEditingContext::ownerScreenClipID() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_tracker.editorStateUIOwnerScreenClipID();
}

double TimelineEditingContext::timelineDuration() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return editorTimelineDuration(m_state.editorTimeline, m_state.currentProjectBaselineDuration);
}

AnnotationLayoutContext TimelineEditingContext::annotationLayout() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    AnnotationLayoutContext layout;
    // Without this hook the layout keeps its default media size.
    if (m_services.effectivePreviewMediaSize)
        layout.previewMediaSize = m_services.effectivePreviewMediaSize();
    layout.measureTextBox = m_services.measureTextBox;
    return layout;
}

ZelEditorState TimelineEditingContext::currentEditorState() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_services.currentEditorState();
}

ZelEditorState TimelineEditingContext::editorState(const TimelineClip& clip) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Edits of the owner are in the working look until a flush stores them, so the clip's own copy
    // may be behind.
    if (ownerScreenClipID() == clip.id)
        return editorStateWithGlobalCanvasRatio(currentEditorState(),
                                                m_state.canvasRatioRawValue());
    return storedEditorState(clip);
}

// A clip passed in without a look may be a copy that left it out, so the timeline's clip with the
// same id is preferred. The returned reference points either at the argument or into the timeline:
// do not keep it past a change to the timeline, and do not pass a temporary whose result outlives
// the call.
const TimelineClip& TimelineEditingContext::clipWithStoredLook(const TimelineClip& clip) const
{
    if (clip.editorState)
        return clip;
    if (const TimelineTrack* track =
            firstTrack(m_state.editorTimeline, TimelineTrackKind::screen)) {
        const auto stored = std::ranges::find(track->clips, clip.id, &TimelineClip::id);
        if (stored != track->clips.end())
            return *stored;
    }
    return clip;
}

ZelEditorState TimelineEditingContext::screenClipEditorState(const TimelineClip& clip) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return editorState(clipWithStoredLook(clip));
}

// Reads the keyframe list straight from the stored look where it can, without copying the whole
// look. The timing comes from the clip passed in, not from the stored one, so a caller's changed
// duration counts.
std::vector<ZelZoomKeyframe>
TimelineEditingContext::zoomKeyframes(const TimelineClip& clip,
                                      const std::optional<QUuid>& owner) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const TimelineClip& stored = clipWithStoredLook(clip);
    const ZelEditorState* look = stored.editorState ? &*stored.editorState
                                 : m_state.currentProjectBaselineEditorState
                                     ? &*m_state.currentProjectBaselineEditorState
                                     : nullptr;
    // The owner's keyframes are in the working look, and a clip with neither a stored look nor a
    // baseline falls back to that look too. editorState covers both cases.
    if (owner == clip.id || !look)
        return editorState(stored).mediaZoomKeyframes;
    // Looks hold their zoom as keyframes from where they entered; only this clip's reference
    // duration bounds their times.
    return normalizedZoomKeyframes(look->mediaZoomKeyframes, zoomTimingOfClip(clip).duration);
}

ZelEditorState TimelineEditingContext::storedEditorState(const TimelineClip& clip) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Own look, then project baseline, then working look. This order never checks for the owner,
    // so for the owner it gives what was last stored.
    ZelEditorState state = clip.editorState ? *clip.editorState
                           : m_state.currentProjectBaselineEditorState
                               ? *m_state.currentProjectBaselineEditorState
                               : currentEditorState();
    // The canvas ratio belongs to the whole timeline, so the ratio held in the chosen look is
    // overridden.
    return editorStateWithGlobalCanvasRatio(std::move(state),
                                            m_state.canvasRatioRawValue());
}

std::optional<QUuid> TimelineEditingContext::editorStateTargetScreenClipID() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // The namespace is spelled out because this method hides the free function of the same name.
    return frambolt::editorStateTargetScreenClipID(
        m_state.editorTimeline, m_state.selection.selectedScreenClipID, m_state.currentScreenClipID,
        m_state.playbackTime);
}

std::optional<TimelineClip> TimelineEditingContext::selectedScreenClip() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const auto& id = m_state.selection.selectedScreenClipID;
    const TimelineTrack* track = firstTrack(m_state.editorTimeline, TimelineTrackKind::screen);
    if (!id || !track)
        return std::nullopt;
    // Found in place: copying every segment with its look to return one is costly.
    for (const TimelineClip& clip : track->clips) {
        // A selected segment no longer than the minimum counts as no selection.
        if (clip.duration > kMinimumScreenSegmentDuration && clip.id == *id)
            return clip;
    }
    return std::nullopt;
}

std::optional<TimelineClip> TimelineEditingContext::selectedAudioClip() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (!m_state.selection.selectedAudioClipID)
        return std::nullopt;
    // This list is local and the pointer found in it ends with the method, so the clip is returned
    // as a copy.
    const auto clips = standaloneEditorAudioClips(m_state.editorTimeline);
    const TimelineClip* clip = findClip(clips, *m_state.selection.selectedAudioClipID);
    return clip ? std::optional(*clip) : std::nullopt;
}

std::optional<EditorAnnotation> TimelineEditingContext::selectedAnnotation() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (!m_state.selection.selectedAnnotationID)
        return std::nullopt;
    auto found = std::ranges::find(m_state.annotations, *m_state.selection.selectedAnnotationID,
                                   &EditorAnnotation::id);
    return found == m_state.annotations.end() ? std::nullopt : std::optional(*found);
}

void TimelineEditingContext::flushCurrentEditorStateToOwnedScreenClipIfNeeded()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    flushEditorStateToOwnedScreenClip(currentEditorState());
}

// Takes the look as an argument, so a caller that already has it need not build it again. The
// ratio is brought up to date before the look is stored on its owner.
void TimelineEditingContext::flushEditorStateToOwnedScreenClip(ZelEditorState current)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    current.canvasRatioRawValue = m_state.canvasRatioRawValue();
    m_tracker.persistEditorStateToScreenClip(current, ownerScreenClipID());
}

void TimelineEditingContext::setPlaybackTime(double time, bool shouldSeekVideo)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // NaN would pass through std::clamp unchanged, because its comparisons with the bounds are
    // false; it becomes 0 first.
    const double clamped = std::clamp(std::isnan(time) ? 0.0 : time, 0.0, timelineDuration());
    // From 2.0, a time of 2.0004 is not stored and one of 2.0006 is. The media are synchronized
    // either way, so a seek to the present time still reaches them.
    if (std::abs(clamped - m_state.playbackTime) > kPlaybackStoreTolerance)
        storePlaybackTime(clamped);
    if (m_services.synchronizeScreenMedia)
        m_services.synchronizeScreenMedia(shouldSeekVideo);
}

// Stores any difference, however small, without limiting it to the timeline or synchronizing the
// media. Callers must pass a time that is already in range.
void TimelineEditingContext::storePlaybackTime(double time)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (m_state.playbackTime == time)
        return;
    m_state.playbackTime = time;
    announce(EditorChange::time);
}

void TimelineEditingContext::setCurrentScreenClipID(std::optional<QUuid> id)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (m_state.currentScreenClipID == id)
        return;
    // Stored before the announcement, so that code run by it reads the new segment.
    m_state.currentScreenClipID = std::move(id);
    announce(EditorChange::playhead);
}

void TimelineEditingContext::announce(EditorChange kinds) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (m_services.announce)
        m_services.announce(kinds);
}

// Pulls the playhead back to just before the end of the content. With a last segment at 8 of
// duration 4 the end is 12: a playhead at 15 moves to 12 less the margin, and one at 5 stays,
// though the media are sought in both cases.
void TimelineEditingContext::keepPlayheadInsideTimeline()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // The end of the last segment in track order, read in place: the clips carry their looks.
    const TimelineClip* last = nullptr;
    if (const TimelineTrack* screen = firstTrack(m_state.editorTimeline, TimelineTrackKind::screen))
        for (const TimelineClip& clip : screen->clips)
            if (clip.duration > kMinimumScreenSegmentDuration)
                last = &clip;
    // Used when no segment is long enough to count; the minimum keeps the end above zero for an
    // empty project.
    const double baselineEnd =
        std::max(m_state.currentProjectBaselineDuration, kMinimumTimelineLength);
    const double end = last ? last->startTime + last->duration : baselineEnd;
    setPlaybackTime(
        std::min(std::max(end - kPlayheadEndMargin, 0.0), std::max(m_state.playbackTime, 0.0)),
        true);
}

void TimelineEditingContext::applyEditorStateForScreenClip(const QUuid& id, bool resetHistory,
                                                           bool preferStoredState)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const TimelineTrack* screen = firstTrack(m_state.editorTimeline, TimelineTrackKind::screen);
    const TimelineClip* clip = screen ? findClip(screen->clips, id) : nullptr;
    // Written as a negated comparison so that a NaN duration is refused as well.
    if (!clip || !(clip->duration > kMinimumScreenSegmentDuration))
        return;
    // The two calls differ for the owner: the stored look drops edits not yet flushed, the other
    // keeps them. The look is copied before the hook runs, since the clip pointer leads into a
    // timeline that the hook could change.
    const ZelEditorState state = preferStoredState ? storedEditorState(*clip) : editorState(*clip);
    if (state == currentEditorState()) {
        // The look on show becomes this segment's committed look, so the next edit of it is
        // an undo step of its own.
        m_tracker.setEditorStateUIOwnerClipID(id);
        m_tracker.recordCommittedEditorState(state, id);
    } else if (m_services.applyEditorState)
        m_services.applyEditorState(state, resetHistory, false, id);
    // Runs in both cases, so a segment that had been using the baseline is given to the tracker
    // with a look of its own.
    m_tracker.persistEditorStateToScreenClip(state, id);
}

void TimelineEditingContext::runSaveChain()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (m_services.saveProject)
        m_services.saveProject();
}

// Writing through this reference announces nothing by itself. Use the setters, a SelectionWrite or
// announce when others have to learn of the change.
EditorTimelineState& TimelineEditingContext::state()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_state;
}

const EditorTimelineState& TimelineEditingContext::state() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_state;
}

EditorStateTracker& TimelineEditingContext::tracker()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_tracker;
}

EditorUndoHistory& TimelineEditingContext::history()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_history;
}

TimelineEditingServices& TimelineEditingContext::services()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_services;
}

const TimelineEditingServices& TimelineEditingContext::services() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_services;
}

// Refers to the timeline inside the state. Pointers to its tracks and clips do not survive storing
// another project or adding and removing clips, so look them up again afterwards.
TimelineProject& TimelineEditingContext::timeline()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_state.editorTimeline;
}

const TimelineProject& TimelineEditingContext::timeline() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_state.editorTimeline;
}

} // namespace frambolt
