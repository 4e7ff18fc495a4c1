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

#include "editor/audio/media_probe_prefetch.h"
#include "editor/canvas/editor_annotation_list.h"
#include "editor/editor_change_observers.h"
#include "editor/editor_commit_port.h"
#include "editor/editor_state_tracker.h"
#include "editor/editor_undo_history.h"
#include "editor/editor_view_options.h"
#include "editor/preview/preview_playback.h"
#include "editor/document/project_document_controller.h"
#include "editor/text_fonts/editor_text_fonts.h"
#include "editor/timeline/timeline_editing_context.h"
#include "editor/versions/project_version_history.h"
#include "editor/workspace/editor_startup.h"
#include "editor/workspace/editor_window_action_hooks.h"
#include "render/editor_options.h"

#include <QObject>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QSettings;

namespace frambolt {

// The controllers the view owns; callers include the header of the one they use.
class AssistantConversation;
class MediaGalleryPreviewController;
class ClipAudioController;
class AudioCleanupController;
class PublishCoverController;
class CanvasController;
class CaptionGenerationController;
class CaptionsController;
class ClipboardController;
class CodeModeController;
class ExportController;
class ImportController;
class InspectorBindingsController;
class KeyboardController;
class LaneRecordingController;
class LayerTimingController;
class LayoutPresetsController;
class PreviewController;
class ProjectPublishController;
class ScreenLayerController;
class TimelineController;
class VersionsController;
class WorkspaceController;

// Main thread only.
class FramboltEditorView : public QObject, public EditorCommitPort {
    Q_OBJECT
public:
    using Options = EditorViewOptions;

    FramboltEditorView(EditorSession session, QSettings& settings, Options options = {},
                       QObject* parent = nullptr);
    // Waits for the last write of the project.
    ~FramboltEditorView() override;

    const EditorSession& session() const override { return m_session; }
    const EditorViewState& state() const override { return m_state; }
    EditorSettings& settings() override { return m_settings; }
    const EditorUndoHistory& undoHistory() const { return m_history; }
    const EditorStateTracker& stateTracker() const { return *m_tracker; }
    // Programmatic applies of a stored look: no undo step, no save.
    SegmentEditorState& segmentState() { return *m_segment; }
    ProjectDocumentController& document() override { return *m_document; }
    // The version history and the project menu's saving commands.
    VersionsController& versions() { return *m_versions; }
    // The project-JSON window.
    CodeModeController& codeMode() { return *m_codeMode; }
    // Export options, the export job and its progress, share links.
    ExportController& exports() { return *m_export; }
    // Caption and annotation styles, and the shown look copied to every layer.
    CaptionsController& captions() { return *m_captions; }
    // Captions generated from a clip's speech: the queue, the run and the caption layers.
    CaptionGenerationController& captionGeneration() { return *m_captionGeneration; }
    // AI audio clean-up of a clip's sound: the queue, the run and the cleaned audio applied.
    AudioCleanupController& audioCleanup() { return *m_audioCleanup; }
    // Clip volume and mute of the audio inspectors.
    ClipAudioController& clipAudio() { return *m_clipAudio; }
    // The inspector's rows and the camera clip style.
    InspectorBindingsController& inspectorBindings() { return *m_inspectorBindings; }
    // The fonts text layers draw and measure with and the families the font picker offers;
    // the window sets them once (unset: the system font, no families).
    void setTextFonts(EditorTextFonts fonts);
    const EditorTextFonts& textFonts() const { return m_textFonts; }
    // The general pane's layout presets.
    LayoutPresetsController& layoutPresets() { return *m_layoutPresets; }
    // The screen layer pane: main media layout, default zoom, cursor.
    ScreenLayerController& screenLayer() { return *m_screenLayer; }
    // Recording the microphone or camera straight into a timeline lane.
    LaneRecordingController& recording() { return *m_recording; }
    ProjectPublishForm& publishForm() override { return m_publishForm; }
    // The publish panel: its pages and status, metadata generation, share, YouTube and X.
    ProjectPublishController& publish() { return *m_publish; }
    // The assistant's conversation: transcript, queue, the request run and the proposal.
    AssistantConversation& assistant() { return *m_assistant; }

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
    TimelineEditingContext& timelineContext() override { return *m_context; }
    // The editor's toast (unset by the window: none shown).
    void showToast(const QString& message, double seconds) override;
    // The reactions the change observers run; the window and the controllers fill them.
    EditorObserverHooks& observerHooks() override { return m_observerHooks; }
    // `stateChanged` for what the panes show from outside the state (a preference changed in
    // another window).
    void announceStateChanged() override { emit stateChanged(); }
    // A tick of the playback clock: the change observers run, and where the time alone moved
    // only `playheadChanged` and `playbackTimeChanged` go out, not `stateChanged`.
    void announcePlaybackTimeChanged() override;

    void undo();
    void redo();

    // Blocks until the last queued save has been written and reported.
    void waitForPendingWrites();

    // The document to save: the timeline carrying the live look on its segment, the live
    // look, the assistant transcript and, when asked, the publish section.
    ZelProjectFile currentProjectSnapshot(bool includePublishState) override;

    // The live preview: playback, scrub, scene transitions, stage geometry, clip rates.
    PreviewController& preview() { return *m_preview; }
    // The stage's annotation canvas: hit tests, hover and the drawing gestures.
    CanvasController& canvas() { return *m_canvas; }
    // The timeline: splits, trims, deletes, drags, zoom cues, lane recordings placed, the
    // bar's rows, zoom and scrolling, lane toggles and waveforms.
    TimelineController& timeline() { return *m_timeline; }
    const TimelineController& timeline() const { return *m_timeline; }
    // Copying, cutting and pasting layers through the clipboard.
    ClipboardController& clipboard() { return *m_clipboard; }
    // The focused window's key presses and the keyboard's duplicate commands.
    KeyboardController& keyboard() { return *m_keyboard; }
    // The shared media library, drops, pastes, appends of media and mouse traces.
    ImportController& imports() { return *m_imports; }
    // Panels and sheets, pane sizes, hover, the active tool and the editor's input focus.
    WorkspaceController& workspace() { return *m_workspace; }
    const WorkspaceController& workspace() const { return *m_workspace; }
    // The media library's preview sheet (its player) and the facts read of library files.
    MediaGalleryPreviewController& mediaGalleryPreview() { return *m_mediaGalleryPreview; }
    // The selected layer's start, trim, intro and outro, word timings, mute, file replacement
    // and camera layout actions.
    LayerTimingController& layerTiming() { return *m_layerTiming; }
    // The publish panel's cover: ingredients, styles, prompt, default cover and generation.
    PublishCoverController& publishCover() { return *m_publishCover; }

signals:
    // After every command that changed the state.
    void stateChanged();
    // The playback clock moved the playhead and nothing else changed: for the widgets that
    // show the time (a tick sends no `stateChanged`).
    void playbackTimeChanged();

public:
    // Commands run inside a scope; when the outermost one ends the change observers react to
    // what changed and the grouped signals go out. Later commands open one too.
    using ChangeScope = EditorChangeScope;

    // --- start-up and canvas ratio ---

    using StartupOptions = EditorStartup::Options;
    // The start-up sequence of a newly shown editor, ending with the observers attached.
    void startEditorOnAppear(const StartupOptions& options);
    bool hasStarted() const { return m_hasStarted; }
    // Rewrites every segment's look for the new ratio: one whole-timeline undo step, one
    // save. Choosing the ratio in force does nothing.
    void applyCanvasRatioChange(EditorCanvasRatio ratio);

    // Window-level actions owned by other components, run by the window's handlers.
    using WindowActionHooks = EditorWindowActionHooks;
    WindowActionHooks& windowActionHooks() { return m_windowActionHooks; }

signals:
    void timelineChanged();
    void selectionChanged();
    void playheadChanged();
    void lookChanged();
    void panelsChanged();
    void hoverChanged();

public:
    // --- closing ---

    // The closing sequence's release of the preview: clock, players, loaded media.
    void tearDownPlayers();

private:
    // The commit port's side the controllers work through (see EditorCommitPort); widgets
    // use the commands above.
    void saveThroughSaveChain() override { runSaveChain(); }
    EditorViewState& workingState() override { return m_state; }
    void timelineEditDidChange() override;
    void beginChange() override { ++m_scopeDepth; }
    void endChange() override;

    // The live preview silenced while an export runs.
    void suspendEditorPreviewForExportIsolation();
    void restoreEditorPreviewAfterExportIsolation();
    void createChangeObservers();
    void flushChanges();
    void emitChangeGroups(const EditorChangeGroups& groups);
    // The observers react to what changed (the look a command pushed a step for settled first,
    // their own look changes recorded by none); the groups that changed.
    EditorChangeGroups flushObservers();

    EditorObserverHooks m_observerHooks;
    WindowActionHooks m_windowActionHooks;
    std::function<EditorCaptureSourceChoice()> m_captureSources;
    std::unique_ptr<EditorChangeObservers> m_observers;
    int m_scopeDepth = 0;
    bool m_isFlushing = false;
    // The history's push count when the look was last settled after a command's own step.
    std::uint64_t m_settledPushCount = 0;
    bool m_hasStarted = false;

    // The change pipeline of the look: write-back onto the segment, undo step, save.
    void editorStateDidChange();
    void runSaveChain();

    EditorSession m_session;
    EditorViewState m_state;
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
    std::unique_ptr<VersionsController> m_versions;
    std::unique_ptr<CodeModeController> m_codeMode;
    std::unique_ptr<ExportController> m_export;
    std::unique_ptr<CaptionsController> m_captions;
    std::unique_ptr<CaptionGenerationController> m_captionGeneration;
    std::unique_ptr<AudioCleanupController> m_audioCleanup;
    std::unique_ptr<ClipAudioController> m_clipAudio;
    std::unique_ptr<InspectorBindingsController> m_inspectorBindings;
    std::unique_ptr<LayoutPresetsController> m_layoutPresets;
    std::unique_ptr<ScreenLayerController> m_screenLayer;
    std::unique_ptr<LaneRecordingController> m_recording;
    MediaProbePrefetcher m_mediaPrefetch;
    std::unique_ptr<CanvasController> m_canvas;
    std::unique_ptr<TimelineController> m_timeline;
    std::unique_ptr<ClipboardController> m_clipboard;
    std::unique_ptr<KeyboardController> m_keyboard;
    std::unique_ptr<PreviewController> m_preview; // stops its players before the rest goes
    std::unique_ptr<AssistantConversation> m_assistant;

    std::unique_ptr<WorkspaceController> m_workspace;
    std::unique_ptr<LayerTimingController> m_layerTiming; // outlives m_imports, which calls it
    std::unique_ptr<ProjectPublishController> m_publish;
    // Last: its import worker stops before anything it reports to goes.
    std::unique_ptr<ImportController> m_imports;
    // Goes before m_imports and m_workspace, which it reaches.
    std::unique_ptr<MediaGalleryPreviewController> m_mediaGalleryPreview;
    std::unique_ptr<PublishCoverController> m_publishCover; // reaches m_imports and m_codeMode
};

} // namespace frambolt
