/*
 * Sorts file URLs into screen media, sounds and JSON by extension, and orders library items for
 * display. The filters share one helper that returns standardized local URLs, and the wider
 * filters are built by joining the narrower ones, which lets them compare results directly.
 * Classification of a single name uses the same extension sets. Listing order exists as a
 * comparison of two items and as a sort of a whole list; both take their date and collator from
 * the same helpers and must agree.
 */
#include "project/media_gallery_rules.h"

#include "project/file_system.h"
#include "project/frambolt_media_folder.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <limits>

namespace frambolt {

namespace {

const QSet<QString>& screenExtensions()
{
    // This set shares no entry with the sounds or with json, so a name belongs to one group at
    // most and the order in which the groups are tested does not matter.
    static const QSet<QString> set{"png",  "jpg", "jpeg", "heic", "tif", "tiff",
                                   "webp", "gif", "bmp",  "mov",  "mp4", "m4v"};
    return set;
}

const QSet<QString>& soundExtensions()
{
    static const QSet<QString> set{"mp3",  "m4a", "aac",  "wav", "aif",
                                   "aiff", "caf", "flac", "ogg", "oga"};
    return set;
}

QString lowerExtensionOfName(const QString& fileName)
{
    // The sets hold lower-case entries, so the extension is lowered before each lookup: Take.MOV
    // is looked up as mov.
    return FramboltMediaFolders::pathExtension(fileName).toLower();
}

QString lowerExtension(const QUrl& url)
{
    // Only the path is read, so a query or fragment after the file name does not end up in the
    // extension.
    return lowerExtensionOfName(QFileInfo(url.path()).fileName());
}

std::vector<QUrl> keepByExtension(const std::vector<QUrl>& urls, const QSet<QString>& extensions)
{
    std::vector<QUrl> kept;
    for (const QUrl& url : urls) {
        // Standardizing changes a name only when it is ".", ".." or empty (a trailing slash):
        // any other name is judged before the costlier standardization.
        const QString name = QFileInfo(url.path()).fileName();
        // For the video filter notes.txt is dropped here at once, whereas /media/clip.mov/ has an
        // empty last name and can be judged only once it is standardized.
        if (FramboltMediaFolders::isFolderEntryName(name) &&
            !extensions.contains(lowerExtensionOfName(name)))
            continue;
        const QUrl standardized = FileSystem::standardizedFileURL(url);
        // The extension is tested again because a name let through above may be a different one
        // after standardizing. URLs that are not local files drop out here.
        if (standardized.isLocalFile() && extensions.contains(lowerExtension(standardized)))
            kept.push_back(standardized);
    }
    return kept;
}

} // namespace

QString MediaGalleryItem::id() const
{
    // An absolute path standardizes to its clean form: the common case skips the URL round
    // trip, which a library of thousands of items pays for at every listing.
    if (url.isLocalFile())
        if (const QString path = url.toLocalFile(); path.startsWith(QLatin1Char('/')))
            return QDir::cleanPath(path);
    return FileSystem::standardizedFileURL(url).toLocalFile();
}

namespace MediaGalleryRules {

std::vector<QUrl> supportedScreenMediaURLs(const std::vector<QUrl>& urls)
{
    return keepByExtension(urls, screenExtensions());
}

std::vector<QUrl> supportedStandaloneAudioURLs(const std::vector<QUrl>& urls)
{
    return keepByExtension(urls, soundExtensions());
}

std::vector<QUrl> supportedMouseTraceURLs(const std::vector<QUrl>& urls)
{
    static const QSet<QString> json{"json"};
    return keepByExtension(urls, json);
}

std::vector<QUrl> supportedImportedMediaURLs(const std::vector<QUrl>& urls)
{
    std::vector<QUrl> out = supportedScreenMediaURLs(urls);
    // Sounds are compared with the screen media alone, not with the growing result, so a sound
    // given twice is still there twice. supportedMediaGalleryURLs removes such repeats.
    const std::vector<QUrl> screen = out;
    for (const QUrl& url : supportedStandaloneAudioURLs(urls))
        if (std::find(screen.begin(), screen.end(), url) == screen.end())
            out.push_back(url);
    return out;
}

std::vector<QUrl> supportedMediaGalleryURLs(const std::vector<QUrl>& urls)
{
    std::vector<QUrl> all = supportedImportedMediaURLs(urls);
    for (const QUrl& url : supportedMouseTraceURLs(urls))
        all.push_back(url);
    std::vector<QUrl> out;
    QSet<QString> seen;
    for (const QUrl& url : all) {
        // The URLs are already standardized by the filters, so two spellings of one path that
        // standardize alike are recognised as the same file.
        const QString path = url.toLocalFile();
        if (seen.contains(path))
            continue;
        seen.insert(path);
        out.push_back(url);
    }
    return out;
}

bool isVideoFile(const QUrl& url)
{
    // These three extensions are also written out in assetKindOfName and are part of
    // screenExtensions. A new movie type has to be added in all three places, or it is classified
    // as an image there or missed here.
    const QString extension = lowerExtension(url);
    return extension == "mov" || extension == "mp4" || extension == "m4v";
}

std::optional<MediaGalleryAssetKind> assetKind(const QUrl& url)
{
    return assetKindOfName(QFileInfo(url.path()).fileName());
}

std::optional<MediaGalleryAssetKind> assetKindOfName(const QString& fileName)
{
    // clip.M4V gives m4v, which is in the screen set and one of the movie extensions, so it is a
    // video; photo.heic is in the same set and becomes an image. A name without an extension
    // matches nothing.
    const QString extension = lowerExtensionOfName(fileName);
    if (soundExtensions().contains(extension))
        return MediaGalleryAssetKind::sound;
    if (extension == "json")
        return MediaGalleryAssetKind::json;
    if (screenExtensions().contains(extension))
        return extension == "mov" || extension == "mp4" || extension == "m4v"
                   ? MediaGalleryAssetKind::video
                   : MediaGalleryAssetKind::image;
    return std::nullopt;
}

FramboltMediaFolder folder(MediaGalleryAssetKind kind)
{
    switch (kind) {
    case MediaGalleryAssetKind::image: return FramboltMediaFolder::images;
    case MediaGalleryAssetKind::video: return FramboltMediaFolder::videos;
    case MediaGalleryAssetKind::sound: return FramboltMediaFolder::sounds;
    case MediaGalleryAssetKind::json: return FramboltMediaFolder::json;
    }
    // Reached only for a value outside the enumeration. The switch has no default, so compilers
    // that warn about unhandled enumerators point out a newly added kind.
    return FramboltMediaFolder::images;
}

QString kindNoun(MediaGalleryAssetKind kind)
{
    switch (kind) {
    case MediaGalleryAssetKind::image: return QStringLiteral("picture");
    case MediaGalleryAssetKind::video: return QStringLiteral("video");
    case MediaGalleryAssetKind::sound: return QStringLiteral("sound");
    case MediaGalleryAssetKind::json: return QStringLiteral("JSON file");
    }
    return {};
}

namespace {

QDateTime listingDate(const MediaGalleryItem& item)
{
    if (item.importedDate)
        return *item.importedDate;
    if (item.contentModificationDate)
        return *item.contentModificationDate;
    // An instant well over a hundred million years before the epoch, so an item with neither date
    // sorts after the dated ones. It is a valid date and compares like any other.
    return QDateTime::fromMSecsSinceEpoch(std::numeric_limits<qint64>::min() / 2);
}

QCollator listingCollator()
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

} // namespace

bool listsBefore(const MediaGalleryItem& a, const MediaGalleryItem& b)
{
    const QDateTime left = listingDate(a);
    const QDateTime right = listingDate(b);
    // The dates are compared as instants, so the time zones they are stored in make no difference.
    if (left != right)
        return left > right;
    // This opens a collator on each call, so whole lists should go through sortForListing. Names
    // that differ only in case do not list before one another.
    return listingCollator().compare(QFileInfo(a.url.path()).fileName(),
                                     QFileInfo(b.url.path()).fileName()) < 0;
}

void sortForListing(std::vector<MediaGalleryItem>& items)
{
    // Sorting small keys avoids swapping whole items and computing their names and dates anew at
    // each comparison. The index leads back to the item.
    struct Key {
        qint64 date; // milliseconds since the epoch; QDateTime compares instants to the ms
        QString name;
        size_t index;
    };
    std::vector<Key> keys;
    keys.reserve(items.size());
    for (size_t i = 0; i < items.size(); ++i)
        keys.push_back({listingDate(items[i]).toMSecsSinceEpoch(),
                        QFileInfo(items[i].url.path()).fileName(), i});
    const QCollator collator = listingCollator(); // one for the whole sort: opening one is slow
    // This has to stay the same order as listsBefore. Items equal in date and name may end up in
    // either order, since std::sort is not stable.
    std::sort(keys.begin(), keys.end(), [&collator](const Key& a, const Key& b) {
        if (a.date != b.date)
            return a.date > b.date;
        return collator.compare(a.name, b.name) < 0;
    });
    std::vector<MediaGalleryItem> sorted;
    sorted.reserve(items.size());
    // Each index occurs once, so no item is moved from twice. Dates 10, 30 and 20 at indexes 0, 1
    // and 2 are taken as 1, 2, 0.
    for (const Key& key : keys)
        sorted.push_back(std::move(items[key.index]));
    items = std::move(sorted);
}

} // namespace MediaGalleryRules

} // namespace frambolt
