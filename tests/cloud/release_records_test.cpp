/*
 * Checks how app releases are ranked, labelled, sorted, written to a feed manifest and read back.
 * Version and build combine into one 64-bit rank, releaseSort compares by that rank before date
 * and id, and the manifest functions carry the same FramboltAppRelease records through JSON. From
 * a manifest, platformReleases picks the Linux records and collapsedReleasesByVersion reduces them
 * to one per version, up to a limit. The tests share no state, since fullRelease and manifestWith
 * build their data anew on each call.
 */
#include "cloud/app_version.h"
#include "cloud/updates/release_manifest.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <algorithm>
#include <limits>

namespace frambolt {
namespace {

// The major piece weighs 10^12, the minor 10^9 and the patch 10^6, and the build is added on top:
// 1.4.2 with build 37 gives 1,000,000,000,000 + 4,000,000,000 + 2,000,000 + 37.
TEST(ReleaseRank, FollowsTheFormulaAndSaturates)
{
    struct Case {
        const char* version;
        std::int64_t build;
        std::int64_t rank;
    };
    constexpr auto highest = std::numeric_limits<std::int64_t>::max();
    constexpr auto lowest = std::numeric_limits<std::int64_t>::min();
    // Empty pieces are skipped, so "1..4." ranks like 1.4. A minus sign counts in the version
    // though not in the build. 9,999,999 times 10^12 exceeds the 64-bit limit of about 9.22 times
    // 10^18, so those rows must stop at the highest or lowest value instead of wrapping round.
    const Case cases[] = {
        {"1.4.2", 37, 1'004'002'000'037},
        {"1.4", 0, 1'004'000'000'000},
        {"1.4.0", 0, 1'004'000'000'000},
        {"v1.4.2", 0, 4'002'000'000},      // a piece with a letter counts 0
        {" 1.4.2", 0, 4'002'000'000},      // nothing is trimmed
        {"1.4.2", -5, 1'004'002'000'000},  // a negative build counts 0
        {"1.4.2.9", 0, 1'004'002'000'000}, // pieces after the third are ignored
        {"1.1000", 0, 2'000'000'000'000},  // a wide minor spills into the major
        {"1..4.", 0, 1'004'000'000'000},
        {"3-beta.1", 0, 1'000'000'000},
        {"99999999999999999999.1", 0, 1'000'000'000}, // too large for 64 bits counts 0
        {"9999999", 0, highest},
        {"9223372036854775807.9223372036854775807", highest, highest},
        {"-9999999", 0, lowest},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FramboltAppVersion::releaseRank(QString::fromUtf8(c.version), c.build), c.rank)
            << c.version << " b" << c.build;
}

TEST(ReleaseRecord, HeadlinePublisherAndChangelogLines)
{
    FramboltAppRelease release{"linux-1-4-2", "1.4.2", 37, {}};
    // A title of blanks counts as no title, which makes the headline fall back to version and
    // build.
    release.title = QStringLiteral("   ");
    EXPECT_EQ(release.headline(), QStringLiteral("Frambolt v1.4.2 (37)"));
    release.title = QStringLiteral("  Faster export \n");
    EXPECT_EQ(release.headline(), QStringLiteral("Faster export"));

    // Mixes CRLF, LF and U+2028 line ends with three kinds of bullet. The spaced dash inside the
    // second entry goes as well, while the hyphen in "Well-known" stays, and a line with nothing
    // left after its bullet is dropped.
    release.changelog = QStringLiteral("- First\r\n\n* Second - with a dash\u2028\u2022 Third\n- \n"
                                       "Well-known");
    EXPECT_EQ(release.changelogLines(),
              (QStringList{"First", "Second with a dash", "Third", "Well-known"}));

    // The name wins over the email, and the email is trimmed but keeps its case. The team's own
    // address is matched without regard to case and shown as the team's name.
    EXPECT_EQ(release.publisherDisplayName(), std::nullopt);
    release.publishedByEmail = QStringLiteral("  Ada@Example.COM ");
    EXPECT_EQ(release.publisherDisplayName(), QStringLiteral("Ada@Example.COM"));
    release.publishedByEmail = QStringLiteral(" RELEASES@frambolt.app");
    EXPECT_EQ(release.publisherDisplayName(), QStringLiteral("Frambolt Team"));
    release.publishedByName = QStringLiteral(" Ada ");
    EXPECT_EQ(release.publisherDisplayName(), QStringLiteral("Ada"));
}

// releaseSort(a, b) is true when a belongs before b, with the higher rank first. Both directions
// are tested because a standard sort needs a strict order, in which two releases can't each
// precede the other.
TEST(ReleaseRecord, SortOrdersByRankThenDateThenId)
{
    const auto at = [](int day) {
        return std::optional(QDateTime(QDate(2025, 3, day), QTime(10, 0), QTimeZone::utc()));
    };
    FramboltAppRelease b37{"a", "1.4.2", 37, {}}, b38{"b", "1.4.2", 38, {}};
    EXPECT_TRUE(releaseSort(b38, b37));
    EXPECT_FALSE(releaseSort(b37, b38));

    FramboltAppRelease dated{"x", "1.0", 1, {}}, undated{"y", "1.0", 1, {}};
    dated.publishedAt = at(1);
    EXPECT_TRUE(releaseSort(dated, undated));
    EXPECT_FALSE(releaseSort(undated, dated));

    // With rank and date equal the id decides, as plain text: "r10" precedes "r9" because '1' is
    // below '9'. A release never precedes itself.
    FramboltAppRelease r9{"r9", "1.0", 1, {}}, r10{"r10", "1.0", 1, {}};
    EXPECT_TRUE(releaseSort(r10, r9));
    EXPECT_FALSE(releaseSort(r9, r10));
    EXPECT_FALSE(releaseSort(r9, r9));
}

// The size above 32 bits and the escaped space in the URL are values that a careless round trip
// would change. The date has whole seconds, so it can serve as the expected value after decoding.
FramboltAppRelease fullRelease()
{
    FramboltAppRelease release{"linux-0-3-0", "0.3.0", 7, QStringLiteral("- One\n- Two")};
    release.title = QStringLiteral("Spring");
    release.downloadURL = QUrl(QStringLiteral("https://example.test/a%20b/Frambolt.tar.gz"));
    release.storagePath = QStringLiteral("app-releases/linux/0.3.0.tar.gz");
    release.assetFileName = QStringLiteral("Frambolt-0.3.0-b7-linux-x86_64.tar.gz");
    release.fileSizeBytes = 123456789012;
    release.diskImageDownloadURL = QUrl(QStringLiteral("https://example.test/site.deb"));
    release.diskImageStoragePath = QStringLiteral("site/0.3.0.deb");
    release.diskImageFileName = QStringLiteral("frambolt.deb");
    release.diskImageFileSizeBytes = 42;
    release.publishedAt = QDateTime(QDate(2025, 3, 1), QTime(10, 15, 30), QTimeZone::utc());
    release.publishedByName = QStringLiteral("Ada");
    release.publishedByEmail = QStringLiteral("ada@example.test");
    release.arch = QStringLiteral("x86_64");
    release.sha256 = QString(64, QLatin1Char('a'));
    release.signature = QStringLiteral("c2ln");
    return release;
}

TEST(ReleaseManifest, RoundTripKeepsEveryFieldButFractionsOfSeconds)
{
    FramboltAppRelease full = fullRelease();
    // The quarter second must be gone after encoding, because the decoder refuses dates with
    // fractions.
    full.publishedAt = full.publishedAt->addMSecs(250);
    FramboltAppRelease bare{"linux-0-2", "0.2", 1, {}};
    bare.downloadURL = QUrl(QStringLiteral("https://example.test/bare.tar.gz"));
    ReleaseManifest manifest;
    manifest.generatedAt = QDateTime(QDate(2025, 3, 2), QTime(8, 0), QTimeZone::utc());
    manifest.releases = {full, bare};

    const QByteArray bytes = encodeReleaseManifest(manifest);
    // Absent optional fields, as in the bare release, are left out of the JSON instead of being
    // written as null.
    EXPECT_FALSE(bytes.contains("null"));
    const auto read = decodeReleaseManifest(bytes);
    ASSERT_TRUE(read) << read.error().toStdString();
    EXPECT_EQ(read->generatedAt, manifest.generatedAt);
    ASSERT_EQ(read->releases.size(), 2u);
    FramboltAppRelease expected = full;
    expected.publishedAt = fullRelease().publishedAt;
    EXPECT_EQ(read->releases[0], expected);
    EXPECT_EQ(read->releases[1], bare);
}

// Both arguments are pasted in as raw JSON. That is why generatedAt brings its own quotes: a
// caller can then pass a bare number to test the wrong type.
QByteArray manifestWith(const char* releaseMembers,
                        const char* generatedAt = "\"2025-03-01T10:15:30Z\"")
{
    return QByteArray(R"({"format":"frambolt-release-feed","formatVersion":1,"generatedAt":)") +
           generatedAt + R"(,"releases":[)" + releaseMembers + "]}";
}

TEST(ReleaseManifest, RejectsTheWholeManifestOnAnyMalformedPart)
{
    // Must decode first, or the rejections below could stem from the shared wrapper. It also shows
    // that an explicit null for an optional member reads as absent.
    const char* valid =
        R"({"id":"a","platform":"linux","version":"1.0","buildNumber":1,"changelog":"","downloadURL":"https://x.test/a","title":null})";
    ASSERT_TRUE(decodeReleaseManifest(manifestWith(valid)));
    EXPECT_EQ(decodeReleaseManifest(manifestWith(valid))->releases[0].title, std::nullopt);

    // The first entry lacks the changelog, which is required even when empty. The build number
    // 18446744073709551615 is 2^64 - 1, too large for a signed 64-bit value. The last entry nests
    // 100,000 arrays, which has to end in an error and not in an exhausted stack.
    const QByteArray rejected[] = {
        manifestWith(
            R"({"id":"a","platform":"linux","version":"1.0","buildNumber":1,"downloadURL":"https://x.test/a"})"),
        manifestWith(valid, "\"2025-03-01T10:15:30.5Z\""),
        manifestWith(valid, "\"2025-03-01\""),
        manifestWith(valid, "1740824130"),
        manifestWith(
            R"({"id":"a","platform":"linux","version":"1.0","buildNumber":1.5,"changelog":"","downloadURL":"https://x.test/a"})"),
        manifestWith(
            R"({"id":"a","platform":"linux","version":"1.0","buildNumber":1,"changelog":"","downloadURL":"https://x.test/a","fileSizeBytes":"12"})"),
        manifestWith(
            R"({"id":"a","platform":"linux","version":"1.0","buildNumber":1,"changelog":"","downloadURL":"not a url"})"),
        manifestWith(
            R"({"id":"a","platform":"linux","version":"1.0","buildNumber":18446744073709551615,"changelog":"","downloadURL":"https://x.test/a"})"),
        R"({"format":"frambolt-release-feed","formatVersion":1,"generatedAt":"2025-03-01T10:15:30Z"})",
        R"({"format":"frambolt-release-feed","formatVersion":2,"generatedAt":"2025-03-01T10:15:30Z","releases":[]})",
        R"({"generatedAt":"2025-03-01T10:15:30Z","releases":[]})",
        "[]",
        "{",
        QByteArray(100'000, '['),
    };
    for (const QByteArray& bytes : rejected)
        EXPECT_FALSE(decodeReleaseManifest(bytes)) << bytes.left(200).toStdString();
}

TEST(ReleaseManifest, KeepsLinuxReleasesCollapsedByVersion)
{
    const auto release = [](QString id, QString platform, QString version, std::int64_t build) {
        FramboltAppRelease r{id, version, build, {}};
        r.platform = platform;
        return r;
    };
    ReleaseManifest manifest;
    // "b" is dropped because the platform match is case-sensitive, and "e" because it is for
    // another platform. Of "a" and "c", both 0.3.0, the higher build stays; "f" and "g" tie on
    // rank and date, so the id decides.
    manifest.releases = {
        release("a", "linux", "0.3.0", 5), release("b", "Linux", "0.4.0", 1),
        release("c", "linux", "0.3.0", 7), release("d", "linux", "0.3", 9),
        release("e", "macos", "0.5.0", 1), release("f", "linux", "0.2.0", 3),
        release("g", "linux", "0.2.0", 3),
    };
    const auto kept = collapsedReleasesByVersion(platformReleases(manifest), 12);
    std::vector<QString> ids;
    for (const auto& r : kept)
        ids.push_back(r.id);
    // 0.3 b9 and 0.3.0 b7 are different versions; 0.3 ranks higher by its build.
    EXPECT_EQ(ids, (std::vector<QString>{"d", "c", "f"}));
    EXPECT_EQ(collapsedReleasesByVersion(platformReleases(manifest), 1).size(), 1u);
    EXPECT_TRUE(collapsedReleasesByVersion(platformReleases(manifest), 0).empty());
}

} // namespace
} // namespace frambolt
