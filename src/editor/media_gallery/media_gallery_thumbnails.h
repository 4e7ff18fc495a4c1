#pragma once

// The media library cards' thumbnails: made on demand on a process-wide pool of four
// low-priority threads, kept per window in a memory cache of about 120 pictures and on disk
// between runs (ThumbnailDiskCache, keyed by the file's path, size and modification time).
// Only the cards on screen ask; a request whose card left the screen before its turn came is
// dropped unstarted and leaves no mark, so the next request makes it again.
//
// Thread contract: the object lives on the main thread; the generator and the disk cache run
// on the pool's threads and touch nothing of it.

#include "editor/media_gallery/owner_mailbox.h"
#include "project/media_gallery_rules.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace frambolt {

class ThumbnailDiskCache;

struct MediaGalleryThumbnailGenerationResult {
    std::optional<QImage> image;
    int elapsedMilliseconds = 0;
};

// A picture's thumbnail, a movie's still at its poster time (upright, at most `maxPixelSize`
// on its longer side), none for sounds and JSON; with the time it took. Any thread.
MediaGalleryThumbnailGenerationResult
generateMediaGalleryThumbnailResult(const MediaGalleryItem& item, int maxPixelSize);

// A thumbnail as a card shows it: scaled smoothly to fill `size` (device pixels), its middle
// cropped to it, premultiplied for fast drawing; null for an empty size or picture. Any thread.
QImage mediaGalleryCardPicture(const QImage& thumbnail, QSize size);

class MediaGalleryThumbnails : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxPixelSize = 320;
    static constexpr int kCacheLimit = 120;
    static constexpr int kTimingLogThresholdMilliseconds = 40;

    using Generator = std::function<MediaGalleryThumbnailGenerationResult(
        const MediaGalleryItem& item, int maxPixelSize)>;

    struct Hooks {
        // Whether the id still names a library item (a result for a file gone is dropped).
        std::function<bool(const QString& id)> isInLibrary;
        // The ids to keep first when the cache is trimmed: the page's, then the filtered ones.
        std::function<QStringList()> keepOrder;
        std::function<void(const QString& line)> log; // without "Editor: "
    };

    explicit MediaGalleryThumbnails(Hooks hooks, QObject* parent = nullptr);
    ~MediaGalleryThumbnails() override;

    // The picture maker run on the pool on a disk-cache miss (generateMediaGalleryThumbnailResult
    // unless replaced) and the disk cache (the user's cache folder unless replaced; none: off).
    void setGenerator(Generator generator);
    void setDiskCache(std::shared_ptr<ThumbnailDiskCache> cache);
    // The process's disk cache in the user's cache folder.
    static std::shared_ptr<ThumbnailDiskCache> standardDiskCache();

    const QImage* thumbnail(const QString& id) const;
    bool isLoading(const QString& id) const { return m_loading.contains(id); }
    int cacheSize() const { return int(m_cache.size()); }

    // The size in device pixels of the cards' picture area. Each thumbnail is also made into
    // its card picture (mediaGalleryCardPicture) on the pool, so a page's repaint only copies
    // pictures; a new size forgets the pictures made for the old one, and the next request
    // makes them again from the thumbnails in memory.
    void setCardPictureSize(QSize devicePixels);
    QSize cardPictureSize() const { return m_cardPictureSize; }
    // The card picture at the current size; null until the pool has made it.
    const QImage* cardPicture(const QString& id) const;

    // The cards now on screen: their thumbnails are made when missing; queued requests for
    // other cards are dropped before they start.
    void requestVisible(const std::vector<MediaGalleryItem>& items);
    // One card's thumbnail; nothing when cached, already being made, or a sound or JSON.
    void ensure(const MediaGalleryItem& item);
    // After a scan: entries and loading marks of files gone are forgotten.
    void retainOnly(const QSet<QString>& validIDs);
    void forget(const QString& id);
    // Above the limit: keeps `preserving`, then the keep order, up to the limit.
    void trimIfNeeded(const QStringList& preserving);

signals:
    void thumbnailReady(const QString& id);

private:
    void deliver(const MediaGalleryItem& item, std::optional<QImage> image, QImage cardPicture,
                 QSize cardPictureSize, int elapsed, bool dropped);
    // Makes the card picture of a thumbnail already in memory, on the pool.
    void ensureCardPicture(const QString& id);

    Hooks m_hooks;
    Generator m_generator;
    std::shared_ptr<ThumbnailDiskCache> m_diskCache;
    QHash<QString, QImage> m_cache;
    QHash<QString, QImage> m_cardPictures; // at m_cardPictureSize, only for ids in m_cache
    QSize m_cardPictureSize;
    QSet<QString> m_loading;
    QSet<QString> m_makingCardPictures;
    QHash<QString, std::shared_ptr<std::atomic_bool>> m_queued; // id → "dropped" flag
    std::shared_ptr<OwnerMailbox> m_mailbox;
};

} // namespace frambolt
