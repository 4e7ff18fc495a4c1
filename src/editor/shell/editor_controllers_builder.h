#pragma once

// Builds an editor's controllers over its commit core, one concern at a time, and links them.
// The editor calls the steps in the order below; the order is the one the controllers' links
// need (a controller is built after those it is handed).
//
// The compiler checks every link and that order. A controller is handed others only through
// their narrow interfaces, as references its constructor takes (a missing one does not
// compile), and only as a value an earlier construction returned: inside a step, the
// reference `make` returned for the controller just built; across steps, the links a step
// returns and a later step takes as its arguments. A step that needs another's links cannot
// be called before it, and a controller cannot be handed one not yet built, because the value
// it would be handed does not exist yet. A link back to a controller built later (the
// animation rows' word-timing follower, the workspace's media preview follower) is set by that
// later controller on itself while it lives, through the interface it was handed.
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
#include "editor/preview/preview_links.h"
#include "editor/timeline/timeline_links.h"
#include "editor/versions/versions_links.h"
#include "editor/workspace/workspace_links.h"

#include <chrono>
#include <functional>
#include <optional>

namespace frambolt {

class EditorCommitPort;
class EditorControllers;
class EditorReadPort;
class EditorStateWriters;
struct EditorWindowActionHooks;
class FrameSnapshotPublisher;

// The editor's sides the builder hands to the controllers it makes: the ports they commit and
// read through, the writers of the state each owns, the export's preview isolation and the
// hooks the window's actions call.
struct EditorBuildPorts {
    EditorCommitPort& commit;
    EditorReadPort& reads;
    EditorStateWriters& writers;
    ExportPreviewIsolation& exportIsolation;
    EditorWindowActionHooks& windowHooks;
};

// What each step hands on to the steps after it: the interfaces of the controllers it built.
struct TimelineLinks {
    TimelineViewport& viewport;
    TimelinePlayheadEdits& playheadEdits;
    TimelineDragEdits& drags;
    TimelineTrimEdits& trims;
    TimelineLayerRemoval& removal;
    TimelineWaveformRequests& waveforms;
    LayerPasteboard& clipboard;
    EditHistory& history; // undo and redo
};
struct StageLinks {
    // The workspace's.
    MediaGalleryPreviewSheet& gallerySheet;
    MediaGalleryPreviewHooks& galleryHooks;
    MediaImportSheets& importSheets;
    VersionsPanelPresenter& versionsPanel;
    ExportOptionsSheet& exportOptions;
    CodeModeWindowPresenter& codeModeWindow;
    KeyboardWorkspace& keys;
    // The preview's.
    PlaybackToggle& playbackToggle;
    PlayheadStop& playheadStop;
    FrameSnapshotPublisher& frameSnapshots;
};
struct ProjectLinks {
    PublishStatePersistence& publishState; // Code Mode's
    ExportShareLinks& exports;
    ProjectSaving& saving;      // the versions'
    ProposalLoading& proposals; // Code Mode's
};
struct CaptionLinks {
    CameraClipLayoutReset& cameraLayout;
};
struct InspectorLinks {
    BindingGestures& gestures;
    CameraClipTransitions& cameraStyle;
    ScreenLayerAnimation& animation;
};

class EditorControllersBuilder {
public:
    EditorControllersBuilder(EditorBuildPorts editor, EditorControllers& controllers)
        : m_editor(editor), m_controllers(controllers)
    {
    }

    // The timeline, undo and redo, the layer clipboard and lane recording, which places its
    // recordings through the timeline.
    TimelineLinks
    buildTimelineControllers(std::function<EditorCaptureSourceChoice()> captureSources);
    // The canvas, the workspace (its active tool is the canvas's) and the preview (its frame
    // snapshots follow the timeline and the look).
    StageLinks buildStageControllers(const TimelineLinks& timeline,
                                     PreviewPlaybackOptions playback);
    // Versions, Code Mode and export; the window's sleep and wake hooks reach the export.
    ProjectLinks buildProjectControllers(const StageLinks& stage,
                                         ProjectVersionHistory::Clock versionClock);
    // Caption styles, caption generation and audio clean-up (each fills the observers' hook
    // that runs its queue).
    CaptionLinks buildCaptionControllers(const TimelineLinks& timeline);
    // Clip audio, the inspector's rows, the background look, the layout presets and the screen
    // layer pane.
    InspectorLinks buildInspectorControllers();
    // The keyboard's commands.
    void buildKeyboard(const TimelineLinks& timeline, const StageLinks& stage,
                       const ProjectLinks& project);
    // The media imports, layer timing, the publish panel's cover and the panel, the media
    // library's preview. `importProgressDelay`: unset, the import queue's own.
    void buildLibraryControllers(const ProjectLinks& project, const CaptionLinks& captions,
                                 const InspectorLinks& inspector, const TimelineLinks& timeline,
                                 const StageLinks& stage,
                                 std::optional<std::chrono::milliseconds> importProgressDelay);
    // The assistant's conversation, restored from the session; its proposals open in Code Mode.
    void buildAssistant(const ProjectLinks& project, const StageLinks& stage);

private:
    EditorBuildPorts m_editor;
    EditorControllers& m_controllers;
};

} // namespace frambolt
