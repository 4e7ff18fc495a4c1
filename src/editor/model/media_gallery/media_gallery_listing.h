#pragma once

// What the media library drawer shows of the library: the items passing the filter, the
// favourites and the search; their pages of 50; the footer's texts and the empty state's.
// Pure functions of the library's state; main thread or any.

#include "project/media_gallery_rules.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace frambolt {

// The filter buttons of the drawer, in their order.
enum class MediaGalleryFilter { all, favorites, image, video, sound, json };

namespace MediaGalleryListing {

constexpr int kPageSize = 50;

inline constexpr MediaGalleryFilter kFilters[] = {
    MediaGalleryFilter::all,   MediaGalleryFilter::favorites, MediaGalleryFilter::image,
    MediaGalleryFilter::video, MediaGalleryFilter::sound,     MediaGalleryFilter::json};

// "all", "favorites", "image", … and back.
QString rawValue(MediaGalleryFilter filter);
std::optional<MediaGalleryFilter> filterFromRawValue(const QString& raw);
// The button's symbol and help text ("square.grid.2x2", "All"; …).
QString symbol(MediaGalleryFilter filter);
QString help(MediaGalleryFilter filter);
// Whether the filter's kinds take `kind`: all and favorites take all but JSON (favourite
// membership is the caller's to test), the others their own kind only.
bool matches(MediaGalleryFilter filter, MediaGalleryAssetKind kind);

// The items passing the filter (favorites: a favourite and not JSON) whose file name contains
// the query trimmed of white space, ignoring case; in the library's order. `fileNames`, when
// given, holds the items' file names in the same order (a listing reads them once, not at every
// keystroke).
std::vector<MediaGalleryItem> filteredItems(const std::vector<MediaGalleryItem>& items,
                                            MediaGalleryFilter filter,
                                            const QSet<QString>& favoriteIDs, const QString& query,
                                            const std::vector<QString>* fileNames = nullptr);

// At least 1.
int pageCount(int filteredCount);
// The stored index (which may lie outside) clamped to the pages.
int clampedPage(int storedIndex, int filteredCount);
std::vector<MediaGalleryItem> pageItems(const std::vector<MediaGalleryItem>& filtered,
                                        int storedIndex);
// "51-100 of 120 items"; with nothing filtered "0 of <all items> items".
QString visibleRangeText(int filteredCount, int storedIndex, int allCount);
// The filtered files' total size in decimal units ("532 bytes", "1.2 MB").
QString totalSizeText(const std::vector<MediaGalleryItem>& filtered);
// "Page 2 of 3".
QString pageText(int storedIndex, int filteredCount);

struct EmptyState {
    QString title;
    QString message;
};
EmptyState emptyState(int allCount, const QString& query, MediaGalleryFilter filter);

// The card's name: the file name without its last extension ("a.b.c.png" → "a.b.c").
QString displayName(const MediaGalleryItem& item);
// "Image", "Video", "Sound", "JSON"; the placeholder symbol of the kind.
QString kindName(MediaGalleryAssetKind kind);
QString kindSymbol(MediaGalleryAssetKind kind);

} // namespace MediaGalleryListing

} // namespace frambolt
