#include "editor/timeline/undo_redo_commands.h"

#include "editor/timeline/timeline_undo.h"

namespace frambolt {

void UndoRedoCommands::undo()
{
    const EditorChangeScope scope(m_editor);
    frambolt::undo(m_editor.timelineContext());
    m_editor.announceStateChanged();
}

void UndoRedoCommands::redo()
{
    const EditorChangeScope scope(m_editor);
    frambolt::redo(m_editor.timelineContext());
    m_editor.announceStateChanged();
}

} // namespace frambolt
