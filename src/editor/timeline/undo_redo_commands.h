#pragma once

// The undo and redo commands of the editor's one linear history (see timeline_undo.h), for the
// widgets and keys that run them: each is one change scope ending in one change notice.
//
// Thread contract: main thread only.

#include "editor/editor_commit_port.h"
#include "editor/timeline/timeline_links.h"

namespace frambolt {

class UndoRedoCommands : public EditHistory {
public:
    explicit UndoRedoCommands(EditorCommitPort& editor) : m_editor(editor) {}

    // Reverts the newest step; nothing on an empty stack.
    void undo() override;
    // Repeats the newest undone step; nothing on an empty stack.
    void redo() override;

private:
    EditorCommitPort& m_editor;
};

} // namespace frambolt
