#pragma once

// The editor of one window without its widgets: built from the session the window was opened
// for, it owns the one working state (EditorViewState), the one timeline editing context over
// it and the components that act on it: the segment look, the undo tracking, the project
// document and the stored settings.
//
// Widgets are handed it as its EditorReadPort, to read the state and follow the change notice,
// and change the state only through the commands of the controllers they are handed. Each
// command records its undo step and saves the project itself, so no change can miss either,
// and ends in one change notice, `changed`, naming the kinds of state it changed. Saving snapshots
// the project at once and writes it on a worker; closing the window or quitting waits for the
// last write.

#include "editor/audio/media_probe_prefetch.h"
#include "editor/canvas/editor_annotation_list.h"
#include "editor/editor_change_observers.h"
#include "editor/editor_commit_port.h"
#include "editor/editor_read_port.h"
#include "editor/editor_state_writers.h"
#include "editor/export/export_links.h"
#include "editor/shell/editor_change_look.h"
#include "editor/shell/editor_change_transaction.h"
#include "editor/shell/editor_controllers.h"
#include "editor/editor_state_tracker.h"
#include "editor/model/editor_undo_history.h"
#include "editor/shell/editor_view_options.h"
#include "editor/preview/preview_playback.h"
#include "editor/document/project_document_controller.h"
#include "editor/model/text_fonts/editor_text_fonts.h"
#include "editor/editing_context/timeline_editing_context.h"
#include "editor/versions/project_version_history.h"
#include "editor/workspace/editor_startup.h"
#include "editor/model/workspace/editor_window_action_hooks.h"
#include "render/editor_options.h"

#include <QObject>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QSettings;

namespace frambolt {

class EditorControllersBuilder;

// Main thread only.
class FramboltEditorView : public EditorReadPort,
                           public EditorCommitPort,
                           public ExportPreviewIsolation {
    Q_OBJECT
public:
    using Options = EditorViewOptions;

    FramboltEditorView(EditorSession session, QSettings& settings, Options options = {},
                       QObject* parent = nullptr);
    // Waits for the last write of the project.
    ~FramboltEditorView() override;

    const EditorSession& session() const override;
    const EditorViewState& state() const override;
    EditorSettings& settings() override;
    const EditorSettings& settings() const override;
    const EditorUndoHistory& undoHistory() const override;
    const EditorStateTracker& stateTracker() const;
    // Programmatic applies of a stored look: no undo step, no save.
    SegmentEditorState& segmentState();
    ProjectDocumentController& document() override;
    // The controllers, one a topic: `editor.controllers().timeline()`.
    EditorControllers& controllers();
    const EditorControllers& controllers() const;
    // The fonts text layers draw and measure with and the families the font picker offers;
    // the window sets them once (unset: the system font, no families).
    void setTextFonts(EditorTextFonts fonts);
    const EditorTextFonts& textFonts() const override;
    ProjectPublishForm& publishForm() override;
    const ProjectPublishForm& publishForm() const override;

    // The project-file steps of the editor's start-up, run when the editor is first shown: the
    // session's project file (a free default one in the projects folder when it has none),
    // the title that follows it, and the first save, waited for, so a new project has its
    // file at once.
    void openProjectFileOnAppear();

    // --- commands ------------------------------------------------------------------------

    // Selects a timeline item (nothing when absent), moving the playhead where asked and the
    // look owner with it.
    void selectTimelineClip(const std::optional<EditorTimelineSelectionTarget>& target,
                            bool seekToClipStart) override;
    // The Escape command.
    void deselectAllEditorElements();
    // Moves the playhead, clamped to the timeline.
    void setPlaybackTime(double time, bool shouldSeekVideo) override;

    // A change of the look: `change` edits the working look, then the look is written back
    // onto its segment, recorded for undo (coalesced while a gesture runs) and saved.
    void commitLook(const std::function<void(EditorLookEdit&)>& change) override;
    // A new timeline as one edit: undo step of the timeline before, selection and playhead
    // repaired, saved. An equal timeline changes nothing.
    void commitTimeline(TimelineProject timeline) override;
    // A new list of screen clips as one edit (the screen track commit with its undo step).
    void commitScreenTrackClips(std::vector<TimelineClip> clips,
                                const ScreenTrackCommitOptions& options = {}) override;
    void replaceProjectContent(const ZelProjectFile& project, bool save) override;
    // The timeline editing context over the state: selection, playhead, the look's owner.
    TimelineEditingContext& timelineContext() override;
    const TimelineEditingContext& timelineContext() const override;
    // The editor's toast (unset by the window: none shown).
    void showToast(const QString& message, double seconds) override;
    // The reactions the change observers run; the window and the controllers fill them.
    EditorObserverHooks& observerHooks() override;
    // A notice for what the panes show from outside the state (a preference changed in
    // another window) is announceStateChanged().
    void announceChange(EditorChange kinds) override;
    // A tick of the playback clock: the change observers run, and where the time alone moved
    // the notice carries the time alone.
    void announcePlaybackTimeChanged() override;

    void undo();
    void redo();

    // Blocks until the last queued save has been written and reported.
    void waitForPendingWrites();

    // The document to save: the timeline carrying the live look on its segment, the live
    // look, the assistant transcript and, when asked, the publish section.
    ZelProjectFile currentProjectSnapshot(bool includePublishState) override;

    // The change notice is EditorReadPort::changed: once after every command that changed the
    // state, naming what it changed, and once a tick of the playback clock.

    // Commands run inside a scope; when the outermost one ends the change observers react to
    // what changed and the change notice goes out. Later commands open one too.
    using ChangeScope = EditorChangeScope;

    // --- start-up and canvas ratio ---

    using StartupOptions = EditorStartup::Options;
    // The start-up sequence of a newly shown editor, ending with the observers attached.
    void startEditorOnAppear(const StartupOptions& options);
    bool hasStarted() const override;
    // Rewrites every segment's look for the new ratio: one whole-timeline undo step, one
    // save. Choosing the ratio in force does nothing.
    void applyCanvasRatioChange(EditorCanvasRatio ratio);

    // Window-level actions owned by other components, run by the window's handlers.
    using WindowActionHooks = EditorWindowActionHooks;
    WindowActionHooks& windowActionHooks();

    // --- closing ---

    // The closing sequence's release of the preview: clock, players, loaded media.
    void tearDownPlayers();

private:
    // The commit port's side the controllers work through (see EditorCommitPort); widgets
    // use the commands above.
    void saveThroughSaveChain() override { runSaveChain(); }
    void showStatusMessage(std::optional<QString> message,
                           std::optional<QString> title = std::nullopt) override;
    void timelineEditDidChange() override;
    void beginChange() override { m_changes.begin(); }
    void endChange() override { m_changes.end(); }

    // The constructor's steps: the state the session opens with, and the services the timeline
    // editing context calls back through.
    void seedStateFromSession();
    void connectTimelineServices(LinkedAudioMedia media);
    // The live preview silenced while an export runs.
    void suspendEditorPreviewForExportIsolation() override;
    void restoreEditorPreviewAfterExportIsolation() override;
    void createChangeObservers();
    // The change transaction's steps: the look a command pushed a step for settled before the
    // rules run; the observers' rules run on the kinds announced (their own look changes
    // recorded by none), and what they write they announce.
    void settleCommandLook();
    void runObserverRules(EditorChange pending);
    EditorChangeTransaction::Hooks changeTransactionHooks();

    EditorObserverHooks m_observerHooks;
    WindowActionHooks m_windowActionHooks;
    std::function<EditorCaptureSourceChoice()> m_captureSources;
    std::unique_ptr<EditorChangeObservers> m_observers;
    // When the change notice goes out: scopes, the kinds pending, the notices posted.
    EditorChangeTransaction m_changes;
    // The look the change built and the look its readers share, kept against the revision.
    EditorChangeLook m_look;
    // The look the readers share while the notice goes out: built on the first read, or the one
    // a look command of its own built; inside a change and while the rules run, built afresh.
    ZelEditorState lookForReaders();
    // The project as it stands with `live` as the edited segment's look.
    ZelProjectFile projectSnapshot(bool includePublishState, const ZelEditorState& live);
    bool m_hasStarted = false;

    // The change pipeline of the look: write-back onto the segment (which names
    // `writeBackNames`), undo step, save; the look it built and recorded.
    ZelEditorState editorStateDidChange(EditorChange writeBackNames = EditorChange::timeline);
    void runSaveChain();

    EditorSession m_session;
    EditorViewState m_state;
    // The writers of the controllers' groups, which the builder hands out.
    EditorStateWriters m_writers{m_state, *this};
    EditorSettings m_settings;
    EditorUndoHistory m_history;
    ProjectPublishForm m_publishForm;
    std::unique_ptr<EditorStateTracker> m_tracker;
    TimelineEditingServices m_services;
    EditorTextFonts m_textFonts;
    std::unique_ptr<TimelineEditingContext> m_context;
    EditorAnnotationList m_annotations;
    std::unique_ptr<SegmentEditorState> m_segment;
    std::unique_ptr<ProjectDocumentController> m_document;
    MediaProbePrefetcher m_mediaPrefetch;
    // Last: its controllers go before the core they work through.
    EditorControllers m_controllers;
};

} // namespace frambolt
