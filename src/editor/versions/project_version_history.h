#pragma once

// The rules of an open project's version history: the first version of a new project, when
// a version is written (on demand, or automatically once the saved content has been missing
// from the history for five minutes), the version list and the status line of the versions
// panel. A version always holds the content last written to the project file, with its save
// time replaced by the moment the version is written; whether that content is already in the
// history is decided by its content hash, which ignores the save time.
//
// The state lives in the editor's VersionHistoryState, written through the versions
// controller's writer; the project file's last written
// content comes from the document controller. The clock is injected so the five-minute rule
// can be tested; the automatic check runs every 60 s on a timer while the editor is open.
//
// Thread contract: main thread only.

#include "editor/editor_state_writer.h"
#include "editor/model/editor_view_state.h"
#include "project/project_version_store.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>
#include <vector>

namespace frambolt {

class ProjectDocumentController;

class ProjectVersionHistory : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    // How long the saved content must have been missing from the history before the
    // automatic check writes a version, and how often the check runs.
    static constexpr int versionAutosaveIntervalSeconds = 300;
    static constexpr int versionAutosaveTickMilliseconds = 60'000;

    // `clock` unset: the current time.
    // `versions`: the versions controller's writer, which outlives this.
    ProjectVersionHistory(EditorStateWriter<VersionHistoryState>& versions,
                          ProjectDocumentController& document, Clock clock = {},
                          QObject* parent = nullptr);

    enum class SaveOutcome {
        written,       // a new version file holds the saved content
        alreadyStored, // the saved content was in the history already
        nothingSaved,  // no saved content yet, or not due
        failed,        // the version file could not be written (status says why)
    };

    bool hasSavedVersion(const QString& contentHash) const;
    // Lists the versions when the list is empty (not loaded yet, or no versions).
    void loadStoredProjectVersionEntriesIfNeeded();
    // Lists the versions again and re-evaluates whether the saved content is in the history.
    void refreshProjectVersionEntries();
    // Writes the first version of a project without versions; true when written.
    bool saveInitialProjectVersionIfNeeded(const ZelProjectFile& project);
    // The save rule: forced for "Save version", else only when due.
    SaveOutcome saveProjectVersionSnapshot(bool force);
    // After every successful write of the project file, with the content written and its hash.
    void handleProjectPersist(const ZelProjectFile& project,
                              const std::optional<QString>& contentHash);

    // The automatic check: writes a version when the saved content has been missing from the
    // history for at least five minutes.
    void runVersionAutosaveCheck();
    // (Re)starts the repeating check; stopVersionAutosaveTimer ends it.
    void startVersionAutosaveTimer();
    void stopVersionAutosaveTimer();
    bool isVersionAutosaveTimerActive() const { return m_timer.isActive(); }

    // Why the last version write failed (the description after "Version save failed: ").
    const QString& lastVersionSaveFailure() const { return m_lastFailure; }

    void setStatus(std::optional<QString> message, bool isError);
    // Where a damaged version file that a listing set aside is told, once per file; unset:
    // nowhere.
    void setLog(std::function<void(const QString& line)> log) { m_log = std::move(log); }
    // Keeps the pictures, loading marks and chosen ratio tab of listed versions only.
    void pruneProjectVersionPreviewCache();

    // The entry whose file is under review, when it is still listed.
    std::optional<ProjectVersionEntry> loadedProjectVersionEntry() const;
    QString preferredTitle() const;
    QDateTime now() const { return m_clock(); }
    const ProjectVersionService& service() const { return m_service; }

signals:
    // The list, the dirty mark or the status changed outside a command (the timer).
    void historyChanged();

private:
    // Lists the versions into the state; on failure an empty list and the error shown.
    bool listVersions();
    // Adds the damaged files not seen before to the state and the log.
    void noteDamagedVersions(const std::vector<DamagedProjectVersion>& damaged);
    void clearStatusIfError();

    EditorStateWriter<VersionHistoryState>& m_versions;
    const VersionHistoryState& m_state;
    ProjectDocumentController& m_document;
    Clock m_clock;
    ProjectVersionService m_service;
    ProjectVersionListingCache m_listingCache;
    QString m_lastFailure;
    std::function<void(const QString& line)> m_log;
    QTimer m_timer;
};

} // namespace frambolt
