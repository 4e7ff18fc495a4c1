#pragma once

// The media library's listing, walked on a worker thread: every regular file below the
// library folder whose kind the library takes, without hidden files or folders and without
// following links, with its birth time, modification time and size, newest first.
//
// `MediaGalleryScanner` runs one walk at a time for its window; a request made while one
// runs makes the next walk, whose result alone is delivered (the latest request wins), on
// the main thread.

#include "project/media_gallery_rules.h"

#include "editor/media_gallery/owner_mailbox.h"

#include <QObject>
#include <QString>

#include <expected>
#include <memory>
#include <optional>
#include <vector>

namespace frambolt {

struct MediaGalleryScanResult {
    std::vector<MediaGalleryItem> items; // sorted by MediaGalleryRules::listsBefore
    std::vector<QString> fileNames;      // the items' file names, in the same order
    qint64 enumerationMilliseconds = 0;
    qint64 totalMilliseconds = 0;

    bool operator==(const MediaGalleryScanResult&) const = default;
};

enum class MediaGalleryScanError { unreadableFolder };

// The walk itself; any thread. An unreadable root is an error; unreadable entries below it are
// passed over.
std::expected<MediaGalleryScanResult, MediaGalleryScanError>
scanMediaGalleryFolder(const QString& root);

// Thread contract: created and used on the main thread; the walks run on a worker thread.
class MediaGalleryScanner : public QObject {
    Q_OBJECT
public:
    explicit MediaGalleryScanner(QObject* parent = nullptr);
    ~MediaGalleryScanner() override;

    // Walks `root`; `finished` reports the latest request's walk.
    void request(const QString& root);
    bool isBusy() const;

signals:
    void finished(const std::expected<MediaGalleryScanResult, MediaGalleryScanError>& result);

private:
    void start(const QString& root);
    bool m_running = false;
    std::optional<QString> m_pending; // a request made while a walk ran
    std::shared_ptr<OwnerMailbox> m_mailbox;
};

} // namespace frambolt
