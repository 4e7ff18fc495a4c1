/*
 * Brackets a group write with a change scope on the port, announcing its kinds just before the
 * scope closes.
 */
#include "editor/editor_state_writer.h"

#include "editor/editor_commit_port.h"

namespace frambolt {

void beginEditorStateWrite(EditorCommitPort& port, EditorChange kinds)
{
    if (kinds.any())
        port.beginChange();
}

void endEditorStateWrite(EditorCommitPort& port, EditorChange kinds)
{
    if (!kinds.any())
        return;
    port.announceChange(kinds);
    port.endChange();
}

} // namespace frambolt
