#pragma once

// Writes one value of an editor's workspace state (the chrome the workspace owns): the panels
// are announced when the value changed.

#include "editor/editor_commit_port.h"

#include <utility>

namespace frambolt {

template <typename T>
void writeWorkspaceValue(EditorCommitPort& editor, T& field, T value)
{
    if (field == value)
        return;
    field = std::move(value);
    editor.announceChange(EditorChange::panels);
}

} // namespace frambolt
