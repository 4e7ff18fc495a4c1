#pragma once

// The checkout's CHANGELOG.md read as release notes. An entry starts at a heading
// "## [Frambolt ][v]<version> (<build>)"; inside it "Headline: …" names the release, "### …"
// opens a section and every other line is an item ("- ", "* " and "• " bullets unwrapped).
// Pure functions; any thread.

#include "cloud/app_version.h"

#include <QString>

#include <optional>
#include <vector>

namespace frambolt {

struct ReleaseChangelogEntry {
    QString version;
    std::int64_t buildNumber = 0;
    QString headline;
    // "- " lines joined by line feeds: each section's items as "- <section>: <item>" first,
    // in order of first appearance, then the items outside sections.
    QString publishingChangelog;

    bool operator==(const ReleaseChangelogEntry&) const = default;
};

namespace ReleaseChangelog {

// The version and build of a release heading; none for any other line.
std::optional<FramboltAppVersion> parseReleaseHeading(const QString& line);
// The text of a bulleted line; none when the line is no bullet or the bullet is empty.
std::optional<QString> parseBulletItem(const QString& line);
// The entries of a changelog, in file order.
std::vector<ReleaseChangelogEntry> parse(const QString& text);
// The entry of this version and build; else the first of this version; else the first.
std::optional<ReleaseChangelogEntry> bestEntry(const std::vector<ReleaseChangelogEntry>& entries,
                                               const FramboltAppVersion& version);

} // namespace ReleaseChangelog

} // namespace frambolt
