/*
 * Keeps one focus flag per text input in the shared workspace state and answers whether any of a
 * group of inputs has the keyboard. Writes go through writeWorkspaceValue, so reporting the same
 * focus twice announces nothing the second time. The queries also read focus kept elsewhere, in
 * the selection state and the document's title field.
 */
#include "editor/workspace/workspace_focus.h"

#include "editor/document/project_document_controller.h"
#include "editor/editor_change_observers.h"
#include "editor/workspace/workspace_value.h"
#include "core/main_thread_check.h"

namespace frambolt {

void WorkspaceFocus::setCodeModeFieldFocused(CodeModeField field, bool focused)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    EditorChangeScope scope(m_editor);
    // Each field has its own flag, and focusing one does not clear the others. When focus moves
    // from the editor to the search field, the editor's loss must be reported with its own call.
    switch (field) {
    case CodeModeField::editor:
        writeWorkspaceValue(m_editor, m_workspace.isCodeEditorFocused, focused);
        break;
    case CodeModeField::searchField:
        writeWorkspaceValue(m_editor, m_workspace.isCodeModeSearchFieldFocused, focused);
        break;
    case CodeModeField::replaceField:
        writeWorkspaceValue(m_editor, m_workspace.isCodeModeReplaceFieldFocused, focused);
        break;
    }
}

bool WorkspaceFocus::isEditorTextInputFocused() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Sidebar inputs are not counted here, so a caller that cares about both groups must also ask
    // isSidebarTextInputFocused.
    return m_workspace.isCodeEditorFocused || m_workspace.isCodeModeSearchFieldFocused ||
           m_workspace.isCodeModeReplaceFieldFocused ||
           m_editor.state().selection.isAnnotationTextFieldFocused ||
           m_editor.state().selection.isHTMLAnnotationCodeFocused ||
           m_editor.document().titleField().isFieldFocused;
}

bool WorkspaceFocus::isSidebarTextInputFocused() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_workspace.hasFocusedProjectPublishField || m_workspace.isProjectChatFieldFocused;
}

void WorkspaceFocus::setProjectChatFieldFocused(bool focused)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    writeWorkspaceValue(m_editor, m_workspace.isProjectChatFieldFocused, focused);
}

void WorkspaceFocus::clearSidebarTextInputFocus()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    EditorChangeScope scope(m_editor);
    writeWorkspaceValue(m_editor, m_workspace.hasFocusedProjectPublishField, false);
    writeWorkspaceValue(m_editor, m_workspace.isProjectChatFieldFocused, false);
}

} // namespace frambolt
