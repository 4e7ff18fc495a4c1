/*
 * Saves projects on a one-thread pool, so that the caller is not held up by encoding and disk
 * work. write() fills a single waiting slot, drain() empties it on the pool, and the results go
 * back to the object's thread through a queued call to deliverResults(). The slot, the writing
 * flag and the result list are shared under m_mutex.
 */
#include "editor/project_file_writer.h"

#include "core/atomic_file.h"
#include "project/project_file_naming.h"
#include "project/project_version_store.h"

#include <QFileInfo>

namespace frambolt {

ProjectFileWriter::ProjectFileWriter(ResultHandler onResult, QObject* parent)
    : QObject(parent), m_onResult(std::move(onResult))
{
    m_pool.setMaxThreadCount(1);
}

ProjectFileWriter::~ProjectFileWriter()
{
    // The flag can clear while drain() is still returning, so the pool is waited for as well.
    waitUntilIdle();
    m_pool.waitForDone();
}

std::expected<QString, QString>
ProjectFileWriter::writeProject(const ZelProjectFile& project, const QUrl& url, bool checkOwnership)
{
    const QString path = url.toLocalFile();
    if (checkOwnership && QFileInfo::exists(path) && storedProjectID(url) != project.projectID)
        return std::unexpected(QStringLiteral("%1 holds another project and was not replaced.")
                                   .arg(QFileInfo(path).fileName()));
    auto encoded = ProjectVersionService().encodedWithContentHash(project);
    if (!encoded)
        return std::unexpected(encoded.error().description());
    auto written = writeFileAtomically(path, encoded->bytes);
    if (!written)
        return std::unexpected(written.error());
    return std::move(encoded->contentHash);
}

void ProjectFileWriter::write(Request request)
{
    bool startDrain = false;
    {
        std::lock_guard lock(m_mutex);
        // A newer request replaces a waiting one: if B and then C arrive while A is written, B is
        // never written and gets no result.
        m_waiting = std::move(request);
        if (!m_isWriting) {
            m_isWriting = true;
            startDrain = true;
        }
    }
    if (startDrain)
        m_pool.start([this] { drain(); });
}

void ProjectFileWriter::drain()
{
    for (;;) {
        Request request;
        {
            std::lock_guard lock(m_mutex);
            if (!m_waiting) {
                // Cleared under the lock that found the slot empty, so a write() coming next
                // starts a new drain.
                m_isWriting = false;
                m_idle.notify_all();
                return;
            }
            request = std::move(*m_waiting);
            m_waiting.reset();
        }
        auto hash = writeProject(*request.project, request.url, request.checkOwnership);
        {
            std::lock_guard lock(m_mutex);
            m_results.push_back({std::move(request), std::move(hash)});
        }
        QMetaObject::invokeMethod(
            this, [this] { deliverResults(); }, Qt::QueuedConnection);
    }
}

void ProjectFileWriter::deliverResults()
{
    std::vector<Result> results;
    {
        std::lock_guard lock(m_mutex);
        // Swapped out so the handler runs unlocked and may call write() itself.
        results.swap(m_results);
    }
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
    // Written but undelivered results count as pending too.
    return m_isWriting || m_waiting || !m_results.empty();
}

} // namespace frambolt
