/*
 * Sorts files into the media library's kinds by name alone, without opening them. The last path
 * component is cut at its last dot, and the lower-cased extension is looked up in the fixed sets,
 * then in the system's MIME database. Project documents are ruled out before either lookup. The
 * splitting helpers also serve file naming elsewhere, so a change to what counts as an extension
 * affects both sorting and numbering.
 */
#include "project/frambolt_media_folder.h"

#include "project/local_file_path.h"

#include <QMimeDatabase>
#include <QMimeType>

namespace frambolt::FramboltMediaFolders {

namespace {

QSet<QString> makeSet(std::initializer_list<const char*> items)
{
    QSet<QString> out;
    for (const char* item : items)
        out.insert(QString::fromLatin1(item));
    return out;
}

// A non-empty `exact` switches the test from prefix to equality, and `prefix` is then ignored. The
// type's own name is tried first, then its ancestors, so a specialised type counts as the general
// one it derives from.
bool conformsTo(const QMimeType& type, const QString& prefix, const QString& exact = {})
{
    const auto matches = [&](const QString& name) {
        return exact.isEmpty() ? name.startsWith(prefix) : name == exact;
    };
    if (matches(type.name()))
        return true;
    for (const QString& ancestor : type.allAncestors()) {
        if (matches(ancestor))
            return true;
    }
    return false;
}

} // namespace

QString folderName(FramboltMediaFolder kind)
{
    switch (kind) {
    case FramboltMediaFolder::images: return QStringLiteral("Images");
    case FramboltMediaFolder::videos: return QStringLiteral("Videos");
    case FramboltMediaFolder::sounds: return QStringLiteral("Sounds");
    case FramboltMediaFolder::json: return QStringLiteral("JSON");
    }
    return {};
}

const QSet<QString>& imageExtensions()
{
    static const QSet<QString> set =
        makeSet({"png", "jpg", "jpeg", "heic", "tif", "tiff", "webp", "gif", "bmp", "svg"});
    return set;
}

const QSet<QString>& videoExtensions()
{
    static const QSet<QString> set = makeSet({"mov", "mp4", "m4v"});
    return set;
}

const QSet<QString>& audioExtensions()
{
    static const QSet<QString> set =
        makeSet({"mp3", "m4a", "aac", "wav", "aif", "aiff", "caf", "flac", "ogg", "oga"});
    return set;
}

const QSet<QString>& jsonExtensions()
{
    static const QSet<QString> set = makeSet({"json"});
    return set;
}

QString pathExtension(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // Covers no dot (-1), a leading dot (0) and a trailing one: "README", ".profile" and "take."
    // have no extension, while "a.b.mov" has "mov".
    if (dot <= 0 || dot == fileName.size() - 1)
        return {};
    return fileName.mid(dot + 1);
}

bool isFolderEntryName(const QString& fileName)
{
    // Accepts just a name that stays in its folder once appended to a path; a slash or ".." would
    // lead elsewhere.
    return !fileName.isEmpty() && !fileName.contains(QLatin1Char('/')) &&
           fileName != QLatin1String(".") && fileName != QLatin1String("..");
}

QString deletingPathExtension(const QString& fileName)
{
    const QString extension = pathExtension(fileName);
    if (extension.isEmpty())
        return fileName;
    // The extra 1 removes the dot: "take.mov" has 8 characters, less 3 and 1 leaves the 4 of
    // "take".
    return fileName.left(fileName.size() - extension.size() - 1);
}

bool isProjectFileName(const QString& fileName)
{
    const QString extension = pathExtension(fileName).toLower();
    return extension == QLatin1String("zel") || extension == QLatin1String("frambolt");
}

bool isProjectFile(const QUrl& url)
{
    const QString path = localFilePath(url);
    // Without a slash lastIndexOf gives -1, so mid(0) takes the whole path as the name.
    return isProjectFileName(path.mid(path.lastIndexOf(QLatin1Char('/')) + 1));
}

std::optional<FramboltMediaFolder> folder(const QUrl& url)
{
    const QString path = localFilePath(url);
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const QString extension = pathExtension(name).toLower();
    // Project files leave here, before the MIME lookup could assign their extension to a media
    // kind.
    if (extension.isEmpty() || isProjectFileName(name))
        return std::nullopt;
    // The fixed sets come first, so common extensions get the same kind whatever the system's MIME
    // database says.
    if (imageExtensions().contains(extension))
        return FramboltMediaFolder::images;
    if (videoExtensions().contains(extension))
        return FramboltMediaFolder::videos;
    if (audioExtensions().contains(extension))
        return FramboltMediaFolder::sounds;
    if (jsonExtensions().contains(extension))
        return FramboltMediaFolder::json;

    // Content-type fallback: the MIME database's type for the extension alone.
    const QMimeDatabase database;
    // The made-up stem keeps the real file name from influencing the match. An unknown extension
    // gives an empty list here, not a default type.
    const QList<QMimeType> types =
        database.mimeTypesForFileName(QStringLiteral("file.") + extension);
    if (types.isEmpty())
        return std::nullopt;
    const QMimeType& type = types.first();
    if (conformsTo(type, QStringLiteral("image/")))
        return FramboltMediaFolder::images;
    if (conformsTo(type, QStringLiteral("video/")))
        return FramboltMediaFolder::videos;
    if (conformsTo(type, QStringLiteral("audio/")))
        return FramboltMediaFolder::sounds;
    // Types that the database derives from application/json are accepted as well, through their
    // ancestors.
    if (conformsTo(type, {}, QStringLiteral("application/json")))
        return FramboltMediaFolder::json;
    return std::nullopt;
}

} // namespace frambolt::FramboltMediaFolders
