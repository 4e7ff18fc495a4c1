#pragma once

// Pointer images of the user's own: which files qualify and how one is placed in the shared
// media library, so that a recording preference or a project keeps referring to a file that
// stays available. Used by the recording preferences and by the editor's cursor pane.

#include "core/feature_error.h"
#include "project/file_system.h"

#include <QList>
#include <QMimeType>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <expected>
#include <optional>
#include <variant>

namespace frambolt {

// The largest accepted pointer image: 10 MiB. A file of exactly this size is accepted.
inline constexpr std::int64_t customCursorAssetMaximumBytes = 10 * 1024 * 1024;

// The refusals of the checks, in the order the checks run. The values are the error codes.
enum class CustomCursorAssetError {
    unsupportedType = 1, // no content type, or none of the accepted ones
    unreadableFile = 2,  // the file's size cannot be read
    tooLarge = 3,        // more than customCursorAssetMaximumBytes
    notAnImage = 4,      // the image loader cannot open it
};

// Why an import failed: one of the checks, or the media-library folder or the copy, passed on
// as the file system reported it.
struct CustomCursorAssetImportError {
    std::variant<CustomCursorAssetError, FileSystemError> cause;

    // The check's fixed sentence, or the file-system error's description.
    QString description() const;
    // The check's refusal in the "Frambolt.Cursor" domain; none for a file-system failure.
    std::optional<FeatureError> featureError() const;
    bool operator==(const CustomCursorAssetImportError&) const = default;
};

// Thread contract: every function may be called from any thread; the import copies one file
// and is meant for the main thread, where its callers run it synchronously.
namespace CustomCursorAssets {

inline const QString errorDomain = QStringLiteral("Frambolt.Cursor");
QString description(CustomCursorAssetError error);

// The content types of the extensions png, svg, jpg, jpeg and gif, in that order, each once.
QList<QMimeType> customAssetContentTypes();
// Whether a content type is, or inherits, one of the accepted types; false for none.
bool supportsCustomAsset(const std::optional<QMimeType>& contentType);

// The content type this system assigns to the file's name; none for an unknown extension.
std::optional<QMimeType> cursorAssetContentType(const QUrl& url);
// The size in bytes of the regular file at `url`; none when it is missing or unreadable.
std::optional<std::int64_t> cursorAssetFileSizeInBytes(const QUrl& url);

// Checks the file (type, readable size, size limit, loadable image, in that order; the first
// refusal is reported and nothing is written) and returns the URL the caller should keep: the
// file's resolved library URL when it already lies in the media library, else a copy in the
// library's images folder under a free name (arrow.png, then arrow-2.png, …).
std::expected<QUrl, CustomCursorAssetImportError>
importCustomCursorAssetIntoSharedLibrary(const QUrl& url);

} // namespace CustomCursorAssets

} // namespace frambolt
