/*
 * Vets a file as a pointer image and places it in the shared media library. The import judges the
 * name, then the size, then decodes the picture, and only a file that passes all three gets as far
 * as being copied. A refusal by a check and a file-system failure travel in the same error
 * variant, which the two members at the top turn into a sentence or a feature error. The accepted
 * types are worked out once and then shared by later calls.
 */
#include "project/custom_cursor_asset.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeDatabase>

#include <algorithm>

namespace frambolt {

QString CustomCursorAssetImportError::description() const
{
    if (const auto* check = std::get_if<CustomCursorAssetError>(&cause))
        return CustomCursorAssets::description(*check);
    // The variant has two alternatives, so once the check is ruled out the file-system error is
    // the one left for std::get to find.
    return std::get<FileSystemError>(cause).description();
}

std::optional<FeatureError> CustomCursorAssetImportError::featureError() const
{
    const auto* check = std::get_if<CustomCursorAssetError>(&cause);
    if (!check)
        return std::nullopt;
    // The enumerator's value is the reported code, so tooLarge yields 3; renumbering the enum
    // changes what callers receive.
    return FeatureError{CustomCursorAssets::errorDomain, static_cast<int>(*check),
                        CustomCursorAssets::description(*check)};
}

namespace CustomCursorAssets {

QString description(CustomCursorAssetError error)
{
    switch (error) {
    case CustomCursorAssetError::unsupportedType:
        return QStringLiteral("Custom cursor images must be PNG, SVG, JPG, JPEG, or GIF files.");
    case CustomCursorAssetError::unreadableFile:
        return QStringLiteral("Frambolt could not read that cursor file.");
    case CustomCursorAssetError::tooLarge:
        return QStringLiteral("Custom cursor images must be 10 MB or smaller.");
    case CustomCursorAssetError::notAnImage:
        return QStringLiteral("Frambolt could not load that cursor image.");
    }
    return {};
}

QList<QMimeType> customAssetContentTypes()
{
    // Built on the first call; C++ guarantees that concurrent first callers wait for that one
    // initialization.
    static const QList<QMimeType> types = [] {
        QMimeDatabase db;
        QList<QMimeType> out;
        for (const char* ext : {"png", "svg", "jpg", "jpeg", "gif"}) {
            const QMimeType type = db.mimeTypeForFile(QStringLiteral("x.") + QLatin1String(ext),
                                                      QMimeDatabase::MatchExtension);
            if (!type.isValid() || type.isDefault())
                continue;
            // Several extensions can share one type: jpg and jpeg both normally give image/jpeg,
            // so the second is dropped here.
            const bool seen = std::any_of(out.begin(), out.end(), [&](const QMimeType& t) {
                return t.name() == type.name();
            });
            if (!seen)
                out.push_back(type);
        }
        return out;
    }();
    return types;
}

bool supportsCustomAsset(const std::optional<QMimeType>& contentType)
{
    if (!contentType || !contentType->isValid())
        return false;
    const QList<QMimeType> accepted = customAssetContentTypes();
    return std::any_of(accepted.begin(), accepted.end(),
                       [&](const QMimeType& type) { return contentType->inherits(type.name()); });
}

std::optional<QMimeType> cursorAssetContentType(const QUrl& url)
{
    // The name decides, as it does for every media file of the library; the contents are
    // judged by the image loader afterwards.
    const QMimeType type =
        QMimeDatabase().mimeTypeForFile(url.toLocalFile(), QMimeDatabase::MatchExtension);
    // For an unknown extension the database answers with its default type,
    // application/octet-stream, not an invalid one, so both have to be tested.
    if (!type.isValid() || type.isDefault())
        return std::nullopt;
    return type;
}

std::optional<std::int64_t> cursorAssetFileSizeInBytes(const QUrl& url)
{
    const QFileInfo info(url.toLocalFile());
    if (!info.isFile() || !info.isReadable())
        return std::nullopt;
    // An empty file yields 0, not "none": it passes the size limit and is refused later as
    // notAnImage.
    return info.size();
}

std::expected<QUrl, CustomCursorAssetImportError>
importCustomCursorAssetIntoSharedLibrary(const QUrl& url)
{
    const auto refuse = [](CustomCursorAssetError error) {
        return std::unexpected(CustomCursorAssetImportError{error});
    };
    // Later steps all use this absolute, cleaned path. A URL that is not a local file has an empty
    // local path, so the type check refuses it.
    const QUrl source = FileSystem::standardizedFileURL(url);
    if (!supportsCustomAsset(cursorAssetContentType(source)))
        return refuse(CustomCursorAssetError::unsupportedType);
    const auto size = cursorAssetFileSizeInBytes(source);
    if (!size)
        return refuse(CustomCursorAssetError::unreadableFile);
    // The limit itself passes: 10485760 bytes are accepted, 10485761 are refused.
    if (*size > customCursorAssetMaximumBytes)
        return refuse(CustomCursorAssetError::tooLarge);
    {
        // Only a check: the decoded picture is dropped at once. The reader's allocation
        // limit keeps a small file that claims a huge picture from exhausting memory.
        QImageReader reader(source.toLocalFile());
        if (reader.read().isNull())
            return refuse(CustomCursorAssetError::notAnImage);
    }
    // A library file is kept where it is, so choosing the same cursor again adds no arrow-2.png.
    if (FileSystem::isInsideFramboltMediaDirectory(source))
        return FileSystem::resolveFramboltMediaURL(source);

    const auto folder = FileSystem::framboltMediaDirectory(FramboltMediaFolder::images);
    if (!folder)
        return std::unexpected(CustomCursorAssetImportError{folder.error()});
    const QUrl destination = FileSystem::uniqueFileURL(QFileInfo(source.toLocalFile()).fileName(),
                                                       FileSystem::standardizedFileURL(*folder));
    // QFile::copy never overwrites, so if the free name is taken in the meantime the import
    // reports copyFailed and the other file stays intact.
    QFile file(source.toLocalFile());
    if (!file.copy(destination.toLocalFile())) {
        return std::unexpected(CustomCursorAssetImportError{FileSystemError{
            FileSystemError::Code::copyFailed, source.toLocalFile(), file.errorString()}});
    }
    return FileSystem::standardizedFileURL(destination);
}

} // namespace CustomCursorAssets

} // namespace frambolt
