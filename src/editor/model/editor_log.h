#pragma once

// The logging categories of the editor module: "frambolt.editor", and "frambolt.editor.preview" for
// the live preview. Messages never carry a secret, a token or a request URL with a key.

#include <QLoggingCategory>

namespace frambolt {

Q_DECLARE_LOGGING_CATEGORY(lcEditor)
Q_DECLARE_LOGGING_CATEGORY(lcEditorPreview) // the live preview's players

} // namespace frambolt
