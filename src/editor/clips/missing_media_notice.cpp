/*
 * Shows the text about missing media as a status message when a project opens, appended below a
 * waiting export message so that this one is not lost.
 */
#include "editor/clips/missing_media_notice.h"

#include "editor/editor_commit_port.h"
#include "project/missing_media.h"

namespace frambolt {

void announceMissingMediaOnOpen(EditorCommitPort& editor)
{
    const QStringList& missing = editor.session().missingMediaPaths;
    if (missing.isEmpty())
        return;
    EditorChangeScope scope(editor);
    const std::optional<QString>& message = editor.state().exportMessage;
    const QString text = missingMediaText(missing);
    editor.showStatusMessage(message ? *message + QLatin1Char('\n') + text : text);
}

} // namespace frambolt
