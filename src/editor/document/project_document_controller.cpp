/*
 * Ties one open project to its file: picks a location when there is none, keeps title and file
 * name in step, and turns the current project into write requests. Autosaves and retries come back
 * through the writer's callback, explicit saves through writeNow's return value, and both end in
 * handleWriteResult. That step updates the save status, the file URL and the records that later
 * requests carry for their overwrite checks. A projects folder that cannot be had goes through
 * reportSaveResult too, so it shows up like a failed write.
 */
#include "editor/document/project_document_controller.h"

#include "core/main_thread_check.h"
#include "project/project_file_naming.h"
#include "project/file_system.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>

namespace frambolt {

namespace {

ProjectDocumentController::ProjectsDirectoryProvider defaultProjectsDirectory()
{
    return []() -> std::expected<QUrl, QString> {
        auto folder = FileSystem::framboltProjectsDirectory();
        if (!folder)
            return std::unexpected(QStringLiteral("The projects folder could not be created."));
        return *folder;
    };
}

} // namespace

// There is no file and no title yet, so the first stem rests on the source URL alone.
ProjectDocumentController::ProjectDocumentController(QUuid projectID, QUrl sourceURL,
                                                     SnapshotProvider snapshot,
                                                     ProjectsDirectoryProvider projectsDirectory,
                                                     QObject* parent)
    : QObject(parent), m_projectID(projectID), m_sourceURL(std::move(sourceURL)),
      m_snapshot(std::move(snapshot)),
      m_projectsDirectory(projectsDirectory ? std::move(projectsDirectory)
                                            : defaultProjectsDirectory()),
      m_writer([this](ProjectFileWriter::Result result) { handleWriteResult(std::move(result)); })
{
    setTitle(normalizedProjectTitleStem());
    setLayoutAnchorFromTitle();
}

ProjectDocumentController::~ProjectDocumentController() = default;

// Setting the URL it already has does nothing. Clearing it resyncs the title but leaves out
// projectFileURLChanged, as there is no URL to pass. The title is synced before that signal, so
// its listeners read the new one unless a title edit is open.
void ProjectDocumentController::setProjectFileURL(std::optional<QUrl> url)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (url == m_projectFileURL)
        return;
    m_projectFileURL = std::move(url);
    emit shownStateChanged();
    syncEditableProjectTitleWithFileURL();
    if (m_projectFileURL)
        emit projectFileURLChanged(*m_projectFileURL);
}

// Touches neither file URL nor title and emits nothing. The new ID counts when a default file name
// is picked; the ownership check of a save reads the ID in the snapshot instead.
void ProjectDocumentController::setProjectIdentity(QUuid projectID, QUrl sourceURL)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_projectID = projectID;
    m_sourceURL = std::move(sourceURL);
}

void ProjectDocumentController::setEditableProjectTitle(const QString& title)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    setTitle(title);
}

void ProjectDocumentController::setTitle(QString title)
{
    if (m_title.editableTitle == title)
        return;
    m_title.editableTitle = std::move(title);
    emit shownStateChanged();
}

void ProjectDocumentController::setLayoutAnchorFromTitle()
{
    m_title.layoutAnchor = normalizedProjectTitleStem() + QStringLiteral(".zel");
}

void ProjectDocumentController::adoptProjectTitle(const QString& stem)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    setTitle(stem);
    setLayoutAnchorFromTitle();
}

QString ProjectDocumentController::persistedProjectTitleStem() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return frambolt::persistedProjectTitleStem(m_projectFileURL, m_sourceURL);
}

// Unlike persistedProjectTitleStem this takes the title field into account, typed text included,
// which is why cancelling an edit uses the other one.
QString ProjectDocumentController::normalizedProjectTitleStem() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return frambolt::normalizedProjectTitleStem(m_title.editableTitle, m_projectFileURL,
                                                m_sourceURL);
}

void ProjectDocumentController::beginProjectTitleEditing()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    setLayoutAnchorFromTitle();
    setTitle(normalizedProjectTitleStem());
    m_title.isEditing = true;
    emit shownStateChanged(); // the field opens
    // The field exists only once the editing flag has been shown.
    QTimer::singleShot(0, this, [this] {
        // Editing may have been finished or cancelled before the event loop got here; without this
        // check a closed field would be marked as focused.
        if (m_title.isEditing && !m_title.isFieldFocused) {
            m_title.isFieldFocused = true;
            emit shownStateChanged();
        }
    });
}

void ProjectDocumentController::finishProjectTitleEditing(bool autoSave)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (!m_title.isEditing)
        return;
    setTitle(committedProjectTitleStem(m_title.editableTitle, normalizedProjectTitleStem()));
    // Cleared before the rename: syncEditableProjectTitleWithFileURL returns early while this is
    // set, so a failed rename could not put the file's own name back into the field. The autosave
    // below also calls finishProjectTitleEditing and stops there because of it.
    m_title.isEditing = false;
    m_title.isFieldFocused = false;
    emit shownStateChanged(); // the field closed
    renameProjectFileIfNeeded(m_title.editableTitle);
    setLayoutAnchorFromTitle();
    if (autoSave)
        autosaveProject();
}

void ProjectDocumentController::cancelProjectTitleEditing()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (!m_title.isEditing)
        return;
    const QString stem = persistedProjectTitleStem();
    setTitle(stem.isEmpty() ? QString::fromLatin1(kUntitledProjectStem) : stem);
    m_title.isEditing = false;
    m_title.isFieldFocused = false;
    emit shownStateChanged(); // the field closed
    setLayoutAnchorFromTitle();
}

void ProjectDocumentController::syncEditableProjectTitleWithFileURL()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // A save finishing in the background ends up here; returning keeps it from overwriting the
    // title being typed.
    if (m_title.isEditing)
        return;
    if (m_projectFileURL) {
        const QString stem = sanitizedProjectNameStem(fileStem(*m_projectFileURL));
        setTitle(stem.isEmpty() ? QString::fromLatin1(kUntitledProjectStem) : stem);
    } else {
        setTitle(normalizedProjectTitleStem());
    }
    setLayoutAnchorFromTitle();
}

void ProjectDocumentController::renameProjectFileIfNeeded(const QString& stem)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Draining the writer next also handles its results. One arriving after the move would have
    // handleWriteResult set the old URL again.
    ensureProjectFileURLIfNeeded();
    // A queued write to the old name must land before the file moves.
    m_writer.waitForPendingWrites();
    if (!m_projectFileURL)
        return;
    const QString folder = QFileInfo(m_projectFileURL->toLocalFile()).absolutePath();
    const QUrl target = QUrl::fromLocalFile(
        QDir::cleanPath(folder + QLatin1Char('/') + stem + QStringLiteral(".zel")));
    if (FileSystem::standardizedFileURL(target) ==
        FileSystem::standardizedFileURL(*m_projectFileURL))
        return;
    if (auto existing = existingZelProjectURL(target, m_projectFileURL)) {
        m_exportMessage = QStringLiteral("Rename failed: %1 already exists in this folder.")
                              .arg(QFileInfo(existing->toLocalFile()).fileName());
        syncEditableProjectTitleWithFileURL();
        return;
    }
    const QString current = m_projectFileURL->toLocalFile();
    if (QFileInfo::exists(current)) {
        QFile file(current);
        if (!file.rename(target.toLocalFile())) {
            m_exportMessage = QStringLiteral("Rename failed: ") + file.errorString();
            syncEditableProjectTitleWithFileURL();
            return;
        }
        // The moved file is still ours; its ownership needs no new check.
        if (m_lastWrittenURL && FileSystem::standardizedFileURL(*m_lastWrittenURL) ==
                                    FileSystem::standardizedFileURL(*m_projectFileURL))
            m_lastWrittenURL = target;
        // writeRequest looks this record up by URL. Left at the old one, it would not be found and
        // the next save would go out without the check for outside changes.
        if (m_knownFile && FileSystem::standardizedFileURL(m_knownFile->first) ==
                               FileSystem::standardizedFileURL(*m_projectFileURL))
            m_knownFile->first = target;
    }
    setProjectFileURL(target);
}

// Call it after the file URL is set. The old record is dropped first, so an unreadable file leaves
// none; saves then skip the outside-change check but still compare project IDs unless this window
// has already written there.
void ProjectDocumentController::noteOpenedProjectFile()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_knownFile.reset();
    if (!m_projectFileURL)
        return;
    if (auto known = ProjectFileWriter::knownFileOnDisk(*m_projectFileURL))
        m_knownFile = {*m_projectFileURL, std::move(*known)};
}

// Callers test m_projectFileURL again afterwards, because a missing projects folder leaves it
// empty. That failure is reported as a failed save, so it reaches the save status and the retry
// schedule.
void ProjectDocumentController::ensureProjectFileURLIfNeeded()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (m_projectFileURL)
        return;
    auto folder = m_projectsDirectory();
    if (!folder) {
        reportSaveResult(std::unexpected(folder.error()));
        return;
    }
    setProjectFileURL(freeDefaultProjectFileURL(*folder, m_sourceURL, m_projectID));
}

ProjectFileWriter::Request ProjectDocumentController::writeRequest(ZelProjectFile snapshot,
                                                                   const QUrl& url) const
{
    // Never replace a file that belongs to another project. Checked once per location.
    const bool checked = m_lastWrittenURL && FileSystem::standardizedFileURL(*m_lastWrittenURL) ==
                                                 FileSystem::standardizedFileURL(url);
    std::optional<ProjectFileWriter::KnownFile> known;
    if (m_knownFile &&
        FileSystem::standardizedFileURL(m_knownFile->first) == FileSystem::standardizedFileURL(url))
        known = m_knownFile->second;
    return {std::make_shared<const ZelProjectFile>(std::move(snapshot)), url, !checked, known};
}

bool ProjectDocumentController::handleWriteResult(ProjectFileWriter::Result result)
{
    reportSaveResult(result.contentHash);
    if (!result.contentHash)
        return false;
    const QUrl& target = result.request.url;
    m_lastWrittenURL = target;
    // No stamp means the file was saved but its state could not be read back. The old record no
    // longer describes it and would make the next save look like an outside change, so it is
    // dropped.
    if (result.writtenStamp)
        m_knownFile = {target, {*result.writtenStamp, *result.contentHash}};
    else
        m_knownFile.reset();
    setProjectFileURL(target);
    syncEditableProjectTitleWithFileURL();
    handleProjectPersist(std::move(result.request.project), std::move(*result.contentHash));
    return true;
}

void ProjectDocumentController::reportSaveResult(const std::expected<QString, QString>& result)
{
    const SaveStatus next = result ? SaveStatus{} : SaveStatus{false, result.error()};
    // Runs before the early return so that a repeated identical failure still reaches the retry
    // schedule, and before m_saveStatus is replaced because it needs the previous state.
    m_retries.followSave(next.saved, m_saveStatus.saved);
    if (next == m_saveStatus)
        return;
    // Failing with reason A, then A, then B emits saveStatusChanged for the first and third, and
    // saveFailed for the first alone. A success in between arms saveFailed again.
    const bool startsFailing = m_saveStatus.saved && !next.saved;
    m_saveStatus = next;
    emit saveStatusChanged();
    emit shownStateChanged();
    if (startsFailing)
        emit saveFailed(next.reason);
}

// Saves the project as it is now, not the snapshot that failed, and neither counts in savesQueued
// nor emits saveQueued. If the folder is still missing, ensureProjectFileURLIfNeeded reports that
// failure to the schedule again.
void ProjectDocumentController::retrySave()
{
    if (m_saveStatus.saved || m_retries.isStopped())
        return;
    // A write still on its way reports first; a version being restored or previewed is not
    // saved over. Either way the try comes again later.
    if (m_writer.hasPendingWrites() || m_isRestoringVersion || m_isPreviewingVersion) {
        m_retries.tryLater();
        return;
    }
    // The title being typed is not committed by a try the user did not ask for.
    ensureProjectFileURLIfNeeded();
    if (m_projectFileURL)
        m_writer.write(writeRequest(m_snapshot(), *m_projectFileURL));
}

SaveRetrySchedule& ProjectDocumentController::saveRetries()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_retries;
}

void ProjectDocumentController::autosaveProject()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Checked before the title edit is finished, so a suspended save leaves an open title field
    // alone. The save is dropped, not postponed: clearing the flags does not trigger one.
    if (m_isRestoringVersion || m_isPreviewingVersion)
        return;
    // Passing true would call back into autosaveProject and queue a second save for the same edit.
    finishProjectTitleEditing(false);
    ensureProjectFileURLIfNeeded();
    if (!m_projectFileURL)
        return;
    m_writer.write(writeRequest(m_snapshot(), *m_projectFileURL));
    ++m_savesQueued;
    emit saveQueued();
}

// Runs even while a version is restored or previewed; those flags hold back autosaves and retries.
bool ProjectDocumentController::persistProject(bool showResultMessage,
                                               std::optional<QUrl> chosenURL)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    finishProjectTitleEditing(false);
    ensureProjectFileURLIfNeeded();
    // chosenURL counts when no default location could be had; a file the project already has wins
    // over it. It becomes the project's own in handleWriteResult, after its write succeeded.
    const std::optional<QUrl> target = m_projectFileURL ? m_projectFileURL : chosenURL;
    if (!target)
        return false;
    // Earlier saves land first; this one is written here, so its result is known.
    m_writer.waitForPendingWrites();
    // writeNow drains the queue as well, but its argument is built before that. Draining above
    // brings m_knownFile and m_lastWrittenURL up to date before writeRequest reads them.
    ProjectFileWriter::Result result = m_writer.writeNow(writeRequest(m_snapshot(), *target));
    const std::optional<QString> failure =
        result.contentHash ? std::nullopt : std::optional(result.contentHash.error());
    const bool written = handleWriteResult(std::move(result));
    if (showResultMessage) {
        m_exportMessage = written ? QStringLiteral("Project saved: ") +
                                        QFileInfo(target->toLocalFile()).fileName()
                                  : QStringLiteral("Save failed: ") + *failure;
    }
    return written;
}

// Unlike persistProject it leaves an open title edit alone and takes no snapshot: the given
// project is what gets written and handed to the persist handler.
std::expected<void, QString> ProjectDocumentController::persistGivenProject(ZelProjectFile project)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    ensureProjectFileURLIfNeeded();
    if (!m_projectFileURL)
        return std::unexpected(m_saveStatus.saved ? QStringLiteral("The project has no file.")
                                                  : m_saveStatus.reason);
    m_writer.waitForPendingWrites();
    ProjectFileWriter::Result result =
        m_writer.writeNow(writeRequest(std::move(project), *m_projectFileURL));
    const std::optional<QString> failure =
        result.contentHash ? std::nullopt : std::optional(result.contentHash.error());
    if (!handleWriteResult(std::move(result)))
        return std::unexpected(*failure);
    return {};
}

// Snapshot and hash are both in place before the handler runs, so it can read them back. A save
// that found the file already holding the same content passes through here too.
void ProjectDocumentController::handleProjectPersist(std::shared_ptr<const ZelProjectFile> project,
                                                     QString contentHash)
{
    m_latestSnapshot = std::move(project);
    m_latestHash = std::move(contentHash);
    if (m_persistHandler)
        m_persistHandler(*m_latestSnapshot);
}

const std::optional<QUrl>& ProjectDocumentController::projectFileURL() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_projectFileURL;
}

const QUuid& ProjectDocumentController::projectID() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_projectID;
}

const QUrl& ProjectDocumentController::currentProjectSourceURL() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_sourceURL;
}

const ProjectDocumentController::TitleField& ProjectDocumentController::titleField() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_title;
}

const std::optional<QString>& ProjectDocumentController::exportMessage() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_exportMessage;
}

void ProjectDocumentController::waitForPendingWrites()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_writer.waitForPendingWrites();
}

bool ProjectDocumentController::hasPendingWrites() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_writer.hasPendingWrites();
}

// Counts autosaveProject alone; explicit saves and retries are left out.
std::uint64_t ProjectDocumentController::savesQueued() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_savesQueued;
}

void ProjectDocumentController::setRestoringProjectVersion(bool value)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_isRestoringVersion = value;
}

void ProjectDocumentController::setPreviewingProjectVersion(bool value)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_isPreviewingVersion = value;
}

const ProjectDocumentController::SaveStatus& ProjectDocumentController::saveStatus() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_saveStatus;
}

// Speaks for saves already reported. With a write still queued the answer may be outdated, so call
// waitForPendingWrites first.
bool ProjectDocumentController::needsSaveElsewhereOnClose() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return !m_saveStatus.saved;
}

const std::optional<QString>& ProjectDocumentController::latestPersistedProjectContentHash() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_latestHash;
}

} // namespace frambolt
