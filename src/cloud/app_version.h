#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <cstdint>

namespace frambolt {

// The running application's version.
struct FramboltAppVersion {
    QString shortVersion = QStringLiteral("0.0.0");
    std::int64_t buildNumber = 0;

    // "CFBundleShortVersionString" ("0.0.0" when missing) and the integer value of
    // "CFBundleVersion" (0 when missing) of an information dictionary.
    static FramboltAppVersion from(const QVariantMap& infoDictionary);
    // major·10^12 + minor·10^9 + patch·10^6 + build; the version is split at "." with empty
    // pieces dropped, a missing or non-numeric piece counts 0, a negative build counts 0.
    static std::int64_t releaseRank(const QString& version, std::int64_t buildNumber);

    bool operator==(const FramboltAppVersion&) const = default;
};

// One release of the update feed, as far as the app model reads it.
struct FramboltAppRelease {
    QString id;
    QString version;
    std::int64_t buildNumber = 0;
    // The release notes as published, one change per line.
    QString changelog;

    // The notes as display lines: split at line breaks, the list markers "- ", "* " and "• "
    // removed, white space trimmed, empty lines dropped.
    QStringList changelogLines() const;

    bool operator==(const FramboltAppRelease&) const = default;
};

} // namespace frambolt
