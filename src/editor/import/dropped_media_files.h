#pragma once

// Turns what is dropped on the editor or found on the clipboard into local files the media
// library can import: file URLs as they are, data and pictures written into the private
// temporary folder "frambolt-imported-media" under a readable name. Remote (http, https)
// URLs are never fetched. The temporary files are the caller's to remove once imported.
//
// Thread contract: main thread (QMimeData and the clipboard are main-thread objects).

#include <QString>
#include <QUrl>

#include <optional>
#include <vector>

class QMimeData;

namespace frambolt {

struct ResolvedDroppedFiles {
    std::vector<QUrl> urls;           // standardized, in drop order, each once
    std::vector<QUrl> temporaryFiles; // the ones written here, to remove after the import
    std::vector<QString> logLines;    // without the "Editor: " prefix
};

namespace DroppedMediaFiles {

// Whether a drop offers anything the editor takes: a supported local file (screen media,
// sound or JSON), or picture, movie, sound or JSON data, or a picture.
bool accepts(const QMimeData& data);

// The files of an accepted drop: the supported local files when there are any, else the
// offered data written to a temporary file (a movie before a picture before a sound before
// JSON), else the picture as PNG. None when the drop offers nothing the editor takes.
std::optional<ResolvedDroppedFiles> resolve(const QMimeData& data);

// The clipboard's picture as a PNG named pasted-image-<UUID>.png; none without a picture or
// when it cannot be encoded (nothing logged then).
std::optional<QUrl> writeClipboardImageToTemporaryFile(const QMimeData& data,
                                                       std::vector<QString>* logLines = nullptr);
// The clipboard's movie ("video/mp4", else "video/quicktime", else any "video/…" with data)
// as pasted-video-<UUID>.<extension>.
std::optional<QUrl> writeClipboardMovieToTemporaryFile(const QMimeData& data,
                                                       std::vector<QString>* logLines = nullptr);
// The clipboard's local files, standardized, in order.
std::vector<QUrl> clipboardFileURLs(const QMimeData& data);

// <temporary folder>/frambolt-imported-media, created when missing.
std::optional<QString> temporaryImportedMediaDirectory(std::vector<QString>* logLines = nullptr);
// A free file in that folder: the suggested name's stem (else prefix-<UUID>) with the
// suggestion's extension (else `fileExtension`, else "bin"); taken names get -2, -3, ….
std::optional<QUrl> temporaryImportedMediaURL(const std::optional<QString>& suggestedFilename,
                                              const QString& fileExtension,
                                              const QString& basenamePrefix);
// Removes files written into the temporary folder; other files are never touched.
void removeTemporaryImportedMedia(const std::vector<QUrl>& files);

} // namespace DroppedMediaFiles

} // namespace frambolt
