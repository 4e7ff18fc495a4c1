/*
 * Runs the media listing of one editor window. reload() prepares the folder on a pool thread,
 * finishPreparation() hands its path to the scanner, and applyScan() replaces the items, file
 * names and id set together. Pages and their texts come from one lazily built filtered list, which
 * must be dropped whenever the items, filter, query or favourites change. Star changes go to the
 * shared store, whose signal updates the copy in m_state. Deletion also works on the pool and,
 * when it succeeds, ends in another reload.
 */
#include "editor/media_gallery/media_gallery_model.h"

#include "editor/media_gallery/media_gallery_favorites.h"
#include "editor/media_gallery/media_gallery_thumbnails.h"
#include "core/main_thread_check.h"
#include "platform/file_trash.h"
#include "core/thread_hand_off.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThreadPool>

namespace frambolt {

namespace {

constexpr qint64 kReloadTimingLogThresholdMilliseconds = 10;

QString fileNameOf(const MediaGalleryItem& item)
{
    return QFileInfo(item.url.path()).fileName();
}

} // namespace

MediaGalleryModel::MediaGalleryModel(Hooks hooks, QObject* parent)
    : QObject(parent), m_hooks(std::move(hooks)), m_mailbox(OwnerMailbox::create(this))
{
    m_scanner = new MediaGalleryScanner(this);
    connect(m_scanner, &MediaGalleryScanner::finished, this, &MediaGalleryModel::applyScan);

    MediaGalleryThumbnails::Hooks thumbnailHooks;
    thumbnailHooks.isInLibrary = [this](const QString& id) { return m_itemIDs.contains(id); };
    // Lists the ids of the current page first, then the filtered list from its start until the
    // total reaches twice the cache limit. Ids of the page can appear a second time, and they
    // count towards that total.
    thumbnailHooks.keepOrder = [this] {
        QStringList ids;
        for (const MediaGalleryItem& item : pageItems())
            ids.push_back(item.id());
        for (const MediaGalleryItem& item : filteredItems()) {
            if (ids.size() >= MediaGalleryThumbnails::kCacheLimit * 2)
                break;
            ids.push_back(item.id());
        }
        return ids;
    };
    thumbnailHooks.log = [this](const QString& line) { log(line); };
    m_thumbnails = std::make_unique<MediaGalleryThumbnails>(std::move(thumbnailHooks));

    MediaGalleryFavorites& favorites = MediaGalleryFavorites::shared();
    m_state.favoriteItemIDs = favorites.ids();
    // The store's signal also reaches the window that made the change, so this is where a star set
    // here enters m_state. An equal set is ignored, which spares a redraw when the store writes
    // without a difference.
    connect(&favorites, &MediaGalleryFavorites::changed, this, [this](const QSet<QString>& ids) {
        if (ids == m_state.favoriteItemIDs)
            return;
        m_state.favoriteItemIDs = ids;
        invalidateFilter();
        emit changed();
    });
}

MediaGalleryModel::~MediaGalleryModel()
{
    // Closures posted by the workers use this, so the mailbox is closed before any member is
    // destroyed. The workers hold their own share of it, which keeps the object valid if they
    // finish later.
    m_mailbox->close();
}

void MediaGalleryModel::log(const QString& line)
{
    if (m_hooks.log)
        m_hooks.log(line);
}

void MediaGalleryModel::invalidateFilter()
{
    m_filtered.reset();
}

// The reference points into the cache and dies with the next invalidateFilter(), so it must not be
// kept across a command or a scan. The page index is no input of the filter, so turning pages
// keeps the cache.
const std::vector<MediaGalleryItem>& MediaGalleryModel::filteredItems() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (!m_filtered)
        m_filtered = MediaGalleryListing::filteredItems(m_state.items, m_state.filter,
                                                        m_state.favoriteItemIDs,
                                                        m_state.searchQuery, &m_fileNames);
    return *m_filtered;
}

std::vector<MediaGalleryItem> MediaGalleryModel::pageItems() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return MediaGalleryListing::pageItems(filteredItems(), m_state.currentPageIndex);
}

int MediaGalleryModel::pageCount() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return MediaGalleryListing::pageCount(int(filteredItems().size()));
}

int MediaGalleryModel::clampedPage() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return MediaGalleryListing::clampedPage(m_state.currentPageIndex, int(filteredItems().size()));
}

QString MediaGalleryModel::visibleRangeText() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return MediaGalleryListing::visibleRangeText(
        int(filteredItems().size()), m_state.currentPageIndex, int(m_state.items.size()));
}

QString MediaGalleryModel::totalSizeText() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return MediaGalleryListing::totalSizeText(filteredItems());
}

QString MediaGalleryModel::pageText() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return MediaGalleryListing::pageText(m_state.currentPageIndex, int(filteredItems().size()));
}

MediaGalleryListing::EmptyState MediaGalleryModel::emptyState() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return MediaGalleryListing::emptyState(int(m_state.items.size()), m_state.searchQuery,
                                           m_state.filter);
}

// Without a prepareLibrary hook there is no folder to walk, and the call ends at once in the
// failure state.
void MediaGalleryModel::reload()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (!m_hooks.prepareLibrary) {
        finishPreparation(std::nullopt);
        return;
    }
    // A request made while the folder is prepared is met by the walk that follows: it starts
    // after the request.
    if (m_preparing)
        return;
    m_preparing = true;
    const std::shared_ptr<OwnerMailbox> mailbox = m_mailbox;
    // The hook is copied into the closure so that the worker reads no member of the model; this
    // serves only the closure posted back. An empty function returned by the hook counts as a
    // failed preparation.
    startOnPool(*QThreadPool::globalInstance(), [this, prepare = m_hooks.prepareLibrary, mailbox] {
        std::function<std::optional<QString>()> finish = prepare();
        mailbox->post([this, finish = std::move(finish)] {
            // Cleared before the result is handled, so a reload() called from a listener of the
            // signals below starts a new preparation instead of being dropped.
            m_preparing = false;
            finishPreparation(finish ? finish() : std::nullopt);
        });
    });
}

void MediaGalleryModel::finishPreparation(const std::optional<QString>& root)
{
    if (!root) {
        m_state.items.clear();
        m_fileNames.clear();
        m_itemIDs.clear();
        m_state.statusMessage = QStringLiteral("Failed to open Media folder");
        m_state.statusIsError = true;
        invalidateFilter();
        emit scanned();
        emit changed();
        return;
    }
    m_scanner->request(*root);
}

bool MediaGalleryModel::isReloading() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_preparing || m_scanner->isBusy();
}

void MediaGalleryModel::applyScan(
    const std::expected<MediaGalleryScanResult, MediaGalleryScanError>& result)
{
    // A failed walk empties the listing but leaves the favourites alone: pruning against an empty
    // id set would remove every star.
    if (!result) {
        m_state.items.clear();
        m_fileNames.clear();
        m_itemIDs.clear();
        m_state.statusMessage = QStringLiteral("Failed to read Media folder");
        m_state.statusIsError = true;
        log(QStringLiteral("Failed to enumerate media gallery directory."));
        invalidateFilter();
        emit scanned();
        emit changed();
        return;
    }
    QSet<QString> validIDs;
    validIDs.reserve(qsizetype(result->items.size()));
    for (const MediaGalleryItem& item : result->items)
        validIDs.insert(item.id());
    emit scanned(); // every file's facts are read again when next shown
    m_thumbnails->retainOnly(validIDs);
    MediaGalleryFavorites::shared().prune(validIDs);
    // If prune() wrote, the signal handler has already stored the pruned set. If the stored set
    // needed no change, this still drops ids that only this window's copy holds.
    m_state.favoriteItemIDs.intersect(validIDs);
    m_state.items = result->items;
    // The search takes these names together with the items, so both must come from the same scan.
    m_fileNames = result->fileNames;
    m_itemIDs = validIDs;
    invalidateFilter();
    // Trimming comes after the new items are in place and the filter is dropped, because keepOrder
    // reads the filtered list.
    m_thumbnails->trimIfNeeded({});
    // Only an error is cleared, and only by a scan that found items; a message such as the one
    // after a deletion outlives the rescan.
    if (m_state.statusIsError && !m_state.items.empty()) {
        m_state.statusMessage.reset();
        m_state.statusIsError = false;
    }
    // Shorter reloads are not logged. A total of 25 ms with 18 ms of enumeration is reported as 7
    // ms of build and sort, and the difference never goes below zero.
    if (result->totalMilliseconds >= kReloadTimingLogThresholdMilliseconds)
        log(QStringLiteral("Media gallery reload: %1 item(s) in %2ms (enumerate %3ms, build/sort "
                           "%4ms)")
                .arg(m_state.items.size())
                .arg(result->totalMilliseconds)
                .arg(result->enumerationMilliseconds)
                .arg(std::max<qint64>(result->totalMilliseconds - result->enumerationMilliseconds,
                                      0)));
    emit changed();
}

void MediaGalleryModel::setFilter(MediaGalleryFilter filter)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_state.currentPageIndex = 0;
    if (filter != m_state.filter) {
        m_state.filter = filter;
        invalidateFilter();
    }
    emit changed();
}

void MediaGalleryModel::setSearchQuery(const QString& query)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_state.currentPageIndex = 0;
    if (query != m_state.searchQuery) {
        m_state.searchQuery = query;
        invalidateFilter();
    }
    emit changed();
}

// The index is stored as given, since the readers clamp it.
void MediaGalleryModel::setCurrentPageIndex(int index)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (index == m_state.currentPageIndex)
        return;
    m_state.currentPageIndex = index;
    emit changed();
}

void MediaGalleryModel::showPreviousPage()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Steps from the clamped page, not the stored index: with 3 pages and a stored index of 9, the
    // page shown is 2 and this leads to 1.
    setCurrentPageIndex(std::max(clampedPage() - 1, 0));
}

void MediaGalleryModel::showNextPage()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    setCurrentPageIndex(std::min(clampedPage() + 1, pageCount() - 1));
}

void MediaGalleryModel::setStatus(const std::optional<QString>& message, bool isError)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_state.statusMessage = message;
    m_state.statusIsError = isError;
    emit changed();
}

void MediaGalleryModel::toggleFavorite(const MediaGalleryItem& item)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // The store re-reads the stored set, so another window's stars stay.
    MediaGalleryFavorites& favorites = MediaGalleryFavorites::shared();
    // The direction is chosen from the stored set, not from m_state, which may be behind what
    // another process wrote.
    favorites.setFavorite(item.id(), !favorites.ids().contains(item.id()));
}

void MediaGalleryModel::deleteItem(const MediaGalleryItem& item)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (m_hooks.closeSheetsShowing)
        m_hooks.closeSheetsShowing(item.id());
    // A count, not a flag, because several deletions can run at once; isDeleting() stays true
    // until the last one reports back.
    ++m_deletions;
    const std::shared_ptr<OwnerMailbox> mailbox = m_mailbox;
    // The item is captured by value, since the caller's reference may point into a list that a
    // rescan replaces meanwhile.
    startOnPool(*QThreadPool::globalInstance(), [this, item, mailbox] {
        std::optional<QString> error;
        const QString path = item.url.toLocalFile();
        // A file removed meanwhile counts as deleted.
        if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) {
            const auto moved = FileTrash::moveToTrash(path);
            if (!moved)
                error = moved.error();
        }
        mailbox->post([this, item, error] { finishDeletion(item, error); });
    });
}

void MediaGalleryModel::finishDeletion(const MediaGalleryItem& item,
                                       const std::optional<QString>& error)
{
    // Lowered before any signal, so listeners that ask isDeleting() see this deletion as finished.
    // On an error the item, its star and its thumbnail stay.
    --m_deletions;
    const QString name = fileNameOf(item);
    if (error) {
        m_state.statusMessage = QStringLiteral("Failed to delete ") + name;
        m_state.statusIsError = true;
        log(QStringLiteral("Failed to delete media gallery item ") + name + QStringLiteral(": ") +
            *error);
        emit changed();
        return;
    }
    MediaGalleryFavorites::shared().remove({item.id()});
    m_thumbnails->forget(item.id());
    // Reported before the rescan, so an error the rescan meets replaces it.
    m_state.statusMessage = QStringLiteral("Deleted ") + name;
    m_state.statusIsError = false;
    emit changed();
    reload();
}

void MediaGalleryModel::presentPreview(const MediaGalleryItem& item)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Set before the hook runs, because the hook takes no argument and the sheet reads
    // previewItem(). Being a copy, it survives a rescan.
    m_previewItem = item;
    if (m_hooks.presentPreview)
        m_hooks.presentPreview();
    emit changed();
}

void MediaGalleryModel::addToTimeline(const MediaGalleryItem& item)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const std::vector<QUrl> urls{item.url};
    // Each rule filters the one-entry list, and an empty result means the item is not of that
    // kind. An unset hook skips its kind silently.
    if (const auto screen = MediaGalleryRules::supportedScreenMediaURLs(urls);
        !screen.empty() && m_hooks.appendScreenMedia)
        m_hooks.appendScreenMedia(screen);
    if (const auto audio = MediaGalleryRules::supportedStandaloneAudioURLs(urls);
        !audio.empty() && m_hooks.appendStandaloneAudioClips)
        m_hooks.appendStandaloneAudioClips(audio);
}

} // namespace frambolt
