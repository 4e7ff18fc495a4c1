/*
 * Makes gallery thumbnails for images and videos in the background and keeps them in memory, along
 * with copies cropped to the card size. requestVisible() passes each item to ensure(), which
 * queues a job; the job tries the disk cache, then the generator, and posts its result through the
 * mailbox to deliver(), which fills the caches and emits thumbnailReady(). Jobs work on captured
 * copies and touch the object's members only inside the posted closures. The loading and queued
 * marks keep a picture from being made twice and let a scrolled-away request be dropped before it
 * starts.
 */
#include "editor/media_gallery/media_gallery_thumbnails.h"

#include "media/thumbnail.h"
#include "media/thumbnail_disk_cache.h"
#include "core/thread_hand_off.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>
#include <QThreadPool>

#include <cmath>
#include <deque>
#include <mutex>

namespace frambolt {

namespace {

// Shared by every window; created on first use and kept for the process. Jobs wait in one
// queue drained by at most four pool tasks, so a page's worth of requests wakes at most four
// threads instead of one per card (each wake-up is a system call on the main thread).
class ThumbnailJobs {
public:
    // Both the pool's thread limit and the cap on drain tasks, so each drain task can have a
    // thread of its own.
    static constexpr int kThreads = 4;

    static ThumbnailJobs& shared()
    {
        static ThumbnailJobs* jobs = [] {
            auto* created = new ThumbnailJobs;
            // Before the application goes: queued pictures are dropped, running ones
            // finished, so no decode outlives what it uses.
            qAddPostRoutine([] {
                // The queue is cleared before the wait; otherwise the drain tasks would work
                // through every waiting job before waitForDone() returned.
                ThumbnailJobs::shared().dropQueued();
                ThumbnailJobs::shared().m_pool.waitForDone();
            });
            return created;
        }();
        return *jobs;
    }

    // Queues the job and adds a drain task only while fewer than kThreads are counted. Five jobs
    // started in a row on an idle queue, before any finishes, start four tasks; the fifth waits
    // for one of them.
    void start(std::function<void()> job)
    {
        {
            std::lock_guard lock(m_mutex);
            m_queue.push_back(std::move(job));
            // Safe to rely on because drain() checks for an empty queue and lowers the count under
            // the same lock: a task still counted here will look at the queue again and find this
            // job.
            if (m_draining >= kThreads)
                return; // a running task takes it
            ++m_draining;
        }
        startOnPool(m_pool, [this] { drain(); });
    }

private:
    ThumbnailJobs()
    {
        m_pool.setObjectName(QStringLiteral("Frambolt.MediaGalleryThumbnailGeneration"));
        m_pool.setMaxThreadCount(kThreads);
        m_pool.setThreadPriority(QThread::LowPriority);
    }

    void drain()
    {
        for (;;) {
            std::function<void()> job;
            {
                std::lock_guard lock(m_mutex);
                if (m_queue.empty()) {
                    // Lowered in the same locked step that saw the queue empty. With the lock
                    // released in between, start() could count this task as running and leave its
                    // job with nobody to take it.
                    --m_draining;
                    return;
                }
                job = std::move(m_queue.front());
                m_queue.pop_front();
            }
            // Run without the lock, so a long decode holds up neither start() nor the other drain
            // tasks.
            job();
        }
    }

    // Leaves m_draining alone: the running tasks find the queue empty and count themselves out.
    void dropQueued()
    {
        std::lock_guard lock(m_mutex);
        m_queue.clear();
    }

    QThreadPool m_pool;
    std::mutex m_mutex;
    std::deque<std::function<void()>> m_queue; // first come, first made
    int m_draining = 0;                        // pool tasks taking jobs from the queue
};

void startThumbnailJob(std::function<void()> job)
{
    ThumbnailJobs::shared().start(std::move(job));
}

} // namespace

// Decodes within a square of maxPixelSize. A sound, a JSON file or a failed decode leaves
// result.image as it was created; the time is filled in regardless.
MediaGalleryThumbnailGenerationResult
generateMediaGalleryThumbnailResult(const MediaGalleryItem& item, int maxPixelSize)
{
    QElapsedTimer clock;
    clock.start();
    MediaGalleryThumbnailGenerationResult result;
    const QString path = item.url.toLocalFile();
    const QSize bound(maxPixelSize, maxPixelSize);
    if (item.kind == MediaGalleryAssetKind::image) {
        if (auto image = imageThumbnail(path, bound))
            result.image = std::move(*image);
    } else if (item.kind == MediaGalleryAssetKind::video) {
        if (auto image = posterFrameThumbnail(path, bound))
            result.image = std::move(*image);
    }
    // Rounded to the nearest millisecond: 2600000 ns gives 3.
    result.elapsedMilliseconds = int(std::llround(double(clock.nsecsElapsed()) / 1e6));
    return result;
}

// Fills the whole card and cuts the overhang evenly from both sides. A 300x200 thumbnail for a
// 100x100 card is scaled to 150x100, then copied from x = 25, y = 0. A null thumbnail or an empty
// size gives a null picture, which the callers do not store.
QImage mediaGalleryCardPicture(const QImage& thumbnail, QSize size)
{
    if (thumbnail.isNull() || size.isEmpty())
        return {};
    const QSize filled = thumbnail.size().scaled(size, Qt::KeepAspectRatioByExpanding);
    QImage scaled = thumbnail.scaled(filled, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QRect middle(
        QPoint((filled.width() - size.width()) / 2, (filled.height() - size.height()) / 2), size);
    // Premultiplied ARGB is a format QPainter draws without converting, so that cost is paid here
    // and not at each paint.
    return scaled.copy(middle).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

MediaGalleryThumbnails::MediaGalleryThumbnails(Hooks hooks, QObject* parent)
    : QObject(parent), m_hooks(std::move(hooks)), m_generator(generateMediaGalleryThumbnailResult),
      m_diskCache(standardDiskCache()), m_mailbox(OwnerMailbox::create(this))
{
}

MediaGalleryThumbnails::~MediaGalleryThumbnails()
{
    // Jobs may outlive this object; they hold the mailbox and their flags by shared pointer.
    // Raising the flags lets those still waiting skip the disk and the decoder.
    m_mailbox->close();
    for (const auto& flag : std::as_const(m_queued))
        *flag = true;
}

std::shared_ptr<ThumbnailDiskCache> MediaGalleryThumbnails::standardDiskCache()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    // Without a cache folder there is no disk cache; ensure() then gets no key and neither loads
    // nor stores.
    if (base.isEmpty())
        return nullptr;
    return std::make_shared<ThumbnailDiskCache>(
        QDir(base).filePath(QStringLiteral("media-gallery-thumbnails")));
}

// Affects later requests only: a job keeps the generator it captured when it was queued. The same
// goes for setDiskCache().
void MediaGalleryThumbnails::setGenerator(Generator generator)
{
    m_generator = std::move(generator);
}

void MediaGalleryThumbnails::setDiskCache(std::shared_ptr<ThumbnailDiskCache> cache)
{
    m_diskCache = std::move(cache);
}

// The pointer leads into the cache itself, so use it before anything changes the cache. Null means
// not made yet, failed or trimmed away.
const QImage* MediaGalleryThumbnails::thumbnail(const QString& id) const
{
    const auto found = m_cache.constFind(id);
    return found == m_cache.constEnd() ? nullptr : &found.value();
}

void MediaGalleryThumbnails::setCardPictureSize(QSize devicePixels)
{
    if (devicePixels == m_cardPictureSize)
        return;
    m_cardPictureSize = devicePixels;
    // The thumbnails stay, so ensureCardPicture() can remake these from memory without decoding
    // the files again.
    m_cardPictures.clear();
}

const QImage* MediaGalleryThumbnails::cardPicture(const QString& id) const
{
    const auto found = m_cardPictures.constFind(id);
    return found == m_cardPictures.constEnd() ? nullptr : &found.value();
}

// Makes a card picture from a thumbnail already in memory. Does nothing without a card size or a
// cached thumbnail, or when the picture exists or is being made.
void MediaGalleryThumbnails::ensureCardPicture(const QString& id)
{
    if (m_cardPictureSize.isEmpty() || m_cardPictures.contains(id) ||
        m_makingCardPictures.contains(id))
        return;
    const auto cached = m_cache.constFind(id);
    if (cached == m_cache.constEnd())
        return;
    m_makingCardPictures.insert(id);
    const std::shared_ptr<OwnerMailbox> mailbox = m_mailbox;
    // The thumbnail is captured by value; QImage shares its pixels, so this is cheap and the job
    // is unaffected if the cache drops its entry.
    startThumbnailJob([this, id, thumbnail = cached.value(), size = m_cardPictureSize, mailbox] {
        QImage picture = mediaGalleryCardPicture(thumbnail, size);
        mailbox->post([this, id, picture = std::move(picture), size] {
            // Removed before the checks, so a discarded picture can be asked for again.
            m_makingCardPictures.remove(id);
            // Kept only while its thumbnail is and the cards still have that size.
            if (size != m_cardPictureSize || !m_cache.contains(id) || picture.isNull())
                return;
            m_cardPictures.insert(id, picture);
            emit thumbnailReady(id);
        });
    });
}

// Takes the full set of items now wanted, not an addition to it. With A, B and C queued, a call
// with B, C and D flags A as dropped and queues D; an empty list flags everything queued.
void MediaGalleryThumbnails::requestVisible(const std::vector<MediaGalleryItem>& items)
{
    QSet<QString> wanted;
    for (const MediaGalleryItem& item : items)
        wanted.insert(item.id());
    for (auto it = m_queued.begin(); it != m_queued.end(); ++it)
        if (!wanted.contains(it.key()))
            *it.value() = true; // a running generation ignores it; a queued one never starts
    for (const MediaGalleryItem& item : items)
        ensure(item);
}

void MediaGalleryThumbnails::ensure(const MediaGalleryItem& item)
{
    if (item.kind == MediaGalleryAssetKind::sound || item.kind == MediaGalleryAssetKind::json)
        return;
    const QString id = item.id();
    if (m_cache.contains(id)) {
        ensureCardPicture(id);
        return;
    }
    if (m_loading.contains(id)) {
        // Wanted again before its turn: it runs after all.
        if (const auto queued = m_queued.constFind(id); queued != m_queued.constEnd())
            *queued.value() = false;
        return;
    }
    // Both marks stay until deliver(): m_loading blocks a second job, m_queued gives access to the
    // job's drop flag.
    m_loading.insert(id);
    // Atomic because the worker reads it while the owner may be changing it.
    auto dropped = std::make_shared<std::atomic_bool>(false);
    m_queued.insert(id, dropped);

    const Generator generator = m_generator;
    const std::shared_ptr<ThumbnailDiskCache> disk = m_diskCache;
    const std::shared_ptr<OwnerMailbox> mailbox = m_mailbox;
    const QSize cardSize = m_cardPictureSize;
    startThumbnailJob([this, item, dropped, generator, disk, mailbox, cardSize] {
        std::optional<QImage> image;
        QImage cardPicture;
        int elapsed = 0;
        // Read once, at the start. What the job did is passed on to deliver(), not the flag, which
        // may change again while the job runs.
        const bool skipped = dropped->load();
        if (!skipped) {
            QElapsedTimer clock;
            clock.start();
            const auto key =
                disk ? ThumbnailDiskCache::keyForFile(item.url.toLocalFile(), kMaxPixelSize)
                     : std::nullopt;
            if (key)
                image = disk->load(*key);
            if (image) {
                elapsed = int(clock.elapsed());
            } else {
                const MediaGalleryThumbnailGenerationResult made = generator(item, kMaxPixelSize);
                image = made.image;
                elapsed = made.elapsedMilliseconds;
                if (image && key)
                    disk->store(*key, *image);
            }
            // Made in the same job, so a new thumbnail normally arrives with its card picture and
            // needs no second trip through the queue.
            if (image)
                cardPicture = mediaGalleryCardPicture(*image, cardSize);
        }
        mailbox->post([this, item, image = std::move(image), cardPicture = std::move(cardPicture),
                       cardSize, elapsed,
                       skipped] { deliver(item, image, cardPicture, cardSize, elapsed, skipped); });
    });
}

void MediaGalleryThumbnails::deliver(const MediaGalleryItem& item, std::optional<QImage> image,
                                     QImage cardPicture, QSize cardPictureSize, int elapsed,
                                     bool dropped)
{
    const QString id = item.id();
    // The marks go before any early return; a leftover one in m_loading would make ensure() refuse
    // this id from then on.
    m_loading.remove(id);
    m_queued.remove(id);
    if (dropped)
        return; // no entry and no mark: the next request makes it
    if (m_hooks.isInLibrary && !m_hooks.isInLibrary(id))
        return; // the file left the library meanwhile
    if (image && !image->isNull()) {
        m_cache.insert(id, std::move(*image));
        // The size was captured when the job was queued. If the cards have changed since, this
        // picture is discarded and the call to ensureCardPicture() below makes one that fits.
        if (!cardPicture.isNull() && cardPictureSize == m_cardPictureSize)
            m_cardPictures.insert(id, std::move(cardPicture));
        // Names the new id as preserved, so trimming cannot throw out the picture just stored.
        trimIfNeeded({id});
        ensureCardPicture(id); // when the cards changed size meanwhile
    }
    // The time is that of the disk load when the cache had the picture, otherwise the generator's
    // own.
    if (elapsed >= kTimingLogThresholdMilliseconds && m_hooks.log) {
        QString kind;
        switch (item.kind) {
        case MediaGalleryAssetKind::image: kind = QStringLiteral("image"); break;
        case MediaGalleryAssetKind::video: kind = QStringLiteral("video"); break;
        case MediaGalleryAssetKind::sound: kind = QStringLiteral("sound"); break;
        case MediaGalleryAssetKind::json: kind = QStringLiteral("json"); break;
        }
        m_hooks.log(QStringLiteral("Media gallery thumbnail %1 %2: %3ms")
                        .arg(kind, QFileInfo(item.url.path()).fileName())
                        .arg(elapsed));
    }
    // Sent even when no picture could be made; thumbnail() then still returns null for the id.
    emit thumbnailReady(id);
}

// Drops the pictures and loading marks of ids outside the set; an empty set clears all three.
// erase() returns the next entry, so the loops step only in their bodies.
void MediaGalleryThumbnails::retainOnly(const QSet<QString>& validIDs)
{
    for (auto it = m_cache.begin(); it != m_cache.end();)
        it = validIDs.contains(it.key()) ? std::next(it) : m_cache.erase(it);
    for (auto it = m_cardPictures.begin(); it != m_cardPictures.end();)
        it = validIDs.contains(it.key()) ? std::next(it) : m_cardPictures.erase(it);
    for (auto it = m_loading.begin(); it != m_loading.end();)
        it = validIDs.contains(*it) ? std::next(it) : m_loading.erase(it);
}

// Clears memory only; the disk cache is not touched here.
void MediaGalleryThumbnails::forget(const QString& id)
{
    m_cache.remove(id);
    m_cardPictures.remove(id);
}

// Once over the limit, keeps the preserved ids first, then those from keepOrder() in its order
// until kCacheLimit ids are chosen, and erases the rest. Chosen ids count even if they have no
// cached picture, so the cache can end up below the limit.
void MediaGalleryThumbnails::trimIfNeeded(const QStringList& preserving)
{
    if (m_cache.size() <= kCacheLimit)
        return;
    QSet<QString> keep;
    const auto take = [&](const QStringList& ids) {
        for (const QString& id : ids) {
            if (keep.size() >= kCacheLimit)
                return;
            keep.insert(id);
        }
    };
    take(preserving);
    if (m_hooks.keepOrder)
        take(m_hooks.keepOrder());
    for (auto it = m_cache.begin(); it != m_cache.end();)
        it = keep.contains(it.key()) ? std::next(it) : m_cache.erase(it);
    // Card pictures follow their thumbnails, so none stays behind for an id that was trimmed.
    for (auto it = m_cardPictures.begin(); it != m_cardPictures.end();)
        it = keep.contains(it.key()) ? std::next(it) : m_cardPictures.erase(it);
}

} // namespace frambolt
