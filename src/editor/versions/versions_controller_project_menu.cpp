// VersionsController: saving, "Save to Version History" and "Duplicate Project".

#include "editor/versions/versions_controller.h"

#include "editor/document/project_document_controller.h"

#include "core/atomic_file.h"
#include "editor/model/timeline/editor_timeline.h"
#include "core/main_thread_check.h"
#include "project/project_file_naming.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace frambolt {

namespace {

QString savedToVersionHistoryText()
{
    return QStringLiteral("Saved to version history.");
}

} // namespace

// A true result means the refusal is complete: the panel is open, the message is in both the panel
// and the editor's status, and the change is announced. Callers therefore only have to return.
// Outside a preview it touches nothing.
bool VersionsController::refuseWhilePreviewingVersion(const QString& message)
{
    if (!m_editor.state().versions.isPreviewingProjectVersion)
        return false;
    m_panel.showVersionsPanel();
    setVersionsStatus(message, false);
    m_editor.showStatusMessage(message);
    m_editor.announceStateChanged();
    return true;
}

// Title editing ends before the snapshot is taken, so the written project is the one left after
// that edit is closed. Both menu commands below go through here, because each needs the current
// state on disk before it goes on.
bool VersionsController::saveProjectInPlace()
{
    m_editor.document().finishProjectTitleEditing(false);
    return m_editor.document()
        .persistGivenProject(m_editor.currentProjectSnapshot(true))
        .has_value();
}

void VersionsController::saveProject()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const EditorChangeScope scope(m_editor);
    // This does not go through refuseWhilePreviewingVersion, which would also show the message as
    // an editor status; here it appears in the versions panel alone.
    if (m_editor.state().versions.isPreviewingProjectVersion) {
        m_panel.showVersionsPanel();
        setVersionsStatus(QStringLiteral("Restore the loaded version before saving it."), false);
        m_editor.announceStateChanged();
        return;
    }
    m_editor.document().finishProjectTitleEditing(false);
    m_editor.document().ensureProjectFileURLIfNeeded();
    std::optional<QUrl> chosen;
    // The URL is tested only after ensureProjectFileURLIfNeeded has had its chance to supply one,
    // so the user is asked only when the project still has no file. An unset hook leaves `chosen`
    // empty and ends the command just as a cancelled panel does.
    if (!m_editor.document().projectFileURL()) {
        if (m_projectMenuHooks.chooseProjectSaveLocation)
            chosen = m_projectMenuHooks.chooseProjectSaveLocation();
        if (!chosen) { // the panel was cancelled: nothing to report
            m_editor.announceStateChanged();
            return;
        }
    }
    const bool written = m_editor.document().persistProject(false, chosen);
    // The URL is read again after the save, because a location chosen above becomes known to the
    // document only through persistProject. A file at /work/Trip.zel is reported as "Project
    // saved: Trip.zel".
    const std::optional<QUrl>& file = m_editor.document().projectFileURL();
    m_editor.showStatusMessage(
        written && file
            ? QStringLiteral("Project saved: ") + QFileInfo(file->toLocalFile()).fileName()
            : QStringLiteral("Save failed: ") + m_editor.document().saveStatus().reason);
    m_editor.announceStateChanged();
}

void VersionsController::saveProjectToVersionHistoryFromMenu()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const EditorChangeScope scope(m_editor);
    if (refuseWhilePreviewingVersion(
            QStringLiteral("Restore the loaded version or return to the "
                           "current project before saving a new version.")))
        return;
    ProjectVersionHistory& history = *m_versionHistory;
    history.loadStoredProjectVersionEntriesIfNeeded();
    // The hash and the lookup are taken before anything is written. Asked after the save, the
    // history could already hold this content, and a version added by this command could not be
    // told from an older one.
    const auto hashBefore = history.service().contentHash(m_editor.currentProjectSnapshot(true));
    const bool alreadySaved = hashBefore && history.hasSavedVersion(*hashBefore);

    if (!saveProjectInPlace()) {
        m_editor.showStatusMessage(QStringLiteral(
            "Save to Version History failed: Frambolt could not save the current project."));
        m_editor.announceStateChanged();
        return;
    }
    // The message below reads the status this save leaves, never an older one.
    setVersionsStatus(std::nullopt, false);
    using Outcome = ProjectVersionHistory::SaveOutcome;
    const Outcome outcome = history.saveProjectVersionSnapshot(true);
    const std::optional<QString> hash =
        hashBefore ? std::optional(*hashBefore)
                   : m_editor.document().latestPersistedProjectContentHash();
    if (outcome == Outcome::failed) {
        m_editor.showStatusMessage(QStringLiteral("Save to Version History failed: ") +
                                   history.lastVersionSaveFailure());
    } else if (outcome == Outcome::written ||
               (hash && history.hasSavedVersion(*hash) && !alreadySaved)) {
        m_editor.showStatusMessage(savedToVersionHistoryText());
    } else if (!hash) {
        m_editor.showStatusMessage(QStringLiteral(
            "Save to Version History failed: Frambolt could not read the saved project."));
    } else {
        m_editor.showStatusMessage(m_editor.state().versions.versionsStatusMessage.value_or(
            QStringLiteral("Current state already exists in version history.")));
    }
    m_editor.announceStateChanged();
}

void VersionsController::duplicateProjectFromMenu()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const EditorChangeScope scope(m_editor);
    if (refuseWhilePreviewingVersion(QStringLiteral(
            "Restore the loaded version or return to the current project before duplicating.")))
        return;
    const auto fail = [this](const QString& reason) {
        m_editor.showStatusMessage(QStringLiteral("Duplicate Project failed: ") + reason);
        m_editor.announceStateChanged();
    };
    // The open project is saved first, and its file must be known because the copy's name and
    // folder are derived from it. Each failure from here on reports its reason and returns before
    // a window is opened.
    if (!saveProjectInPlace() || !m_editor.document().projectFileURL())
        return fail(QStringLiteral("Frambolt could not save the current project."));

    // `snapshot` is a local copy, so the new ID and time belong to the duplicate only and the open
    // project keeps its own.
    ZelProjectFile snapshot = m_editor.currentProjectSnapshot(true);
    snapshot.projectID = QUuid::createUuid();
    snapshot.savedAt = QDateTime::currentDateTimeUtc();
    const QFileInfo file(m_editor.document().projectFileURL()->toLocalFile());
    // completeBaseName removes only the last suffix: Trip.v2.zel passes on "Trip.v2".
    const std::optional<QUrl> copyURL =
        duplicateProjectFileURL(file.completeBaseName(), QUrl::fromLocalFile(file.absolutePath()));
    if (!copyURL)
        return fail(QStringLiteral("The folder for the copy could not be created."));
    const QString copyPath = copyURL->toLocalFile();
    // The title follows the file name picked for the copy, and is set before encoding so that the
    // file and the session below agree on it.
    snapshot.title = QFileInfo(copyPath).completeBaseName() + QStringLiteral(".zel");
    const auto encoded = ZelProjectService().encodedData(snapshot);
    if (!encoded)
        return fail(description(encoded.error()));
    if (auto written = writeFileAtomically(copyPath, *encoded); !written)
        return fail(written.error());

    EditorSession session;
    session.id = QUuid::createUuid();
    session.projectID = snapshot.projectID;
    session.sourceURL = snapshot.sourceURL;
    session.mediaType = snapshot.mediaType;
    session.title = snapshot.title;
    // The session gets at least the minimum duration and a normalized timeline, or an empty one
    // when the snapshot has none. The file is already written by now and keeps the snapshot's own
    // values.
    session.timelineDuration = std::max(snapshot.timelineDuration, kMinEditorSessionDuration);
    session.timeline = normalizedEditorTimeline(
        snapshot.timeline.value_or(TimelineProject::empty(snapshot.title)));
    session.projectFileURL = copyURL;
    session.restoredState = snapshot.editorState;
    session.restoredProjectChat = snapshot.projectChat;
    session.restoredProjectPublish = snapshot.projectPublish;
    // EditorStartup reads this flag in its last step and opens the title for editing in the new
    // window.
    session.beginTitleEditingOnAppear = true;
    if (m_projectMenuHooks.openDuplicatedProject)
        m_projectMenuHooks.openDuplicatedProject(session);
    m_editor.announceStateChanged();
}

} // namespace frambolt
