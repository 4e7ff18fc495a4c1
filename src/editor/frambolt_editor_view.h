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
#include "editor/editor_change_observers.h"
#include "editor/editor_layer_clipboard.h"
#include "editor/editor_layer_clipboard_payload.h"
#include "editor/editor_performance_monitor.h"
#include "editor/editor_workspace_state.h"
#include "editor/editor_look_edit.h"
#include "editor/editor_settings.h"
#include "editor/editor_state_tracker.h"
#include "editor/editor_undo_history.h"
#include "editor/editor_view_state.h"
#include "editor/export_share_history.h"
#include "editor/layer_deletion.h"
#include "editor/media_probe_prefetch.h"
#include "editor/caption_style_propagation.h"
#include "editor/code_mode_text_store.h"
#include "editor/editor_pane_bindings.h"
#include "editor/preview_canvas_geometry.h"
#include "editor/preview_playback.h"
#include "editor/project_document_controller.h"
#include "editor/project_snapshot.h"
#include "editor/project_version_history.h"
#include "editor/screen_track_commit.h"
#include "editor/segment_editor_state.h"
#include "editor/timeline_editing_context.h"
#include "editor/timeline_lane_controls.h"
#include "editor/timeline_view_rows.h"
#include "editor/timeline_trims.h"
#include "export/export_estimates.h"
#include "project/editor_session.h"
#include "render/caption_style_presets.h"
#include "render/compositor/frame_renderer.h"

#include <QObject>
#include <QThreadPool>

#include <functional>
#include <map>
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
        PreviewPlaybackOptions playback;
        // The application's microphone and camera choices; unset: none included.
        std::function<EditorCaptureSourceChoice()> captureSources;
        ProjectVersionHistory::Clock versionClock; // version history; unset: the current time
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

    // --- preview playback ---
    PreviewPlayback& playback() { return *m_playback; }
    // Space and the play control: starts or pauses the live preview.
    void togglePlayback();
    // The playhead drag on the timeline ruler: playback pauses while it lasts and resumes
    // afterwards when it ran before.
    void beginTimelineScrub();
    void scrubTimeline(double time);
    void endTimelineScrub();
    // Records the live stage's geometry (points): ignored while the stage is 1 point or less;
    // the stage size only when it moved more than 0.5 point.
    void updateLivePreviewGeometry(QSizeF stageSize, QRectF mediaRect, QSizeF canvasBoundsSize);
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

    // --- layer clipboard -------------------------------------------------------------------

    // Copies (and with `cut` then deletes) a layer; true when the clipboard took the document.
    // A cut whose deletion is refused keeps the layer and still reports the copy.
    bool copySelectedZoomKeyframeToPasteboard(bool cut);
    bool copyScreenClipToPasteboard(const QUuid& clipID, bool cut);
    bool copyCameraClipToPasteboard(const TimelineClip& clip, bool cut);
    bool copyAudioClipToPasteboard(const QUuid& clipID, bool cut);
    bool copyAnnotationToPasteboard(const TimelineOwnedAnnotation& item, bool cut);
    // The copy and cut commands: the selected zoom keyframe, else screen clip, camera clip,
    // audio clip or annotation.
    bool copyFocusedLayerToPasteboard(bool cut);
    // The paste command: the layer on the clipboard, else `pasteMedia` when given. When
    // nothing was pasted and the clipboard held a layer that could not be read, a toast says
    // why. True when something was pasted.
    bool pasteFocusedLayerFromPasteboard(const std::function<bool()>& pasteMedia = {});
    // The pastes by kind; each is one undo step and one save, false when nothing changed.
    bool pasteScreenLayer(const EditorLayerPasteboardPayload& payload);
    bool pasteCameraLayer(const EditorLayerPasteboardPayload& payload);
    bool pasteAudioLayer(const EditorLayerPasteboardPayload& payload);
    bool pasteAnnotationLayer(const EditorLayerPasteboardPayload& payload);
    bool pasteZoomKeyframe(const EditorLayerPasteboardPayload& payload);
    // The clipboard used (unset: the system clipboard) and the toast of refused pastes.
    void setLayerClipboard(std::shared_ptr<LayerClipboard> clipboard);
    void setLayerClipboardToast(std::function<void(const QString& message, double seconds)> toast);

    // --- timeline view ---------------------------------------------------------------------

    // The timeline's length in seconds (at least 0.1).
    double timelineDuration() const;
    // The rows of the timeline bar; with a window only the annotation items inside it.
    std::vector<EditorTimelineTrackRow>
    timelineRows(const std::optional<TimelineClipRenderWindow>& annotationRenderWindow = {}) const;
    TimelineRowCountSummary timelineRowCountSummary() const;
    // The selection, hover and drags the timeline's items follow.
    TimelineItemInteraction timelineItemInteraction() const;
    TimelineLaneControls timelineLaneControls(const EditorTimelineTrackRow& row) const;
    // The stored zoom as it is used, and the track width it gives the measured viewport.
    double timelineEffectiveZoomPercent() const;
    double zoomedTimelineTrackWidth() const;
    // A new zoom, with the scroll position centred on the playhead.
    void setTimelineZoomPercent(double zoomPercent);
    // The shared horizontal scroll offset; changes of 0.5 pt or less are ignored.
    void setTimelineHorizontalScrollOffset(double offset);
    // A newly measured track viewport width (more than 0.5 pt away): the offset is re-clamped.
    void updateTimelineTrackViewportWidth(double width);
    // The timeline item under the pointer (none when it left), by item ID.
    void setHoveredTimelineClip(const std::optional<QString>& itemID);
    // The hovered row label (none when the pointer left it); ignored during a bar resize.
    void setHoveredTimelineRowLabel(const std::optional<QString>& rowID);
    const std::optional<QString>& hoveredTimelineRowLabelID() const
    {
        return m_hoveredTimelineRowLabelID;
    }

    // Lane toggles: each hides, shows, mutes or unmutes every item of a row as one undo step;
    // a row with nothing in it is left alone. Muting the camera row mutes the audio that
    // belongs to its clips too.
    void toggleMuteAllScreenTimelineLayers();
    void toggleMuteAllCameraTimelineLayers();
    void toggleMuteAllStandaloneAudioTimelineLayers();
    void toggleHideAllScreenTimelineLayers();
    void toggleHideAllCameraTimelineLayers();
    void toggleHideAllStandaloneAudioTimelineLayers();
    void toggleHideAllTextTimelineLayers();
    void toggleHideAllShapeTimelineLayers();

signals:
    // After every command that changed the state.
    void stateChanged();

public:
    // --- change scopes, observers and the workspace ---

    // Commands run inside a scope; when the outermost one ends the change observers react to
    // what changed and the grouped signals go out. Later commands open one too.
    class ChangeScope {
    public:
        explicit ChangeScope(FramboltEditorView& editor);
        ~ChangeScope();
        ChangeScope(const ChangeScope&) = delete;
        ChangeScope& operator=(const ChangeScope&) = delete;

    private:
        FramboltEditorView& m_editor;
    };

    EditorObserverHooks& observerHooks() { return m_observerHooks; }
    const EditorChangeObservers& changeObservers() const { return *m_observers; }
    const EditorWorkspaceState& workspace() const { return m_workspace; }
    EditorPerformanceMonitor& performanceMonitor() { return m_performanceMonitor; }

    void togglePanel(EditorSidePanel panel);
    bool isPanelOpen(EditorSidePanel panel) const;
    void setMediaGalleryDrawerShown(bool shown);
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
    void setTimelineBarHeight(double height);
    void setResizingTimelineBar(bool resizing);
    void setShowExportOptions(bool shown);
    // While a snapshot is set, the export progress screen replaces the workspace.
    void setExportProgressSnapshot(std::optional<EditorExportProgressSnapshot> snapshot);
    // A change of the stored editor settings (preview quality and effects, export target).
    void changeStoredSettings(const std::function<void(EditorSettings&)>& change);
    void setEditorWindowNumber(std::optional<int> number);
    // Escape: ends title editing, else closes the media preview, else deselects everything.
    void handleEscape();
    // A layers-menu item: selects the segment, moves the playhead to it and scrolls the
    // timeline to it.
    void selectLayer(const QUuid& screenClipID);
    void scrollTimelineToScreenClip(const QUuid& id);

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
        std::function<void(const EditorSession&)> appendCapturedSessionToTimeline;
        std::function<void()> handleExportWillSleep;
        std::function<void()> handleExportDidWake;
        // The closing sequence's teardown (players, monitors, prepared recorders).
        std::function<void()> tearDown;
    };
    WindowActionHooks& windowActionHooks() { return m_windowActionHooks; }

    // --- export options, progress and share links ---

    // The stored export options with the project's canvas ratio and timeline length: what an
    // export started now would make, and what the panel estimates.
    PendingExport pendingExport() const;
    // Where exports go now: the stored folder, else the Desktop.
    QUrl currentExportDirectoryURL() const;
    // Stores a chosen folder (standardized); a URL without a local path changes nothing.
    void setExportDirectory(const QUrl& folder);
    // The first progress snapshot of an export writing `outputURL`.
    EditorExportProgressSnapshot makeExportProgressSnapshot(const QUrl& outputURL,
                                                            bool audioOnly) const;
    // The panel's two starting buttons: the panel closes, then the export job's hook runs.
    // Nothing happens while an export runs.
    void startExport(bool audioOnly);
    // Set and cleared by the export job around its run.
    void setIsExporting(bool exporting);
    // The progress screen's entrance: false holds its sections hidden, true lets them enter.
    void setExportProgressOverlayElementsVisible(bool visible);
    struct ExportHooks {
        std::function<void(bool audioOnly)> startExport; // the export job
    };
    ExportHooks& exportHooks() { return m_exportHooks; }
    // The share upload's status beside the project's share history (publishForm()).
    const FramboltShareStatus& framboltShareStatus() const { return m_framboltShareStatus; }
    void setFramboltShareStatus(FramboltShareStatus status);
    // A row of the share card: the panel closes and the link opens in the browser. Links that
    // are not http or https are never opened, and then nothing happens at all.
    void openFramboltShareLink(const QUrl& url);

private:
    ExportHooks m_exportHooks;
    FramboltShareStatus m_framboltShareStatus;

public:
    // --- annotation canvas ---
    // Stage points (origin at the stage's top left); `mediaRect` is the unzoomed media window.

    // The annotations drawn at the playhead (visible, not faded out), in drawing order.
    std::vector<EditorAnnotation> previewRenderedAnnotationsAtPlaybackTime() const;
    // The geometry drawn now: the selected annotation moved by the running drag.
    AnnotationGeometry displayedGeometry(const EditorAnnotation& annotation) const;
    std::optional<QRectF> previewAnnotationBounds(const EditorAnnotation& annotation,
                                                  const std::optional<AnnotationGeometry>& geometry,
                                                  const QRectF& mediaRect,
                                                  const QSizeF& stageSize) const;
    // The camera tile, the screen clip and the drawn annotations at the playhead.
    PreviewHitInputs previewHitInputs(const QSizeF& stageSize, const QRectF& mediaRect) const;
    std::optional<PreviewLayerSelectionTarget>
    previewLayerSelectionTarget(QPointF point, const QSizeF& stageSize, const QRectF& mediaRect,
                                const std::optional<QUuid>& hitAnnotationID) const;
    // The pointer over the stage (none: it left): both hover values follow it with the select
    // tool while nothing plays; otherwise both are cleared.
    void handlePreviewHover(std::optional<QPointF> point, const QSizeF& stageSize,
                            const QRectF& mediaRect);
    // One press/move/release gesture on the stage; a press alone is a gesture of length 0.
    void handleCanvasGestureChanged(QPointF start, QPointF location, const QRectF& mediaRect,
                                    const QSizeF& stageSize);
    void handleCanvasGestureEnded(QPointF start, QPointF location, const QRectF& mediaRect,
                                  const QSizeF& stageSize);
    // Where a new annotation goes on the timeline: at the playhead inside the clip under it,
    // at most 2 s, at least 0.05 s before the clip's end.
    AnnotationResolvedTiming defaultInsertedAnnotationTiming() const;
    // A new plain text centred at a normalised point, in the default caption style.
    EditorAnnotation defaultTextAnnotation(QPointF point, const QString& text) const;
    // The live annotations as the stage draws them (drag applied) with their segment.
    std::optional<LiveFrameAnnotations> liveFrameAnnotations() const;

    // --- caption styles ---
    // Restyles every caption of a source in every segment and its source clip's caption
    // fields: one undo step, one save.
    void applyCaptionStyle(const CaptionStyleSettings& style, const QUuid& sourceClipID);
    // A preset on the annotation the inspector shows: all captions of its source, or the one
    // plain text annotation. `fontFamilies` are the installed and shipped families.
    void applyCaptionStylePreset(CaptionStylePreset preset, const QUuid& annotationID,
                                 const QStringList& fontFamilies);
    // How many layers "Apply to all layers" reaches, the annotation itself included.
    int annotationStyleApplicationTargetCount(const EditorAnnotation& annotation) const;
    // Copies the selected annotation's style onto its siblings: the same tool in the segment
    // on screen, or every caption of every segment for a caption.
    void applySelectedAnnotationStyleToAllLayers();
    // "Reset all": the selected annotation back to the defaults of its kind, its animation
    // unset; a caption's style reaches the other captions of its source in the segment.
    void resetSelectedAnnotationToDefaults();

public:
    // --- version history ---

    ProjectVersionHistory& versionHistory() { return *m_versionHistory; }
    // The panel's "Save version": a forced version, refused with a message during a review.
    void saveProjectVersionFromPanel();
    // The check the autosave timer runs every 60 s.
    void runVersionAutosaveCheck();
    void refreshProjectVersionEntries();
    // Shows a saved version for review. The state being left is first written to the project
    // file and stored in the history; when either fails nothing is loaded.
    void loadProjectVersionForReview(const ProjectVersionEntry& entry);
    // Makes the version under review (with its review edits) the project file's content.
    void restoreLoadedProjectVersion();
    // Leaves a review: the state from before it comes back, the file untouched.
    void discardProjectVersionPreviewIfNeeded(const std::optional<QString>& statusMessage);
    // The footer's "Current".
    void returnToCurrentProject();
    void selectProjectVersionAspectRatioGroup(const QString& groupID);
    // The header's "Reveal": the versions folder, created when missing, in the file manager.
    void openProjectVersionsInFileManager();

    // Replaces the whole editor content with a project that did not come from this editor.
    // With `persistAfterApply` (code mode, assistant) the replaced state is stored as a
    // version first, and nothing is applied when that fails; the new content is saved.
    std::expected<void, QString> applyLoadedProjectSnapshot(const ZelProjectFile& project,
                                                            bool persistAfterApply);
    // Writes a given project to the project file and records it.
    std::expected<void, QString> persistLoadedProjectSnapshot(const ZelProjectFile& project);

    // Starts making the picture of a listed version off the GUI thread, once: none while one
    // is made or cached, none without a preview source. The picture lands in the state's
    // cache when its version is still listed; `stateChanged` follows.
    void ensureProjectVersionPreviewLoaded(const ProjectVersionEntry& entry);
    // Blocks until every picture being made has been handed back (tests, benchmarks).
    void waitForVersionPreviews();

    // Texts of the panel that read the editor's own content.
    QString currentVersionStatusText() const;
    QString currentVersionMetadataText() const;
    int currentVersionAnnotationCount() const;

private:
    void createVersionHistory(ProjectVersionHistory::Clock clock);
    // The state being left is in the file and the history; else why not.
    std::expected<void, QString> storeCurrentStateInVersionHistory();
    void setVersionsStatus(std::optional<QString> message, bool isError);

    std::unique_ptr<ProjectVersionHistory> m_versionHistory;
    std::optional<ZelProjectFile> m_projectVersionPreviewBaselineSnapshot;
    // Version pictures are made here; destroyed (waiting for its work) before the editor.
    std::unique_ptr<QThreadPool> m_versionPreviewPool;

public:
signals:
    void timelineChanged();
    void selectionChanged();
    void playheadChanged();
    void lookChanged();
    void panelsChanged();
    void hoverChanged();

public:
    // --- code mode and pane bindings ---

    // The project-JSON window's text. Its editor writes every keystroke here and tells nobody;
    // nothing reaches the project before Apply.
    CodeModeTextStore& codeModeEditorStore() { return m_codeModeEditorStore; }
    // Replaces the code-mode text from outside its editor and moves the revision on, so the
    // editor reloads it.
    void setCodeModeDraft(const QString& text);
    // Reload: the project as its file would hold it, "Loaded" (or why not).
    void refreshCodeModeDraftFromProject();
    void setCodeModeSearchQuery(const QString& query);
    void setCodeModeReplaceText(const QString& text);
    enum class CodeModeField { editor, searchField, replaceField };
    void setCodeModeFieldFocused(CodeModeField field, bool focused);
    // Replace and All: literal, case-sensitive, always from the start of the text.
    void replaceNextInCodeMode();
    void replaceAllInCodeMode();
    // The decoded project when the text is a valid project of this editor's source and media
    // type, else none; with `updateStatus` the status says which.
    std::optional<ZelProjectFile> validateCodeModeDraft(bool updateStatus);
    // Rewrites a valid text in the project file's form; an invalid one is left as it is.
    void formatCodeModeDraft();
    // Validates and applies the text: the replaced project is kept as a version first and the
    // applied one is saved. Nothing changes when either step fails.
    void applyCodeModeDraft();
    // The save after publish and assistant changes: the code-mode text follows the project
    // while its window is closed.
    void persistProjectPublishState();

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
    void createCodeMode();
    void setCodeModeStatus(std::optional<QString> message, bool isError);
    // The current project encoded as its file would hold it.
    std::expected<QString, QString> encodedCurrentProjectText();
    // The text follows the project (code-mode refresh after loads and publish saves).
    void refreshCodeModeDraftSilently();

    CodeModeTextStore m_codeModeEditorStore;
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
    // annotation canvas
    TextBoxMeasurer canvasTextBoxMeasurer() const;
    double currentTimelineDuration() const;
    void pickOnCanvas(QPointF start, const QRectF& mediaRect, const QSizeF& stageSize);
    void moveSelectionOnCanvas(QPointF location, const QRectF& mediaRect, const QSizeF& stageSize);
    void appendDrawnAnnotation(EditorAnnotation annotation);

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
    void connectPlayback();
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
    std::unique_ptr<PreviewPlayback> m_playback; // last: stops its players first
    LayerDeletionHooks m_layerDeletionHooks;     // splitting, trimming and deleting layers
    // layer clipboard
    LayerClipboard& layerClipboard();
    bool writeLayerPasteboardPayload(const EditorLayerPasteboardPayload& payload);
    std::shared_ptr<LayerClipboard> m_layerClipboard;
    std::function<void(const QString&, double)> m_layerClipboardToast;

    // --- timeline view ---
    std::optional<QString> m_hoveredTimelineRowLabelID;
    void toggleScreenTimelineLayers(bool TimelineClip::*flag);
    void toggleStandaloneAudioTimelineLayers(bool TimelineClip::*flag);
    void toggleCameraTimelineLayers(bool TimelineClip::*flag);
    void toggleAnnotationTimelineLayers(bool text);
};

// The width of the timeline's track at a zoom (100 % fits the viewport).
double timelineZoomedTrackWidth(double viewportWidth, double zoomPercent);

} // namespace frambolt
