#pragma once

// Which files the shared media library takes, of which kind they are, and in which order the
// library lists them. Pure rules on file names: nothing here touches the disk.
//
// Thread contract: stateless; any thread.

#include "project/frambolt_media_folder.h"

#include <QDateTime>
#include <QString>
#include <QUrl>

#include <optional>
#include <vector>

namespace frambolt {

enum class MediaGalleryAssetKind { image, video, sound, json };

// One file of the media library. Its identity is the standardized path of `url`.
struct MediaGalleryItem {
    QUrl url;
    MediaGalleryAssetKind kind = MediaGalleryAssetKind::image;
    std::optional<QDateTime> importedDate;
    std::optional<QDateTime> contentModificationDate;
    qint64 fileSize = 0;

    QString id() const;
    bool operator==(const MediaGalleryItem&) const = default;
};

namespace MediaGalleryRules {

// Each filter keeps the input's files of its kind by lower-cased extension, standardized, in
// input order.
// Pictures and movies: png jpg jpeg heic tif tiff webp gif bmp, mov mp4 m4v.
std::vector<QUrl> supportedScreenMediaURLs(const std::vector<QUrl>& urls);
// Sounds: mp3 m4a aac wav aif aiff caf flac ogg oga.
std::vector<QUrl> supportedStandaloneAudioURLs(const std::vector<QUrl>& urls);
// Mouse traces and other JSON: json.
std::vector<QUrl> supportedMouseTraceURLs(const std::vector<QUrl>& urls);
// Screen media, then the sounds that are not screen media.
std::vector<QUrl> supportedImportedMediaURLs(const std::vector<QUrl>& urls);
// Screen media, then sounds, then JSON; each file once (its first place kept).
std::vector<QUrl> supportedMediaGalleryURLs(const std::vector<QUrl>& urls);

// A movie by extension: mov, mp4, m4v.
bool isVideoFile(const QUrl& url);
// The library kind of a file by its name; none for files the library does not take.
std::optional<MediaGalleryAssetKind> assetKind(const QUrl& url);
// The same for a bare file name ("clip.M4V"), as a walk of thousands of files reads it once.
std::optional<MediaGalleryAssetKind> assetKindOfName(const QString& fileName);
// The kind folder of the library a kind lives in.
FramboltMediaFolder folder(MediaGalleryAssetKind kind);
// "video" for a movie, "picture", "sound", "JSON file": what a file failed to be read as.
QString kindNoun(MediaGalleryAssetKind kind);

// The library's listing order: newer first (imported date, else modification date, else
// the distant past), then by file name ignoring case in the user's locale.
bool listsBefore(const MediaGalleryItem& a, const MediaGalleryItem& b);
// Puts `items` in listsBefore's order, reading each item's name and date once.
void sortForListing(std::vector<MediaGalleryItem>& items);

} // namespace MediaGalleryRules

} // namespace frambolt
