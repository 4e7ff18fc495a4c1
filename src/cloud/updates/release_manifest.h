#pragma once

// The public release manifest, "app-releases/public/releases-linux.json": a JSON object with
// "format" ("frambolt-release-feed"), "formatVersion" (1), "generatedAt" and "releases", one
// object per release named after the fields of FramboltAppRelease (the optional ones may be
// missing or null). Dates are UTC with whole seconds ("2025-03-01T10:15:30Z"). Pure
// functions; any thread.

#include "cloud/app_version.h"

#include <QByteArray>
#include <QDateTime>

#include <expected>
#include <vector>

namespace frambolt {

inline constexpr auto releasePlatformName = "linux";
inline const QString releaseManifestPath =
    QStringLiteral("app-releases/public/releases-linux.json");

struct ReleaseManifest {
    QDateTime generatedAt;
    // Every release as written, of every platform.
    std::vector<FramboltAppRelease> releases;
};

// Reads a manifest. Any malformed part — bad JSON, another format or version, a missing
// required member, a member of the wrong type, a date not in the form above, a URL that does
// not parse — rejects the whole manifest (the error says where).
std::expected<ReleaseManifest, QString> decodeReleaseManifest(const QByteArray& bytes);
// Writes a manifest: pretty-printed, members sorted by name, optional fields that are none
// left out.
QByteArray encodeReleaseManifest(const ReleaseManifest& manifest);

// The manifest's releases for this platform: "platform" exactly "linux"; others are dropped.
std::vector<FramboltAppRelease> platformReleases(const ReleaseManifest& manifest);

// One release per version text (exact; the highest rank wins, the earliest listed on a tie),
// in release order, at most `limit`.
std::vector<FramboltAppRelease>
collapsedReleasesByVersion(const std::vector<FramboltAppRelease>& releases, qsizetype limit);

} // namespace frambolt
