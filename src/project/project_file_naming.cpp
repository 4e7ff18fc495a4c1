/*
 * Turns titles, source URLs and folders into project file names and looks for a .zel path that can
 * be used. Titles and source names are cleaned first, and fallbacks step in when nothing is left
 * of them. The search for copies avoids any entry with the same stem in any letter case, while the
 * search for a default path accepts a file that already stores the caller's project ID. Neither
 * search creates or reserves the file, so its answer holds only for the moment of the check.
 */
#include "project/project_file_naming.h"

#include "core/atomic_file.h"
#include "core/rename_without_replacing.h"
#include "project/file_system.h"
#include "project/zel_project_service.h"

#include <QDir>
#include <QFileInfo>

namespace frambolt {

namespace {

const QString kZelExtension = QStringLiteral("zel");

} // namespace

QString sanitizedProjectNameStem(const QString& stem)
{
    static const QString forbidden = QStringLiteral("/:\\?%*|\"<>");
    QString out = stem;
    for (QChar& c : out) {
        if (forbidden.contains(c))
            c = QLatin1Char('_');
    }
    return out.trimmed();
}

QString fileStem(const QUrl& url)
{
    const QString name = QFileInfo(url.path(QUrl::FullyDecoded)).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A dot at the very start is not treated as an extension: ".zel" stays whole, while "a.b.mov"
    // gives "a.b".
    return dot > 0 ? name.left(dot) : name;
}

// Prefers the project file's name to the source's. The result can still be empty, and
// normalizedProjectTitleStem() covers that case.
QString persistedProjectTitleStem(const std::optional<QUrl>& projectFileURL, const QUrl& sourceURL)
{
    if (projectFileURL) {
        QString stem = sanitizedProjectNameStem(fileStem(*projectFileURL));
        if (!stem.isEmpty())
            return stem;
    }
    return sanitizedProjectNameStem(fileStem(sourceURL));
}

QString normalizedProjectTitleStem(const QString& editableTitle,
                                   const std::optional<QUrl>& projectFileURL, const QUrl& sourceURL)
{
    QString stem = sanitizedProjectNameStem(editableTitle);
    if (!stem.isEmpty())
        return stem;
    stem = persistedProjectTitleStem(projectFileURL, sourceURL);
    return stem.isEmpty() ? QString::fromLatin1(kUntitledProjectStem) : stem;
}

QString defaultProjectFileStem(const QString& name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("edit-Untitled");
    // Keeps the prefix from being doubled; "Edit-Demo" also counts as prefixed and keeps its
    // capital.
    if (trimmed.startsWith(QLatin1String("edit-"), Qt::CaseInsensitive))
        return trimmed;
    return QStringLiteral("edit-") + trimmed;
}

QString newProjectFileStem(const QUrl& sourceURL)
{
    const QString stem = sanitizedProjectNameStem(fileStem(sourceURL));
    return defaultProjectFileStem(stem.isEmpty() ? QString::fromLatin1(kUntitledProjectStem)
                                                 : stem);
}

QString committedProjectTitleStem(const QString& typedTitle, const QString& fallbackStem)
{
    QString title = typedTitle.trimmed();
    // Removed before cleaning, whose trim then also takes the blank left by "Demo .zel".
    if (title.endsWith(QLatin1String(".zel"), Qt::CaseInsensitive))
        title.chop(4);
    title = sanitizedProjectNameStem(title);
    return title.isEmpty() ? fallbackStem : title;
}

std::optional<QUrl> existingZelProjectURL(const QUrl& candidate,
                                          const std::optional<QUrl>& excluding)
{
    const QFileInfo candidateInfo(candidate.toLocalFile());
    const QString excludedPath =
        excluding ? FileSystem::standardizedFileURL(*excluding).toLocalFile() : QString();
    const QDir folder = candidateInfo.dir();
    if (!folder.exists()) {
        return std::nullopt;
    }
    const QString wantedStem = fileStem(candidate);
    // Folders are listed as well, because a directory named like a project also occupies the name.
    const QFileInfoList entries = folder.entryInfoList(
        QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    for (const QFileInfo& entry : entries) {
        const QString path = QDir::cleanPath(entry.absoluteFilePath());
        // Lets a project keep its own name without colliding with itself.
        if (!excludedPath.isEmpty() && path == excludedPath)
            continue;
        const QUrl url = QUrl::fromLocalFile(path);
        if (entry.suffix().compare(kZelExtension, Qt::CaseInsensitive) == 0 &&
            fileStem(url).compare(wantedStem, Qt::CaseInsensitive) == 0)
            return url;
    }
    return std::nullopt;
}

QUrl uniqueZelProjectURL(const QString& baseStem, const QUrl& directory)
{
    QString stem = sanitizedProjectNameStem(baseStem);
    if (stem.isEmpty())
        stem = QStringLiteral("Untitled copy");
    const QString folder = directory.toLocalFile();
    const auto url = [&](const QString& name) {
        return QUrl::fromLocalFile(QDir::cleanPath(folder + QLatin1Char('/') + name + ".zel"));
    };
    QUrl candidate = url(stem);
    // Numbering starts at 2, so "Demo" is followed by "Demo 2". A folder that does not exist has
    // no entries, and the first candidate is returned.
    for (int n = 2; existingZelProjectURL(candidate); ++n)
        candidate = url(stem + QLatin1Char(' ') + QString::number(n));
    return candidate;
}

std::optional<QUrl> duplicateProjectFileURL(const QString& titleStem, const QUrl& directory)
{
    // Succeeds for a folder that is already there, so no URL is returned only if it cannot be
    // created.
    if (!QDir().mkpath(directory.toLocalFile()))
        return std::nullopt;
    QString stem = sanitizedProjectNameStem(titleStem);
    if (stem.isEmpty())
        stem = QString::fromLatin1(kUntitledProjectStem);
    return uniqueZelProjectURL(stem + QStringLiteral(" copy"), directory);
}

// An unreadable file and one that does not decode both give no ID.
std::optional<QUuid> storedProjectID(const QUrl& fileURL)
{
    auto bytes = readWholeFile(fileURL.toLocalFile());
    if (!bytes)
        return std::nullopt;
    auto project = ZelProjectService().decodeProject(*bytes);
    if (!project)
        return std::nullopt;
    return project->projectID;
}

QUrl freeDefaultProjectFileURL(const QUrl& projectsDirectory, const QUrl& sourceURL,
                               const QUuid& projectID)
{
    const QString stem = newProjectFileStem(sourceURL);
    const QString folder = projectsDirectory.toLocalFile();
    const auto isFreeOrOurs = [&](const QString& path) {
        if (!nameIsTaken(path))
            return true;
        // A missing ID never equals the caller's, so a file that cannot be read as a project
        // counts as taken and the search moves on.
        return storedProjectID(QUrl::fromLocalFile(path)) == projectID;
    };
    QString path = QDir::cleanPath(folder + QLatin1Char('/') + stem + ".zel");
    // Gives "edit-clip", then "edit-clip-2", until a name is unused or belongs to this project.
    for (int n = 2; !isFreeOrOurs(path); ++n)
        path = QDir::cleanPath(folder + QLatin1Char('/') + stem + QLatin1Char('-') +
                               QString::number(n) + ".zel");
    return QUrl::fromLocalFile(path);
}

} // namespace frambolt
