// FramboltEditorView: saving, "Save to Version History", "Duplicate Project", cancelling the
// title edit and releasing the preview when the editor closes.

#include "editor/frambolt_editor_view.h"

#include "core/atomic_file.h"
#include "editor/editor_timeline.h"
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

bool FramboltEditorView::refuseWhilePreviewingVersion(const QString& message)
{
    if (!m_state.versions.isPreviewingProjectVersion)
        return false;
    m_state.versions.isProjectVersionsEnabled = true;
    setVersionsStatus(message, false);
    m_state.playback.exportMessage = message;
    emit stateChanged();
    return true;
}

bool FramboltEditorView::saveProjectInPlace()
{
    m_document->finishProjectTitleEditing(false);
    return m_document->persistGivenProject(currentProjectSnapshot(true)).has_value();
}

void FramboltEditorView::saveProject()
{
    const ChangeScope scope(*this);
    if (m_state.versions.isPreviewingProjectVersion) {
        m_state.versions.isProjectVersionsEnabled = true;
        setVersionsStatus(QStringLiteral("Restore the loaded version before saving it."), false);
        emit stateChanged();
        return;
    }
    m_document->finishProjectTitleEditing(false);
    m_document->ensureProjectFileURLIfNeeded();
    std::optional<QUrl> chosen;
    if (!m_document->projectFileURL()) {
        if (m_projectMenuHooks.chooseProjectSaveLocation)
            chosen = m_projectMenuHooks.chooseProjectSaveLocation();
        if (!chosen) { // the panel was cancelled: nothing to report
            emit stateChanged();
            return;
        }
    }
    const bool written = m_document->persistProject(false, chosen);
    const std::optional<QUrl>& file = m_document->projectFileURL();
    m_state.playback.exportMessage =
        written && file
            ? QStringLiteral("Project saved: ") + QFileInfo(file->toLocalFile()).fileName()
            : QStringLiteral("Save failed: ") + m_document->saveStatus().reason;
    emit stateChanged();
}

void FramboltEditorView::saveProjectToVersionHistoryFromMenu()
{
    const ChangeScope scope(*this);
    if (refuseWhilePreviewingVersion(
            QStringLiteral("Restore the loaded version or return to the "
                           "current project before saving a new version.")))
        return;
    ProjectVersionHistory& history = *m_versionHistory;
    history.loadStoredProjectVersionEntriesIfNeeded();
    const auto hashBefore = history.service().contentHash(currentProjectSnapshot(true));
    const bool alreadySaved = hashBefore && history.hasSavedVersion(*hashBefore);

    if (!saveProjectInPlace()) {
        m_state.playback.exportMessage = QStringLiteral(
            "Save to Version History failed: Frambolt could not save the current project.");
        emit stateChanged();
        return;
    }
    // The message below reads the status this save leaves, never an older one.
    setVersionsStatus(std::nullopt, false);
    using Outcome = ProjectVersionHistory::SaveOutcome;
    const Outcome outcome = history.saveProjectVersionSnapshot(true);
    const std::optional<QString> hash =
        hashBefore ? std::optional(*hashBefore) : m_document->latestPersistedProjectContentHash();
    if (outcome == Outcome::failed) {
        m_state.playback.exportMessage =
            QStringLiteral("Save to Version History failed: ") + history.lastVersionSaveFailure();
    } else if (outcome == Outcome::written ||
               (hash && history.hasSavedVersion(*hash) && !alreadySaved)) {
        m_state.playback.exportMessage = savedToVersionHistoryText();
    } else if (!hash) {
        m_state.playback.exportMessage = QStringLiteral(
            "Save to Version History failed: Frambolt could not read the saved project.");
    } else {
        m_state.playback.exportMessage = m_state.versions.versionsStatusMessage.value_or(
            QStringLiteral("Current state already exists in version history."));
    }
    emit stateChanged();
}

void FramboltEditorView::duplicateProjectFromMenu()
{
    const ChangeScope scope(*this);
    if (refuseWhilePreviewingVersion(QStringLiteral(
            "Restore the loaded version or return to the current project before duplicating.")))
        return;
    const auto fail = [this](const QString& reason) {
        m_state.playback.exportMessage = QStringLiteral("Duplicate Project failed: ") + reason;
        emit stateChanged();
    };
    if (!saveProjectInPlace() || !m_document->projectFileURL())
        return fail(QStringLiteral("Frambolt could not save the current project."));

    ZelProjectFile snapshot = currentProjectSnapshot(true);
    snapshot.projectID = QUuid::createUuid();
    snapshot.savedAt = QDateTime::currentDateTimeUtc();
    const QFileInfo file(m_document->projectFileURL()->toLocalFile());
    const std::optional<QUrl> copyURL =
        duplicateProjectFileURL(file.completeBaseName(), QUrl::fromLocalFile(file.absolutePath()));
    if (!copyURL)
        return fail(QStringLiteral("The folder for the copy could not be created."));
    const QString copyPath = copyURL->toLocalFile();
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
    session.timelineDuration = std::max(snapshot.timelineDuration, kMinEditorSessionDuration);
    session.timeline = normalizedEditorTimeline(
        snapshot.timeline.value_or(TimelineProject::empty(snapshot.title)));
    session.projectFileURL = copyURL;
    session.restoredState = snapshot.editorState;
    session.restoredProjectChat = snapshot.projectChat;
    session.restoredProjectPublish = snapshot.projectPublish;
    session.beginTitleEditingOnAppear = true;
    if (m_projectMenuHooks.openDuplicatedProject)
        m_projectMenuHooks.openDuplicatedProject(session);
    emit stateChanged();
}

void FramboltEditorView::cancelProjectTitleEditing()
{
    const ChangeScope scope(*this);
    m_document->cancelProjectTitleEditing();
    emit stateChanged();
}

void FramboltEditorView::clearExportMessage()
{
    if (!m_state.playback.exportMessage)
        return;
    const ChangeScope scope(*this);
    m_state.playback.exportMessage.reset();
    emit stateChanged();
}

void FramboltEditorView::tearDownPlayers()
{
    const ChangeScope scope(*this);
    m_versionHistory->stopVersionAutosaveTimer();
    m_playback->tearDown();
    emit stateChanged();
}

} // namespace frambolt
