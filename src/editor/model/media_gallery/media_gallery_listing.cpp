/*
 * Narrows the library's items to those the drawer lists, cuts that list into pages and words the
 * texts around it. The filtered list comes first, because the page functions, the range text and
 * the size text work from it or from its count. The page index, range and page number go through
 * the same clamp, so they agree even when a stored index has become too large after a filter or
 * search shortened the list.
 */
#include "editor/model/media_gallery/media_gallery_listing.h"

#include "editor/model/versions/version_history_texts.h"

#include <QFileInfo>

#include <algorithm>

namespace frambolt::MediaGalleryListing {

// These strings are also what filterFromRawValue compares against, so changing one means its
// earlier text is no longer recognised.
QString rawValue(MediaGalleryFilter filter)
{
    switch (filter) {
    case MediaGalleryFilter::all: return QStringLiteral("all");
    case MediaGalleryFilter::favorites: return QStringLiteral("favorites");
    case MediaGalleryFilter::image: return QStringLiteral("image");
    case MediaGalleryFilter::video: return QStringLiteral("video");
    case MediaGalleryFilter::sound: return QStringLiteral("sound");
    case MediaGalleryFilter::json: return QStringLiteral("json");
    }
    return {};
}

std::optional<MediaGalleryFilter> filterFromRawValue(const QString& raw)
{
    // Searching kFilters through rawValue keeps a single table of names; a filter left out of
    // kFilters could not be read back. The comparison is exact, so "Image" gives none.
    for (MediaGalleryFilter filter : kFilters)
        if (rawValue(filter) == raw)
            return filter;
    return std::nullopt;
}

QString symbol(MediaGalleryFilter filter)
{
    switch (filter) {
    case MediaGalleryFilter::all: return QStringLiteral("square.grid.2x2");
    case MediaGalleryFilter::favorites: return QStringLiteral("star.fill");
    case MediaGalleryFilter::image: return QStringLiteral("photo");
    case MediaGalleryFilter::video: return QStringLiteral("film");
    case MediaGalleryFilter::sound: return QStringLiteral("speaker.wave.2");
    case MediaGalleryFilter::json: return QStringLiteral("curlybraces");
    }
    return {};
}

QString help(MediaGalleryFilter filter)
{
    switch (filter) {
    case MediaGalleryFilter::all: return QStringLiteral("All");
    case MediaGalleryFilter::favorites: return QStringLiteral("Favorites");
    case MediaGalleryFilter::image: return QStringLiteral("Image");
    case MediaGalleryFilter::video: return QStringLiteral("Video");
    case MediaGalleryFilter::sound: return QStringLiteral("Sound");
    case MediaGalleryFilter::json: return QStringLiteral("JSON");
    }
    return {};
}

bool matches(MediaGalleryFilter filter, MediaGalleryAssetKind kind)
{
    switch (filter) {
    case MediaGalleryFilter::all:
    case MediaGalleryFilter::favorites: return kind != MediaGalleryAssetKind::json;
    case MediaGalleryFilter::image: return kind == MediaGalleryAssetKind::image;
    case MediaGalleryFilter::video: return kind == MediaGalleryAssetKind::video;
    case MediaGalleryFilter::sound: return kind == MediaGalleryAssetKind::sound;
    case MediaGalleryFilter::json: return kind == MediaGalleryAssetKind::json;
    }
    return false;
}

std::vector<MediaGalleryItem> filteredItems(const std::vector<MediaGalleryItem>& items,
                                            MediaGalleryFilter filter,
                                            const QSet<QString>& favoriteIDs, const QString& query,
                                            const std::vector<QString>* fileNames)
{
    const QString trimmed = query.trimmed();
    // Names are paired with items by index, so a list of another length is ignored and the name is
    // taken from each item's URL instead.
    const bool named = fileNames && fileNames->size() == items.size();
    std::vector<MediaGalleryItem> out;
    for (size_t i = 0; i < items.size(); ++i) {
        const MediaGalleryItem& item = items[i];
        // The kind is tested before favourite membership, which is why a starred JSON file stays
        // out of the favourites.
        if (!matches(filter, item.kind))
            continue;
        if (filter == MediaGalleryFilter::favorites && !favoriteIDs.contains(item.id()))
            continue;
        // A query of white space only is empty after trimming and lets every remaining item
        // through.
        if (!trimmed.isEmpty() &&
            !(named ? (*fileNames)[i] : item.url.fileName()).contains(trimmed, Qt::CaseInsensitive))
            continue;
        out.push_back(item);
    }
    return out;
}

int pageCount(int filteredCount)
{
    if (filteredCount <= 0)
        return 1;
    // Rounds up: 120 items give (120 + 49) / 50 = 3 pages, and exactly 100 give 2.
    return std::max(1, (filteredCount + kPageSize - 1) / kPageSize);
}

int clampedPage(int storedIndex, int filteredCount)
{
    // pageCount is at least 1, so the upper bound is never below 0, as std::clamp requires. A
    // stored 7 with 120 items becomes 2, and an empty list gives 0.
    return std::clamp(storedIndex, 0, pageCount(filteredCount) - 1);
}

std::vector<MediaGalleryItem> pageItems(const std::vector<MediaGalleryItem>& filtered,
                                        int storedIndex)
{
    const int count = int(filtered.size());
    const int first = clampedPage(storedIndex, count) * kPageSize;
    // The last page may be short: index 2 of 120 items covers positions 100 up to, but not
    // including, 120.
    const int last = std::min(first + kPageSize, count);
    // Holds only for an empty list, since a clamped page otherwise starts before the end.
    if (first >= last)
        return {};
    return {filtered.begin() + first, filtered.begin() + last};
}

QString visibleRangeText(int filteredCount, int storedIndex, int allCount)
{
    // An empty result reports the library's count, while the text below reports the filtered one.
    if (filteredCount <= 0)
        return QStringLiteral("0 of %1 items").arg(allCount);
    const int page = clampedPage(storedIndex, filteredCount);
    // Positions are shown counting from 1, so index 2 of 120 items reads "101-120 of 120 items".
    const int first = page * kPageSize + 1;
    const int last = std::min(page * kPageSize + kPageSize, filteredCount);
    return QStringLiteral("%1-%2 of %3 items").arg(first).arg(last).arg(filteredCount);
}

QString totalSizeText(const std::vector<MediaGalleryItem>& filtered)
{
    qint64 total = 0;
    // A negative size counts as 0 instead of lowering the sum: 500 and -1 total 500.
    for (const MediaGalleryItem& item : filtered)
        total += std::max<qint64>(item.fileSize, 0);
    return byteCountText(total);
}

// The stored index counts from 0 and the text from 1; an empty list reads "Page 1 of 1".
QString pageText(int storedIndex, int filteredCount)
{
    return QStringLiteral("Page %1 of %2")
        .arg(clampedPage(storedIndex, filteredCount) + 1)
        .arg(pageCount(filteredCount));
}

// Picks the text by the first reason that applies, so the order of the tests matters: an empty
// library wins over a search, and a search over the favourites tab. It does not check that the
// list is really empty; the caller decides when to show it.
EmptyState emptyState(int allCount, const QString& query, MediaGalleryFilter filter)
{
    if (allCount == 0)
        return {QStringLiteral("Drop media here"),
                QStringLiteral("Drag images, videos, sounds, or JSON files into this drawer, or "
                               "use Add Files. Imported files are copied into Frambolt's media "
                               "library folders for Images, Videos, Sounds, and JSON.")};
    if (!query.trimmed().isEmpty())
        return {QStringLiteral("No files match your search"),
                QStringLiteral("Try a different filename, clear the search, or switch tabs.")};
    if (filter == MediaGalleryFilter::favorites)
        return {QStringLiteral("No favorites yet"),
                QStringLiteral("Star media items to pin them here for quick access across all "
                               "projects.")};
    // Also reached under the "all" filter when the library holds nothing but JSON files, because
    // that filter leaves them out.
    return {QStringLiteral("No media matches this filter"),
            QStringLiteral("Switch filters or add more files to the shared Frambolt/Media "
                           "library.")};
}

QString displayName(const MediaGalleryItem& item)
{
    const QString name = QFileInfo(item.url.path()).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // A dot in first position is not taken as the start of an extension, so ".png" keeps its whole
    // name instead of becoming empty. A name without a dot gives -1 and is also kept.
    return dot > 0 ? name.left(dot) : name;
}

QString kindName(MediaGalleryAssetKind kind)
{
    switch (kind) {
    case MediaGalleryAssetKind::image: return QStringLiteral("Image");
    case MediaGalleryAssetKind::video: return QStringLiteral("Video");
    case MediaGalleryAssetKind::sound: return QStringLiteral("Sound");
    case MediaGalleryAssetKind::json: return QStringLiteral("JSON");
    }
    return {};
}

// These symbols match the ones symbol() gives the filters of the same kinds; change both together
// to keep cards and buttons alike.
QString kindSymbol(MediaGalleryAssetKind kind)
{
    switch (kind) {
    case MediaGalleryAssetKind::image: return QStringLiteral("photo");
    case MediaGalleryAssetKind::video: return QStringLiteral("film");
    case MediaGalleryAssetKind::sound: return QStringLiteral("speaker.wave.2");
    case MediaGalleryAssetKind::json: return QStringLiteral("curlybraces");
    }
    return {};
}

} // namespace frambolt::MediaGalleryListing
