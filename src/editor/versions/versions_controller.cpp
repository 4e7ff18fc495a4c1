/*
 * Carries out the version commands: saving, reviewing, restoring and returning to the current
 * project, and it supplies the texts and pictures that describe versions. A review first puts the
 * current project into its file and the history, keeps that snapshot as a baseline, and then
 * replaces the editor's content. Restoring writes the editor's content to the project file, while
 * returning applies the baseline again; both end the review and refresh the list. Save rules
 * belong to ProjectVersionHistory, which shares this class's state writer. Pictures are read on a
 * small thread pool and stored on the main thread.
 */
#include "editor/versions/versions_controller.h"

#include "core/atomic_file.h"
#include "core/enum_cases.h"
#include "editor/model/clips/clip_media_presence.h"
#include "editor/editor_change_observers.h"
#include "editor/document/project_document_controller.h"
#include "editor/model/timeline/editor_timeline.h"
#include "editor/model/audio/linked_camera_audio.h"
#include "editor/clips/screen_track_commit.h"
#include "editor/editing_context/timeline_selection.h"
#include "editor/model/versions/version_history_texts.h"
#include "editor/versions/version_preview_image.h"
#include "core/main_thread_check.h"
#include "platform/file_manager_reveal.h"
#include "project/file_system.h"
#include "project/loaded_project_repair.h"
#include "project/project_file_naming.h"
#include "project/timeline_queries.h"
#include "core/thread_hand_off.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>
#include <set>

namespace frambolt {

VersionsController::VersionsController(EditorCommitPort& editor,
                                       EditorStateWriter<VersionHistoryState> versions,
                                       VersionsPanelPresenter& panel,
                                       ProjectVersionHistory::Clock clock, QObject* parent)
    : QObject(parent), m_editor(editor), m_versions(std::move(versions)), m_panel(panel)
{
    // The history keeps a reference to m_versions, so it gets the member and not the constructor's
    // parameter, which has been moved from and ends with this call.
    m_versionHistory =
        std::make_unique<ProjectVersionHistory>(m_versions, m_editor.document(), std::move(clock));
    m_versionPreviewPool = std::make_unique<QThreadPool>();
    m_versionPreviewPool->setMaxThreadCount(2);
    // The handler passes on the hash the document holds at the time of the call, so it has to
    // belong to the project just written.
    m_editor.document().setPersistHandler([this](const ZelProjectFile& project) {
        m_versionHistory->handleProjectPersist(
            project, m_editor.document().latestPersistedProjectContentHash());
    });
    connect(m_versionHistory.get(), &ProjectVersionHistory::historyChanged, this,
            [this] { m_editor.announceStateChanged(); });
    EditorObserverHooks& hooks = m_editor.observerHooks();
    hooks.refreshProjectVersionEntries = [this] {
        m_versionHistory->refreshProjectVersionEntries();
    };
    hooks.discardProjectVersionPreviewIfNeeded = [this] {
        discardProjectVersionPreviewIfNeeded(std::nullopt);
    };
}

// The picture jobs capture this and use it to hand back their result, so they must finish before
// the members go away.
VersionsController::~VersionsController()
{
    m_versionPreviewPool->waitForDone();
}

// May be called repeatedly for the same entry: a cached picture, a running job or an entry without
// a preview source ends the call at once. The loading mark is set before the job starts, so a
// second call cannot start a second one. When no picture could be made, the mark is removed and
// nothing is cached, so a later call tries again.
void VersionsController::ensureProjectVersionPreviewLoaded(const ProjectVersionEntry& entry)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const VersionHistoryState& versions = m_versions.read();
    const QUrl url = entry.url;
    if (versions.projectVersionPreviewCache.contains(url) ||
        versions.projectVersionPreviewLoadingEntryIDs.contains(url) ||
        !entry.metadata.previewSource)
        return;
    m_versions.write()->projectVersionPreviewLoadingEntryIDs.insert(url);
    const ProjectVersionPreviewSource source = *entry.metadata.previewSource;
    // The job gets its own copies of the URL and source and does not touch the editor state; that
    // happens in the inner function, on this object's thread.
    startOnPool(*m_versionPreviewPool, [this, url, source] {
        std::optional<QImage> image = projectVersionPreviewImage(source);
        invokeOnThreadOf(this, [this, url, image = std::move(image)] {
            auto v = m_versions.write();
            v->projectVersionPreviewLoadingEntryIDs.erase(url);
            // The list may have changed while the picture was being read. A picture for an entry
            // that is gone is dropped, or it would stay in the cache until the next pruning.
            const bool listed = std::ranges::any_of(v->projectVersionEntries,
                                                    [&](const auto& e) { return e.url == url; });
            if (listed && image)
                v->projectVersionPreviewCache[url] = *image;
            m_editor.announceStateChanged();
        });
    });
}

// Waiting ends the jobs, but their results are still queued for this object. Sending the posted
// events delivers them, so the cache is up to date on return.
void VersionsController::waitForVersionPreviews()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_versionPreviewPool->waitForDone();
    QCoreApplication::sendPostedEvents(this);
}

void VersionsController::setVersionsStatus(std::optional<QString> message, bool isError)
{
    m_versionHistory->setStatus(std::move(message), isError);
}

void VersionsController::saveProjectVersionFromPanel()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    EditorChangeScope scope(m_editor);
    if (m_editor.state().versions.isPreviewingProjectVersion) {
        setVersionsStatus(QStringLiteral("Return to current or restore the loaded version before "
                                         "saving a new version."),
                          false);
    } else {
        // The version holds what the file holds: the last edit's save lands first.
        m_editor.document().waitForPendingWrites();
        m_versionHistory->saveProjectVersionSnapshot(true);
    }
    m_editor.announceStateChanged();
}

// The check works on the last content written to the file, so pending writes are finished first;
// otherwise a version could hold older content than the latest save.
void VersionsController::runVersionAutosaveCheck()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    EditorChangeScope scope(m_editor);
    m_editor.document().waitForPendingWrites();
    m_versionHistory->runVersionAutosaveCheck();
    m_editor.announceStateChanged();
}

void VersionsController::refreshProjectVersionEntries()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    EditorChangeScope scope(m_editor);
    m_versionHistory->refreshProjectVersionEntries();
    m_editor.announceStateChanged();
}

// Makes sure the project's own content is in the history, and gives the reason when it is not.
// Outside a review the editor's content is first written to the file, because a version is made
// from the last written snapshot. During a review or a swap that write is skipped, as the editor
// then holds a version's content, which would overwrite the project file.
std::expected<void, QString> VersionsController::storeCurrentStateInVersionHistory()
{
    auto v = m_versions.write();
    if (!v->isPreviewingProjectVersion && !v->isRestoringProjectVersion) {
        m_editor.document().finishProjectTitleEditing(false);
        auto written =
            m_editor.document().persistGivenProject(m_editor.currentProjectSnapshot(true));
        if (!written)
            return std::unexpected(written.error());
    }
    using Outcome = ProjectVersionHistory::SaveOutcome;
    // Content that is already listed counts as success. In a forced save, nothingSaved can only
    // mean that the document has no written snapshot or hash yet.
    switch (m_versionHistory->saveProjectVersionSnapshot(true)) {
    case Outcome::written:
    case Outcome::alreadyStored: return {};
    case Outcome::failed: return std::unexpected(m_versionHistory->lastVersionSaveFailure());
    case Outcome::nothingSaved: break;
    }
    return std::unexpected(QStringLiteral("The project has not been written yet."));
}

// With persistAfterApply, a failure to store the current project stops the call before anything is
// replaced. The review commands pass false: they have stored the current state beforehand or are
// returning to it.
std::expected<void, QString>
VersionsController::applyLoadedProjectSnapshot(const ZelProjectFile& project,
                                               bool persistAfterApply)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    EditorChangeScope scope(m_editor);
    if (persistAfterApply) {
        // The replaced project is otherwise held nowhere once undo is emptied.
        if (auto stored = storeCurrentStateInVersionHistory(); !stored) {
            const QString reason =
                QStringLiteral("The current project could not be stored in version history: ") +
                stored.error();
            setVersionsStatus(reason, true);
            m_editor.announceStateChanged();
            return std::unexpected(reason);
        }
    }

    // Compared before the content is replaced, while the state still has the old project's ID.
    // Pruning after the clear sees an empty list and so drops the pictures, loading marks and
    // chosen tab of the old project.
    if (project.projectID != m_editor.state().currentProjectID) {
        // Another project's history: listed afresh with the next write.
        m_versions.write()->projectVersionEntries.clear();
        m_versions.write()->damagedProjectVersions.clear();
        m_versions.write()->versionDirtySince.reset();
        m_versionHistory->pruneProjectVersionPreviewCache();
    }
    m_editor.replaceProjectContent(project, persistAfterApply); // announces the change
    return {};
}

// Asks the document to settle on a file location first; without one the restore ends with an error
// and nothing is written.
std::expected<void, QString>
VersionsController::persistLoadedProjectSnapshot(const ZelProjectFile& project)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_editor.document().ensureProjectFileURLIfNeeded();
    if (!m_editor.document().projectFileURL())
        return std::unexpected(
            QStringLiteral("Frambolt could not determine where to write the restored project."));
    return m_editor.document().persistGivenProject(project);
}

// The entry is taken by value because storing the current state can list the versions again, which
// would leave a reference into the old list dangling.
void VersionsController::loadProjectVersionForReview(ProjectVersionEntry entry)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    EditorChangeScope scope(m_editor);
    auto v = m_versions.write();
    // Read first: a version that cannot be read changes nothing at all.
    auto bytes = readWholeFile(entry.url.toLocalFile());
    // The empty error is a placeholder; each branch below replaces it with a reason or the decoded
    // project.
    std::expected<ZelProjectFile, QString> loaded = std::unexpected(QString());
    if (!bytes) {
        loaded = std::unexpected(bytes.error());
    } else if (auto decoded = ZelProjectService().decodeProject(*bytes); !decoded) {
        loaded = std::unexpected(description(decoded.error()));
    } else {
        loaded = std::move(*decoded);
    }
    if (!loaded) {
        setVersionsStatus(QStringLiteral("Load failed: ") + loaded.error(), true);
        m_editor.announceStateChanged();
        return;
    }

    // Skipped when another version is loaded during a review. The baseline from the first load
    // stays, so going from version A to version B and then returning leads to the project, not to
    // A.
    if (!v->isPreviewingProjectVersion) {
        // The state being left must be in the file and in the history before it is replaced:
        // the review's way back and any restore depend on it.
        if (auto stored = storeCurrentStateInVersionHistory(); !stored) {
            setVersionsStatus(
                QStringLiteral("Load failed: the current project could not be saved: ") +
                    stored.error(),
                true);
            m_editor.announceStateChanged();
            return;
        }
        m_projectVersionPreviewBaselineSnapshot =
            m_editor.document().latestPersistedProjectSnapshot();
    }

    // While this flag is set, storeCurrentStateInVersionHistory does not write the editor's
    // half-replaced content to the file, and saveOnClose does not save it.
    v->isRestoringProjectVersion = true;
    applyLoadedProjectSnapshot(*loaded, false);
    v->loadedProjectVersionEntryID = entry.url;
    v->isPreviewingProjectVersion = true;
    setVersionsStatus(QStringLiteral("Loaded ") + versionHistoryDateText(entry.savedAt) +
                          QStringLiteral(" for review."),
                      false);
    v->isRestoringProjectVersion = false;
    m_editor.announceStateChanged();
}

// Writes what the editor holds now, without reading the version file again. If the write fails,
// the review stays open with its baseline, so the user can retry or return.
void VersionsController::restoreLoadedProjectVersion()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    EditorChangeScope scope(m_editor);
    auto v = m_versions.write();
    if (!v->isPreviewingProjectVersion) {
        setVersionsStatus(QStringLiteral("Load a version before restoring."), true);
        m_editor.announceStateChanged();
        return;
    }
    // Looked up before the loaded ID is reset, since the status text needs its date. It is empty
    // when the version is no longer listed, and then the general text is used.
    const std::optional<ProjectVersionEntry> noted = m_versionHistory->loadedProjectVersionEntry();
    if (auto written = persistLoadedProjectSnapshot(m_editor.currentProjectSnapshot(true));
        !written) {
        setVersionsStatus(QStringLiteral("Restore failed: ") + written.error(), true);
        m_editor.announceStateChanged();
        return;
    }
    v->loadedProjectVersionEntryID.reset();
    m_projectVersionPreviewBaselineSnapshot.reset();
    v->isPreviewingProjectVersion = false;
    m_versionHistory->refreshProjectVersionEntries();
    setVersionsStatus(noted ? QStringLiteral("Restored ") + versionHistoryDateText(noted->savedAt) +
                                  QStringLiteral(".")
                            : QStringLiteral("Restored loaded version."),
                      false);
    m_editor.announceStateChanged();
}

// Outside a review this returns before touching the status, so it can be called at any time. In a
// review, a missing message clears the status line. Without a baseline the editor's content stays
// as it is and just the review marks are removed.
void VersionsController::discardProjectVersionPreviewIfNeeded(
    const std::optional<QString>& statusMessage)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (!m_versions.read().isPreviewingProjectVersion)
        return;
    auto v = m_versions.write();
    EditorChangeScope scope(m_editor);
    if (m_projectVersionPreviewBaselineSnapshot) {
        v->isRestoringProjectVersion = true;
        applyLoadedProjectSnapshot(*m_projectVersionPreviewBaselineSnapshot, false);
        v->isRestoringProjectVersion = false;
    }
    v->loadedProjectVersionEntryID.reset();
    // The baseline is passed to applyLoadedProjectSnapshot by reference, so it may be reset only
    // after that call.
    m_projectVersionPreviewBaselineSnapshot.reset();
    v->isPreviewingProjectVersion = false;
    m_versionHistory->refreshProjectVersionEntries();
    setVersionsStatus(statusMessage, false);
    m_editor.announceStateChanged();
}

void VersionsController::returnToCurrentProject()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    discardProjectVersionPreviewIfNeeded(QStringLiteral("Returned to the current project."));
}

// The ID is stored without checking that such a group exists; the next pruning resets it if no
// listed version belongs to it.
void VersionsController::selectProjectVersionAspectRatioGroup(const QString& groupID)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    EditorChangeScope scope(m_editor);
    m_versions.write()->selectedProjectVersionAspectRatioGroupID = groupID;
    m_editor.announceStateChanged();
}

void VersionsController::openProjectVersionsInFileManager()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    EditorChangeScope scope(m_editor);
    const auto folder = m_versionHistory->service().versionsDirectory(
        m_editor.state().currentProjectID, m_versionHistory->preferredTitle());
    if (!folder) {
        setVersionsStatus(
            QStringLiteral("Open in file manager failed: ") + folder.error().description(), true);
    } else {
        // The answer arrives later, after this method's change scope has ended, so the failure
        // path opens its own scope and announces the new status itself.
        revealInFileManagerAsync(*folder, this, [this](bool shown) {
            if (shown)
                return;
            EditorChangeScope scope(m_editor);
            setVersionsStatus(QStringLiteral("Open in file manager failed: no file manager "
                                             "could show the folder."),
                              true);
            m_editor.announceStateChanged();
        });
    }
    m_editor.announceStateChanged();
}

// Counts distinct IDs, because the same annotation can be in the editor's list and in a clip's
// stored state. With A and B in the editor and B and C in a clip, the result is 3.
int VersionsController::currentVersionAnnotationCount() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    std::set<QUuid> ids;
    for (const EditorAnnotation& annotation : m_editor.state().annotations)
        ids.insert(annotation.id);
    for (const TimelineTrack& track : m_editor.state().editorTimeline.tracks) {
        for (const TimelineClip& clip : track.clips) {
            if (!clip.editorState)
                continue;
            for (const ZelAnnotation& annotation : clip.editorState->annotations)
                ids.insert(annotation.id);
        }
    }
    return int(ids.size());
}

QString VersionsController::currentVersionMetadataText() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    int images = 0;
    int videos = 0;
    const auto screen = currentScreenTrackClips(m_editor.state().editorTimeline);
    for (const TimelineClip* clip : screen)
        ++(isMovieURL(clip->sourceURL) ? videos : images);
    // An empty screen track means that the project's own media is what is shown, so it counts as
    // one image or one video.
    if (screen.empty())
        ++(m_editor.state().currentProjectMediaType == EditorMediaType::video ? videos : images);
    int cameras = 0;
    // Takes just the first camera track and skips clips with a duration of 0.01 or less, so a
    // leftover sliver does not count as a camera.
    if (const TimelineTrack* camera =
            firstTrack(m_editor.state().editorTimeline, TimelineTrackKind::camera))
        cameras = int(std::ranges::count_if(
            camera->clips, [](const TimelineClip& clip) { return clip.duration > 0.01; }));
    return versionMetadataText(m_editor.state().canvasRatioRawValue(), images, videos, cameras,
                               currentVersionAnnotationCount());
}

// Collects the review, dirty and saved marks for the shared text function. Without a written hash,
// matchesSavedVersion is false.
QString VersionsController::currentVersionStatusText() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const VersionHistoryState& v = m_editor.state().versions;
    CurrentVersionStatusInput input;
    input.isPreviewing = v.isPreviewingProjectVersion;
    input.loadedEntry = m_versionHistory->loadedProjectVersionEntry();
    input.isDirty = v.versionDirtySince.has_value();
    const auto& hash = m_editor.document().latestPersistedProjectContentHash();
    input.matchesSavedVersion = hash && m_versionHistory->hasSavedVersion(*hash);
    // Takes the first entry as the newest, so this relies on the list being ordered newest first.
    if (!v.projectVersionEntries.empty())
        input.newestSavedAt = v.projectVersionEntries.front().savedAt;
    // The namespace is spelled out because this member has the same name and would hide the free
    // function. The time comes from the history's clock, which the save rules use too.
    return frambolt::currentVersionStatusText(input, m_versionHistory->now());
}

// Returns whether closing leaves the project saved. During a review it returns true without
// writing: the project was stored when the review began, and saving now would put the reviewed
// version into its file.
bool VersionsController::saveOnClose()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const EditorChangeScope scope(m_editor);
    ProjectDocumentController& document = m_editor.document();
    document.finishProjectTitleEditing(false);
    const VersionHistoryState& versions = m_editor.state().versions;
    if (versions.isRestoringProjectVersion || versions.isPreviewingProjectVersion)
        return true;
    document.ensureProjectFileURLIfNeeded();
    m_editor.saveThroughSaveChain();
    // The save may still be pending, so its status is read after the wait.
    document.waitForPendingWrites();
    return document.saveStatus().saved;
}

// The new location is set first, because persistProject is given no target of its own.
bool VersionsController::saveProjectElsewhere(const QUrl& url)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const EditorChangeScope scope(m_editor);
    m_editor.document().setProjectFileURL(url);
    return m_editor.document().persistProject(false);
}

} // namespace frambolt
