#pragma once

// The text of an editor's project-JSON window, shared by reference between the editor and the
// text view that shows it. Typing writes `text` and tells nobody; the editor replaces it from
// outside with CodeModeController::setCodeModeDraft, which also moves the revision on.
//
// Thread contract: main thread only.

#include <QString>

namespace frambolt {

struct CodeModeTextStore {
    QString text;
};

} // namespace frambolt
