#pragma once

// How project files are named: stems from titles and URLs, the default location of a
// new project, collisions between project files (names compared without regard to case)
// and free names for duplicates. Pure functions of their inputs and the file system.

#include <QString>
#include <QUrl>
#include <QUuid>

#include <optional>

namespace frambolt {

inline constexpr const char* kUntitledProjectStem = "Untitled";

// Each / : \ ? % * | " < > becomes "_", then white space is trimmed. May be empty.
QString sanitizedProjectNameStem(const QString& stem);

// The file name of a URL without its last extension.
QString fileStem(const QUrl& url);

// Sanitised stem of the project file, else of the source media, else empty.
QString persistedProjectTitleStem(const std::optional<QUrl>& projectFileURL, const QUrl& sourceURL);

// Sanitised title, else the persisted stem, else "Untitled"; never empty.
QString normalizedProjectTitleStem(const QString& editableTitle,
                                   const std::optional<QUrl>& projectFileURL,
                                   const QUrl& sourceURL);

// "edit-" + the trimmed name; a name already starting with "edit-" (any case) is kept as
// is; an empty name gives "edit-Untitled".
QString defaultProjectFileStem(const QString& name);

// The default stem of a new project made from a media file: the sanitised stem of the file
// ("Untitled" when nothing is left) passed through `defaultProjectFileStem`.
QString newProjectFileStem(const QUrl& sourceURL);

// The stem a typed title commits to: trimmed, one trailing ".zel" (any case) dropped,
// sanitised; `fallbackStem` when nothing is left.
QString committedProjectTitleStem(const QString& typedTitle, const QString& fallbackStem);

// Another ".zel" file in the candidate's folder whose stem equals the candidate's, both
// compared without regard to case; hidden files and `excluding` are skipped.
std::optional<QUrl> existingZelProjectURL(const QUrl& candidate,
                                          const std::optional<QUrl>& excluding = std::nullopt);

// "<stem>.zel", else "<stem> 2.zel", "<stem> 3.zel", … : the first that no project file of
// the folder takes. An empty stem becomes "Untitled copy".
QUrl uniqueZelProjectURL(const QString& baseStem, const QUrl& directory);

// The file of a duplicate of the project titled `titleStem` in `directory`: "<stem> copy"
// made free as above. Creates the folder; nullopt when that fails.
std::optional<QUrl> duplicateProjectFileURL(const QString& titleStem, const QUrl& directory);

// The projectID stored in a project file, when the file exists and decodes.
std::optional<QUuid> storedProjectID(const QUrl& fileURL);

// The default file of a new project in `projectsDirectory`: "edit-<source stem>.zel". When
// that file holds another project (or cannot be read as one), the free-name rule gives
// "edit-<stem>-2.zel", "-3", …; a file of the same project is reused.
QUrl freeDefaultProjectFileURL(const QUrl& projectsDirectory, const QUrl& sourceURL,
                               const QUuid& projectID);

} // namespace frambolt
