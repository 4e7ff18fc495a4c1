/*
 * Writes project files in order on a one-thread pool and refuses to replace a file that changed
 * outside or holds another project. write leaves its request in a queue of one place that drain
 * empties; finished results collect in m_results and reach the handler through deliverResults.
 * writeNow empties that queue first, then writes on the calling thread and returns its result
 * instead. m_mutex guards the waiting request, the results and the last write, not the disk work.
 */
#include "editor/document/project_file_writer.h"

#include "core/atomic_file.h"
#include "project/project_file_naming.h"
#include "project/project_version_store.h"
#include "core/thread_hand_off.h"

#include <QFileInfo>

namespace frambolt {

ProjectFileWriter::ProjectFileWriter(ResultHandler onResult, QObject* parent)
    : QObject(parent), m_onResult(std::move(onResult))
{
    m_pool.setMaxThreadCount(1);
}

// drain announces idle while it is still running and holding the mutex, so waitForDone is needed
// to let it leave before the members go.
ProjectFileWriter::~ProjectFileWriter()
{
    waitUntilIdle();
    m_pool.waitForDone();
}

namespace {

// Whether the file at `path` still is what its window knows of it.
bool isUnchangedSince(const QString& path, const ProjectFileWriter::KnownFile& known)
{
    // No stamp, no readable bytes or no hash all count as changed, so the save is refused.
    const auto stamp = fileStampOf(path);
    if (!stamp)
        return false;
    if (*stamp == known.stamp)
        return true;
    // Touched or copied back: only a change of content counts.
    const auto bytes = readWholeFile(path);
    if (!bytes)
        return false;
    return ProjectVersionService().contentHashOfEncodedProject(*bytes) == known.contentHash;
}

} // namespace

std::expected<QString, QString>
ProjectFileWriter::writeProject(const ZelProjectFile& project, const QUrl& url, bool checkOwnership)
{
    return writeProject({std::make_shared<const ZelProjectFile>(project), url, checkOwnership, {}})
        .contentHash;
}

ProjectFileWriter::Result ProjectFileWriter::writeProject(Request request, JsonValueCache* cache)
{
    const ZelProjectFile& project = *request.project;
    const QString path = request.url.toLocalFile();
    const QString name = QFileInfo(path).fileName();
    const bool exists = QFileInfo::exists(path);
    // Both refusals apply to an existing file; one that was deleted is simply written again. They
    // come before encoding, so a refused save skips that work.
    if (exists && request.known && !isUnchangedSince(path, *request.known))
        return {
            std::move(request),
            std::unexpected(
                QStringLiteral("%1 changed outside this window and was not replaced").arg(name)),
            {}};
    if (exists && request.checkOwnership && storedProjectID(request.url) != project.projectID)
        return {std::move(request),
                std::unexpected(
                    QStringLiteral("%1 holds another project and was not replaced.").arg(name)),
                {}};
    auto encoded = ProjectVersionService().encodedWithContentHash(project, cache);
    if (!encoded)
        return {std::move(request), std::unexpected(encoded.error().description()), {}};
    // The file already holds this content (checked unchanged above): rewriting it would only
    // move its save time, so a save without a change leaves the file alone.
    if (exists && request.known && encoded->contentHash == request.known->contentHash)
        return {std::move(request), std::move(encoded->contentHash), fileStampOf(path)};
    auto written = writeFileAtomically(path, encoded->bytes);
    if (!written)
        return {std::move(request), std::unexpected(written.error()), {}};
    const auto stamp = fileStampOf(path);
    return {std::move(request), std::move(encoded->contentHash), stamp};
}

std::optional<ProjectFileWriter::KnownFile> ProjectFileWriter::knownFileOnDisk(const QUrl& url)
{
    const QString path = url.toLocalFile();
    // Stamp before bytes: a change between the two leaves an older stamp, so the next check falls
    // back to the hash. The other way round, a new stamp could vouch for old content.
    const auto stamp = fileStampOf(path);
    const auto bytes = readWholeFile(path);
    if (!stamp || !bytes)
        return std::nullopt;
    auto hash = ProjectVersionService().contentHashOfEncodedProject(*bytes);
    if (!hash)
        return std::nullopt;
    return KnownFile{*stamp, std::move(*hash)};
}

void ProjectFileWriter::write(Request request)
{
    bool startDrain = false;
    {
        std::lock_guard lock(m_mutex);
        // Replaces a request that has not started, which then yields no result. With A being
        // written and B waiting, C takes B's place: the file gets A, then C.
        m_waiting = std::move(request);
        if (!m_isWriting) {
            m_isWriting = true;
            startDrain = true;
        }
    }
    if (startDrain)
        startOnPool(m_pool, [this] { drain(); });
}

void ProjectFileWriter::drain()
{
    for (;;) {
        Request request;
        {
            std::lock_guard lock(m_mutex);
            if (!m_waiting) {
                // Cleared under the lock that saw the queue empty, so a write arriving next starts
                // a new drain instead of being stranded.
                m_isWriting = false;
                m_idle.notify_all();
                return;
            }
            request = std::move(*m_waiting);
            m_waiting.reset();
        }
        Result result = writeTracked(std::move(request));
        {
            std::lock_guard lock(m_mutex);
            m_results.push_back(std::move(result));
        }
        invokeOnThreadOf(this, [this] { deliverResults(); });
    }
}

ProjectFileWriter::Result ProjectFileWriter::writeTracked(Request request)
{
    {
        std::lock_guard lock(m_mutex);
        // A queued request may have been built before the write ahead of it finished. With the old
        // stamp and hash it would take this window's own write for an outside change and be
        // refused.
        if (m_lastWrite && m_lastWrite->first == request.url)
            request.known = m_lastWrite->second;
    }
    // Runs without the mutex: m_encodings relies on the pool's single thread and on writeNow
    // waiting until that is idle.
    Result result = writeProject(std::move(request), &m_encodings);
    std::lock_guard lock(m_mutex);
    if (result.contentHash && result.writtenStamp)
        m_lastWrite = {result.request.url, {*result.writtenStamp, *result.contentHash}};
    return result;
}

ProjectFileWriter::Result ProjectFileWriter::writeNow(Request request)
{
    waitForPendingWrites();
    return writeTracked(std::move(request));
}

void ProjectFileWriter::deliverResults()
{
    std::vector<Result> results;
    {
        std::lock_guard lock(m_mutex);
        results.swap(m_results);
    }
    // Handlers run with the mutex released, since they may call write or hasPendingWrites, which
    // lock it.
    for (Result& result : results) {
        if (m_onResult)
            m_onResult(std::move(result));
    }
}

void ProjectFileWriter::waitUntilIdle()
{
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return !m_isWriting && !m_waiting; });
}

void ProjectFileWriter::waitForPendingWrites()
{
    waitUntilIdle();
    deliverResults();
}

bool ProjectFileWriter::hasPendingWrites() const
{
    std::lock_guard lock(m_mutex);
    return m_isWriting || m_waiting || !m_results.empty();
}

} // namespace frambolt
