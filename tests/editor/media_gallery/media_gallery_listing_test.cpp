// What the drawer shows of the library: filters, search, pages and their texts.

#include "editor/model/media_gallery/media_gallery_listing.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

namespace L = MediaGalleryListing;

// No file stands behind the item: it is a path, a kind and a size, which is what the listing
// functions are given here.
MediaGalleryItem item(const QString& name, qint64 size = 10)
{
    MediaGalleryItem out;
    out.url = QUrl::fromLocalFile("/lib/" + name);
    // The kind comes from the library's own rule, so the mixed-case names below exercise it too. A
    // name the rule does not know becomes an image; if OGA were unknown, for example, voice.OGA
    // would turn up under the image filter and fail that case.
    out.kind = MediaGalleryRules::assetKind(out.url).value_or(MediaGalleryAssetKind::image);
    out.fileSize = size;
    return out;
}

// The number in each name is the item's position, so the page test can tell where a page starts
// from its first name: page index 1 starts at 1 * 50, shot-50.png.
std::vector<MediaGalleryItem> pictures(int count)
{
    std::vector<MediaGalleryItem> out;
    for (int i = 0; i < count; ++i)
        out.push_back(item(QStringLiteral("shot-%1.png").arg(i)));
    return out;
}

// Keeps the order of the items, so comparing the result checks order as well as content.
QStringList names(const std::vector<MediaGalleryItem>& items)
{
    QStringList out;
    for (const MediaGalleryItem& i : items)
        out.push_back(QFileInfo(i.url.path()).fileName());
    return out;
}

TEST(MediaGalleryListing, FiltersKeepKindsAndJsonOnlyUnderItsOwnFilter)
{
    const std::vector<MediaGalleryItem> library{item("Photo.HEIC"), item("clip.M4V"),
                                                item("voice.OGA"), item("trace.JSON")};
    const QSet<QString> favorites{library[0].id(), library[3].id()};
    const std::vector<std::pair<MediaGalleryFilter, QStringList>> cases{
        {MediaGalleryFilter::all, {"Photo.HEIC", "clip.M4V", "voice.OGA"}},
        // A starred trace is still not listed among the favourites.
        {MediaGalleryFilter::favorites, {"Photo.HEIC"}},
        {MediaGalleryFilter::image, {"Photo.HEIC"}},
        {MediaGalleryFilter::video, {"clip.M4V"}},
        {MediaGalleryFilter::sound, {"voice.OGA"}},
        {MediaGalleryFilter::json, {"trace.JSON"}}};
    for (const auto& [filter, expected] : cases)
        EXPECT_EQ(names(L::filteredItems(library, filter, favorites, {})), expected)
            << L::rawValue(filter).toStdString();
    // The text form of each filter in kFilters has to read back as the same filter.
    for (MediaGalleryFilter filter : L::kFilters)
        EXPECT_EQ(L::filterFromRawValue(L::rawValue(filter)), filter);
}

TEST(MediaGalleryListing, SearchMatchesFileNamesIgnoringCaseAndSurroundingBlanks)
{
    const std::vector<MediaGalleryItem> library{item("Beach.png"), item("beach-2.mov"),
                                                item("city.PNG")};
    const auto search = [&](const QString& query) {
        return names(L::filteredItems(library, MediaGalleryFilter::all, {}, query));
    };
    // The blanks around the query are dropped before matching; kept, they would match neither file
    // name.
    EXPECT_EQ(search("  BEACH "), QStringList({"Beach.png", "beach-2.mov"}));
    EXPECT_EQ(search("png"), QStringList({"Beach.png", "city.PNG"})); // extensions count
    // A query of blanks alone counts as no query and hides nothing.
    EXPECT_EQ(search("   "), QStringList({"Beach.png", "beach-2.mov", "city.PNG"}));
    EXPECT_EQ(search("harbour"), QStringList());
}

TEST(MediaGalleryListing, PagesOfFiftyWithRangeTextsAndClampedIndexes)
{
    // 120 items make two full pages and a short one: 50 + 50 + 20.
    const auto all = pictures(120);
    struct Case {
        int storedIndex;
        QString range;
        QString page;
        QString first;
    };
    const std::vector<Case> cases{{0, "1-50 of 120 items", "Page 1 of 3", "shot-0.png"},
                                  {1, "51-100 of 120 items", "Page 2 of 3", "shot-50.png"},
                                  {2, "101-120 of 120 items", "Page 3 of 3", "shot-100.png"},
                                  // Outside the pages: the last, or the first.
                                  {4, "101-120 of 120 items", "Page 3 of 3", "shot-100.png"},
                                  {-3, "1-50 of 120 items", "Page 1 of 3", "shot-0.png"}};
    for (const Case& c : cases) {
        // The arguments are the number of items that pass, the stored page index and the library's
        // count. Index 4 is brought back to 2, the last page, so its range starts at 2 * 50 + 1 =
        // 101 and ends at 120.
        EXPECT_EQ(L::visibleRangeText(120, c.storedIndex, 120), c.range) << c.storedIndex;
        EXPECT_EQ(L::pageText(c.storedIndex, 120), c.page) << c.storedIndex;
        EXPECT_EQ(names(L::pageItems(all, c.storedIndex)).front(), c.first) << c.storedIndex;
    }
    EXPECT_EQ(L::pageItems(all, 2).size(), 20u);
    EXPECT_EQ(L::visibleRangeText(1, 0, 1), "1-1 of 1 items");
    // Nothing passes in a library of 7: one page, the library's count.
    EXPECT_EQ(L::visibleRangeText(0, 3, 7), "0 of 7 items");
    // An empty list still has one page; 50 items fill it exactly and the 51st opens the second.
    EXPECT_EQ(L::pageCount(0), 1);
    EXPECT_EQ(L::pageCount(50), 1);
    EXPECT_EQ(L::pageCount(51), 2);
    // Sizes are summed and shown in decimal units: 1,300,000 bytes read as 1.3 MB, where units of
    // 1024 would give 1.2.
    EXPECT_EQ(L::totalSizeText({item("a.png", 600'000), item("b.png", 700'000)}), "1.3 MB");
}

TEST(MediaGalleryListing, EmptyStatesInTheirOrderAndCardNames)
{
    using F = MediaGalleryFilter;
    // The checks go from strongest to weakest reason: an empty library wins over the query and the
    // filter, then a query wins over the filter. A query of blanks does not count, so the third
    // case falls through to the favourites text.
    EXPECT_EQ(L::emptyState(0, "x", F::favorites).title, "Drop media here");
    EXPECT_EQ(L::emptyState(3, " x ", F::favorites).title, "No files match your search");
    EXPECT_EQ(L::emptyState(3, "  ", F::favorites).title, "No favorites yet");
    EXPECT_EQ(L::emptyState(3, {}, F::video).title, "No media matches this filter");
    EXPECT_EQ(L::emptyState(3, {}, F::favorites).message,
              "Star media items to pin them here for quick access across all projects.");

    // Just the last extension is cut, so earlier dots stay in the name.
    EXPECT_EQ(L::displayName(item("a.b.c.png")), "a.b.c");
    EXPECT_EQ(L::displayName(item("clip.mov")), "clip");
}

} // namespace
} // namespace frambolt
