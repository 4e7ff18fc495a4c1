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
#include "editor/editor_commit_port.h"
#include "editor/editor_change_observers.h"
#include "editor/editor_performance_monitor.h"
#include "editor/editor_workspace_state.h"
#include "editor/editor_look_edit.h"
#include "editor/editor_settings.h"
#include "editor/editor_state_tracker.h"
#include "editor/editor_undo_history.h"
#include "editor/editor_view_state.h"
#include "editor/export/export_controller.h"
#include "editor/import/dropped_media_files.h"
#include "editor/keyboard/keyboard_controller.h"
#include "editor/import/media_library_import.h"
#include "editor/layer_deletion.h"
#include "editor/media_gallery/media_gallery_model.h"
#include "editor/media_probe_prefetch.h"
#include "editor/bindings/inspector_bindings_controller.h"
#include "editor/captions/captions_controller.h"
#include "editor/clipboard/clipboard_controller.h"
#include "editor/layout/layout_presets_controller.h"
#include "editor/code/code_mode_controller.h"
#include "editor/editor_pane_bindings.h"
#include "editor/canvas/canvas_controller.h"
#include "editor/preview/preview_controller.h"
#include "editor/project_document_controller.h"
#include "editor/project_snapshot.h"
#include "editor/versions/versions_controller.h"
#include "editor/versions/project_version_history.h"
#include "editor/screen_track_commit.h"
#include "editor/segment_editor_state.h"
#include "editor/timeline/timeline_editing_context.h"
#include "editor/timeline/timeline_controller.h"
#include "editor/timeline/timeline_lane_controls.h"
#include "editor/recording/lane_recording_controller.h"
#include "editor/timeline/timeline_view_rows.h"
#include "editor/timeline/timeline_trims.h"
#include "editor/timeline/timeline_waveforms.h"
#include "editor/timeline/timeline_zoom_cues.h"
#include "capture/audio_only_capture_service.h"
#include "export/export_error_description.h"
#include "export/export_estimates.h"
#include "export/export_progress_update.h"
#include "platform/permission_types.h"
#include "platform/power_inhibitor.h"
#include "render/backgrounds/background_pictures.h"
#include "render/text/frame_annotations.h"
#include "project/editor_session.h"
#include "render/caption_style_presets.h"
#include "render/compositor/frame_renderer.h"

#include <QObject>
#include <QSet>
#include <QThreadPool>

#include <functional>
#include <map>
#include <memory>
#include <set>

class QMimeData;
class QSettings;

namespace frambolt {

class MediaGalleryOptimization;

// Main thread only.
class FramboltEditorView : public QObject, public EditorCommitPort {
    Q_OBJECT
public:
    struct Options {
        EditorStateTracker::Clock clock; // undo coalescing; unset: a monotonic clock
        ProjectDocumentController::ProjectsDirectoryProvider projectsDirectory; // unset: default
        LinkedAudioMedia media; // the files timeline commits look at
        PreviewPlaybackOptions playback;
        // The application's microphone and camera choices; unset: none included.
        std::function<EditorCaptureSourceChoice()> captureSources;
        ProjectVersionHistory::Clock versionClock; // version history; unset: the current time
        // How long an import runs before the top bar counts its files; unset: half a second
        // (tests shorten it).
        std::optional<std::chrono::milliseconds> mediaImportProgressDelay;
    };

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
    // The inspector's rows and the camera clip style.
    InspectorBindingsController& inspectorBindings() { return *m_inspectorBindings; }
    // The general pane's layout presets.
    LayoutPresetsController& layoutPresets() { return *m_layoutPresets; }
    // Recording the microphone or camera straight into a timeline lane.
    LaneRecordingController& recording() { return *m_recording; }
    const EditorAnnotationList& annotationList() const { return m_annotations; }
    ProjectPublishForm& publishForm() override { return m_publishForm; }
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
    void saveThroughSaveChain() override { runSaveChain(); }
    EditorViewState& workingState() override { return m_state; }
    TimelineEditingContext& timelineContext() override { return *m_context; }
    void timelineEditDidChange() override;
    void showToast(const QString& message, double seconds) override;
    void announceStateChanged() override { emit stateChanged(); }

    void undo();
    void redo();
    bool canUndo() const { return !m_history.undoEntries().empty(); }
    bool canRedo() const { return !m_history.redoEntries().empty(); }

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

signals:
    // After every command that changed the state.
    void stateChanged();

public:
    // --- change scopes, observers and the workspace ---

    // Commands run inside a scope; when the outermost one ends the change observers react to
    // what changed and the grouped signals go out. Later commands open one too.
    using ChangeScope = EditorChangeScope;
    void beginChange() override { ++m_scopeDepth; }
    void endChange() override;

    EditorObserverHooks& observerHooks() override { return m_observerHooks; }
    const EditorChangeObservers& changeObservers() const { return *m_observers; }
    const EditorWorkspaceState& workspace() const { return m_workspace; }
    EditorPerformanceMonitor& performanceMonitor() { return m_performanceMonitor; }

    void togglePanel(EditorSidePanel panel);
    bool isPanelOpen(EditorSidePanel panel) const;
    void setMediaGalleryDrawerShown(bool shown);
    // A drag with files the library takes hovers the drawer (its highlight).
    void setMediaGalleryDropTargeted(bool targeted);
    void setCodeModeWindowPresented(bool presented);
    // The media library's preview over the workspace (the item itself is the gallery's).
    void setMediaGalleryPreviewShown(bool shown);
    void dismissMediaGalleryPreview() { setMediaGalleryPreviewShown(false); }
    void setHover(HoverArea area, const QString& controlID, bool entered);
    void setActiveTool(EditorTool tool);
    void toggleLeftSidebarExpanded();
    void toggleLeftSidebarLayersMenu();
    void setAnnotationLineWidth(double width);
    void setRightSidebarWidth(double width);
    // The sidebar's resize drag: its start remembers the width, each step sets the width
    // from the drag's horizontal travel since the start (rightSidebarResizedWidth).
    void setResizingRightSidebar(bool resizing);
    void resizeRightSidebar(double translationX);
    void setTimelineBarHeight(double height);
    void setResizingTimelineBar(bool resizing);
    void setShowExportOptions(bool shown);
    // A change of the stored editor settings (preview quality and effects, export target).
    void changeStoredSettings(const std::function<void(EditorSettings&)>& change);
    void setEditorWindowNumber(std::optional<int> number);
    // Escape: ends title editing, else closes the media preview, else deselects everything.
    void handleEscape();
    // A layers-menu item: selects the segment, moves the playhead to it and scrolls the
    // timeline to it.
    void selectLayer(const QUuid& screenClipID);

    // --- start-up and canvas ratio ---

    struct StartupOptions {
        // The application's ratio preset, used when the session has none.
        AspectRatioPreset modelRatioPreset = AspectRatioPreset::ratio16x9;
        // Steps of start-up owned by other components, by their number (1 … 25); a step
        // without a hook is skipped. Called in order with the built-in steps.
        std::map<int, std::function<void()>> hooks;
        // Called with each step number as it runs.
        std::function<void(int)> stepRan;
    };
    // The start-up sequence of a newly shown editor, ending with the observers attached.
    void startEditorOnAppear(const StartupOptions& options);
    bool hasStarted() const { return m_hasStarted; }
    // Rewrites every segment's look for the new ratio: one whole-timeline undo step, one
    // save. Choosing the ratio in force does nothing.
    void applyCanvasRatioChange(EditorCanvasRatio ratio);
    // The closing sequence's save: title editing ended, the project written through the save
    // chain and waited for. False when the project could not be saved.
    bool saveOnClose();
    // Saves the project to another file, which becomes its file. False when not written.
    bool saveProjectElsewhere(const QUrl& url);

    // Window-level actions owned by other components, run by the window's handlers.
    struct WindowActionHooks {
        std::function<void()> saveProjectToVersionHistoryFromMenu;
        std::function<void()> duplicateProjectFromMenu;
        std::function<void()> removeFocusedItem;
        // The paste key's fallback when the clipboard holds no layer: media files, pictures.
        std::function<bool()> pasteScreenMediaFromClipboard;
        std::function<void(const EditorSession&)> appendCapturedSessionToTimeline;
        std::function<void()> handleExportWillSleep;
        std::function<void()> handleExportDidWake;
        // The closing sequence's teardown (players, monitors, prepared recorders).
        std::function<void()> tearDown;
    };
    WindowActionHooks& windowActionHooks() { return m_windowActionHooks; }

    // --- the live preview silenced while an export runs ---
    void suspendEditorPreviewForExportIsolation();
    void restoreEditorPreviewAfterExportIsolation();

public:
signals:
    void timelineChanged();
    void selectionChanged();
    void playheadChanged();
    void lookChanged();
    void panelsChanged();
    void hoverChanged();

public:
    // --- code-mode focus and pane bindings ---

    enum class CodeModeField { editor, searchField, replaceField };
    void setCodeModeFieldFocused(CodeModeField field, bool focused);

    // The media library preview's position slider and the screen inspector's tab control.
    EditorBinding<double> mediaGalleryPreviewScrubberBinding();
    EditorBinding<ScreenLayerInspectorTab> selectedScreenInspectorTabBinding();
    const MediaGalleryPreviewTransportState& mediaGalleryPreviewTransport() const
    {
        return m_mediaGalleryPreviewTransport;
    }
    // The length of the item the preview shows (seconds); unset: nothing loaded, 0.
    void setMediaGalleryPreviewResolvedDuration(std::function<double()> duration);

private:
    MediaGalleryPreviewTransportState m_mediaGalleryPreviewTransport;
    std::function<double()> m_mediaGalleryPreviewResolvedDuration;

public:
    // --- key and click monitors ---

    // One of the editor's own text inputs holds the keyboard (the title, an annotation's text
    // or HTML code, the code-mode editor and its search fields): keys but Escape are theirs.
    bool isEditorTextInputFocused() const;
    // A text input of the right sidebar (the publish form, the assistant's composer) holds
    // the keyboard.
    bool isSidebarTextInputFocused() const;
    // A click outside the sidebar's text inputs ends their focus.
    void clearSidebarTextInputFocus();

    // --- project menu commands ---

    // Escape in the title field: the stored title comes back, nothing is saved.
    void cancelProjectTitleEditing();
    // Dismissing the editor's alert.
    void clearExportMessage();
    // The closing sequence's release of the preview: clock, players, loaded media.
    void tearDownPlayers();

public:
    // --- media library optimisation modal ---

    // The modal over the workspace (the item itself is the gallery's).
    void setMediaGalleryOptimizationShown(bool shown);
    // Closes the modal, unless its optimisation runs.
    void dismissMediaGalleryOptimization();
    void setOptimizingMedia(bool optimizing);

private:
    void createChangeObservers();
    void flushChanges();
    void applyDefaultExportSettingsIfNeeded();
    void initializeScreenTrackIfNeeded();
    void applyStartupCanvasRatio(AspectRatioPreset modelPreset);
    void runStartupSteps(const StartupOptions& options);

    EditorWorkspaceState m_workspace;
    EditorObserverHooks m_observerHooks;
    WindowActionHooks m_windowActionHooks;
    std::function<EditorCaptureSourceChoice()> m_captureSources;
    std::unique_ptr<EditorChangeObservers> m_observers;
    EditorPerformanceMonitor m_performanceMonitor;
    int m_scopeDepth = 0;
    bool m_isFlushing = false;
    bool m_hasStarted = false;

    // The change pipeline of the look: write-back onto the segment, undo step, save.
    void editorStateDidChange();
    void runSaveChain();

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
    std::unique_ptr<VersionsController> m_versions;
    std::unique_ptr<CodeModeController> m_codeMode;
    std::unique_ptr<ExportController> m_export;
    std::unique_ptr<CaptionsController> m_captions;
    std::unique_ptr<InspectorBindingsController> m_inspectorBindings;
    std::unique_ptr<LayoutPresetsController> m_layoutPresets;
    std::unique_ptr<LaneRecordingController> m_recording;
    MediaProbePrefetcher m_mediaPrefetch;
    std::unique_ptr<CanvasController> m_canvas;
    std::unique_ptr<TimelineController> m_timeline;
    std::unique_ptr<ClipboardController> m_clipboard;
    std::unique_ptr<KeyboardController> m_keyboard;
    std::unique_ptr<PreviewController> m_preview; // stops its players before the rest goes

    // --- media import ---
public:
    // The shared media library's drawer: its listing, filter, page, status and favourites.
    using MediaGalleryState = frambolt::MediaGalleryState;
    const MediaGalleryState& mediaGallery() const;
    MediaGalleryModel& mediaGalleryModel();
    void setMediaGalleryFavorite(const QString& itemID, bool favorite);
    // Where import diagnostics go ("Editor: " lines); unset: the Qt log.
    void setMediaImportLog(std::function<void(const QString& line)> log);
    // The library created and tidied: files found in another kind's folder moved into their
    // own, favourites and this project's references following them (one save). Its root and
    // the moves (old path → new URL); none when it cannot be prepared.
    struct PreparedMediaLibrary {
        QUrl directory;
        std::map<QString, QUrl> relocations;
    };
    std::optional<PreparedMediaLibrary> prepareSharedMediaLibrary();
    // Copies supported files into the library, waiting for the copies (tests, short lists).
    MediaGalleryImportResult importMediaIntoSharedLibrary(const std::vector<QUrl>& urls);
    // The same on this window's import worker; the completion runs on the main thread.
    void importMediaIntoSharedLibraryInBackground(
        const std::vector<QUrl>& urls,
        std::function<void(const MediaGalleryImportResult&)> completion);
    // The gallery's "Add Files" and its drops: imports and sets the gallery's status line;
    // `temporaryFiles` (written for a drop) are removed once the import has read them.
    void importMediaGalleryAssets(const std::vector<QUrl>& urls,
                                  std::vector<QUrl> temporaryFiles = {});
    // The editor window's drop: false when it offers nothing the editor takes.
    bool handleEditorDrop(const QMimeData& data);
    // Dropped files: media copied into the library and appended (screen media as segments,
    // sounds as audio clips), traces matched to their clips, temporary files removed after.
    void importDroppedEditorFiles(ResolvedDroppedFiles files);
    // The paste command's media: clipboard files, else its picture, else its movie. True when
    // there was media to import.
    bool pasteScreenMediaFromClipboard(const QMimeData& clipboard);
    // Appends as one undo step and one save; nothing at all when nothing is added.
    void appendScreenMedia(const std::vector<QUrl>& urls);
    void appendStandaloneAudioClips(const std::vector<QUrl>& urls);
    void appendCapturedSessionToTimeline(const EditorSession& session);
    // Zoom keyframes from a trace for a screen clip; the number written, else why not.
    std::expected<int, QString> applyMouseTraceImport(const QUrl& traceURL, const QUuid& clipID,
                                                      bool shouldPushUndoSnapshot,
                                                      bool shouldAutosave, bool announceResult);
    // The clip's own trace (or the given one) when it has no zoom keyframes yet.
    bool importMatchingMouseTraceIfAvailable(const TimelineClip& clip,
                                             const std::optional<QUrl>& preferredTraceURL);
    void importDroppedMouseTraceJSONs(const std::vector<QUrl>& urls);
    // The stage's drop: the first dropped picture or movie becomes the source of the segment
    // on screen (else the selected one). False when the drop offers no media or there is no
    // segment.
    bool handlePreviewScreenReplacementDrop(const QMimeData& data);
    // A new source for a segment, in place: a long enough movie keeps the in-point and length,
    // a shorter one shortens the segment, a picture starts at 0 with the length kept. One
    // undo step, one save.
    void replaceScreenClipSource(const QUuid& targetClipID, const QUrl& url);
    // The background preview's drop: the first dropped picture or movie becomes the
    // background. The image and video pickers take only their own kind (`expected`); a drop
    // with none of it imports nothing. Each applied drop is one undo step and one save.
    bool handleBackgroundPreviewDrop(const QMimeData& data);
    bool handleBackgroundPickerDrop(const QMimeData& data, EditorMediaType expected);
    void applyDroppedBackgroundMedia(const std::vector<QUrl>& urls,
                                     std::optional<EditorMediaType> expected);
    // The rendered pictures take the decoded ones.
    void refreshBackgroundImageCaches();
    // The fill preview's drop: the selected rectangle is filled with the first dropped
    // picture (image style) or movie (video style); other layers stay as they are.
    bool handleAnnotationRectFillMediaDrop(const QMimeData& data,
                                           AnnotationRectFillStyle targetStyle);
    void applyDroppedAnnotationRectFillMedia(const std::vector<QUrl>& urls,
                                             AnnotationRectFillStyle targetStyle);
    // The gallery's optimisation of one library file: its sheet's state and the run.
    MediaGalleryOptimization& mediaGalleryOptimization();
    // The running import's "Importing 37 of 200 files…", else empty.
    QString mediaImportProgressText() const;
    // Blocks until this window's imports have finished and been applied.
    void waitForMediaImports();

signals:
    // The gallery's listing is out of date.
    void mediaGalleryReloadRequested();

private:
    void logMediaImport(const QString& line);
    // Every open editor follows the library's moves, whichever editor tidied it.
    void registerForMediaLibraryRelocations();
    void applyMediaLibraryRelocationsToCurrentEditor(const std::map<QString, QUrl>& relocations);
    // The timeline with the trace's zoom on an appended clip (no undo, no save).
    bool applyMatchingMouseTraceToWorkingCopy(TimelineProject& timeline, const QUuid& clipID,
                                              const std::optional<QUrl>& preferredTraceURL);
    void showMediaImportFailures(const MediaGalleryImportResult& result);
    void appendImportedMedia(const std::vector<QUrl>& libraryURLs);
    // Made on first use; before the import queue, whose completions report to it.
    std::unique_ptr<MediaGalleryModel> m_mediaGalleryModel;
    std::function<void(const QString&)> m_mediaImportLog;
    // Shared: its type stays incomplete here; made on first use.
    std::shared_ptr<MediaGalleryOptimization> m_mediaGalleryOptimization;
    std::chrono::milliseconds m_mediaImportProgressDelay = MediaImportQueue::kProgressDelay;
    // Last: its worker stops and is waited for before anything it reports to goes.
    std::unique_ptr<MediaImportQueue> m_mediaImportQueue;
};

} // namespace frambolt
