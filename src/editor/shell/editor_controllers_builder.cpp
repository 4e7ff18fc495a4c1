#include "editor/shell/editor_controllers_builder.h"
#include "editor/editor_change_follow.h"

#include "editor/assistant/assistant_conversation.h"
#include "editor/assistant/assistant_preview_frame.h"
#include "editor/audio/audio_cleanup_controller.h"
#include "editor/audio/clip_audio_controller.h"
#include "editor/bindings/inspector_bindings_controller.h"
#include "editor/canvas/canvas_controller.h"
#include "editor/captions/caption_generation_controller.h"
#include "editor/captions/captions_controller.h"
#include "editor/clipboard/clipboard_controller.h"
#include "editor/code/code_mode_controller.h"
#include "editor/shell/editor_controllers.h"
#include "editor/export/export_controller.h"
#include "editor/shell/frambolt_editor_view.h"
#include "editor/import/import_controller.h"
#include "editor/keyboard/keyboard_controller.h"
#include "editor/layout/layout_presets_controller.h"
#include "editor/look/background_look_controller.h"
#include "editor/media_gallery/media_preview_controller.h"
#include "editor/preview/frame_snapshot_publisher.h"
#include "editor/preview/preview_controller.h"
#include "editor/publish/cover/publish_cover_controller.h"
#include "editor/publish/project_publish_controller.h"
#include "editor/recording/lane_recording_controller.h"
#include "editor/screen/screen_layer_controller.h"
#include "editor/timeline/timeline_controller.h"
#include "editor/timeline/undo_redo_commands.h"
#include "editor/timing/layer_timing_controller.h"
#include "editor/versions/versions_controller.h"
#include "editor/workspace/workspace_controller.h"
#include "core/main_thread_check.h"

namespace frambolt {

namespace {

// Builds a controller into its registry slot and returns it. A step hands a controller on only
// as such a returned reference (or the links of an earlier step), never read back from the
// registry, so handing one before it is built does not compile.
template <class T, class... Args>
T& make(std::unique_ptr<T>& slot, Args&&... args)
{
    slot = std::make_unique<T>(std::forward<Args>(args)...);
    return *slot;
}

} // namespace

ProjectLinks
EditorControllersBuilder::buildProjectControllers(ProjectVersionHistory::Clock versionClock)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    FramboltEditorView* editor = &m_editor;
    EditorControllers* c = &m_controllers;
    EditorStateWriters& writers = m_editor.m_writers;
    VersionsController& versions =
        make(c->m_versions, m_editor, writers.versions(), std::move(versionClock));
    versions.showVersionsPanel = [c] {
        if (!c->workspace().isPanelOpen(EditorSidePanel::versions))
            c->workspace().togglePanel(EditorSidePanel::versions);
    };
    CodeModeController& codeMode = make(c->m_codeMode, m_editor, writers.codeMode(), versions);
    ExportController& exports =
        make(c->m_export, m_editor, writers.exportProgress(), codeMode,
             ExportController::PreviewIsolation{
                 [editor] { editor->suspendEditorPreviewForExportIsolation(); },
                 [editor] { editor->restoreEditorPreviewAfterExportIsolation(); }});
    exports.hideExportOptions = [c] { c->workspace().setShowExportOptions(false); };
    m_editor.windowActionHooks().handleExportWillSleep = [c] {
        c->exports().handleExportWillSleep();
    };
    m_editor.windowActionHooks().handleExportDidWake = [c] { c->exports().handleExportDidWake(); };
    return {codeMode, exports};
}

CaptionLinks EditorControllersBuilder::buildCaptionControllers()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    EditorControllers* c = &m_controllers;
    CaptionsController& captions = make(c->m_captions, m_editor);
    EditorStateWriters& writers = m_editor.m_writers;
    c->m_captionGeneration =
        std::make_unique<CaptionGenerationController>(m_editor, writers.captionTasks());
    m_editor.observerHooks().runNextQueuedCaptionGenerationRequestIfNeeded = [c] {
        c->captionGeneration().runNextQueuedCaptionGenerationRequestIfNeeded();
    };
    c->m_audioCleanup = std::make_unique<AudioCleanupController>(
        m_editor, writers.cleanupTasks(),
        AudioCleanupEditorLinks{
            [c] { c->captionGeneration().runNextQueuedCaptionGenerationRequestIfNeeded(); },
            [c](const QUrl& url) { c->timeline().waveforms().ensureTimelineWaveformLoaded(url); },
            [c](PreviewAITaskItem item) { c->captionGeneration().showTaskBadge(std::move(item)); },
            [c](const QString& id) { c->captionGeneration().removeTaskBadge(id); }});
    m_editor.observerHooks().runNextQueuedAudioCleanupRequestIfNeeded = [c] {
        c->audioCleanup().runNextQueuedAudioCleanupRequestIfNeeded();
    };
    return {captions};
}

InspectorLinks EditorControllersBuilder::buildInspectorControllers()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    EditorControllers& c = m_controllers;
    c.m_clipAudio = std::make_unique<ClipAudioController>(m_editor);
    EditorStateWriters& writers = m_editor.m_writers;
    InspectorBindingsController& bindings =
        make(c.m_inspectorBindings, m_editor,
             BindingCommits::Writers{writers.inspectorTabs(), writers.textColourPickers()});
    c.m_backgroundLook = std::make_unique<BackgroundLookController>(m_editor);
    const LayoutPresetsController& presets = make(c.m_layoutPresets, m_editor);
    c.m_screenLayer =
        std::make_unique<ScreenLayerController>(m_editor, writers.cursorPreview(), presets);
    return {bindings, bindings.cameraClipStyle(), bindings.animation()};
}

TimelineLinks EditorControllersBuilder::buildTimelineControllers(
    std::function<EditorCaptureSourceChoice()> captureSources)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    EditorControllers* c = &m_controllers;
    EditorStateWriters& writers = m_editor.m_writers;
    TimelineController& timeline =
        make(c->m_timeline, m_editor, writers.timelineViewport(), captureSources);
    c->m_undoRedo = std::make_unique<UndoRedoCommands>(m_editor);
    ClipboardController& clipboard = make(c->m_clipboard, m_editor, timeline.deletion());
    LaneRecordingController::Placement placement;
    placement.camera = [c](const QUrl& url, double duration, double startTime,
                           const std::optional<AudioOnlyRecordingArtifact>& micAudio,
                           double micAudioOffset) {
        return c->timeline().recordings().appendRecordedCameraClip(url, duration, startTime,
                                                                   micAudio, micAudioOffset);
    };
    placement.audio = [c](const QUrl& url, double duration, double startTime) {
        return c->timeline().recordings().appendRecordedStandaloneAudioClip(url, duration,
                                                                            startTime);
    };
    placement.toast = [c](const QString& message, double seconds) {
        c->timeline().recordings().showTimelineRecordingToast(message, seconds);
    };
    placement.loadWaveform = [c](const QUrl& url) {
        c->timeline().waveforms().ensureTimelineWaveformLoaded(url);
    };
    c->m_recording = std::make_unique<LaneRecordingController>(
        m_editor, writers.quickRecording(), std::move(captureSources), std::move(placement));
    return {timeline.view(),     timeline.edits(),     timeline.edits(), timeline.edits(),
            timeline.deletion(), timeline.waveforms(), clipboard};
}

StageLinks EditorControllersBuilder::buildStageControllers(const TimelineLinks& timeline,
                                                           PreviewPlaybackOptions playback)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    FramboltEditorView* editor = &m_editor;
    EditorControllers* c = &m_controllers;
    EditorStateWriters& writers = m_editor.m_writers;
    WorkspaceController& workspace =
        make(c->m_workspace, m_editor, writers.panels(), writers.chrome(), timeline.viewport);
    c->m_canvas = std::make_unique<CanvasController>(m_editor, writers.tools());
    workspace.setActiveToolSetter([c](EditorTool tool) { c->canvas().setActiveTool(tool); });
    c->m_preview = std::make_unique<PreviewController>(
        m_editor,
        PreviewController::Writers{writers.playback(), writers.loadedSources(),
                                   writers.livePreview()},
        std::move(playback));
    KeyboardController::Actions keys;
    keys.undo = [c] { c->undoRedo().undo(); };
    keys.redo = [c] { c->undoRedo().redo(); };
    keys.escape = [c] { c->workspace().handleEscape(); };
    keys.saveProject = [c] { c->versions().saveProject(); };
    keys.setActiveTool = [c](EditorTool tool) { c->workspace().setActiveTool(tool); };
    keys.togglePlayback = [c] { c->preview().togglePlayback(); };
    // The window's hooks are read when the key comes: they are set after construction.
    keys.removeFocusedItem = [editor, c] {
        const auto& remove = editor->windowActionHooks().removeFocusedItem;
        remove ? remove() : c->timeline().deletion().removeFocusedItem();
    };
    keys.pasteMedia = [editor] {
        const auto& paste = editor->windowActionHooks().pasteScreenMediaFromClipboard;
        return paste && paste();
    };
    c->m_keyboard = std::make_unique<KeyboardController>(
        m_editor, timeline.viewport, timeline.playheadEdits, timeline.clipboard, std::move(keys));
    // What every frame is drawn from follows the timeline and the look.
    followEditorChanges(*editor, EditorChange::timeline | EditorChange::look,
                        &c->preview().frameSnapshots(), &FrameSnapshotPublisher::invalidate);
    return {workspace, workspace};
}

void EditorControllersBuilder::buildLibraryControllers(
    const ProjectLinks& project, const CaptionLinks& captions, const InspectorLinks& inspector,
    const TimelineLinks& timeline, const StageLinks& stage,
    std::optional<std::chrono::milliseconds> importProgressDelay)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    EditorControllers* c = &m_controllers;
    ImportController::Hooks importHooks;
    importHooks.setMediaGalleryPreviewShown = [c](bool shown) {
        c->workspace().setMediaGalleryPreviewShown(shown);
    };
    importHooks.setMediaGalleryOptimizationShown = [c](bool shown) {
        c->workspace().setMediaGalleryOptimizationShown(shown);
    };
    importHooks.dismissMediaGalleryOptimization = [c] {
        c->workspace().dismissMediaGalleryOptimization();
    };
    importHooks.setOptimizingMedia = [c](bool optimizing) {
        c->workspace().setOptimizingMedia(optimizing);
    };
    importHooks.stopPlayback = [c] { c->preview().playback().stopPlayingHere(); };
    ImportController& imports = make(
        c->m_imports, m_editor, m_editor.m_writers.backgroundMedia(), timeline.viewport,
        std::move(importHooks), importProgressDelay.value_or(MediaImportQueue::kProgressDelay));
    MediaGalleryModel& gallery = imports.mediaGalleryModel();
    c->m_layerTiming = std::make_unique<LayerTimingController>(
        m_editor, m_editor.m_writers.wordTimingDraft(),
        LayerTimingLinks{timeline.drags, timeline.trims, timeline.removal, inspector.gestures,
                         inspector.cameraStyle, inspector.animation, captions.cameraLayout,
                         imports});
    c->m_inspectorBindings->animation().wordTimingFollowsTiming = [c](bool wordByWord) {
        c->layerTiming().followSelectedAnnotationTiming(wordByWord);
    };
    c->m_publish = std::make_unique<ProjectPublishController>(m_editor, project.publishState,
                                                              project.exports, timeline.viewport);
    c->m_publishCover =
        std::make_unique<PublishCoverController>(m_editor, project.publishState, imports, gallery);
    c->m_publish->ensureDefaultCover = [cover = c->m_publishCover.get()] {
        cover->ensureDefaultCover(false);
        cover->ensureDefaultCoverAttachments(false, false);
    };
    c->m_publish->refreshCoverAfterExport = [cover = c->m_publishCover.get()] {
        cover->refreshAfterExport();
    };
    QObject::connect(c->m_publishCover.get(), &PublishCoverController::statusReported,
                     c->m_publish.get(), &ProjectPublishController::showStatus);
    c->m_mediaGalleryPreview = std::make_unique<MediaGalleryPreviewController>(
        stage.gallerySheet, stage.galleryHooks, gallery, timeline.waveforms);
    stage.galleryHooks.setMediaGalleryPreviewFollower(
        [preview = c->m_mediaGalleryPreview.get()] { preview->followWorkspace(); });
}

void EditorControllersBuilder::buildAssistant()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    FramboltEditorView* editor = &m_editor;
    EditorControllers* c = &m_controllers;
    AssistantConversation::Options options;
    options.previewFrame = [editor, c](std::function<void(std::optional<QString>)> done) {
        drawAssistantPreviewFrame(c->preview().frameSnapshots().snapshot(),
                                  editor->state().playbackTime, nullptr, editor, std::move(done));
    };
    c->m_assistant = std::make_unique<AssistantConversation>(m_editor, std::move(options));
    c->m_assistant->restore(m_editor.session().restoredProjectChat);
    c->m_assistant->reviewProposal = [editor, c](const ProjectChatProposal& proposal) {
        const EditorChangeScope scope(*editor);
        c->workspace().setCodeModeWindowPresented(true);
        c->codeMode().loadProposal(proposal.projectJSON, proposal.isApplicable());
    };
}

} // namespace frambolt
