#pragma once

// The keyboard focus of the editor's own text inputs: the code-mode editor and its search
// fields, the assistant's composer and the right sidebar's inputs. It reads and writes the
// workspace state its WorkspaceController owns; a focus change is announced with the panels.
//
// Thread contract: main thread only.

#include "editor/editor_commit_port.h"
#include "editor/model/workspace/editor_workspace_state.h"

namespace frambolt {

class WorkspaceFocus {
public:
    enum class CodeModeField { editor, searchField, replaceField };

    // Both outlive this (the controller owns the state and this).
    WorkspaceFocus(EditorCommitPort& editor, EditorWorkspaceState& workspace)
        : m_editor(editor), m_workspace(workspace)
    {
    }

    void setCodeModeFieldFocused(CodeModeField field, bool focused);
    // Follows the assistant composer's keyboard focus.
    void setProjectChatFieldFocused(bool focused);
    // One of the editor's own text inputs holds the keyboard (the title, an annotation's text
    // or HTML code, the code-mode editor and its search fields): keys but Escape are theirs.
    bool isEditorTextInputFocused() const;
    // A text input of the right sidebar (the publish form, the assistant's composer) holds
    // the keyboard.
    bool isSidebarTextInputFocused() const;
    // A click outside the sidebar's text inputs ends their focus.
    void clearSidebarTextInputFocus();

private:
    EditorCommitPort& m_editor;
    EditorWorkspaceState& m_workspace;
};

} // namespace frambolt
