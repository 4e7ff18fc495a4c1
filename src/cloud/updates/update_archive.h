#pragma once

// Checking and unpacking a downloaded update archive. Nothing of a download is unpacked
// before its size, SHA-256 and Ed25519 signature match the release, and unpacking refuses
// every entry that could land outside the staging folder. Blocking disk work: call off the
// GUI thread.

#include "cloud/app_version.h"
#include "cloud/updates/release_signature.h"
#include "cloud/updates/update_service_error.h"

#include <QByteArray>
#include <QString>

#include <expected>
#include <vector>

namespace frambolt {

// Whether `archive` is the release's signed archive: its size equals `fileSizeBytes`, its
// SHA-256 equals `sha256` (case-insensitive hexadecimal) and the release's signature verifies
// with one of the trusted keys. Any mismatch or missing value gives `verificationFailed`.
std::expected<void, UpdateServiceError>
verifyReleaseArchive(const FramboltAppRelease& release, const QByteArray& archive,
                     const std::vector<ReleasePublicKey>& trustedKeys);

// Unpacks a .tar.gz into `destination` (which must exist and be empty). Only regular files
// and folders are written; an absolute path, a ".." component, a link or any other entry
// type fails the whole unpacking, and `destination` is then emptied again. Returns the
// single top-level folder the archive holds (`extractedAppMissing` when there is not
// exactly one).
std::expected<QString, UpdateServiceError> unpackReleaseArchive(const QString& archivePath,
                                                                const QString& destination);

// The unpacked tree's "VERSION" reads "<version> <build>" of the release.
bool installedTreeMatchesRelease(const QString& root, const FramboltAppRelease& release);

} // namespace frambolt
