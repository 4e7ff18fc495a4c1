/*
 * Decides what a change of the editor's look leads to: a copy on the owning screen clip, an undo
 * step, an autosave, or just a new baseline. editorStateChanged() is the entry point; it drops
 * repeats, then routes the change by the open scopes: programmatic apply, watcher, gesture or
 * none. The baseline, a state with its clip, is what the next undo step restores, so it moves with
 * accepted changes. Gestures and watcher scopes count their nesting and hold the save back until
 * the outermost one ends.
 */
#include "editor/editor_state_tracker.h"

#include "editor/model/timeline/editor_timeline.h"
#include "core/main_thread_check.h"

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <limits>
#include <utility>

namespace frambolt {

namespace {

EditorStateTracker::Clock monotonicClock()
{
    // Held by shared_ptr because the returned function may be copied; the copies then read one
    // timer with one starting point.
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    // Offset so the first reading is already beyond the window from a checkpoint of 0.
    return [timer] { return 1000.0 + static_cast<double>(timer->nsecsElapsed()) / 1e9; };
}

} // namespace

// Captures the string by reference and reads it again at each use, so it must outlive the tracker.
EditorStateTracker::EditorStateTracker(TimelineProject& editorTimeline,
                                       QString& canvasRatioRawValue, EditorUndoHistory& history,
                                       Clock clock, QObject* parent)
    : EditorStateTracker(
          editorTimeline, [&canvasRatioRawValue] { return canvasRatioRawValue; }, history,
          std::move(clock), parent)
{
}

EditorStateTracker::EditorStateTracker(TimelineProject& editorTimeline,
                                       std::function<QString()> canvasRatioRawValue,
                                       EditorUndoHistory& history, Clock clock, QObject* parent)
    : QObject(parent), m_timeline(editorTimeline), m_canvasRatio(std::move(canvasRatioRawValue)),
      m_history(history), m_clock(clock ? std::move(clock) : monotonicClock())
{
}

// Returns the owner only while its clip is on the current screen track. The stored id is kept when
// the clip is missing, so the owner resolves again if that clip comes back.
std::optional<QUuid> EditorStateTracker::editorStateUIOwnerScreenClipID() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (!m_ownerClipID)
        return std::nullopt;
    for (const TimelineClip* clip : currentScreenTrackClips(m_timeline)) {
        if (clip->id == *m_ownerClipID)
            return m_ownerClipID;
    }
    return std::nullopt;
}

void EditorStateTracker::persistEditorStateToScreenClip(const ZelEditorState& state,
                                                        std::optional<QUuid> clipID)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (!clipID)
        return;
    auto track =
        std::ranges::find(m_timeline.tracks, TimelineTrackKind::screen, &TimelineTrack::kind);
    if (track == m_timeline.tracks.end())
        return;
    auto clip = std::ranges::find(track->clips, *clipID, &TimelineClip::id);
    if (clip == track->clips.end())
        return;
    ZelEditorState stored = state;
    // The live canvas ratio replaces the one in the passed state before the comparison, so a ratio
    // change alone is enough to rewrite the clip. An equal result returns early and sends no
    // timeline notice.
    stored.canvasRatioRawValue = m_canvasRatio();
    if (clip->editorState && *clip->editorState == stored)
        return;
    clip->editorState = std::move(stored);
    if (m_timelineWritten)
        m_timelineWritten();
}

// State and clip are set together, since an undo step pairs them.
void EditorStateTracker::record(const ZelEditorState& state, std::optional<QUuid> clipID)
{
    m_lastState = state;
    m_lastClipID = clipID;
}

void EditorStateTracker::trackEditorStateChange(const ZelEditorState& state,
                                                std::optional<QUuid> clipID)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Without a baseline for this same clip there is nothing valid to go back to: a step would put
    // one clip's look on another. The change becomes the new baseline and pushes nothing.
    if (m_isApplying || !m_lastState || m_lastClipID != clipID) {
        record(state, clipID);
        return;
    }
    if (state == *m_lastState)
        return;
    if (m_gestureDepth > 0) {
        // The step holds the state from before the gesture's first change. Later changes move just
        // the baseline, so a long drag is undone in one step.
        if (!m_gestureStepPushed)
            m_history.push(EditorUndoEntry::editor(clipID, *m_lastState));
        m_gestureStepPushed = true;
        record(state, clipID);
        return;
    }
    const double now = m_clock();
    // The checkpoint moves only when a step is pushed. With a push at time t and a window of W,
    // changes at t + 0.4W and t + 0.8W are merged, while one at t + 1.1W pushes the state left by
    // the second of them.
    if (now - m_lastHistoryCheckpoint > kUndoCoalescingWindow) {
        m_history.push(EditorUndoEntry::editor(clipID, *m_lastState));
        m_lastHistoryCheckpoint = now;
    }
    record(state, clipID);
}

void EditorStateTracker::editorStateChanged(const ZelEditorState& state)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (m_lastObserved && *m_lastObserved == state)
        return;
    // Set before the callback, so a nested call with the same state returns at once.
    m_lastObserved = state;
    if (m_stateChanged)
        m_stateChanged();
    const std::optional<QUuid> owner = editorStateUIOwnerScreenClipID();
    // While a programmatic apply is in effect the change is recorded as the baseline only: no copy
    // to the clip, no undo step, no save.
    if (m_syncDepth >= 1) {
        record(state, owner);
        return;
    }
    if (!m_isApplying)
        persistEditorStateToScreenClip(state, owner);
    if (m_watcherDepth > 0) {
        // A change made inside a watcher scope gets no undo step of its own; it joins the
        // baseline, and its save waits for the scope to end.
        record(state, owner);
        m_watcherSaveOwed = m_watcherSaveOwed || !m_isApplying;
        return;
    }
    trackEditorStateChange(state, owner);
    if (m_isApplying)
        return;
    if (m_gestureDepth > 0)
        m_gestureSaveOwed = true;
    else if (m_autosave)
        m_autosave();
}

void EditorStateTracker::beginGesture()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (m_gestureDepth++ > 0)
        return;
    m_gestureStepPushed = false;
    m_gestureSaveOwed = false;
}

void EditorStateTracker::endGesture()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // An end without a begin is ignored, and an inner end only lowers the count.
    if (m_gestureDepth == 0 || --m_gestureDepth > 0)
        return;
    // The next change, however soon, is an edit of its own.
    if (m_gestureStepPushed)
        m_lastHistoryCheckpoint = std::numeric_limits<double>::lowest();
    m_gestureStepPushed = false;
    // The flag is cleared before the callback runs, so the owed save goes out once.
    if (std::exchange(m_gestureSaveOwed, false) && m_autosave)
        m_autosave();
}

// Takes the state as the new baseline without an undo step or an autosave, though listeners are
// still told when it differs from the last one observed.
void EditorStateTracker::settleEditorState(const ZelEditorState& state)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (!m_lastObserved || *m_lastObserved != state) {
        m_lastObserved = state;
        if (m_stateChanged)
            m_stateChanged();
    }
    const std::optional<QUuid> owner = editorStateUIOwnerScreenClipID();
    // The owner holds the look it shows, so a timeline step taken next restores this look.
    if (!m_isApplying)
        persistEditorStateToScreenClip(state, owner);
    record(state, owner);
}

void EditorStateTracker::resetHistoryBaseline(const ZelEditorState& state)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_history.clear();
    // Together with the clock's starting offset, this lets the first change after a reset push a
    // step. No state notice is sent here.
    m_lastHistoryCheckpoint = 0;
    m_lastObserved = state;
    record(state, editorStateUIOwnerScreenClipID());
}

EditorStateTracker::WatcherScope::WatcherScope(EditorStateTracker& tracker) : m_tracker(tracker)
{
    ++m_tracker.m_watcherDepth;
}

EditorStateTracker::WatcherScope::~WatcherScope()
{
    // The order of the tests matters: an inner scope returns before the exchange and leaves the
    // owed save for the outermost one. Inside a gesture the save is passed on to endGesture().
    if (--m_tracker.m_watcherDepth > 0 || !std::exchange(m_tracker.m_watcherSaveOwed, false))
        return;
    if (m_tracker.m_gestureDepth > 0)
        m_tracker.m_gestureSaveOwed = true;
    else if (m_tracker.m_autosave)
        m_tracker.m_autosave();
}

EditorStateTracker::ProgrammaticApply::ProgrammaticApply(EditorStateTracker& tracker)
    : m_tracker(tracker)
{
    ++m_tracker.m_syncDepth;
    m_tracker.m_isApplying = true;
}

EditorStateTracker::ProgrammaticApply::~ProgrammaticApply()
{
    m_tracker.m_isApplying = false;
    EditorStateTracker* tracker = &m_tracker;
    // The depth drops on a later pass of the event loop, so changes reported shortly after the
    // scope closes still count as programmatic. The lambda takes the tracker because this scope
    // object is gone by then, and as the timer's context a destroyed tracker cancels the call.
    QTimer::singleShot(0, tracker,
                       [tracker] { tracker->m_syncDepth = std::max(0, tracker->m_syncDepth - 1); });
}

// The id as set, without the check that its clip still exists.
std::optional<QUuid> EditorStateTracker::editorStateUIOwnerClipID() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_ownerClipID;
}

void EditorStateTracker::setEditorStateUIOwnerClipID(std::optional<QUuid> id)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // The baseline keeps the former clip until the next record, so the first tracked change under
    // a new owner sets a baseline instead of an undo step.
    m_ownerClipID = id;
}

bool EditorStateTracker::isGestureActive() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_gestureDepth > 0;
}

bool EditorStateTracker::isApplyingEditorState() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_isApplying;
}

int EditorStateTracker::programmaticEditorStateSyncDepth() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_syncDepth;
}

const std::optional<ZelEditorState>& EditorStateTracker::lastCommittedEditorState() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_lastState;
}

std::optional<QUuid> EditorStateTracker::lastCommittedEditorClipID() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_lastClipID;
}

} // namespace frambolt
