/*
 * Keeps undo steps oldest first: pushes append, overflow drops the front, and popping takes the
 * newest.
 */
#include "editor/editor_undo_history.h"

namespace frambolt {

void EditorUndoHistory::push(EditorUndoEntry entry)
{
    m_undo.push_back(std::move(entry));
    while (m_undo.size() > kCapacity)
        m_undo.pop_front();
    // A new step invalidates whatever could still be redone.
    m_redo.clear();
}

void EditorUndoHistory::clear()
{
    m_undo.clear();
    m_redo.clear();
}

std::optional<EditorUndoEntry> EditorUndoHistory::popUndo()
{
    if (m_undo.empty())
        return std::nullopt;
    EditorUndoEntry entry = std::move(m_undo.back());
    m_undo.pop_back();
    return entry;
}

} // namespace frambolt
