/*
 * Holds the single definition of each logging category that the header declares.
 */
#include "editor/model/editor_log.h"

namespace frambolt {

Q_LOGGING_CATEGORY(lcEditor, "frambolt.editor")
Q_LOGGING_CATEGORY(lcEditorPreview, "frambolt.editor.preview")

} // namespace frambolt
