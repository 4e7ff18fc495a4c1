#pragma once

// Window-level actions owned by other components (the window, the app), run by the editor's
// key and menu handlers. Each is read when its action comes: the window sets them after the
// editor is built. Unset: the action does nothing (or falls back where its caller says).

#include "project/editor_session.h"

#include <functional>

namespace frambolt {

struct EditorWindowActionHooks {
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

} // namespace frambolt
