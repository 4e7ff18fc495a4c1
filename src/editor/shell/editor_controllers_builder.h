#pragma once

// Builds an editor's controllers over its commit core, one concern at a time, and connects the
// hooks between them: which controller a hook reaches is looked up when the hook runs, so a
// hook may name a controller built later. The editor calls the steps in the order below; the
// order is the one the controllers' start-up needs (a controller is built after those it is
// handed).
//
// The compiler checks that order. A controller is handed others only through their narrow
// interfaces, and only as a value an earlier construction returned: inside a step, the
// reference `make` returned for the controller just built; across steps, the links a step
// returns and a later step takes as its arguments. A step that needs another's links cannot
// be called before it, and a controller cannot be handed one not yet built, because the value
// it would be handed does not exist yet. Hooks (looked up when they run) are not handed links.
//
// Thread contract: main thread only.

#include "editor/editor_change_observers.h"
#include "editor/preview/preview_playback.h"
#include "editor/versions/project_version_history.h"
#include "editor/bindings/inspector_bindings_links.h"
#include "editor/captions/captions_links.h"
#include "editor/clipboard/clipboard_links.h"
#include "editor/code/code_mode_links.h"
#include "editor/export/export_links.h"
#include "editor/timeline/timeline_links.h"
#include "editor/workspace/workspace_links.h"

#include <chrono>
#include <functional>
#include <optional>

namespace frambolt {

class AnimationBindings;
class CameraClipStyle;
class EditorControllers;
class FramboltEditorView;

// What each step hands on to the steps after it: the interfaces of the controllers it built.
struct ProjectLinks {
    PublishStatePersistence& publishState; // Code Mode's
    ExportShareLinks& exports;
};
struct CaptionLinks {
    CameraClipLayoutReset& cameraLayout;
};
struct InspectorLinks {
    BindingGestures& gestures;
    CameraClipStyle& cameraStyle;
    AnimationBindings& animation;
};
struct TimelineLinks {
    TimelineViewport& viewport;
    TimelinePlayheadEdits& playheadEdits;
    TimelineDragEdits& drags;
    TimelineTrimEdits& trims;
    TimelineLayerRemoval& removal;
    TimelineWaveformRequests& waveforms;
    LayerPasteboard& clipboard;
};
struct StageLinks {
    MediaGalleryPreviewSheet& gallerySheet; // the workspace's
    MediaGalleryPreviewHooks& galleryHooks;
};

class EditorControllersBuilder {
public:
    EditorControllersBuilder(FramboltEditorView& editor, EditorControllers& controllers)
        : m_editor(editor), m_controllers(controllers)
    {
    }

    // Versions, Code Mode and export; the window's sleep and wake hooks reach the export.
    ProjectLinks buildProjectControllers(ProjectVersionHistory::Clock versionClock);
    // Caption styles, caption generation and audio clean-up, with the observers' hooks that
    // run their queues.
    CaptionLinks buildCaptionControllers();
    // Clip audio, the inspector's rows, the background look, the layout presets and the screen
    // layer pane.
    InspectorLinks buildInspectorControllers();
    // The timeline, undo and redo, the layer clipboard and lane recording, which places its
    // recordings through the timeline.
    TimelineLinks
    buildTimelineControllers(std::function<EditorCaptureSourceChoice()> captureSources);
    // The workspace, the canvas, the preview (its frame snapshots follow the timeline and the
    // look) and the keyboard's commands.
    StageLinks buildStageControllers(const TimelineLinks& timeline,
                                     PreviewPlaybackOptions playback);
    // The media imports, layer timing, publishing and its cover, the media library's preview.
    // `importProgressDelay`: unset, the import queue's own.
    void buildLibraryControllers(const ProjectLinks& project, const CaptionLinks& captions,
                                 const InspectorLinks& inspector, const TimelineLinks& timeline,
                                 const StageLinks& stage,
                                 std::optional<std::chrono::milliseconds> importProgressDelay);
    // The assistant's conversation, restored from the session; its proposals open in Code Mode.
    void buildAssistant();

private:
    FramboltEditorView& m_editor;
    EditorControllers& m_controllers;
};

} // namespace frambolt
