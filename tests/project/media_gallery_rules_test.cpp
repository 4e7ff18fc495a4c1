/*
 * Checks the rules that filter, classify, identify and order the items of the media gallery. The
 * tests work on paths and hand-made items, so no file has to exist. Filtering and item ids both
 * rest on standardized paths, which makes different spellings of one path count as a single file.
 * Kinds follow from the extension, and listing order from dates first and names second.
 */
#include "project/media_gallery_rules.h"
#include "project/file_system.h"

#include <QFileInfo>

#include <algorithm>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

namespace R = MediaGalleryRules;

QUrl file(const QString& path)
{
    return QUrl::fromLocalFile(path);
}

// Returns full local paths, so a comparison also shows whether dot segments were removed.
QStringList names(const std::vector<QUrl>& urls)
{
    QStringList out;
    for (const QUrl& url : urls)
        out.push_back(url.toLocalFile());
    return out;
}

TEST(MediaGalleryRules, GalleryFilterGroupsScreenMediaSoundsAndJsonEachOnce)
{
    // Images and videos form one group that keeps the input order, followed by sounds and then
    // JSON. Unsupported files and the web URL drop out. c.MOV and c.mov both stay, as paths
    // differing in case are different files.
    const std::vector<QUrl> input{file("/in/notes.txt"), file("/in/a.JSON"),
                                  file("/in/b.mp3"),     file("/in/./c.MOV"),
                                  file("/in/d.png"),     file("/in/c.mov"),
                                  file("/in/e.ogg"),     QUrl("https://example.com/f.png")};
    EXPECT_EQ(names(R::supportedMediaGalleryURLs(input)),
              QStringList(
                  {"/in/c.MOV", "/in/d.png", "/in/c.mov", "/in/b.mp3", "/in/e.ogg", "/in/a.JSON"}));
    // The import filter keeps the same grouping but leaves JSON out.
    EXPECT_EQ(names(R::supportedImportedMediaURLs(input)),
              QStringList({"/in/c.MOV", "/in/d.png", "/in/c.mov", "/in/b.mp3", "/in/e.ogg"}));
    // The same file twice is taken once.
    EXPECT_EQ(R::supportedMediaGalleryURLs({file("/x/a.png"), file("/x//a.png")}).size(), 1u);
    // Paths are judged by the file they name once dot segments and trailing slashes are gone.
    EXPECT_EQ(names(R::supportedMediaGalleryURLs({file("/x/g.wav/."), file("/x/h.png/y/.."),
                                                  file("/x/i.json/"), file("/x/j.txt/..")})),
              QStringList({"/x/h.png", "/x/g.wav", "/x/i.json"}));
}

TEST(MediaGalleryRules, KindsByExtension)
{
    // Only the part after the last dot counts, so x.mouse-trace.json is JSON. A file called just
    // "mov" has no extension and no kind.
    const std::vector<std::pair<QString, std::optional<MediaGalleryAssetKind>>> cases{
        {"/a/x.heic", MediaGalleryAssetKind::image},
        {"/a/Photo.HEIC", MediaGalleryAssetKind::image},
        {"/a/clip.M4V", MediaGalleryAssetKind::video},
        {"/a/voice.OGA", MediaGalleryAssetKind::sound},
        {"/a/trace.JSON", MediaGalleryAssetKind::json},
        {"/a/notes.txt", std::nullopt},
        {"/a/x.aiff", MediaGalleryAssetKind::sound},
        {"/a/x.mouse-trace.json", MediaGalleryAssetKind::json},
        {"/a/mov", std::nullopt}};
    for (const auto& [path, kind] : cases) {
        EXPECT_EQ(R::assetKind(file(path)), kind) << path.toStdString();
        // The lookup by URL and the one by bare name must agree.
        EXPECT_EQ(R::assetKindOfName(QFileInfo(path).fileName()), kind) << path.toStdString();
    }
}

TEST(MediaGalleryRules, AnItemsIdIsItsStandardizedPath)
{
    // Besides dot segments, this covers characters special in URLs: "#" and "%" must come through
    // as part of the file name.
    for (const QString path : {"/lib/a.png", "/lib/./x/../a.png", "/lib//a.png", "/lib/a b#c%.png",
                               "/lib/x/..", "relative/a.png"}) {
        const MediaGalleryItem item{file(path), MediaGalleryAssetKind::image, {}, {}, 1};
        EXPECT_EQ(item.id(), FileSystem::standardizedFileURL(file(path)).toLocalFile())
            << path.toStdString();
    }
    EXPECT_EQ(
        (MediaGalleryItem{file("/lib/./x/../a.png"), MediaGalleryAssetKind::image, {}, {}, 1}).id(),
        "/lib/a.png");
}

TEST(MediaGalleryRules, ListsNewestFirstThenByNameIgnoringCase)
{
    const QDateTime day = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    // Leaving out the second date gives an item without a modification date.
    const auto item = [&](const QString& name, std::optional<QDateTime> imported,
                          std::optional<QDateTime> modified = {}) {
        return MediaGalleryItem{file("/lib/" + name), MediaGalleryAssetKind::image, imported,
                                modified, 1};
    };
    std::vector<MediaGalleryItem> items{
        item("c.png", day), item("B.png", day), item("old.png", std::nullopt),
        item("new.png", std::nullopt, day.addSecs(60)), item("a.png", day)};
    const auto order = [](const std::vector<MediaGalleryItem>& sorted) {
        QStringList names;
        for (const auto& i : sorted)
            names.push_back(i.url.fileName());
        return names;
    };
    // new.png has no import date, so its modification date counts and, 60 s later than the rest,
    // puts it first. The three items of equal date follow by name, with B between a and c. old.png
    // has no date at all and goes last.
    const QStringList expected{"new.png", "a.png", "B.png", "c.png", "old.png"};
    std::vector<MediaGalleryItem> compared = items;
    std::stable_sort(compared.begin(), compared.end(), R::listsBefore);
    EXPECT_EQ(order(compared), expected);
    // The library's walk sorts with keys read once; every starting order ends the same.
    std::sort(items.begin(), items.end(),
              [](const auto& a, const auto& b) { return a.url.fileName() < b.url.fileName(); });
    // The names are sorted beforehand because next_permutation stops after the highest order;
    // starting from the lowest covers all 5! = 120. Each round sorts a copy, since sorting the
    // items themselves would disturb the sequence.
    do {
        std::vector<MediaGalleryItem> walked = items;
        R::sortForListing(walked);
        EXPECT_EQ(order(walked), expected);
    } while (std::next_permutation(items.begin(), items.end(), [](const auto& a, const auto& b) {
        // Must be the same comparison as in the sort above, or some orders would be skipped.
        return a.url.fileName() < b.url.fileName();
    }));
}

} // namespace
} // namespace frambolt
