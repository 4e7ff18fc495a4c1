#pragma once

// The project-JSON editor's state. A group of EditorViewState; written only
// through the commands of the controller that owns it.
//
// Thread contract: main thread only.

#include <QString>

#include <optional>

namespace frambolt {

// The project-JSON editor's status and search fields.
struct CodeModeState {
    int codeModeEditorRevision = 0;
    std::optional<QString> codeModeStatusMessage;
    bool codeModeStatusIsError = false;
    QString codeModeSearchQuery;
    QString codeModeReplaceText;
};

} // namespace frambolt
