/*
 * Answers from focus state whether a text field of the editor or of the sidebar is in use. The two
 * groups have no flag in common, and clearing the sidebar's focus leaves the editor's fields as
 * they are.
 */
#include "editor/frambolt_editor_view.h"

namespace frambolt {

bool FramboltEditorView::isEditorTextInputFocused() const
{
    return m_workspace.isCodeEditorFocused || m_workspace.isCodeModeSearchFieldFocused ||
           m_workspace.isCodeModeReplaceFieldFocused ||
           m_state.selection.isAnnotationTextFieldFocused ||
           m_state.selection.isHTMLAnnotationCodeFocused ||
           m_document->isProjectTitleFieldFocused();
}

bool FramboltEditorView::isSidebarTextInputFocused() const
{
    return m_workspace.hasFocusedProjectPublishField || m_workspace.isProjectChatFieldFocused;
}

void FramboltEditorView::clearSidebarTextInputFocus()
{
    ChangeScope scope(*this);
    m_workspace.hasFocusedProjectPublishField = false;
    m_workspace.isProjectChatFieldFocused = false;
}

} // namespace frambolt
