/*
 * Fills the publishing form with suggestions taken from a source checkout on this machine. It
 * first locates the checkout by its marker file, then the newest archive in its "dist" folder,
 * derives the version from the chosen asset and finally looks for notes that suit that version.
 * Each step has a fallback, so a template is returned even when no checkout is found. Building it
 * reads folders and runs git, so the call blocks.
 */
#include "app/flows/updates/publishing/release_workspace.h"

#include "app/flows/updates/publishing/git_release_notes.h"
#include "cloud/release/release_assets.h"

#include <QCollator>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace frambolt {

ReleaseWorkspaceSearch ReleaseWorkspaceSearch::ofThisProcess()
{
    return {QDir::currentPath(), QCoreApplication::applicationDirPath(), QDir::homePath()};
}

namespace ReleaseWorkspace {

namespace {

// The marker must be a regular file; a folder of that name does not count.
bool holdsMarker(const QString& folder)
{
    return QFileInfo(QDir(folder).filePath(checkoutMarker)).isFile();
}

} // namespace

QStringList ancestorDirectories(const QString& start, int maxDepth)
{
    QStringList folders;
    if (start.isEmpty())
        return folders;
    // Gives an absolute path without redundant parts, so the same folder reached from two starting
    // points compares equal in repositoryRoot.
    QString current = QDir::cleanPath(QDir(start).absolutePath());
    // The start itself counts towards the limit: depth 3 from /a/b/c/d gives /a/b/c/d, /a/b/c and
    // /a/b.
    while (folders.size() < maxDepth) {
        folders << current;
        const QString parent = QFileInfo(current).path();
        // The root folder is its own parent, which ends the walk early.
        if (parent == current)
            break;
        current = parent;
    }
    return folders;
}

QStringList commonDevelopmentDirectories(const QString& home)
{
    QStringList folders{QDir::cleanPath(home)};
    for (const char* name :
         {"Projects", "Developer", "Code", "Workspace", "Workspaces", "src", "Downloads",
          "Downloads/Projects", "Documents", "Documents/Projects", "Sites"})
        folders << QDir::cleanPath(QDir(home).filePath(QLatin1String(name)));
    return folders;
}

std::optional<QString> repositoryRoot(const ReleaseWorkspaceSearch& search)
{
    QStringList candidates;
    const auto append = [&candidates](const QStringList& folders) {
        for (const QString& folder : folders)
            if (!candidates.contains(folder))
                candidates << folder;
    };
    // The order is the priority: the working directory and its ancestors, then those of the
    // application, then the usual development folders. Of several checkouts, the first in this
    // order wins.
    append(ancestorDirectories(search.workingDirectory, 8));
    append(ancestorDirectories(search.applicationDirectory, 8));
    if (!search.homeDirectory.isEmpty())
        append(commonDevelopmentDirectories(search.homeDirectory));
    for (const QString& folder : candidates)
        if (holdsMarker(folder))
            return folder;
    if (search.homeDirectory.isEmpty())
        return std::nullopt;
    // Second pass, reached only when no candidate is itself a checkout. It looks one level down
    // for folders named "frambolt" in any case, so a renamed checkout below these folders is not
    // found this way.
    for (const QString& folder : commonDevelopmentDirectories(search.homeDirectory)) {
        const QDir dir(folder);
        if (!dir.exists())
            continue;
        for (const QFileInfo& child : dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            if (child.fileName().compare(QLatin1String("frambolt"), Qt::CaseInsensitive) == 0 &&
                holdsMarker(child.absoluteFilePath()))
                return child.absoluteFilePath();
        }
    }
    return std::nullopt;
}

std::optional<QString> latestDistArchive(const QString& root)
{
    QFileInfoList files;
    for (const QFileInfo& file : QDir(QDir(root).filePath(QStringLiteral("dist")))
                                     .entryInfoList(QDir::Files | QDir::NoDotAndDotDot)) {
        // The prefix must match in case, the suffix need not.
        if (file.isFile() && file.fileName().startsWith(QStringLiteral("Frambolt-")) &&
            file.fileName().endsWith(QStringLiteral(".tar.gz"), Qt::CaseInsensitive))
            files << file;
    }
    if (files.isEmpty())
        return std::nullopt;
    QCollator collator;
    // Digit runs compare as numbers in the final name comparison, so "b10" counts as greater than
    // "b9".
    collator.setNumericMode(true);
    std::stable_sort(
        files.begin(), files.end(), [&collator](const QFileInfo& a, const QFileInfo& b) {
            // The latest modification time comes first. `newer` and `older` are just the times of
            // `a` and `b`; which one is later is decided below.
            const QDateTime newer = a.lastModified(), older = b.lastModified();
            if (newer != older)
                return newer > older;
            // Builds compare by value (b10 after b9) whatever the locale.
            const auto left = releaseVersionFromArtifactName(a.fileName());
            const auto right = releaseVersionFromArtifactName(b.fileName());
            // Breaks ties between equal times, as when archives were copied together. A name
            // without a readable version ranks as -1.
            const auto rank = [](const auto& v) {
                return v ? FramboltAppVersion::releaseRank(v->shortVersion, v->buildNumber)
                         : std::int64_t(-1);
            };
            if (rank(left) != rank(right))
                return rank(left) > rank(right);
            return collator.compare(a.fileName(), b.fileName()) > 0;
        });
    return files.front().absoluteFilePath();
}

std::optional<QString> changelogPath(const QString& root)
{
    const QString path = QDir(root).filePath(QStringLiteral("CHANGELOG.md"));
    return QFileInfo::exists(path) ? std::optional(path) : std::nullopt;
}

} // namespace ReleaseWorkspace

std::optional<FramboltAppVersion> releaseAssetVersion(const QString& assetPath)
{
    // A folder is taken as an installed tree and its contents are asked for the version; for
    // anything else only the file name is used, so the file need not be opened.
    const QFileInfo info(assetPath);
    if (info.isDir())
        return installedTreeVersion(info.absoluteFilePath());
    return releaseVersionFromArtifactName(info.fileName());
}

ReleasePublishingTemplate suggestedReleasePublishingTemplate(const ReleaseTemplateSources& sources)
{
    const auto root = ReleaseWorkspace::repositoryRoot(sources.search);
    const auto newestArchive = root ? ReleaseWorkspace::latestDistArchive(*root) : std::nullopt;

    ReleasePublishingTemplate result;
    // The caller's asset wins over the newest archive, even when that archive is more recent.
    result.assetPath = sources.preferredAsset ? sources.preferredAsset : newestArchive;
    std::optional<FramboltAppVersion> version;
    if (result.assetPath)
        version = releaseAssetVersion(*result.assetPath);
    // A preferred asset without a readable version borrows that of the newest archive; if this
    // also fails, the running version is used.
    if (!version && newestArchive)
        version = releaseAssetVersion(*newestArchive);
    const FramboltAppVersion resolved = version.value_or(sources.runningVersion);
    result.version = resolved.shortVersion;
    result.buildNumber = resolved.buildNumber;
    // A folder has no matching package, so the path is looked up only for archive files.
    if (result.assetPath && !QFileInfo(*result.assetPath).isDir())
        result.packagePath = matchingReleasePackage(*result.assetPath, resolved);

    std::optional<ReleaseChangelogEntry> entry;
    if (root) {
        // Git history is the first choice, and the changelog is opened only when the commits yield
        // no note.
        entry = GitReleaseNotes::entryFromCommits(
            GitReleaseNotes::loadRecentCommits(*root, sources.gitProgram), resolved);
        if (!entry) {
            if (const auto path = ReleaseWorkspace::changelogPath(*root)) {
                QFile file(*path);
                if (file.open(QIODevice::ReadOnly))
                    entry = ReleaseChangelog::bestEntry(
                        ReleaseChangelog::parse(QString::fromUtf8(file.readAll())), resolved);
            }
        }
    }
    // bestEntry falls back to the first entry of the file, so a changelog with any entry settles
    // the matter here. The published release is consulted only without a checkout or when both of
    // its sources give nothing.
    if (entry) {
        result.headline = entry->headline;
        result.changelog = entry->publishingChangelog;
    } else if (sources.latestPublishedRelease &&
               sources.latestPublishedRelease->version == resolved.shortVersion) {
        // Only the version has to match, not the build: notes published for 1.4 (27) are offered
        // again for 1.4 (28).
        result.headline = sources.latestPublishedRelease->headline();
        result.changelog = sources.latestPublishedRelease->changelog;
    } else {
        // With no notes from any source, only a headline such as "v1.4 (28)" is suggested and the
        // changelog is left unset.
        result.headline =
            QStringLiteral("v%1 (%2)").arg(resolved.shortVersion).arg(resolved.buildNumber);
    }
    return result;
}

} // namespace frambolt
