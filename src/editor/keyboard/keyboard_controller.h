#pragma once

// The keyboard of one focused editor window: which command a key press runs (Escape, undo
// and redo, save, copy, cut, paste, duplicate, timeline zoom, arrows, trims and split, tools,
// Space, Delete) and the duplicate commands only the keyboard reaches.
//
// It owns no state: each key runs a command of the controller that owns it (the history, the
// workspace, the project's saving, the preview, the timeline's deletion: its `Commands`), or
// the window's action hook where the window sets one.
//
// Thread contract: main thread only.

#include "editor/clipboard/clipboard_links.h"
#include "editor/editor_commit_port.h"
#include "editor/model/keyboard/editor_keyboard_commands.h"
#include "editor/model/workspace/editor_window_action_hooks.h"
#include "editor/preview/preview_links.h"
#include "editor/timeline/timeline_links.h"
#include "editor/versions/versions_links.h"
#include "editor/workspace/workspace_links.h"
#include "render/editor_options.h"

#include <functional>

namespace frambolt {

class KeyboardController {
public:
    // The controllers' commands the keys run; each outlives this.
    struct Commands {
        EditHistory& history;         // undo and redo
        KeyboardWorkspace& workspace; // Escape and the tool letters
        ProjectSaving& saving;
        PlaybackToggle& playback; // Space
        // Delete and Backspace, unless the window's removeFocusedItem hook takes them.
        TimelineLayerRemoval& removal;
    };
    // `window`: the window's hooks, read when the key comes (the window sets them after the
    // editor is built): Delete's, and the paste key's fallback when the clipboard holds no
    // layer (media files, pictures; unset: nothing).
    KeyboardController(EditorCommitPort& editor, TimelineViewport& view,
                       TimelinePlayheadEdits& edits, LayerPasteboard& clipboard, Commands commands,
                       const EditorWindowActionHooks& window);

    // One key press in the focused editor window. While `textInputFocused` only Escape is the
    // editor's. True when the key was used up; false hands it on to the window, its text
    // fields and the menus.
    bool handleEditorKeyDown(const EditorKeyPress& key, bool textInputFocused);
    // Ctrl-= and Ctrl--: the timeline zoom by `step` percent, the playhead centred.
    void stepTimelineZoom(double step);
    // The arrow keys: the playhead one second back or on. False for other keys.
    bool handleKeyboardTimelineStepHotkey(EditorKeyPress::Key key);
    // "q" and "e" trim the selected item to the playhead, "c" splits at it.
    bool handleKeyboardTimelineTrimHotkey(const QString& character);
    // Ctrl-D: a copy of the selected annotation starting where it ends, in the screen clip
    // there; one undo step, only when the copy was made.
    bool duplicateSelectedAnnotationAtEnd();
    // Ctrl-D on a zoom keyframe: a copy one second later on the timeline, within its clip.
    bool duplicateSelectedZoomKeyframeOneSecondLater();

private:
    TimelineEditingContext& context() const { return m_editor.timelineContext(); }

    EditorCommitPort& m_editor;
    TimelineViewport& m_view;
    TimelinePlayheadEdits& m_edits;
    LayerPasteboard& m_clipboard;
    Commands m_commands;
    const EditorWindowActionHooks& m_window;
};

} // namespace frambolt
