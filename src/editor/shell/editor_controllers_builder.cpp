/*
 * Constructs an editor's controllers in a chain of steps and stores them in the EditorControllers
 * registry, which owns them. The timeline, stage, project, caption and inspector steps return
 * bundles of references that later steps pass into constructors; the keyboard, library and
 * assistant steps take such bundles and return nothing. The references hold good only while the
 * registry keeps the controllers behind them. The steps also wire a few running links: timeline
 * and look changes invalidate the preview's frame snapshots, the window's sleep and wake reach the
 * export, and the cover's status reaches the publish panel.
 */
#include "editor/shell/editor_controllers_builder.h"
#include "editor/editor_change_follow.h"
#include "editor/editor_commit_port.h"
#include "editor/editor_read_port.h"
#include "editor/editor_state_writers.h"
#include "editor/model/workspace/editor_window_action_hooks.h"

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
    // The slot is filled after the constructor has returned, so anything the constructor calls
    // that looks in the registry still finds the slot empty. The object lives on the heap, so the
    // returned reference stays valid until the slot is reset or refilled.
    slot = std::make_unique<T>(std::forward<Args>(args)...);
    return *slot;
}

} // namespace

TimelineLinks EditorControllersBuilder::buildTimelineControllers(
    std::function<EditorCaptureSourceChoice()> captureSources)
{
    // The timeline comes first because the clipboard needs its deletion side and the recording
    // needs its recordings and waveforms.
    FRAMBOLT_ASSERT_MAIN_THREAD();
    EditorControllers& c = m_controllers;
    EditorStateWriters& writers = m_editor.writers;
    // The capture source callback is copied here, since lane recording below takes it as well.
    // Moving it at this point would leave the recording with an unspecified, possibly empty
    // function.
    TimelineController& timeline =
        make(c.m_timeline, m_editor.commit, writers.timelineViewport(), captureSources);
    UndoRedoCommands& history = make(c.m_undoRedo, m_editor.commit);
    ClipboardController& clipboard = make(c.m_clipboard, m_editor.commit, timeline.deletion());
    // Stored without `make` because no other controller is handed the recording. This is the last
    // use of the callback, so it can be moved.
    c.m_recording = std::make_unique<LaneRecordingController>(
        m_editor.commit, writers.quickRecording(), std::move(captureSources),
        LaneRecordingController::Placement{timeline.recordings(), timeline.waveforms()});
    // Filled by position, so the order must follow the fields of TimelineLinks. The edits object
    // serves three of them: playhead edits, drags and trims.
    return {timeline.view(),     timeline.edits(),     timeline.edits(), timeline.edits(),
            timeline.deletion(), timeline.waveforms(), clipboard,        history};
}

StageLinks EditorControllersBuilder::buildStageControllers(const TimelineLinks& timeline,
                                                           PreviewPlaybackOptions playback)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    EditorControllers& c = m_controllers;
    EditorStateWriters& writers = m_editor.writers;
    // The canvas is built before the workspace, whose constructor takes it.
    CanvasController& canvas = make(c.m_canvas, m_editor.commit, writers.tools());
    WorkspaceController& workspace = make(c.m_workspace, m_editor.commit, writers.panels(),
                                          writers.chrome(), timeline.viewport, canvas);
    // The playback options are moved into the preview, which is their last use in this step.
    PreviewController& preview =
        make(c.m_preview, m_editor.commit,
             PreviewController::Writers{writers.playback(), writers.loadedSources(),
                                        writers.livePreview()},
             std::move(playback));
    // What every frame is drawn from follows the timeline and the look.
    followEditorChanges(m_editor.reads, EditorChange::timeline | EditorChange::look,
                        &preview.frameSnapshots(), &FrameSnapshotPublisher::invalidate);
    // Filled by position: the workspace fills the first seven fields, from the gallery sheet to
    // the keyboard's workspace side, and the preview and its parts fill the last three. Adding a
    // field to StageLinks means adding a value at the same place here.
    return {workspace, workspace, workspace, workspace,          workspace,
            workspace, workspace, preview,   preview.playback(), preview.frameSnapshots()};
}

ProjectLinks
EditorControllersBuilder::buildProjectControllers(const StageLinks& stage,
                                                  ProjectVersionHistory::Clock versionClock)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    EditorControllers& c = m_controllers;
    EditorStateWriters& writers = m_editor.writers;
    // The three controllers form a chain: Code Mode takes the versions, and the export takes Code
    // Mode, so they can't be built in another order.
    VersionsController& versions = make(c.m_versions, m_editor.commit, writers.versions(),
                                        stage.versionsPanel, std::move(versionClock));
    CodeModeController& codeMode =
        make(c.m_codeMode, m_editor.commit, writers.codeMode(), versions);
    ExportController& exports = make(c.m_export, m_editor.commit, writers.exportProgress(),
                                     codeMode, stage.exportOptions, m_editor.exportIsolation);
    // The window reports sleep and wake as long as the editor lives, the export with it.
    EditorWindowActionHooks& window = m_editor.windowHooks;
    // Both hooks capture the export controller itself and don't look it up in the registry, so
    // they must not be called once its slot has been released.
    window.handleExportWillSleep = [&exports] { exports.handleExportWillSleep(); };
    window.handleExportDidWake = [&exports] { exports.handleExportDidWake(); };
    // Code Mode appears twice because it fills both the publish state and the proposals; the
    // versions fill the saving link between them.
    return {codeMode, exports, versions, codeMode};
}

CaptionLinks EditorControllersBuilder::buildCaptionControllers(const TimelineLinks& timeline)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    EditorControllers& c = m_controllers;
    EditorStateWriters& writers = m_editor.writers;
    CaptionsController& captions = make(c.m_captions, m_editor.commit);
    // Kept as a reference because the audio clean-up below is linked to caption generation as well
    // as to the timeline's waveforms.
    CaptionGenerationController& generation =
        make(c.m_captionGeneration, m_editor.commit, writers.captionTasks());
    c.m_audioCleanup = std::make_unique<AudioCleanupController>(
        m_editor.commit, writers.cleanupTasks(),
        AudioCleanupEditorLinks{generation, timeline.waveforms});
    return {captions};
}

InspectorLinks EditorControllersBuilder::buildInspectorControllers()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    EditorControllers& c = m_controllers;
    // The clip audio and the background look need nothing but the commit port and are handed to no
    // one, so their place among these statements is not fixed by any link.
    c.m_clipAudio = std::make_unique<ClipAudioController>(m_editor.commit);
    EditorStateWriters& writers = m_editor.writers;
    InspectorBindingsController& bindings =
        make(c.m_inspectorBindings, m_editor.commit,
             BindingCommits::Writers{writers.inspectorTabs(), writers.textColourPickers()});
    c.m_backgroundLook = std::make_unique<BackgroundLookController>(m_editor.commit);
    // Held as const, so the screen layer controller can be handed the presets for reading only.
    // They must be built before it.
    const LayoutPresetsController& presets = make(c.m_layoutPresets, m_editor.commit);
    c.m_screenLayer =
        std::make_unique<ScreenLayerController>(m_editor.commit, writers.cursorPreview(), presets);
    // One controller supplies all three links: itself for the gestures, and two of its parts for
    // the camera clip style and the animation.
    return {bindings, bindings.cameraClipStyle(), bindings.animation()};
}

void EditorControllersBuilder::buildKeyboard(const TimelineLinks& timeline, const StageLinks& stage,
                                             const ProjectLinks& project)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // The keyboard draws on the timeline, stage and project links, so it can be built only after
    // those three steps. It returns no links, and the nested Commands value is filled by position.
    m_controllers.m_keyboard = std::make_unique<KeyboardController>(
        m_editor.commit, timeline.viewport, timeline.playheadEdits, timeline.clipboard,
        KeyboardController::Commands{timeline.history, stage.keys, project.saving,
                                     stage.playbackToggle, timeline.removal},
        m_editor.windowHooks);
}

void EditorControllersBuilder::buildLibraryControllers(
    const ProjectLinks& project, const CaptionLinks& captions, const InspectorLinks& inspector,
    const TimelineLinks& timeline, const StageLinks& stage,
    std::optional<std::chrono::milliseconds> importProgressDelay)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    EditorControllers& c = m_controllers;
    // Imports are built first because layer timing, the cover and the media preview all need them
    // or their gallery model. A delay that is set is passed on as it is, for example 20 ms; an
    // unset one becomes MediaImportQueue::kProgressDelay.
    ImportController& imports =
        make(c.m_imports, m_editor.commit, m_editor.writers.backgroundMedia(), timeline.viewport,
             ImportController::Hooks{stage.importSheets, stage.playheadStop},
             importProgressDelay.value_or(MediaImportQueue::kProgressDelay));
    // The cover and the media preview share this one model, which is reached through the import
    // controller, so both show the same gallery.
    MediaGalleryModel& gallery = imports.mediaGalleryModel();
    c.m_layerTiming = std::make_unique<LayerTimingController>(
        m_editor.commit, m_editor.writers.wordTimingDraft(),
        LayerTimingLinks{timeline.drags, timeline.trims, timeline.removal, inspector.gestures,
                         inspector.cameraStyle, inspector.animation, captions.cameraLayout,
                         imports});
    // The cover is built before the publish controller, which takes it as a constructor argument.
    PublishCoverController& cover =
        make(c.m_publishCover, m_editor.commit, project.publishState, imports, gallery);
    ProjectPublishController& publish = make(c.m_publish, m_editor.commit, project.publishState,
                                             project.exports, timeline.viewport, cover);
    // The cover knows nothing of the publish controller; its status travels by signal. Qt drops
    // the connection when either object is destroyed, so neither has to disconnect.
    QObject::connect(&cover, &PublishCoverController::statusReported, &publish,
                     &ProjectPublishController::showStatus);
    c.m_mediaGalleryPreview = std::make_unique<MediaGalleryPreviewController>(
        stage.gallerySheet, stage.galleryHooks, gallery, timeline.waveforms);
}

void EditorControllersBuilder::buildAssistant(const ProjectLinks& project, const StageLinks& stage)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // A pointer rather than a reference, as it is captured by value in the callback below and also
    // passed on as a pointer. The callback outlives this function but must not outlive the editor.
    EditorReadPort* editor = &m_editor.reads;
    FrameSnapshotPublisher& snapshots = stage.frameSnapshots;
    AssistantConversation::Options options;
    // The snapshot and the playback time are read when a frame is asked for, not when the
    // assistant is built, so the picture follows later edits and playhead moves. The result
    // arrives through `done`, with an optional string. Capturing `snapshots` by reference refers
    // to the publisher itself, not to the local name.
    options.previewFrame = [editor, &snapshots](std::function<void(std::optional<QString>)> done) {
        drawAssistantPreviewFrame(snapshots.snapshot(), editor->state().playbackTime, nullptr,
                                  editor, std::move(done));
    };
    AssistantConversation& assistant = make(
        m_controllers.m_assistant, m_editor.commit,
        AssistantConversation::Review{stage.codeModeWindow, project.proposals}, std::move(options));
    // The stored chat is loaded once the assistant sits in its slot, so code that looks it up
    // during the restore finds it.
    assistant.restore(m_editor.commit.session().restoredProjectChat);
}

} // namespace frambolt
