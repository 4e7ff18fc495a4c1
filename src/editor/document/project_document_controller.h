#pragma once

// The project file of one editor window: where it lives, the title that names it, and the
// save that ends every committed edit. The save takes an immutable snapshot on the main
// thread and leaves encoding, hashing and writing to a worker (ProjectFileWriter): saves are
// written in order and a save still waiting is replaced by a newer one. A failed save is never
// silent: the controller keeps a visible "not saved" status with the reason, announces it once
// per failure streak and tries again on its own, 0.5 s after the failure and then at doubling
// intervals up to 16 s, until a save succeeds (an edit saves at once, as always). It never writes
// over a file that holds another project, nor over one that changed since this window last wrote or
// opened it.

#include "editor/document/project_file_writer.h"
#include "editor/document/save_retry_schedule.h"
#include "project/zel_project_file.h"
#include "project/zel_project_service.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>

namespace frambolt {

// Main thread only.
class ProjectDocumentController : public QObject {
    Q_OBJECT
public:
    // The title field of the top bar: the title shown or being typed, the file name the field
    // is laid out against, and whether it is being edited and holds the focus.
    struct TitleField {
        QString editableTitle;
        QString layoutAnchor;
        bool isEditing = false;
        bool isFieldFocused = false;
    };
    struct SaveStatus {
        bool saved = true;
        QString reason; // why the last save failed; empty when saved
        bool operator==(const SaveStatus&) const = default;
    };

    // The projects folder, created on demand; an error sentence when it cannot be had.
    using ProjectsDirectoryProvider = std::function<std::expected<QUrl, QString>()>;
    // The snapshot of the whole project, publish section included.
    using SnapshotProvider = std::function<ZelProjectFile()>;

    ProjectDocumentController(QUuid projectID, QUrl sourceURL, SnapshotProvider snapshot,
                              ProjectsDirectoryProvider projectsDirectory = {},
                              QObject* parent = nullptr);
    // Waits for the last write; its result is no longer reported.
    ~ProjectDocumentController() override;

    // Called after each successful write with exactly the project written (version
    // bookkeeping), on the main thread.
    void setPersistHandler(std::function<void(const ZelProjectFile&)> handler)
    {
        m_persistHandler = std::move(handler);
    }

    const std::optional<QUrl>& projectFileURL() const;
    const QUuid& projectID() const;
    // A whole loaded project replaced the open one: its identity names the default file, the
    // fallback title and the version history from now on.
    void setProjectIdentity(QUuid projectID, QUrl sourceURL);
    void setProjectFileURL(std::optional<QUrl> url);
    const QUrl& currentProjectSourceURL() const;

    // Title state of the top bar.
    const TitleField& titleField() const;
    void setEditableProjectTitle(const QString& title);
    // The title of a loaded project (a sanitised, non-empty stem) and the anchor after it.
    void adoptProjectTitle(const QString& stem);
    const std::optional<QString>& exportMessage() const;

    QString persistedProjectTitleStem() const;
    QString normalizedProjectTitleStem() const;

    void beginProjectTitleEditing();
    void finishProjectTitleEditing(bool autoSave);
    void cancelProjectTitleEditing();
    void syncEditableProjectTitleWithFileURL();

    void ensureProjectFileURLIfNeeded();
    // The project file was opened from disk: saves replace it only while it stays as it is now.
    void noteOpenedProjectFile();
    // The save chain: snapshots the project now and queues its write. The save status, the
    // file URL and the persisted snapshot follow when the write has finished.
    void autosaveProject();
    // The explicit save, waiting for the write: true when the file was written. Reports in
    // `exportMessage` when asked. Without a location it needs one chosen by the caller
    // (`chosenURL`).
    bool persistProject(bool showResultMessage, std::optional<QUrl> chosenURL = std::nullopt);
    // Writes exactly `project` now, after the saves queued before it, with the checks of every
    // save, and records it. The error is the reason, as the save status shows it.
    std::expected<void, QString> persistGivenProject(ZelProjectFile project);
    // Blocks until every queued save has been written and its result handled. Closing the
    // window and quitting call it so the last edit reaches the file.
    void waitForPendingWrites();
    bool hasPendingWrites() const;
    // How many saves were queued since the document was made (what the benchmarks read).
    std::uint64_t savesQueued() const;

    // Saving after edits is suspended while a version is restored or previewed.
    void setRestoringProjectVersion(bool value);
    void setPreviewingProjectVersion(bool value);

    const SaveStatus& saveStatus() const;
    // When a failed save is tried again on its own; the window stops it when closing.
    SaveRetrySchedule& saveRetries();
    // True when the last save failed: a closing window should offer to save elsewhere.
    bool needsSaveElsewhereOnClose() const;

    const std::shared_ptr<const ZelProjectFile>& latestPersistedProjectSnapshot() const
    {
        return m_latestSnapshot;
    }
    const std::optional<QString>& latestPersistedProjectContentHash() const;

signals:
    void projectFileURLChanged(const QUrl& url);
    // Emitted once when saving starts failing (not again until a save succeeds).
    void saveFailed(const QString& reason);
    void saveStatusChanged();
    // What the top bar shows of the document changed: its file, its title, its title field or
    // its save status.
    void shownStateChanged();
    // The save chain queued the write of a snapshot (one per committed edit).
    void saveQueued();

private:
    // The title the top bar shows; shownStateChanged when it differs.
    void setTitle(QString title);
    void setLayoutAnchorFromTitle();
    void renameProjectFileIfNeeded(const QString& stem);
    ProjectFileWriter::Request writeRequest(ZelProjectFile snapshot, const QUrl& url) const;
    // A finished write: save status, then on success the file URL, the title and the
    // persisted snapshot. True when written.
    bool handleWriteResult(ProjectFileWriter::Result result);
    void handleProjectPersist(std::shared_ptr<const ZelProjectFile> project, QString contentHash);
    void reportSaveResult(const std::expected<QString, QString>& result);
    void retrySave();

    QUuid m_projectID;
    QUrl m_sourceURL;
    SnapshotProvider m_snapshot;
    ProjectsDirectoryProvider m_projectsDirectory;
    std::function<void(const ZelProjectFile&)> m_persistHandler;
    ZelProjectService m_service;

    std::optional<QUrl> m_projectFileURL;
    std::optional<QUrl> m_lastWrittenURL; // the ownership of this file has been checked
    // The project file as this window last wrote or opened it.
    std::optional<std::pair<QUrl, ProjectFileWriter::KnownFile>> m_knownFile;
    TitleField m_title;
    std::optional<QString> m_exportMessage;
    bool m_isRestoringVersion = false;
    bool m_isPreviewingVersion = false;
    SaveStatus m_saveStatus;
    std::uint64_t m_savesQueued = 0;
    SaveRetrySchedule m_retries{[this] { retrySave(); }};
    std::shared_ptr<const ZelProjectFile> m_latestSnapshot; // as written, shared with the write
    std::optional<QString> m_latestHash;
    ProjectFileWriter m_writer; // last: its results reach the members above
};

} // namespace frambolt
