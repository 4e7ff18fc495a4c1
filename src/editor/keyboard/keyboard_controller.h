#pragma once

// The keyboard of one focused editor window: which command a key press runs (Escape, undo
// and redo, save, copy, cut, paste, duplicate, timeline zoom, arrows, trims and split, tools,
// Space, Delete) and the duplicate commands only the keyboard reaches.
//
// It owns no state: each key runs a command of the controller that owns it, or of the core
// through `Actions`.
//
// Thread contract: main thread only.

#include "editor/clipboard/clipboard_links.h"
#include "editor/editor_commit_port.h"
#include "editor/model/keyboard/editor_keyboard_commands.h"
#include "editor/timeline/timeline_links.h"
#include "render/editor_options.h"

#include <functional>

namespace frambolt {

class KeyboardController {
public:
    // The commands of the core and the window the keys run; each must be set.
    struct Actions {
        std::function<void()> undo;
        std::function<void()> redo;
        std::function<void()> escape;
        std::function<void()> saveProject;
        std::function<void(EditorTool)> setActiveTool;
        // Space: the live preview starts or pauses.
        std::function<void()> togglePlayback;
        // Delete and Backspace.
        std::function<void()> removeFocusedItem;
        // The paste key's fallback when the clipboard holds no layer: media files, pictures.
        std::function<bool()> pasteMedia;
    };
    KeyboardController(EditorCommitPort& editor, TimelineViewport& view,
                       TimelinePlayheadEdits& edits, LayerPasteboard& clipboard, Actions actions);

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
    Actions m_actions;
};

} // namespace frambolt
