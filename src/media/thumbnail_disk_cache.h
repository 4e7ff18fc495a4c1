#pragma once

// Thumbnails kept on disk between runs, one small picture file per source, keyed by the
// source's path, size, modification time and the thumbnail's largest side: a changed source
// (touched, replaced, resized) finds no entry and is made afresh. The folder is bounded: once
// it holds more than `maximumBytes`, the least recently written entries go first.
//
// Thread contract: any thread; entries are written whole (write, then rename) so a reader never
// sees half a picture, and the pruning is serialised by a mutex. Never on the GUI thread: all
// of it is disk work.

#include <QDateTime>
#include <QImage>
#include <QString>

#include <mutex>
#include <optional>

namespace frambolt {

class ThumbnailDiskCache {
public:
    struct Key {
        QString path;
        qint64 size = 0;
        QDateTime modified;
        int maxPixelSize = 0;
    };

    explicit ThumbnailDiskCache(QString folder, qint64 maximumBytes = 256ll * 1024 * 1024);

    // The source's key as the file system reports it now; none when it cannot be read.
    static std::optional<Key> keyForFile(const QString& path, int maxPixelSize);

    std::optional<QImage> load(const Key& key) const;
    // Opaque pictures are kept as JPEG, others as PNG. False when the entry cannot be written.
    bool store(const Key& key, const QImage& image);

    const QString& folder() const { return m_folder; }

private:
    QString entryName(const Key& key) const;
    void pruneIfNeeded();

    QString m_folder;
    qint64 m_maximumBytes;
    std::mutex m_mutex;
    qint64 m_bytesSincePrune = 0; // guarded by m_mutex
    bool m_pruned = false;        // guarded by m_mutex: the folder was measured once
};

} // namespace frambolt
