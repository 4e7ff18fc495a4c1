#pragma once

// Builds an editor's controllers over its commit core, one concern at a time, and connects the
// hooks between them: which controller a hook reaches is looked up when the hook runs, so a
// hook may name a controller built later. The editor calls the steps in the order below; the
// order is the one the controllers' start-up needs (a controller is built after those it is
// handed).
//
// Thread contract: main thread only.

#include "editor/editor_change_observers.h"
#include "editor/preview/preview_playback.h"
#include "editor/versions/project_version_history.h"

#include <chrono>
#include <functional>
#include <optional>

namespace frambolt {

class EditorControllers;
class FramboltEditorView;

class EditorControllersBuilder {
public:
    EditorControllersBuilder(FramboltEditorView& editor, EditorControllers& controllers)
        : m_editor(editor), m_controllers(controllers)
    {
    }

    // Versions, Code Mode and export; the window's sleep and wake hooks reach the export.
    void buildProjectControllers(ProjectVersionHistory::Clock versionClock);
    // Caption styles, caption generation and audio clean-up, with the observers' hooks that
    // run their queues.
    void buildCaptionControllers();
    // Clip audio, the inspector's rows, the background look, the layout presets and the screen
    // layer pane.
    void buildInspectorControllers();
    // The timeline, undo and redo, the layer clipboard and lane recording, which places its
    // recordings through the timeline.
    void buildTimelineControllers(std::function<EditorCaptureSourceChoice()> captureSources);
    // The workspace, the canvas, the preview (its frame snapshots follow the timeline and the
    // look) and the keyboard's commands.
    void buildStageControllers(PreviewPlaybackOptions playback);
    // The media imports, layer timing, publishing and its cover, the media library's preview.
    // `importProgressDelay`: unset, the import queue's own.
    void buildLibraryControllers(std::optional<std::chrono::milliseconds> importProgressDelay);
    // The assistant's conversation, restored from the session; its proposals open in Code Mode.
    void buildAssistant();

private:
    FramboltEditorView& m_editor;
    EditorControllers& m_controllers;
};

} // namespace frambolt
