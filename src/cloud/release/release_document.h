#pragma once

// The release document of the collection "appReleases", one per version, and the checks a
// release passes before it is published. The document holds the fields of FramboltAppRelease
// (the archive under "downloadURL", "storagePath", "assetFileName", "fileSize"; the Debian
// package under the "diskImage…" names), "build", "releaseRank", "arch", "sha256",
// "signature", the publisher, and the server times "publishedAt", "updatedAt" and
// "createdAt". Pure functions; any thread.

#include "cloud/app_version.h"
#include "cloud/document_value.h"
#include "cloud/updates/update_service_error.h"

#include <QString>

#include <cstdint>
#include <expected>
#include <optional>

namespace frambolt {

inline const QString releaseCollection = QStringLiteral("appReleases");

// The trimmed version when it is two or three groups of decimal digits joined by dots
// ("1.2", "1.10.2"); `invalidVersion` otherwise.
std::expected<QString, UpdateServiceError> normalizedReleaseVersion(const QString& typed);
// The trimmed text as a decimal integer above 0 ("+7" is 7); `invalidBuildNumber` otherwise.
std::expected<std::int64_t, UpdateServiceError> parsedReleaseBuildNumber(const QString& typed);
// "linux-" and the version with every run of characters other than ASCII letters and digits
// replaced by one "-": 1.10.2 gives "linux-1-10-2".
QString releaseDocumentID(const QString& version);

// Who publishes: the signed-in account.
struct ReleasePublisherIdentity {
    QString uid;
    std::optional<QString> email;
    std::optional<QString> displayName;
};
// The trimmed display name; when it is blank, the override name of a listed e-mail address;
// else none (the e-mail address is stored beside it).
std::optional<QString> releasePublisherName(const ReleasePublisherIdentity& publisher);

// The fields one publication writes (merged into the stored document); the three server
// times are transforms of the write, not fields.
docvalue::Fields releaseDocumentFields(const FramboltAppRelease& release,
                                       const ReleasePublisherIdentity& publisher);

// The release a stored document describes; none when its "platform" is not this platform's
// (missing counts as this one), its "version" is missing or blank, or its "downloadURL" is
// missing, blank or no absolute URL. Other fields fall back to defaults (build 0, empty
// changelog, none).
std::optional<FramboltAppRelease> releaseFromDocument(const docvalue::Fields& fields,
                                                      const QString& documentID);

// The stored object paths a document names ("storagePath", "diskImageStoragePath"), trimmed;
// none when missing or blank.
std::optional<QString> storedObjectPath(const docvalue::Fields& fields, const char* key);

} // namespace frambolt
