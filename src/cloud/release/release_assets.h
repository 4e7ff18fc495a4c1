#pragma once

// The local files of a publication, made ready to upload: the update archive (a .tar.gz with
// one top folder "Frambolt-<version>-b<build>", or an installed tree archived that way) and
// the Debian package. Preparation reads whole files (checksums) and may write an archive:
// blocking disk work, for a worker thread.

#include "cloud/app_version.h"
#include "cloud/updates/update_service_error.h"

#include <QString>

#include <cstdint>
#include <expected>
#include <optional>

namespace frambolt {

// A local file ready to upload.
struct PreparedReleaseAsset {
    QString filePath;
    QString fileName;          // recorded in the release document
    std::int64_t fileSize = 0; // bytes
    QString sha256;            // lower-case hexadecimal
    // The temporary folder holding a file made for the upload, removed after it; empty when
    // the file is the administrator's own.
    QString cleanupFolder;
};

// The version and build a packaged file's name carries: "Frambolt-<version>-b<build>…"
// (Frambolt-1.4.2-b37-linux-x86_64.tar.gz gives 1.4.2 build 37); none without the prefix,
// without "-b" followed by digits, with an empty version or with build 0.
std::optional<FramboltAppVersion> releaseVersionFromArtifactName(const QString& fileName);
// The "<version> <build>" an installed tree's VERSION file holds; none when it is missing or
// malformed.
std::optional<FramboltAppVersion> installedTreeVersion(const QString& root);

// The "<version> <build>" of the VERSION file directly inside a .tar.gz's top folder; none
// when the archive cannot be read or holds no such file.
std::optional<FramboltAppVersion> archivedTreeVersion(const QString& archivePath);

// The size of a file in bytes (its length, not the blocks it occupies); 0 when it cannot be
// read.
std::int64_t releaseFileSize(const QString& path);
// The SHA-256 of a file read in pieces; none when it cannot be read.
std::optional<QString> fileSha256(const QString& path);

// "Frambolt-<version>-b<build>-linux-x86_64.tar.gz", the archive CPack writes.
QString releaseArchiveFileName(const QString& version, std::int64_t build);
// "Frambolt-<version>-<build>-amd64.deb", the package's name in storage and on download.
QString releasePackageFileName(const QString& version, std::int64_t build);

// The update archive: a ".tar.gz" as it is, or an installed tree (a folder holding VERSION
// and bin/frambolt) archived into a new temporary folder with the top folder
// "Frambolt-<version>-b<build>". `releaseAssetMissing` when nothing is at the path,
// `unsupportedAssetType` for anything else, `processFailed` when the tree holds a link or
// another entry the installer would refuse, or cannot be archived.
std::expected<PreparedReleaseAsset, UpdateServiceError>
prepareReleaseArchive(const QString& chosenPath, const QString& version, std::int64_t build);
// The Debian package as it is: `releaseAssetMissing` when it is not a file,
// `unsupportedAssetType` when its name does not end in ".deb".
std::expected<PreparedReleaseAsset, UpdateServiceError>
prepareReleasePackage(const QString& path, const QString& version, std::int64_t build);
// The package CPack wrote beside an archive: "frambolt_<version>-<build>_amd64.deb" in the
// archive's folder, when it exists.
std::optional<QString> matchingReleasePackage(const QString& archivePath,
                                              const FramboltAppVersion& version);

} // namespace frambolt
