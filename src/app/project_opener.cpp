/*
 * Recognises project files by extension and turns one into an editor session: read the bytes,
 * decode them, copy the fields over. A failure in either of the first two steps returns its
 * message and no session.
 */
#include "app/project_opener.h"

#include "core/atomic_file.h"
#include "project/zel_project_service.h"

#include <QFileInfo>

#include <algorithm>

namespace frambolt {

// Only the part after the last dot counts, in any letter case: "Clip.ZEL" passes, "clip.zel.bak"
// does not.
bool isProjectDocument(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("zel") || suffix == QLatin1String("frambolt");
}

std::expected<EditorSession, QString> sessionForProjectFile(const QString& path)
{
    const auto bytes = readWholeFile(path);
    if (!bytes)
        return std::unexpected(bytes.error());
    const auto project = ZelProjectService().decodeProject(*bytes);
    if (!project)
        return std::unexpected(description(project.error()));
    EditorSession session;
    // A new id for each opening; projectID comes from the file, so two sessions of one file share
    // it.
    session.id = QUuid::createUuid();
    session.projectID = project->projectID;
    session.sourceURL = project->sourceURL;
    session.title = project->title;
    session.mediaType = project->mediaType;
    session.timelineDuration = std::max(project->timelineDuration, kMinEditorSessionDuration);
    if (project->timeline)
        session.timeline = *project->timeline;
    // Made absolute so that a later change of working directory does not affect it.
    session.projectFileURL = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    session.restoredState = project->editorState;
    session.restoredProjectChat = project->projectChat;
    session.restoredProjectPublish = project->projectPublish;
    return session;
}

} // namespace frambolt
