#pragma once

// Finding the developer checkout on an administrator's machine and what it holds for a
// release: the packaged archives in dist/, CHANGELOG.md and the git history. The checkout's
// top folder holds the file ".frambolt-checkout". Nothing here fails: a missing checkout,
// file or tool gives none. Blocking file-system work (and git): call off the GUI thread.

#include "app/flows/updates/publishing/release_changelog.h"
#include "cloud/app_version.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace frambolt {

// Where the search starts; `ofThisProcess()` is the working folder, the running program's
// folder and the home folder.
struct ReleaseWorkspaceSearch {
    QString workingDirectory;
    QString applicationDirectory;
    QString homeDirectory;

    static ReleaseWorkspaceSearch ofThisProcess();
};

namespace ReleaseWorkspace {

inline const QString checkoutMarker = QStringLiteral(".frambolt-checkout");

// The folder and its parents, at most `maxDepth` of them (the start counts).
QStringList ancestorDirectories(const QString& start, int maxDepth);
// The home folder and its usual project folders, in search order.
QStringList commonDevelopmentDirectories(const QString& home);
// The checkout: the first folder holding the marker among the ancestors of the working and
// program folders and the common folders; else a folder named "frambolt" (any letter case)
// directly inside a common folder.
std::optional<QString> repositoryRoot(const ReleaseWorkspaceSearch& search);
// The newest "Frambolt-*.tar.gz" file in <root>/dist: the latest modification time, on a tie
// the name that sorts later with numbers compared by value (b10 after b9).
std::optional<QString> latestDistArchive(const QString& root);
// <root>/CHANGELOG.md when it exists.
std::optional<QString> changelogPath(const QString& root);

} // namespace ReleaseWorkspace

// The version and build a chosen asset carries: an installed tree's VERSION, or what a
// packaged file's name says.
std::optional<FramboltAppVersion> releaseAssetVersion(const QString& assetPath);

// The publishing form's starting values.
struct ReleasePublishingTemplate {
    QString version;
    std::int64_t buildNumber = 0;
    QString headline;
    QString changelog;
    std::optional<QString> assetPath;
    std::optional<QString> packagePath; // the .deb beside the asset, when there is one

    bool operator==(const ReleasePublishingTemplate&) const = default;
};

struct ReleaseTemplateSources {
    ReleaseWorkspaceSearch search;
    std::optional<QString> preferredAsset;
    FramboltAppVersion runningVersion;
    std::optional<FramboltAppRelease> latestPublishedRelease;
    QString gitProgram = QStringLiteral("/usr/bin/git");
};

// Asset: the preferred one, else the newest dist archive. Version: the asset's, else the
// newest dist archive's, else the running build's. Notes: git history since the last release
// commit, else the changelog's entry, else the latest published release of that version,
// else none (headline "v<version> (<build>)").
ReleasePublishingTemplate suggestedReleasePublishingTemplate(const ReleaseTemplateSources& sources);

} // namespace frambolt
