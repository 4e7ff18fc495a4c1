#pragma once

// Copying files into the shared media library. Every file is checked first (a movie, picture
// or sound that cannot be read is refused by name), copied to a file in its kind folder that
// has no name yet (a hidden one where the file system offers no unnamed files), compared by
// size with its source, and only then given a free name without ever replacing another file,
// so the library never holds a half copy. A video's mouse-trace sidecar follows it.

#include "project/media_gallery_rules.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QThreadPool>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <vector>

namespace frambolt {

struct MediaGalleryImportResult {
    std::vector<QUrl> importedURLs;       // library URLs, in processing order
    int importedCount = 0;                // files copied
    int alreadyInLibraryCount = 0;        // files that already lay in the library
    std::vector<QString> failureMessages; // "<file name>: <why>", in processing order
    std::vector<QString> logLines;        // without the "Editor: " prefix
    // Movies imported whose picture ends well before their headers' length (shortenedMovieNote).
    std::vector<QString> notes;

    bool operator==(const MediaGalleryImportResult&) const = default;
};

// The gallery's status after an import: "Imported 3 files", "Already in Media library",
// "No supported files" or the first failure; after "Imported …", the first note.
struct MediaGalleryStatus {
    QString message;
    bool isError = false;
};
MediaGalleryStatus mediaGalleryImportStatus(const MediaGalleryImportResult& result);

// Copies `supported` (already filtered, see MediaGalleryRules) into the library whose root
// exists. A few files are checked and copied at once on helper threads, ahead of the calling
// thread, which names them and reports them in the order given. `progress` is called after
// each file with the number handled; once `stop` is set the remaining files are left alone
// (copies made ahead of their turn vanish). Any thread; touches no editor state.
MediaGalleryImportResult
copyIntoMediaLibrary(const std::vector<QUrl>& supported,
                     const std::function<void(int handled, int total)>& progress = {},
                     const std::atomic_bool* stop = nullptr);

// Copies one file to a free name in `folder` through a file there that has no name (or a
// hidden one) until it is whole; the path written. Nothing is left behind on failure.
// `takenNames`, when given, holds names known to be taken in the folder (it may miss some:
// taking the name still refuses them); the name taken is added.
std::expected<QString, QString> copyFileToFreeName(const QString& source, const QString& folder,
                                                   const QString& fileName,
                                                   QSet<QString>* takenNames = nullptr);

// One window's imports: run one after another on a worker thread, each completion delivered
// on the main thread (never after this object is gone). While an import runs longer than
// `progressDelay` (half a second), `progressText` is "Importing 37 of 200 files…".
//
// Thread contract: created and used on the main thread.
class MediaImportQueue : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kProgressDelay{500};

    explicit MediaImportQueue(std::chrono::milliseconds progressDelay = kProgressDelay,
                              QObject* parent = nullptr);
    ~MediaImportQueue() override;

    void enqueue(std::vector<QUrl> supported,
                 std::function<void(const MediaGalleryImportResult&)> completion);
    bool isBusy() const { return m_pending > 0; }
    const QString& progressText() const { return m_progressText; }
    // Blocks until every queued import has run and its completion was delivered. The queue's
    // end (its window closing) stops after the file being copied; nothing is delivered then.
    void waitForIdle();

signals:
    void progressTextChanged();

private:
    void setProgress(int handled, int total, qint64 startedMs);

    std::chrono::milliseconds m_progressDelay;
    std::atomic_bool m_stopping{false};
    std::unique_ptr<QThreadPool> m_pool;
    int m_pending = 0;
    QString m_progressText;
};

} // namespace frambolt
