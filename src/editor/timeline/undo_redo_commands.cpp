/*
 * Runs one history step on the editor's timeline context and passes its result on as the change
 * notice.
 */
#include "editor/timeline/undo_redo_commands.h"

#include "editor/timeline/timeline_undo.h"
#include "core/main_thread_check.h"

namespace frambolt {

void UndoRedoCommands::undo()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Opened before the step, so the step and its notice both fall inside the scope.
    const EditorChangeScope scope(m_editor);
    m_editor.announceChange(frambolt::undo(m_editor.timelineContext()));
}

void UndoRedoCommands::redo()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const EditorChangeScope scope(m_editor);
    m_editor.announceChange(frambolt::redo(m_editor.timelineContext()));
}

} // namespace frambolt
