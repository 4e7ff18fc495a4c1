#pragma once

// The project-JSON editor's state. A group of EditorViewState; written only
// through the commands of the controller that owns it.
//
// Thread contract: main thread only.

#include <QString>

#include <optional>

namespace frambolt {

// A stretch of the code-mode text, in UTF-16 code units from its start.
struct CodeModeTextRange {
    qsizetype location = 0;
    qsizetype length = 0;
    bool operator==(const CodeModeTextRange&) const = default;
};

// The project-JSON editor's status and search fields.
struct CodeModeState {
    int codeModeEditorRevision = 0;
    std::optional<QString> codeModeStatusMessage;
    bool codeModeStatusIsError = false;
    QString codeModeSearchQuery;
    QString codeModeReplaceText;
    // The match a search found or the text a replace wrote, for the text view to select and
    // scroll to; each new one moves the revision on, and the view shows each revision once.
    std::optional<CodeModeTextRange> codeModeRevealedRange;
    int codeModeRevealRevision = 0;
};

} // namespace frambolt
