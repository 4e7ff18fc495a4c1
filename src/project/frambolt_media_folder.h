#pragma once

#include <QSet>
#include <QString>
#include <QUrl>

#include <array>
#include <optional>

namespace frambolt {

// The four kinds of the shared media library. The declaration order is the order in which
// every visit over all kinds goes (classification, folder creation).
enum class FramboltMediaFolder { images, videos, sounds, json };

// Classification of media files by name. Stateless apart from the extension sets, which are
// built once on first use in a thread-safe way; every function may be called from any thread.
namespace FramboltMediaFolders {

inline constexpr std::array<FramboltMediaFolder, 4> allCases = {
    FramboltMediaFolder::images, FramboltMediaFolder::videos, FramboltMediaFolder::sounds,
    FramboltMediaFolder::json};

// The kind folder's name inside the media library: "Images", "Videos", "Sounds", "JSON".
QString folderName(FramboltMediaFolder kind);

// Lower-case extensions without the dot.
const QSet<QString>& imageExtensions();
const QSet<QString>& videoExtensions();
const QSet<QString>& audioExtensions();
const QSet<QString>& jsonExtensions();

// The kind of a file by its last extension: the extension sets in kind order first, then the
// content type the MIME database assigns to that extension (image, video, audio, JSON, in that
// order). None when neither decides, and always none for a project file: a project is edited
// where it lies, never taken into the library, whatever the MIME database says of its type
// (once the project type is installed it is known as a kind of JSON).
std::optional<FramboltMediaFolder> folder(const QUrl& url);

// Whether a file name or URL names a project document: a .zel or a .frambolt file, by its
// extension in any case.
bool isProjectFileName(const QString& fileName);
bool isProjectFile(const QUrl& url);

// The text after the last dot of a file name, or empty when the name has none (a leading dot
// of a hidden file does not start an extension).
QString pathExtension(const QString& fileName);
// The file name without its extension and the dot before it.
QString deletingPathExtension(const QString& fileName);
// Whether `fileName` names one entry of a folder: not empty, no "/", neither "." nor "..".
bool isFolderEntryName(const QString& fileName);

} // namespace FramboltMediaFolders

} // namespace frambolt
