#include "editor/frambolt_editor_view.h"

#include "core/atomic_file.h"
#include "core/enum_cases.h"
#include "editor/clip_media_presence.h"
#include "editor/editor_timeline.h"
#include "editor/linked_camera_audio.h"
#include "editor/screen_track_commit.h"
#include "editor/timeline_selection.h"
#include "editor/versions/version_history_texts.h"
#include "editor/versions/version_preview_image.h"
#include "platform/file_manager_reveal.h"
#include "project/file_system.h"
#include "project/loaded_project_repair.h"
#include "project/project_file_naming.h"
#include "project/timeline_queries.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>
#include <set>

namespace frambolt {

void FramboltEditorView::createVersionHistory(ProjectVersionHistory::Clock clock)
{
    m_versionHistory =
        std::make_unique<ProjectVersionHistory>(m_state.versions, *m_document, std::move(clock));
    m_versionPreviewPool = std::make_unique<QThreadPool>();
    m_versionPreviewPool->setMaxThreadCount(2);
    m_document->setPersistHandler([this](const ZelProjectFile& project) {
        m_versionHistory->handleProjectPersist(project,
                                               m_document->latestPersistedProjectContentHash());
    });
    connect(m_versionHistory.get(), &ProjectVersionHistory::historyChanged, this,
            &FramboltEditorView::stateChanged);
    m_observerHooks.refreshProjectVersionEntries = [this] {
        m_versionHistory->refreshProjectVersionEntries();
    };
    m_observerHooks.discardProjectVersionPreviewIfNeeded = [this] {
        discardProjectVersionPreviewIfNeeded(std::nullopt);
    };
}

void FramboltEditorView::ensureProjectVersionPreviewLoaded(const ProjectVersionEntry& entry)
{
    VersionHistoryState& v = m_state.versions;
    const QUrl url = entry.url;
    if (v.projectVersionPreviewCache.contains(url) ||
        v.projectVersionPreviewLoadingEntryIDs.contains(url) || !entry.metadata.previewSource)
        return;
    v.projectVersionPreviewLoadingEntryIDs.insert(url);
    const ProjectVersionPreviewSource source = *entry.metadata.previewSource;
    m_versionPreviewPool->start([this, url, source] {
        std::optional<QImage> image = projectVersionPreviewImage(source);
        QMetaObject::invokeMethod(
            this,
            [this, url, image = std::move(image)] {
                VersionHistoryState& v = m_state.versions;
                v.projectVersionPreviewLoadingEntryIDs.erase(url);
                const bool listed = std::ranges::any_of(
                    v.projectVersionEntries, [&](const auto& e) { return e.url == url; });
                if (listed && image)
                    v.projectVersionPreviewCache[url] = *image;
                emit stateChanged();
            },
            Qt::QueuedConnection);
    });
}

void FramboltEditorView::waitForVersionPreviews()
{
    m_versionPreviewPool->waitForDone();
    QCoreApplication::sendPostedEvents(this);
}

void FramboltEditorView::setVersionsStatus(std::optional<QString> message, bool isError)
{
    m_versionHistory->setStatus(std::move(message), isError);
}

void FramboltEditorView::saveProjectVersionFromPanel()
{
    ChangeScope scope(*this);
    if (m_state.versions.isPreviewingProjectVersion) {
        setVersionsStatus(QStringLiteral("Return to current or restore the loaded version before "
                                         "saving a new version."),
                          false);
    } else {
        // The version holds what the file holds: the last edit's save lands first.
        m_document->waitForPendingWrites();
        m_versionHistory->saveProjectVersionSnapshot(true);
    }
    emit stateChanged();
}

void FramboltEditorView::runVersionAutosaveCheck()
{
    ChangeScope scope(*this);
    m_document->waitForPendingWrites();
    m_versionHistory->runVersionAutosaveCheck();
    emit stateChanged();
}

void FramboltEditorView::refreshProjectVersionEntries()
{
    ChangeScope scope(*this);
    m_versionHistory->refreshProjectVersionEntries();
    emit stateChanged();
}

std::expected<void, QString> FramboltEditorView::storeCurrentStateInVersionHistory()
{
    VersionHistoryState& v = m_state.versions;
    if (!v.isPreviewingProjectVersion && !v.isRestoringProjectVersion) {
        m_document->finishProjectTitleEditing(false);
        auto written = m_document->persistGivenProject(currentProjectSnapshot(true));
        if (!written)
            return std::unexpected(written.error());
    }
    using Outcome = ProjectVersionHistory::SaveOutcome;
    switch (m_versionHistory->saveProjectVersionSnapshot(true)) {
    case Outcome::written:
    case Outcome::alreadyStored: return {};
    case Outcome::failed: return std::unexpected(m_versionHistory->lastVersionSaveFailure());
    case Outcome::nothingSaved: break;
    }
    return std::unexpected(QStringLiteral("The project has not been written yet."));
}

std::expected<void, QString>
FramboltEditorView::applyLoadedProjectSnapshot(const ZelProjectFile& project,
                                               bool persistAfterApply)
{
    ChangeScope scope(*this);
    if (persistAfterApply) {
        // The replaced project is otherwise held nowhere once undo is emptied.
        if (auto stored = storeCurrentStateInVersionHistory(); !stored) {
            const QString reason =
                QStringLiteral("The current project could not be stored in version history: ") +
                stored.error();
            setVersionsStatus(reason, true);
            emit stateChanged();
            return std::unexpected(reason);
        }
    }

    if (project.projectID != m_state.currentProjectID) {
        // Another project's history: listed afresh with the next write.
        m_state.versions.projectVersionEntries.clear();
        m_state.versions.versionDirtySince.reset();
        m_versionHistory->pruneProjectVersionPreviewCache();
    }
    replaceProjectContent(project, persistAfterApply);
    emit stateChanged();
    return {};
}

std::expected<void, QString>
FramboltEditorView::persistLoadedProjectSnapshot(const ZelProjectFile& project)
{
    m_document->ensureProjectFileURLIfNeeded();
    if (!m_document->projectFileURL())
        return std::unexpected(
            QStringLiteral("Frambolt could not determine where to write the restored project."));
    return m_document->persistGivenProject(project);
}

void FramboltEditorView::loadProjectVersionForReview(const ProjectVersionEntry& entry)
{
    ChangeScope scope(*this);
    VersionHistoryState& v = m_state.versions;
    // Read first: a version that cannot be read changes nothing at all.
    auto bytes = readWholeFile(entry.url.toLocalFile());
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
        emit stateChanged();
        return;
    }

    if (!v.isPreviewingProjectVersion) {
        // The state being left must be in the file and in the history before it is replaced:
        // the review's way back and any restore depend on it.
        if (auto stored = storeCurrentStateInVersionHistory(); !stored) {
            setVersionsStatus(
                QStringLiteral("Load failed: the current project could not be saved: ") +
                    stored.error(),
                true);
            emit stateChanged();
            return;
        }
        m_projectVersionPreviewBaselineSnapshot = m_document->latestPersistedProjectSnapshot();
    }

    v.isRestoringProjectVersion = true;
    applyLoadedProjectSnapshot(*loaded, false);
    v.loadedProjectVersionEntryID = entry.url;
    v.isPreviewingProjectVersion = true;
    setVersionsStatus(QStringLiteral("Loaded ") + versionHistoryDateText(entry.savedAt) +
                          QStringLiteral(" for review."),
                      false);
    v.isRestoringProjectVersion = false;
    emit stateChanged();
}

void FramboltEditorView::restoreLoadedProjectVersion()
{
    ChangeScope scope(*this);
    VersionHistoryState& v = m_state.versions;
    if (!v.isPreviewingProjectVersion) {
        setVersionsStatus(QStringLiteral("Load a version before restoring."), true);
        emit stateChanged();
        return;
    }
    const std::optional<ProjectVersionEntry> noted = m_versionHistory->loadedProjectVersionEntry();
    if (auto written = persistLoadedProjectSnapshot(currentProjectSnapshot(true)); !written) {
        setVersionsStatus(QStringLiteral("Restore failed: ") + written.error(), true);
        emit stateChanged();
        return;
    }
    v.loadedProjectVersionEntryID.reset();
    m_projectVersionPreviewBaselineSnapshot.reset();
    v.isPreviewingProjectVersion = false;
    m_versionHistory->refreshProjectVersionEntries();
    setVersionsStatus(noted ? QStringLiteral("Restored ") + versionHistoryDateText(noted->savedAt) +
                                  QStringLiteral(".")
                            : QStringLiteral("Restored loaded version."),
                      false);
    emit stateChanged();
}

void FramboltEditorView::discardProjectVersionPreviewIfNeeded(
    const std::optional<QString>& statusMessage)
{
    VersionHistoryState& v = m_state.versions;
    if (!v.isPreviewingProjectVersion)
        return;
    ChangeScope scope(*this);
    if (m_projectVersionPreviewBaselineSnapshot) {
        v.isRestoringProjectVersion = true;
        applyLoadedProjectSnapshot(*m_projectVersionPreviewBaselineSnapshot, false);
        v.isRestoringProjectVersion = false;
    }
    v.loadedProjectVersionEntryID.reset();
    m_projectVersionPreviewBaselineSnapshot.reset();
    v.isPreviewingProjectVersion = false;
    m_versionHistory->refreshProjectVersionEntries();
    setVersionsStatus(statusMessage, false);
    emit stateChanged();
}

void FramboltEditorView::returnToCurrentProject()
{
    discardProjectVersionPreviewIfNeeded(QStringLiteral("Returned to the current project."));
}

void FramboltEditorView::selectProjectVersionAspectRatioGroup(const QString& groupID)
{
    ChangeScope scope(*this);
    m_state.versions.selectedProjectVersionAspectRatioGroupID = groupID;
    emit stateChanged();
}

void FramboltEditorView::openProjectVersionsInFileManager()
{
    ChangeScope scope(*this);
    const auto folder = m_versionHistory->service().versionsDirectory(
        m_state.currentProjectID, m_versionHistory->preferredTitle());
    if (!folder) {
        setVersionsStatus(
            QStringLiteral("Open in file manager failed: ") + folder.error().description(), true);
    } else if (!revealInFileManager(*folder)) {
        setVersionsStatus(QStringLiteral("Open in file manager failed: no file manager could "
                                         "show the folder."),
                          true);
    }
    emit stateChanged();
}

int FramboltEditorView::currentVersionAnnotationCount() const
{
    std::set<QUuid> ids;
    for (const EditorAnnotation& annotation : m_state.annotations)
        ids.insert(annotation.id);
    for (const TimelineTrack& track : m_state.editorTimeline.tracks) {
        for (const TimelineClip& clip : track.clips) {
            if (!clip.editorState)
                continue;
            for (const ZelAnnotation& annotation : clip.editorState->annotations)
                ids.insert(annotation.id);
        }
    }
    return int(ids.size());
}

QString FramboltEditorView::currentVersionMetadataText() const
{
    int images = 0;
    int videos = 0;
    const auto screen = currentScreenTrackClips(m_state.editorTimeline);
    for (const TimelineClip* clip : screen)
        ++(isMovieURL(clip->sourceURL) ? videos : images);
    if (screen.empty())
        ++(m_state.currentProjectMediaType == EditorMediaType::video ? videos : images);
    int cameras = 0;
    if (const TimelineTrack* camera = firstTrack(m_state.editorTimeline, TimelineTrackKind::camera))
        cameras = int(std::ranges::count_if(
            camera->clips, [](const TimelineClip& clip) { return clip.duration > 0.01; }));
    return versionMetadataText(m_state.canvasRatioRawValue(), images, videos, cameras,
                               currentVersionAnnotationCount());
}

QString FramboltEditorView::currentVersionStatusText() const
{
    const VersionHistoryState& v = m_state.versions;
    CurrentVersionStatusInput input;
    input.isPreviewing = v.isPreviewingProjectVersion;
    input.loadedEntry = m_versionHistory->loadedProjectVersionEntry();
    input.isDirty = v.versionDirtySince.has_value();
    const auto& hash = m_document->latestPersistedProjectContentHash();
    input.matchesSavedVersion = hash && m_versionHistory->hasSavedVersion(*hash);
    if (!v.projectVersionEntries.empty())
        input.newestSavedAt = v.projectVersionEntries.front().savedAt;
    return frambolt::currentVersionStatusText(input, m_versionHistory->now());
}

} // namespace frambolt
