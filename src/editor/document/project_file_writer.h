#pragma once

// Writes project snapshots to their files off the GUI thread. Writes run one at a time on a
// worker, in the order they were asked for; a snapshot still waiting when a newer one is asked
// for is dropped, since the newer one holds every change of the older (the latest wins).
// Each finished write is reported back on the owner's thread, in order.
//
// A write encodes the snapshot, hashes it, and replaces the file atomically. It never replaces
// a file that changed since its window last wrote or opened it (same size and modification
// time, else the same content apart from the save time), nor a file that holds another
// project when the request asks for that check.

#include "core/atomic_file.h"
#include "project/zel_project_file.h"

#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QUrl>

#include <condition_variable>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace frambolt {

class ProjectFileWriter : public QObject {
    Q_OBJECT
public:
    // The file as its window last wrote or opened it.
    struct KnownFile {
        FileStamp stamp;
        QString contentHash;
        bool operator==(const KnownFile&) const = default;
    };
    struct Request {
        std::shared_ptr<const ZelProjectFile> project; // immutable once handed over
        QUrl url;
        bool checkOwnership = true;     // refuse to replace a file holding another project
        std::optional<KnownFile> known; // refuse to replace a file changed since then
    };
    struct Result {
        Request request;
        std::expected<QString, QString> contentHash; // else the sentence shown to the user
        std::optional<FileStamp> writtenStamp;       // the file just written
    };
    using ResultHandler = std::function<void(Result)>;

    // `onResult` runs on this object's thread, once per write that ran.
    explicit ProjectFileWriter(ResultHandler onResult, QObject* parent = nullptr);
    // Waits for the write in progress and any waiting one; their results are not reported.
    ~ProjectFileWriter() override;

    // Owner's thread. Queues the write, replacing one that has not started.
    void write(Request request);
    // Owner's thread. Writes now, after every write asked for before; the result is returned,
    // not reported.
    Result writeNow(Request request);
    // Owner's thread. Blocks until every write asked for has finished, then reports the
    // results not yet reported.
    void waitForPendingWrites();
    bool hasPendingWrites() const;

    // The write itself, on the calling thread: the content hash, or why nothing was written.
    static std::expected<QString, QString> writeProject(const ZelProjectFile& project,
                                                        const QUrl& url, bool checkOwnership);
    // With a cache: see ZelProjectService::encodedData.
    static Result writeProject(Request request, JsonValueCache* cache = nullptr);
    // The state of the file at `url` now, as a KnownFile; none when it cannot be read.
    static std::optional<KnownFile> knownFileOnDisk(const QUrl& url);

private:
    void drain();          // worker: writes until nothing waits
    void deliverResults(); // owner's thread
    void waitUntilIdle();

    ResultHandler m_onResult;
    mutable std::mutex m_mutex;
    std::condition_variable m_idle;
    std::optional<Request> m_waiting; // guarded by m_mutex
    bool m_isWriting = false;         // guarded by m_mutex: a drain runs or is about to
    std::vector<Result> m_results;    // guarded by m_mutex: finished, not yet reported
    // Guarded by m_mutex: the file this writer wrote last, as written. A write to it expects
    // that state, even when its request was made before that write finished.
    std::optional<std::pair<QUrl, KnownFile>> m_lastWrite;
    Result writeTracked(Request request); // any thread
    JsonValueCache m_encodings;           // used by one write at a time
    QThreadPool m_pool;                   // one thread: writes never overlap
};

} // namespace frambolt
