#pragma once

// The editor of one window without its widgets: built from the session the window was opened
// for, it owns the one working state (EditorViewState), the one timeline editing context over
// it and the components that act on it: the segment look, the undo tracking, the project
// document and the stored settings.
//
// Widgets read the state and change it only through the commands below. Each command records
// its undo step and saves the project itself, so no change can miss either. Saving snapshots
// the project at once and writes it on a worker; closing the window or quitting waits for the
// last write.

#include "editor/editor_annotation_list.h"
#include "editor/editor_look_edit.h"
#include "editor/editor_settings.h"
#include "editor/editor_state_tracker.h"
#include "editor/editor_undo_history.h"
#include "editor/editor_view_state.h"
#include "editor/layer_deletion.h"
#include "editor/media_probe_prefetch.h"
#include "editor/project_document_controller.h"
#include "editor/project_snapshot.h"
#include "editor/screen_track_commit.h"
#include "editor/segment_editor_state.h"
#include "editor/timeline_editing_context.h"
#include "editor/timeline_trims.h"
#include "project/editor_session.h"

#include <QObject>

#include <functional>
#include <memory>

class QSettings;

namespace frambolt {

// Main thread only.
class FramboltEditorView : public QObject {
    Q_OBJECT
public:
    struct Options {
        EditorStateTracker::Clock clock; // undo coalescing; unset: a monotonic clock
        ProjectDocumentController::ProjectsDirectoryProvider projectsDirectory; // unset: default
        LinkedAudioMedia media; // the files timeline commits look at
    };

    FramboltEditorView(EditorSession session, QSettings& settings, Options options = {},
                       QObject* parent = nullptr);
    // Waits for the last write of the project.
    ~FramboltEditorView() override;

    const EditorSession& session() const { return m_session; }
    const EditorViewState& state() const { return m_state; }
    EditorSettings& settings() { return m_settings; }
    const EditorUndoHistory& undoHistory() const { return m_history; }
    const EditorStateTracker& stateTracker() const { return *m_tracker; }
    // Programmatic applies of a stored look: no undo step, no save.
    SegmentEditorState& segmentState() { return *m_segment; }
    ProjectDocumentController& document() { return *m_document; }
    const EditorAnnotationList& annotationList() const { return m_annotations; }
    ProjectPublishForm& publishForm() { return m_publishForm; }
    const std::optional<QString>& projectChatPreviousResponseID() const
    {
        return m_projectChatPreviousResponseID;
    }

    // The project-file steps of the editor's start-up, run when the editor is first shown: the
    // session's project file (a free default one in the projects folder when it has none),
    // the title that follows it, and the first save, waited for, so a new project has its
    // file at once.
    void openProjectFileOnAppear();

    // --- commands ------------------------------------------------------------------------

    // Selects a timeline item (nothing when absent), moving the playhead where asked and the
    // look owner with it.
    void selectTimelineClip(const std::optional<EditorTimelineSelectionTarget>& target,
                            bool seekToClipStart);
    // The Escape command.
    void deselectAllEditorElements();
    // Moves the playhead, clamped to the timeline.
    void setPlaybackTime(double time, bool shouldSeekVideo);

    // A change of the look: `change` edits the working look, then the look is written back
    // onto its segment, recorded for undo (coalesced while a gesture runs) and saved.
    void commitLook(const std::function<void(EditorLookEdit&)>& change);
    // A new timeline as one edit: undo step of the timeline before, selection and playhead
    // repaired, saved. An equal timeline changes nothing.
    void commitTimeline(TimelineProject timeline);
    // A new list of screen clips as one edit (the screen track commit with its undo step).
    void commitScreenTrackClips(std::vector<TimelineClip> clips,
                                const ScreenTrackCommitOptions& options = {});

    void undo();
    void redo();
    bool canUndo() const { return !m_history.undoEntries().empty(); }
    bool canRedo() const { return !m_history.redoEntries().empty(); }

    void setExportProgress(double progress);

    // Blocks until the last queued save has been written and reported.
    void waitForPendingWrites();

    // The document to save: the timeline carrying the live look on its segment, the live
    // look, the assistant transcript and, when asked, the publish section.
    ZelProjectFile currentProjectSnapshot(bool includePublishState);

    // "46%" for an export at 0.456.
    QString exportProgressPercentText() const;

    // --- splitting, trimming and deleting layers -------------------------------------------

    // The whole new camera track (no undo entry of its own; callers of a user edit push one).
    void applyCameraTrackClips(std::vector<TimelineClip> clips, bool shouldAutosave);

    // The split command ("c", the split button): the selected audio clip, else the screen
    // segment, at the playhead. False when nothing was split.
    bool splitSelectedTimelineClipAtPlayhead();
    // Whether the split button is enabled.
    bool canSplitAtPlayhead() const;

    bool trimSelectedTimelineClipLeftToPlayhead();
    bool trimSelectedTimelineClipRightToPlayhead();
    bool canTrimSelectedTimelineClipLeftToPlayhead() const;
    bool canTrimSelectedTimelineClipRightToPlayhead() const;

    // The trims of drags and controls; the gesture pushes its undo entry once
    // (pushTimelineUndoStep) and passes shouldAutosave false until it ends.
    void pushTimelineUndoStep();
    void applyTrimRangeToScreenClip(
        const QUuid& clipID, double sourceDuration, double trimStart, double trimEnd,
        bool shouldAutosave, const std::optional<TimelineClip>& baseClip = {},
        const std::optional<std::vector<EditorAnnotation>>& baseAnnotations = {},
        const std::optional<std::vector<TimelineClip>>& baseCameraClips = {});
    void refreshStoredEditorStateForScreenClipIfNeeded(const QUuid& clipID);
    void applyTrimRangeToCameraClip(const QUuid& clipID, double sourceDuration, double trimStart,
                                    double trimEnd, bool shouldAutosave);
    void applyTimelineTrimToAudioClip(const QUuid& clipID, double sourceDuration, double startTime,
                                      double duration, double sourceStartOffset,
                                      bool shouldAutosave);
    void applyTrimRangeToAnnotation(const QUuid& annotationID, double timelineDuration,
                                    double trimStart, double trimEnd, bool shouldAutosave);

    // Delete: the selected zoom keyframe, else screen clip (confirmed), camera clip, audio clip
    // or annotation.
    void removeFocusedItem();
    bool removeScreenClip(const QUuid& clipID, bool confirmDependents);
    void removeSelectedZoomKeyframe();
    void removeSelectedCameraClip();
    void removeSelectedAudioClip();
    void removeAnnotationTimelineLayer(const QUuid& annotationID);
    // Confirmation (unset: the warning dialog), toast and log line of deleting.
    void setLayerDeletionHooks(LayerDeletionHooks hooks);

signals:
    // After every command that changed the state.
    void stateChanged();

private:
    // The change pipeline of the look: write-back onto the segment, undo step, save.
    void editorStateDidChange();
    void runSaveChain();
    // After a timeline edit of the commands above: media prefetched, change announced.
    void timelineEditDidChange();

    EditorSession m_session;
    EditorViewState m_state;
    EditorSettings m_settings;
    EditorUndoHistory m_history;
    ProjectPublishForm m_publishForm;
    std::optional<QString> m_projectChatPreviousResponseID;
    std::unique_ptr<EditorStateTracker> m_tracker;
    TimelineEditingServices m_services;
    std::unique_ptr<TimelineEditingContext> m_context;
    EditorAnnotationList m_annotations;
    std::unique_ptr<SegmentEditorState> m_segment;
    std::unique_ptr<ProjectDocumentController> m_document;
    MediaProbePrefetcher m_mediaPrefetch;
    LayerDeletionHooks m_layerDeletionHooks; // splitting, trimming and deleting layers
};

} // namespace frambolt
