#pragma once

// Keeps the look of the segment being edited in step with its screen clip: tells user edits
// from programmatic applies, writes each committed look back onto the owner clip, coalesces
// looks into undo steps and asks for the save that ends every committed edit.

#include "editor/model/editor_undo_history.h"
#include "project/timeline_model.h"
#include "project/zel_editor_state.h"

#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

namespace frambolt {

// Main thread only. The timeline and the canvas ratio are the editor's; the tracker reads
// and writes them through the references it is given.
class EditorStateTracker : public QObject {
    Q_OBJECT
public:
    // Seconds on any clock with sub-millisecond resolution; only differences are used.
    using Clock = std::function<double()>;

    // Undo steps are at least this far apart, in seconds; changes in between coalesce.
    static constexpr double kUndoCoalescingWindow = 0.18;

    EditorStateTracker(TimelineProject& editorTimeline, QString& canvasRatioRawValue,
                       EditorUndoHistory& history, Clock clock = {}, QObject* parent = nullptr);
    // The same, with the project's canvas ratio read through `canvasRatioRawValue`.
    EditorStateTracker(TimelineProject& editorTimeline,
                       std::function<QString()> canvasRatioRawValue, EditorUndoHistory& history,
                       Clock clock = {}, QObject* parent = nullptr);

    // Called after every committed change that was neither programmatic nor suppressed.
    void setAutosave(std::function<void()> autosave) { m_autosave = std::move(autosave); }
    // Called on every observed change (drops the preview's fast-path snapshot).
    void setStateChangeHook(std::function<void()> hook) { m_stateChanged = std::move(hook); }
    // Called when a look written back onto its screen clip changed the timeline.
    void setTimelineWriteHook(std::function<void()> hook) { m_timelineWritten = std::move(hook); }

    std::optional<QUuid> editorStateUIOwnerClipID() const;
    void setEditorStateUIOwnerClipID(std::optional<QUuid> id);

    // The owner, but only while it is still a clip (longer than 0.01 s) of the first screen
    // track.
    std::optional<QUuid> editorStateUIOwnerScreenClipID() const;

    // Stores the look on that clip of the first screen track, its canvas ratio forced to the
    // project's; nothing is written when the clip already holds an equal look or is not on
    // that track.
    void persistEditorStateToScreenClip(const ZelEditorState& state, std::optional<QUuid> clipID);

    // Records the committed look and pushes a coalesced undo step holding the previous one.
    void trackEditorStateChange(const ZelEditorState& state, std::optional<QUuid> clipID);

    // Records the pair as the committed look without an undo step (undo and redo do this).
    void recordCommittedEditorState(const ZelEditorState& state, std::optional<QUuid> clipID)
    {
        record(state, clipID);
    }

    // The change pipeline; call with every captured look. Fires once per distinct look.
    void editorStateChanged(const ZelEditorState& state);

    // Empties undo and redo, resets the checkpoint and records `state` with the owner as the
    // committed pair.
    void resetHistoryBaseline(const ZelEditorState& state);

    // Raised for the length of a programmatic apply: the observer only records the baseline.
    // The sync depth drops again on the next event-loop turn after the scope ends.
    class ProgrammaticApply {
    public:
        explicit ProgrammaticApply(EditorStateTracker& tracker);
        ~ProgrammaticApply();
        ProgrammaticApply(const ProgrammaticApply&) = delete;
        ProgrammaticApply& operator=(const ProgrammaticApply&) = delete;

    private:
        EditorStateTracker& m_tracker;
    };

    // Raised while the change observers react to a command (the watchers). A look change a
    // watcher makes follows that command and is never a step of its own: it is written onto
    // the owner clip and taken as committed, and the save runs once when the scope ends (at
    // the end of a gesture while one runs).
    class WatcherScope {
    public:
        explicit WatcherScope(EditorStateTracker& tracker);
        ~WatcherScope();
        WatcherScope(const WatcherScope&) = delete;
        WatcherScope& operator=(const WatcherScope&) = delete;

    private:
        EditorStateTracker& m_tracker;
    };

    // Takes `state`, the look as it now stands, as observed and committed (and held by its
    // owner clip) without an undo step or a save: for look changes that are no edit of their own
    // (the inspector loading a selected layer, a timeline operation whose own undo step covers the
    // look). The change is settled at once, so whatever is observed next counts as an edit again.
    void settleEditorState(const ZelEditorState& state);

    // A continuous edit (a slider drag) runs between begin and end: its looks coalesce into
    // the one undo step its first change pushes, whatever the time between them, and the save
    // waits for the end, which saves once when anything changed. Nested begins count; the
    // change after an end is a step of its own.
    void beginGesture();
    void endGesture();
    bool isGestureActive() const;

    bool isApplyingEditorState() const;
    int programmaticEditorStateSyncDepth() const;
    const std::optional<ZelEditorState>& lastCommittedEditorState() const;
    std::optional<QUuid> lastCommittedEditorClipID() const;

private:
    void record(const ZelEditorState& state, std::optional<QUuid> clipID);

    TimelineProject& m_timeline;
    std::function<QString()> m_canvasRatio;
    EditorUndoHistory& m_history;
    Clock m_clock;
    std::function<void()> m_autosave;
    std::function<void()> m_stateChanged;
    std::function<void()> m_timelineWritten;

    std::optional<QUuid> m_ownerClipID;
    std::optional<ZelEditorState> m_lastState;
    std::optional<QUuid> m_lastClipID;
    std::optional<ZelEditorState> m_lastObserved;
    double m_lastHistoryCheckpoint = 0;
    bool m_isApplying = false;
    int m_syncDepth = 0;
    int m_gestureDepth = 0;
    int m_watcherDepth = 0;
    bool m_watcherSaveOwed = false;
    bool m_gestureStepPushed = false;
    bool m_gestureSaveOwed = false;
};

} // namespace frambolt
