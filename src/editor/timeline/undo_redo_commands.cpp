#include "editor/timeline/undo_redo_commands.h"

#include "editor/timeline/timeline_undo.h"

namespace frambolt {

void UndoRedoCommands::undo()
{
    const EditorChangeScope scope(m_editor);
    m_editor.announceChange(frambolt::undo(m_editor.timelineContext()));
}

void UndoRedoCommands::redo()
{
    const EditorChangeScope scope(m_editor);
    m_editor.announceChange(frambolt::redo(m_editor.timelineContext()));
}

} // namespace frambolt
