/*
 * Decides when saved project content becomes a new version and keeps the listed versions, the
 * dirty mark and the status line in step with that. A project write enters through
 * handleProjectPersist, which clears the dirty mark, writes a first version or starts the mark.
 * The timer, or a forced save, then leads to saveProjectVersionSnapshot, which lists the versions
 * again after writing. Changes go through the writer and are read back through m_state, so steps
 * that read the list must follow the step that replaced it.
 */
#include "editor/versions/project_version_history.h"

#include "editor/document/project_document_controller.h"
#include "core/keyed_pruning.h"
#include "core/main_thread_check.h"
#include "project/project_version_groups.h"

#include <algorithm>
#include <set>

namespace frambolt {

// The timer is set up here but runs only after startVersionAutosaveTimer. Each tick emits
// historyChanged even when no version was written, so listeners also get a regular chance to
// update texts that depend on the time.
ProjectVersionHistory::ProjectVersionHistory(EditorStateWriter<VersionHistoryState>& versions,
                                             ProjectDocumentController& document, Clock clock,
                                             QObject* parent)
    : QObject(parent), m_versions(versions), m_state(versions.read()), m_document(document),
      m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTimeUtc(); }))
{
    m_timer.setInterval(versionAutosaveTickMilliseconds);
    m_timer.setTimerType(Qt::CoarseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        runVersionAutosaveCheck();
        emit historyChanged();
    });
}

QString ProjectVersionHistory::preferredTitle() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_document.normalizedProjectTitleStem() + QStringLiteral(".zel");
}

bool ProjectVersionHistory::hasSavedVersion(const QString& contentHash) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return std::ranges::any_of(m_state.projectVersionEntries, [&](const ProjectVersionEntry& e) {
        return e.contentHash == contentHash;
    });
}

void ProjectVersionHistory::setStatus(std::optional<QString> message, bool isError)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_versions.write()->versionsStatusMessage = std::move(message);
    m_versions.write()->versionsStatusIsError = isError;
}

void ProjectVersionHistory::clearStatusIfError()
{
    if (m_state.versionsStatusIsError)
        setStatus(std::nullopt, false);
}

// A damaged file enters the state even when no log is set; its URL there is what keeps later
// listings from reporting it again.
void ProjectVersionHistory::noteDamagedVersions(const std::vector<DamagedProjectVersion>& damaged)
{
    for (const DamagedProjectVersion& file : damaged) {
        // A file that could not be renamed is found again by every listing: told once.
        if (std::ranges::any_of(m_state.damagedProjectVersions,
                                [&](const auto& known) { return known.url == file.url; }))
            continue;
        m_versions.write()->damagedProjectVersions.push_back(file);
        if (!m_log)
            continue;
        const QString where = file.keptURL
                                  ? QStringLiteral("kept as ") + file.keptURL->toLocalFile()
                                  : QStringLiteral("it could not be renamed and stays");
        m_log(QStringLiteral("Version history: damaged restore point %1 (%2 bytes) is not a whole "
                             "project and is not listed; %3")
                  .arg(file.url.toLocalFile())
                  .arg(file.fileSizeBytes)
                  .arg(where));
    }
}

// A failed listing empties the list instead of keeping the old one, so the pruning that follows
// also drops its pictures, loading marks and chosen tab. Pruning reads the list from the state and
// must come after the assignment.
bool ProjectVersionHistory::listVersions()
{
    std::vector<DamagedProjectVersion> damaged;
    auto listed =
        m_service.listVersions(m_document.projectID(), preferredTitle(), &m_listingCache, &damaged);
    noteDamagedVersions(damaged);
    m_versions.write()->projectVersionEntries =
        listed ? std::move(*listed) : std::vector<ProjectVersionEntry>();
    pruneProjectVersionPreviewCache();
    if (!listed)
        setStatus(QStringLiteral("Version history failed: ") + listed.error().description(), true);
    return listed.has_value();
}

void ProjectVersionHistory::loadStoredProjectVersionEntriesIfNeeded()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (!m_state.projectVersionEntries.empty())
        return;
    if (listVersions())
        clearStatusIfError();
}

// A failed listing returns early, which leaves both the dirty mark and the error message as they
// are. Otherwise the mark is cleared when the saved hash is listed, and set when it is missing. A
// mark that is already set keeps its time, so repeated refreshes do not postpone the automatic
// version.
void ProjectVersionHistory::refreshProjectVersionEntries()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (!listVersions())
        return;
    if (const auto& hash = m_document.latestPersistedProjectContentHash()) {
        if (hasSavedVersion(*hash))
            m_versions.write()->versionDirtySince.reset();
        else if (!m_state.versionDirtySince)
            m_versions.write()->versionDirtySince = now();
    }
    clearStatusIfError();
}

// Relies on the list having been loaded, since an empty list is taken to mean that no version
// exists. The written entry becomes the whole list without another listing.
bool ProjectVersionHistory::saveInitialProjectVersionIfNeeded(const ZelProjectFile& project)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (!m_state.projectVersionEntries.empty())
        return false;
    ZelProjectFile copy = project;
    copy.savedAt = now();
    auto saved = m_service.saveVersion(copy, preferredTitle());
    if (!saved) {
        m_lastFailure = saved.error().description();
        setStatus(QStringLiteral("Version save failed: ") + m_lastFailure, true);
        return false;
    }
    m_versions.write()->projectVersionEntries = {std::move(*saved)};
    pruneProjectVersionPreviewCache();
    m_versions.write()->versionDirtySince.reset();
    clearStatusIfError();
    return true;
}

// The checks run from cheapest refusal to write: no saved content, content already listed, then,
// unless forced, not yet due. With a dirty mark at 12:00:00, a call at 12:04:59 sees 299 seconds
// and saves nothing; at 12:05:00 it sees 300 and writes. On failure the dirty mark stays, so a
// later check tries again.
ProjectVersionHistory::SaveOutcome ProjectVersionHistory::saveProjectVersionSnapshot(bool force)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const auto& snapshot = m_document.latestPersistedProjectSnapshot();
    const auto& hash = m_document.latestPersistedProjectContentHash();
    if (!snapshot || !hash)
        return SaveOutcome::nothingSaved;
    if (hasSavedVersion(*hash)) {
        if (force)
            setStatus(QStringLiteral("Current state already exists in version history."), false);
        m_versions.write()->versionDirtySince.reset();
        return SaveOutcome::alreadyStored;
    }
    if (!force) {
        if (!m_state.versionDirtySince ||
            m_state.versionDirtySince->secsTo(now()) < versionAutosaveIntervalSeconds)
            return SaveOutcome::nothingSaved;
    }
    // The save time is changed on a copy, so the document's own snapshot keeps the time of its
    // file write.
    ZelProjectFile copy = *snapshot;
    copy.savedAt = now();
    auto saved = m_service.saveVersion(copy, preferredTitle());
    if (!saved) {
        m_lastFailure = saved.error().description();
        setStatus(QStringLiteral("Version save failed: ") + m_lastFailure, true);
        return SaveOutcome::failed;
    }
    m_versions.write()->versionDirtySince.reset();
    refreshProjectVersionEntries();
    if (force)
        setStatus(QStringLiteral("Saved a new version."), false);
    return SaveOutcome::written;
}

// The list is loaded first because both the hash lookup and the first-version rule read it.
// saveInitialProjectVersionIfNeeded returns false when versions exist and also when the write
// failed; in both cases the dirty mark starts, so the timer can write the content later.
void ProjectVersionHistory::handleProjectPersist(const ZelProjectFile& project,
                                                 const std::optional<QString>& contentHash)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (!contentHash)
        return;
    loadStoredProjectVersionEntriesIfNeeded();
    if (hasSavedVersion(*contentHash)) {
        m_versions.write()->versionDirtySince.reset();
        return;
    }
    if (!saveInitialProjectVersionIfNeeded(project) && !m_state.versionDirtySince)
        m_versions.write()->versionDirtySince = now();
}

// With a check each minute, a due version is written at the first tick at or after 300 seconds,
// not at that exact moment.
void ProjectVersionHistory::runVersionAutosaveCheck()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const auto& dirtySince = m_state.versionDirtySince;
    if (dirtySince && dirtySince->secsTo(now()) >= versionAutosaveIntervalSeconds)
        saveProjectVersionSnapshot(false);
}

void ProjectVersionHistory::startVersionAutosaveTimer()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_timer.start();
}

void ProjectVersionHistory::stopVersionAutosaveTimer()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_timer.stop();
}

// Must run after each change of the list. Dropping a loading mark does not stop the job behind it.
// The chosen ratio tab is reset when no listed version belongs to its group any more, for example
// after its last version is gone.
void ProjectVersionHistory::pruneProjectVersionPreviewCache()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    std::set<QUrl> listed;
    for (const ProjectVersionEntry& entry : m_state.projectVersionEntries)
        listed.insert(entry.url);
    m_versions.write()->projectVersionPreviewCache =
        keepingKeys(m_state.projectVersionPreviewCache, listed);
    m_versions.write()->projectVersionPreviewLoadingEntryIDs =
        keepingKeys(m_state.projectVersionPreviewLoadingEntryIDs, listed);
    if (const auto& chosen = m_state.selectedProjectVersionAspectRatioGroupID) {
        const auto groups = groupedProjectVersionEntries(m_state.projectVersionEntries);
        if (std::ranges::none_of(groups, [&](const auto& g) { return g.id == *chosen; }))
            m_versions.write()->selectedProjectVersionAspectRatioGroupID.reset();
    }
}

std::optional<ProjectVersionEntry> ProjectVersionHistory::loadedProjectVersionEntry() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const auto& id = m_state.loadedProjectVersionEntryID;
    if (!id)
        return std::nullopt;
    const auto found =
        std::ranges::find(m_state.projectVersionEntries, *id, &ProjectVersionEntry::url);
    if (found == m_state.projectVersionEntries.end())
        return std::nullopt;
    return *found;
}

} // namespace frambolt
