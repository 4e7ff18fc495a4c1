#pragma once

// The screen layer pane's commands: the Layout tab and default zoom block (layout()), and the
// Cursor tab (cursor()). Holds no state of its own; everything lives in the segment's working
// look behind the commit core.
//
// Thread contract: main thread only.

#include "editor/screen/main_media_layout_commands.h"
#include "editor/screen/screen_cursor_commands.h"

namespace frambolt {

class ScreenLayerController {
public:
    ScreenLayerController(EditorCommitPort& editor,
                          EditorStateWriter<ScreenCursorPreviewState> cursorPreview,
                          const LayoutPresetEnvironmentSource& presets)
        : m_layout(editor, presets), m_cursor(editor, std::move(cursorPreview))
    {
    }

    MainMediaLayoutCommands& layout() { return m_layout; }
    ScreenCursorCommands& cursor() { return m_cursor; }

private:
    MainMediaLayoutCommands m_layout;
    ScreenCursorCommands m_cursor;
};

} // namespace frambolt
