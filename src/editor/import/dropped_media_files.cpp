/*
 * Turns dropped or pasted data into files on disk that the editor can import. Local files are used
 * where they are; raw media bytes and plain images are written to one temporary folder. accepts
 * answers from the offered formats, and resolve then does the work, trying files, typed data and
 * the plain image in that order. The writers get their paths from temporaryImportedMediaURL, and
 * removeTemporaryImportedMedia deletes inside that same folder. Failures come back as nullopt or
 * as missing URLs, some with a log line.
 */
#include "editor/import/dropped_media_files.h"

#include "core/atomic_file.h"
#include "project/file_system.h"
#include "project/frambolt_media_folder.h"
#include "project/media_gallery_rules.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMimeData>
#include <QMimeDatabase>
#include <QSet>
#include <QUuid>

namespace frambolt {

namespace DroppedMediaFiles {

namespace {

const QString kTemporaryFolderName = QStringLiteral("frambolt-imported-media");

enum class DataKind { movie, picture, sound, json };

// Media types match by prefix, so any video, image or audio subtype counts. JSON must match
// exactly: "application/json;charset=utf-8" gives nullopt, as does "text/plain".
std::optional<DataKind> dataKind(const QString& format)
{
    if (format.startsWith(QLatin1String("video/")))
        return DataKind::movie;
    if (format.startsWith(QLatin1String("image/")))
        return DataKind::picture;
    if (format.startsWith(QLatin1String("audio/")))
        return DataKind::sound;
    if (format == QLatin1String("application/json"))
        return DataKind::json;
    return std::nullopt;
}

// The file extension data of a content type is saved with: the names the library knows for
// the common types, else the MIME database's preferred suffix, else one by kind.
QString extensionFor(const QString& format, DataKind kind)
{
    static const std::map<QString, QString> known{
        {"video/mp4", "mp4"},   {"video/quicktime", "mov"},  {"video/x-m4v", "m4v"},
        {"image/png", "png"},   {"image/jpeg", "jpg"},       {"image/gif", "gif"},
        {"image/webp", "webp"}, {"image/tiff", "tiff"},      {"image/bmp", "bmp"},
        {"image/heic", "heic"}, {"audio/mpeg", "mp3"},       {"audio/mp4", "m4a"},
        {"audio/x-wav", "wav"}, {"audio/wav", "wav"},        {"audio/flac", "flac"},
        {"audio/ogg", "ogg"},   {"application/json", "json"}};
    if (const auto found = known.find(format); found != known.end())
        return found->second;
    // A type the database does not know has an empty suffix and falls through to the choice by
    // kind.
    const QString suffix = QMimeDatabase().mimeTypeForName(format).preferredSuffix();
    if (!suffix.isEmpty())
        return suffix;
    switch (kind) {
    case DataKind::movie: return QStringLiteral("mov");
    case DataKind::sound: return QStringLiteral("m4a");
    case DataKind::json: return QStringLiteral("json");
    case DataKind::picture: return QStringLiteral("png");
    }
    return QStringLiteral("png");
}

bool isSupportedFile(const QUrl& url)
{
    // The gallery rules filter a list, so one URL is passed alone and an empty result means it was
    // refused.
    return !MediaGalleryRules::supportedMediaGalleryURLs({url}).empty();
}

// Writes the bytes under a fresh name made of the prefix and a UUID, as no file name is suggested.
// logLines may be null; a failed write adds a line to it.
std::optional<QUrl> writeTemporary(const QByteArray& bytes, const QString& extension,
                                   const QString& prefix, std::vector<QString>* logLines)
{
    const auto destination = temporaryImportedMediaURL(std::nullopt, extension, prefix);
    if (!destination)
        return std::nullopt;
    if (auto written = writeFileAtomically(destination->toLocalFile(), bytes); !written) {
        if (logLines)
            logLines->push_back(QStringLiteral("Failed to save imported media: ") +
                                written.error());
        return std::nullopt;
    }
    return destination;
}

std::optional<QByteArray> pngOf(const QImage& image)
{
    // A clipboard value that does not convert to QImage arrives as a null image and ends here.
    if (image.isNull())
        return std::nullopt;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG") || bytes.isEmpty())
        return std::nullopt;
    return bytes;
}

// The offered data formats in the order they are tried: every movie, then every picture,
// then every sound, then JSON, each kind in the offer's order.
std::vector<std::pair<QString, DataKind>> preferredFormats(const QMimeData& data)
{
    std::vector<std::pair<QString, DataKind>> out;
    // The outer loop runs over the kinds, which puts kind before the order of the offer. An offer
    // of image/png, video/mp4, image/gif comes out as video/mp4, image/png, image/gif.
    for (const DataKind wanted :
         {DataKind::movie, DataKind::picture, DataKind::sound, DataKind::json})
        for (const QString& format : data.formats())
            if (dataKind(format) == wanted)
                out.emplace_back(format, wanted);
    return out;
}

std::vector<QUrl> localFileURLs(const QMimeData& data)
{
    std::vector<QUrl> out;
    if (!data.hasUrls())
        return out;
    // Standardized here so that two spellings of one path can be matched as duplicates in resolve.
    for (const QUrl& url : data.urls())
        if (url.isLocalFile()) // remote files are never fetched
            out.push_back(FileSystem::standardizedFileURL(url));
    return out;
}

} // namespace

// Returns the local files as offered, with unsupported ones and duplicates still among them;
// resolve does that filtering for itself.
std::vector<QUrl> clipboardFileURLs(const QMimeData& data)
{
    return localFileURLs(data);
}

// Reads no media bytes and writes nothing. A true answer is therefore no promise that resolve
// finds a file: a format may be offered with empty data. An unsupported local file does not refuse
// the offer, since typed data or an image may come with it.
bool accepts(const QMimeData& data)
{
    for (const QUrl& url : localFileURLs(data))
        if (isSupportedFile(url))
            return true;
    return !preferredFormats(data).empty() || data.hasImage();
}

// Returns nullopt for an offer that accepts refuses. Otherwise there is a result, but its urls may
// be empty when every attempt failed, so callers must check them.
std::optional<ResolvedDroppedFiles> resolve(const QMimeData& data)
{
    if (!accepts(data))
        return std::nullopt;
    ResolvedDroppedFiles resolved;
    QSet<QString> seen;
    for (const QUrl& url : localFileURLs(data)) {
        if (!isSupportedFile(url) || seen.contains(url.toLocalFile()))
            continue;
        seen.insert(url.toLocalFile());
        resolved.urls.push_back(url);
    }
    // Real files win: any media data offered beside them is ignored and no temporary file is
    // written.
    if (!resolved.urls.empty())
        return resolved;
    for (const auto& [format, kind] : preferredFormats(data)) {
        const QByteArray bytes = data.data(format);
        if (bytes.isEmpty())
            continue;
        const QString prefix = kind == DataKind::movie ? QStringLiteral("imported-video")
                                                       : QStringLiteral("imported-media");
        const auto file =
            writeTemporary(bytes, extensionFor(format, kind), prefix, &resolved.logLines);
        // A failed write moves on to the next format. Its log line stays in the result even if a
        // later format succeeds.
        if (!file)
            continue;
        // Recorded before the support test, so a file that turns out unsupported is still listed
        // for removal. It is left out of urls and the loop goes on.
        resolved.temporaryFiles.push_back(*file);
        if (isSupportedFile(*file)) {
            resolved.urls.push_back(*file);
            return resolved;
        }
    }
    // The last resort, reached when no typed format gave a supported file. The picture is encoded
    // again as PNG.
    if (data.hasImage()) {
        if (const auto png = pngOf(qvariant_cast<QImage>(data.imageData())))
            if (const auto file =
                    writeTemporary(*png, QStringLiteral("png"), QStringLiteral("imported-image"),
                                   &resolved.logLines)) {
                resolved.temporaryFiles.push_back(*file);
                resolved.urls.push_back(*file);
            }
    }
    return resolved;
}

// Returns nullopt when there is no image, when it cannot be encoded or when the write fails; of
// these, the failed write is what adds a log line. The caller is left with the file to remove.
std::optional<QUrl> writeClipboardImageToTemporaryFile(const QMimeData& data,
                                                       std::vector<QString>* logLines)
{
    if (!data.hasImage())
        return std::nullopt;
    const auto png = pngOf(qvariant_cast<QImage>(data.imageData()));
    if (!png)
        return std::nullopt;
    return writeTemporary(*png, QStringLiteral("png"), QStringLiteral("pasted-image"), logLines);
}

std::optional<QUrl> writeClipboardMovieToTemporaryFile(const QMimeData& data,
                                                       std::vector<QString>* logLines)
{
    // MP4 and QuickTime are tried first wherever they stand in the offer; other video types follow
    // in offer order. With video/webm offered before video/quicktime, QuickTime is taken.
    QStringList candidates{QStringLiteral("video/mp4"), QStringLiteral("video/quicktime")};
    for (const QString& format : data.formats())
        if (format.startsWith(QLatin1String("video/")) && !candidates.contains(format))
            candidates.push_back(format);
    for (const QString& format : candidates) {
        // Needed because the two fixed candidates are in the list whether or not they were
        // offered.
        if (!data.hasFormat(format))
            continue;
        const QByteArray bytes = data.data(format);
        if (bytes.isEmpty())
            continue;
        // The first format with bytes decides the result. If its write fails, nullopt is returned
        // and no further format is tried, unlike in resolve.
        return writeTemporary(bytes, extensionFor(format, DataKind::movie),
                              QStringLiteral("pasted-video"), logLines);
    }
    return std::nullopt;
}

std::optional<QString> temporaryImportedMediaDirectory(std::vector<QString>* logLines)
{
    const QString path = QDir(QDir::tempPath()).filePath(kTemporaryFolderName);
    // mkpath also succeeds when the folder is already there, so each call can make sure of it
    // again, even after the system has emptied its temporary files.
    if (!QDir().mkpath(path)) {
        if (logLines)
            logLines->push_back(
                QStringLiteral("Failed to create temporary media directory: Could not create "
                               "the folder %1.")
                    .arg(path));
        return std::nullopt;
    }
    return FileSystem::standardizedFilePath(path);
}

// Picks a path but does not create the file. A usable suggestion supplies the name and extension:
// " clips/Take.mov " gives Take.mov, whatever fileExtension says. With no suggestion, ".mp4" and
// "imported-video" give "imported-video-", a UUID in capitals and ".mp4".
std::optional<QUrl> temporaryImportedMediaURL(const std::optional<QString>& suggestedFilename,
                                              const QString& fileExtension,
                                              const QString& basenamePrefix)
{
    const auto folder = temporaryImportedMediaDirectory();
    if (!folder)
        return std::nullopt;
    const QString suggestion = suggestedFilename ? suggestedFilename->trimmed() : QString();
    // Keeps the last path component, so folders in the suggestion are dropped and the file goes
    // directly into the temporary folder.
    const QString lastComponent = QFileInfo(suggestion).fileName();
    QString base = FramboltMediaFolders::deletingPathExtension(lastComponent);
    if (base.isEmpty())
        base = basenamePrefix + QLatin1Char('-') +
               QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    QString extension = FramboltMediaFolders::pathExtension(lastComponent);
    if (extension.isEmpty()) {
        extension = fileExtension;
        // The dot is added again when the name is joined, so outer dots are cut: ".mp4" becomes
        // "mp4". An extension made of dots alone ends up empty and is replaced by "bin".
        while (extension.startsWith(QLatin1Char('.')))
            extension.remove(0, 1);
        while (extension.endsWith(QLatin1Char('.')))
            extension.chop(1);
    }
    if (extension.isEmpty())
        extension = QStringLiteral("bin");
    return FileSystem::uniqueFileURL(base + QLatin1Char('.') + extension,
                                     QUrl::fromLocalFile(*folder));
}

// Files outside the temporary folder are skipped, so a list that also holds the user's own files
// leaves those in place. The folder itself is kept. The result of each removal is ignored, so a
// file already gone does not stop the rest.
void removeTemporaryImportedMedia(const std::vector<QUrl>& files)
{
    const auto folder = temporaryImportedMediaDirectory();
    if (!folder)
        return;
    const QUrl root = QUrl::fromLocalFile(*folder);
    for (const QUrl& file : files)
        if (FileSystem::isInsideDirectory(file, root) && !sameStandardizedFile(file, root))
            QFile::remove(file.toLocalFile());
}

} // namespace DroppedMediaFiles

} // namespace frambolt
