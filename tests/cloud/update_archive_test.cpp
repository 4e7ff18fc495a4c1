#include "cloud/updates/update_archive.h"

#include "core/sha256.h"
#include "release_test_keys.h"

#include <archive.h>
#include <archive_entry.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace frambolt {
namespace {

struct Entry {
    QString path;
    enum Type { file, folder, symlink, hardlink } type = file;
    QByteArray content; // file content, or the link's target
    int mode = 0644;
};

// Writes a .tar.gz with exactly these entries, as a hostile or careless packer could.
QByteArray tarGz(const std::vector<Entry>& entries)
{
    std::unique_ptr<archive, decltype(&archive_write_free)> writer(archive_write_new(),
                                                                   &archive_write_free);
    archive_write_add_filter_gzip(writer.get());
    archive_write_set_format_pax_restricted(writer.get());
    QByteArray buffer(1 << 20, '\0');
    size_t used = 0;
    archive_write_open_memory(writer.get(), buffer.data(), size_t(buffer.size()), &used);
    for (const Entry& e : entries) {
        std::unique_ptr<archive_entry, decltype(&archive_entry_free)> entry(archive_entry_new(),
                                                                            &archive_entry_free);
        const QByteArray path = e.path.toUtf8();
        archive_entry_set_pathname(entry.get(), path.constData());
        archive_entry_set_perm(entry.get(), e.mode);
        switch (e.type) {
        case Entry::file:
            archive_entry_set_filetype(entry.get(), AE_IFREG);
            archive_entry_set_size(entry.get(), e.content.size());
            break;
        case Entry::folder:
            archive_entry_set_filetype(entry.get(), AE_IFDIR);
            break;
        case Entry::symlink:
            archive_entry_set_filetype(entry.get(), AE_IFLNK);
            archive_entry_set_symlink(entry.get(), e.content.constData());
            break;
        case Entry::hardlink:
            archive_entry_set_filetype(entry.get(), AE_IFREG);
            archive_entry_set_hardlink(entry.get(), e.content.constData());
            break;
        }
        archive_write_header(writer.get(), entry.get());
        if (e.type == Entry::file)
            archive_write_data(writer.get(), e.content.constData(), size_t(e.content.size()));
    }
    archive_write_close(writer.get());
    buffer.resize(qsizetype(used));
    return buffer;
}

std::vector<Entry> releaseTree(const QByteArray& version)
{
    return {{"Frambolt-1.0/", Entry::folder, {}, 0755},
            {"Frambolt-1.0/bin/", Entry::folder, {}, 0755},
            {"Frambolt-1.0/bin/frambolt", Entry::file, "#!/bin/sh\n", 0755},
            {"Frambolt-1.0/share/frambolt/resources/a.txt", Entry::file, "a"},
            {"Frambolt-1.0/VERSION", Entry::file, version + "\n"}};
}

FramboltAppRelease releaseFor(const QByteArray& archive, const QString& version, int build)
{
    FramboltAppRelease release{"linux-" + version, version, build, {}};
    release.arch = QStringLiteral("x86_64");
    release.sha256 = Sha256::hexDigestOf(archive);
    release.fileSizeBytes = archive.size();
    return release;
}

TEST(UpdateArchive, OnlyTheSignedArchiveOfThisReleaseVerifies)
{
    const test::ReleaseTestKey key, otherKey;
    const QByteArray archive = tarGz(releaseTree("1.0 2"));
    FramboltAppRelease release = releaseFor(archive, "1.0", 2);
    key.signRelease(release);
    EXPECT_TRUE(verifyReleaseArchive(release, archive, {otherKey.publicKey(), key.publicKey()}));

    QByteArray flipped = archive;
    flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 1);
    FramboltAppRelease otherKeys = release;
    otherKey.signRelease(otherKeys);
    FramboltAppRelease otherVersion = release;
    otherVersion.version = QStringLiteral("1.1");
    FramboltAppRelease unsigned_ = release;
    unsigned_.signature.reset();
    FramboltAppRelease noChecksum = release;
    noChecksum.sha256.reset();

    const std::pair<FramboltAppRelease, QByteArray> refused[] = {
        {release, flipped},      {release, archive + "x"}, {otherKeys, archive},
        {otherVersion, archive}, {unsigned_, archive},     {noChecksum, archive},
    };
    for (const auto& [candidate, bytes] : refused) {
        const auto verified = verifyReleaseArchive(candidate, bytes, {key.publicKey()});
        ASSERT_FALSE(verified);
        EXPECT_EQ(verified.error().kind, UpdateServiceError::Kind::verificationFailed);
        EXPECT_EQ(verified.error().description(),
                  "Frambolt could not verify the downloaded update. Nothing was installed.");
    }
    EXPECT_FALSE(verifyReleaseArchive(release, archive, {}));
}

class UnpackTest : public ::testing::Test {
protected:
    QString write(const QByteArray& bytes)
    {
        const QString path = root.filePath("update.tar.gz");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    QStringList everythingUnder(const QString& path)
    {
        QStringList found;
        QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            found << QDir(root.path()).relativeFilePath(it.next());
        found.sort();
        return found;
    }

    QTemporaryDir root;
    QString staging = root.filePath("target/staging");
    QString outside = root.filePath("target");

    void SetUp() override { ASSERT_TRUE(QDir().mkpath(staging)); }
};

TEST_F(UnpackTest, UnpacksTheOneFolderWithItsModes)
{
    const auto unpacked = unpackReleaseArchive(write(tarGz(releaseTree("1.0 2"))), staging);
    ASSERT_TRUE(unpacked);
    EXPECT_EQ(*unpacked, staging + "/Frambolt-1.0");
    EXPECT_TRUE(QFileInfo(*unpacked + "/bin/frambolt").isExecutable());
    EXPECT_FALSE(QFileInfo(*unpacked + "/share/frambolt/resources/a.txt").isExecutable());
    FramboltAppRelease release{"r", "1.0", 2, {}};
    EXPECT_TRUE(installedTreeMatchesRelease(*unpacked, release));
    release.buildNumber = 3;
    EXPECT_FALSE(installedTreeMatchesRelease(*unpacked, release));
}

TEST_F(UnpackTest, RefusesEntriesThatEscapeOrAreNotPlainFiles)
{
    struct Case {
        const char* what;
        Entry entry;
    };
    const Case cases[] = {
        {"parent folder", {"Frambolt-1.0/../../escape", Entry::file, "x"}},
        {"leading parent", {"../escape", Entry::file, "x"}},
        {"absolute path", {QDir(outside).filePath("absolute"), Entry::file, "x"}},
        {"absolute symlink", {"Frambolt-1.0/link", Entry::symlink, "/etc/passwd"}},
        {"relative symlink out", {"Frambolt-1.0/link", Entry::symlink, "../../.."}},
        {"hard link out", {"Frambolt-1.0/hard", Entry::hardlink, "/etc/passwd"}},
    };
    for (const Case& c : cases) {
        auto entries = releaseTree("1.0 2");
        entries.insert(entries.begin() + 2, c.entry);
        // A file written through the link would land here.
        entries.push_back({"Frambolt-1.0/link/owned", Entry::file, "x"});
        const auto unpacked = unpackReleaseArchive(write(tarGz(entries)), staging);
        ASSERT_FALSE(unpacked) << c.what;
        EXPECT_EQ(unpacked.error().kind, UpdateServiceError::Kind::extractedAppMissing);
        EXPECT_EQ(everythingUnder(outside), QStringList{"target/staging"}) << c.what;
        EXPECT_FALSE(QFile::exists(root.filePath("escape"))) << c.what;
    }
}

TEST_F(UnpackTest, NeedsExactlyOneTopLevelFolder)
{
    auto two = releaseTree("1.0 2");
    two.push_back({"Other/file", Entry::file, "x"});
    const QByteArray cases[] = {tarGz(two), tarGz({{"loose", Entry::file, "x"}}), tarGz({}),
                                "not an archive"};
    for (const QByteArray& bytes : cases) {
        EXPECT_FALSE(unpackReleaseArchive(write(bytes), staging));
        EXPECT_EQ(everythingUnder(outside), QStringList{"target/staging"});
    }
}

} // namespace
} // namespace frambolt
