#pragma once

// The controllers of one editor window, each reached by the topic it owns: a widget asks the
// editor for the one it shows (`editor.controllers().timeline()`) and includes that
// controller's header. The editor's commit core owns the registry; EditorControllersBuilder
// fills it in the order the controllers' links need, and the closing order is kept here.
//
// Thread contract: main thread only.

#include <memory>

namespace frambolt {

class AssistantConversation;
class AudioCleanupController;
class BackgroundLookController;
class CanvasController;
class CaptionGenerationController;
class CaptionsController;
class ClipAudioController;
class ClipboardController;
class CodeModeController;
class ExportController;
class ImportController;
class InspectorBindingsController;
class KeyboardController;
class LaneRecordingController;
class LayerTimingController;
class LayoutPresetsController;
class MediaGalleryPreviewController;
class PreviewController;
class ProjectPublishController;
class PublishCoverController;
class ScreenLayerController;
class TimelineController;
class UndoRedoCommands;
class VersionsController;
class WorkspaceController;

class EditorControllers {
public:
    EditorControllers();
    ~EditorControllers();
    EditorControllers(const EditorControllers&) = delete;
    EditorControllers& operator=(const EditorControllers&) = delete;

    // --- the project ---
    // The version history and the project menu's saving commands.
    VersionsController& versions() { return *m_versions; }
    // The project-JSON window.
    CodeModeController& codeMode() { return *m_codeMode; }
    // Export options, the export job and its progress, share links.
    ExportController& exports() { return *m_export; }
    // The publish panel: its pages and status, metadata generation, share, YouTube and X.
    ProjectPublishController& publish() { return *m_publish; }
    // The publish panel's cover: ingredients, styles, prompt, default cover and generation.
    PublishCoverController& publishCover() { return *m_publishCover; }
    // The assistant's conversation: transcript, queue, the request run and the proposal.
    AssistantConversation& assistant() { return *m_assistant; }

    // --- the inspector ---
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
    // The general pane's background edits of the shown look.
    BackgroundLookController& backgroundLook() { return *m_backgroundLook; }
    // The general pane's layout presets.
    LayoutPresetsController& layoutPresets() { return *m_layoutPresets; }
    // The screen layer pane: main media layout, default zoom, cursor.
    ScreenLayerController& screenLayer() { return *m_screenLayer; }
    // The selected layer's start, trim, intro and outro, word timings, mute, file replacement
    // and camera layout actions.
    LayerTimingController& layerTiming() { return *m_layerTiming; }

    // --- the timeline and the stage ---
    // The timeline: clip edits, deleting, the bar's rows, zoom and scrolling, lane toggles,
    // zoom cues, lane recordings placed and waveforms.
    TimelineController& timeline() { return *m_timeline; }
    const TimelineController& timeline() const { return *m_timeline; }
    // Undo and redo of the editor's history.
    UndoRedoCommands& undoRedo() { return *m_undoRedo; }
    // Recording the microphone or camera straight into a timeline lane.
    LaneRecordingController& recording() { return *m_recording; }
    // Copying, cutting and pasting layers through the clipboard.
    ClipboardController& clipboard() { return *m_clipboard; }
    // The focused window's key presses and the keyboard's duplicate commands.
    KeyboardController& keyboard() { return *m_keyboard; }
    // The live preview: playback, scrub, scene transitions, stage geometry, clip rates.
    PreviewController& preview() { return *m_preview; }
    // The stage's annotation canvas: hit tests, hover and the drawing gestures.
    CanvasController& canvas() { return *m_canvas; }

    // --- the window and the media ---
    // Panels and sheets, pane sizes, hover, the active tool and the editor's input focus.
    WorkspaceController& workspace() { return *m_workspace; }
    const WorkspaceController& workspace() const { return *m_workspace; }
    // The shared media library, drops, pastes, appends of media and mouse traces.
    ImportController& imports() { return *m_imports; }
    // The media library's preview sheet (its player) and the facts read of library files.
    MediaGalleryPreviewController& mediaGalleryPreview() { return *m_mediaGalleryPreview; }

    // The controllers that can be asked for before they are built or after they are released
    // (a snapshot taken while the editor is built or closed): null then.
    PreviewController* builtPreview() const { return m_preview.get(); }
    AssistantConversation* builtAssistant() const { return m_assistant.get(); }

    // The first part of the editor's closing: the controllers whose work could still report
    // go in this order, before the project document; the rest go with the registry.
    void releaseForClosing();

private:
    friend class EditorControllersBuilder;

    // The ones releaseForClosing leaves go in the reverse of this order.
    std::unique_ptr<VersionsController> m_versions;
    std::unique_ptr<CodeModeController> m_codeMode;
    std::unique_ptr<ExportController> m_export;
    std::unique_ptr<CaptionsController> m_captions;
    std::unique_ptr<CaptionGenerationController> m_captionGeneration;
    std::unique_ptr<AudioCleanupController> m_audioCleanup;
    std::unique_ptr<ClipAudioController> m_clipAudio;
    std::unique_ptr<InspectorBindingsController> m_inspectorBindings;
    std::unique_ptr<BackgroundLookController> m_backgroundLook;
    std::unique_ptr<LayoutPresetsController> m_layoutPresets;
    std::unique_ptr<ScreenLayerController> m_screenLayer;
    std::unique_ptr<LaneRecordingController> m_recording;
    std::unique_ptr<CanvasController> m_canvas;
    std::unique_ptr<TimelineController> m_timeline;
    std::unique_ptr<UndoRedoCommands> m_undoRedo;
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
