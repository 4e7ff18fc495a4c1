#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <cstdint>
#include <optional>

namespace frambolt {

// A decimal integer text: an optional "+" or "-", then one or more ASCII digits and nothing
// else, whose value fits a signed 64-bit integer. Nothing is trimmed.
std::optional<std::int64_t> parseDecimalInteger(QStringView text);

// The name a listed publisher's e-mail address stands for (the address is trimmed and matched
// whatever its case); none for an address that is not listed.
std::optional<QString> publisherNameOverride(const QString& email);

// The running application's version.
struct FramboltAppVersion {
    QString shortVersion = QStringLiteral("0.0.0");
    std::int64_t buildNumber = 0;

    // "CFBundleShortVersionString" ("0.0.0" when missing) and the integer value of
    // "CFBundleVersion" (0 when missing) of an information dictionary.
    static FramboltAppVersion from(const QVariantMap& infoDictionary);
    // major·10^12 + minor·10^9 + patch·10^6 + build; the version is split at "." with empty
    // pieces dropped, a missing or non-decimal piece counts 0, a negative build counts 0.
    // A sum outside the signed 64-bit range saturates at its nearer end.
    static std::int64_t releaseRank(const QString& version, std::int64_t buildNumber);

    bool operator==(const FramboltAppVersion&) const = default;
};

// One published release of the application. The first four fields come first so that short
// records can be written in place; the rest follow the stored forms.
struct FramboltAppRelease {
    QString id;
    QString version;
    std::int64_t buildNumber = 0;
    // The release notes as published, one change per line.
    QString changelog;
    QString platform = QStringLiteral("linux");
    std::optional<QString> title;
    // The update archive.
    QUrl downloadURL;
    std::optional<QString> storagePath;
    std::optional<QString> assetFileName;
    std::optional<std::int64_t> fileSizeBytes;
    // The installer package offered on the website; the application never installs it.
    std::optional<QUrl> diskImageDownloadURL;
    std::optional<QString> diskImageStoragePath;
    std::optional<QString> diskImageFileName;
    std::optional<std::int64_t> diskImageFileSizeBytes;
    std::optional<QDateTime> publishedAt;
    std::optional<QString> publishedByName;
    std::optional<QString> publishedByEmail;
    // What an installation checks before it unpacks anything: the processor architecture
    // ("x86_64"), the archive's SHA-256 in lower-case hexadecimal and the base64 Ed25519
    // signature over `signedReleaseMessage`.
    std::optional<QString> arch;
    std::optional<QString> sha256;
    std::optional<QString> signature;

    // The trimmed title when it is not blank, else "Frambolt v<version> (<build>)".
    QString headline() const;
    // The notes as display lines: split at every line break, the list markers "- ", "* " and
    // "• " removed wherever they occur, white space trimmed, empty lines dropped.
    QStringList changelogLines() const;
    // The trimmed publisher name; else the trimmed e-mail address (or its override name);
    // else none.
    std::optional<QString> publisherDisplayName() const;

    bool operator==(const FramboltAppRelease&) const = default;
};

// Release order: rank descending, then publication date descending (undated last), then ID
// descending with runs of digits compared by value.
bool releaseSort(const FramboltAppRelease& lhs, const FramboltAppRelease& rhs);

} // namespace frambolt
