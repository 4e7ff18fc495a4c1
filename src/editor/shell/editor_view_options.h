#pragma once

// What an editor is built with beyond its session and settings: clocks, folders and the
// services its commands look at. Every member has a working default; tests replace the ones
// they control.

#include "editor/model/timeline/linked_audio_preference.h"
#include "editor/editor_change_observers.h"
#include "editor/editor_state_tracker.h"
#include "editor/preview/preview_playback.h"
#include "editor/document/project_document_controller.h"
#include "editor/versions/project_version_history.h"

#include <chrono>
#include <functional>
#include <optional>

namespace frambolt {

struct EditorViewOptions {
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

} // namespace frambolt
