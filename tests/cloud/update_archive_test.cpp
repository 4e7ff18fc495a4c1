/*
 * Follows an update archive from its bytes to an installed build, with archives built in memory so
 * that each test controls the exact entries. Verification ties the bytes to a signed release,
 * unpacking admits a single folder, staging does both and compares the tree's VERSION with the
 * release, and the helper then puts the staged tree in place. After a refused unpack or stage the
 * tests also look at the disk, where just the starting folders may remain.
 */
#include "cloud/updates/update_archive.h"
#include "cloud/updates/update_installation.h"
#include "cloud/updates/update_installer.h"

#include "core/sha256.h"
#include "cloud_test_support.h"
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

// Files are not executable unless an entry asks for it, as the default mode is 0644.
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
    // libarchive writes straight into this fixed 1 MiB and counts the bytes in used, so the packed
    // archive must fit.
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
            // The size is part of the header, so it must be set before the header is written;
            // libarchive takes no more data for the entry than it states.
            archive_entry_set_size(entry.get(), e.content.size());
            break;
        case Entry::folder: archive_entry_set_filetype(entry.get(), AE_IFDIR); break;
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
    // Closing writes the end of the tar and gzip streams, so used is not final until now and the
    // buffer cannot be cut sooner.
    archive_write_close(writer.get());
    buffer.resize(qsizetype(used));
    return buffer;
}

// The folder name stays Frambolt-1.0 whatever the version; the VERSION file identifies the build,
// such as 1.0 2 for version 1.0, build 2. The share folders have no entries of their own, so
// unpacking has to create them. The two folder entries must stay first, because a test below
// inserts right after them by index.
std::vector<Entry> releaseTree(const QByteArray& version)
{
    return {{"Frambolt-1.0/", Entry::folder, {}, 0755},
            {"Frambolt-1.0/bin/", Entry::folder, {}, 0755},
            {"Frambolt-1.0/bin/frambolt", Entry::file, "#!/bin/sh\n", 0755},
            {"Frambolt-1.0/share/frambolt/resources/a.txt", Entry::file, "a"},
            {"Frambolt-1.0/VERSION", Entry::file, version + "\n"}};
}

// Checksum and size are taken from the given bytes, so they match until a test changes one side.
// The release comes back unsigned; a test that needs a signature calls signRelease on it.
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
    // One matching key among those accepted is enough, and it need not be the first.
    EXPECT_TRUE(verifyReleaseArchive(release, archive, {otherKey.publicKey(), key.publicKey()}));

    QByteArray flipped = archive;
    // Changing one bit keeps the length, so the size cannot give it away.
    flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 1);
    FramboltAppRelease otherKeys = release;
    otherKey.signRelease(otherKeys);
    // Copied after signing, so it keeps a genuine signature made for version 1.0; the refusal
    // shows that the signature covers the version and not just the bytes.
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
        // One path is reused and truncated on each call. The file is closed when the function
        // returns, so its bytes are flushed before unpacking opens it. It sits beside target,
        // outside the folder that the tests list.
        const QString path = root.filePath("update.tar.gz");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    QStringList everythingUnder(const QString& path)
    {
        QStringList found;
        // Hidden and System bring in dot files and dangling links, which a plain listing would
        // pass over.
        QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            found << QDir(root.path()).relativeFilePath(it.next());
        found.sort();
        return found;
    }

    // Declared first because the two paths below are built from it, and members are initialised in
    // order.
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
    // Same version, other build: both parts of VERSION have to agree.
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
        // Goes after the two folder entries and before the files, so that a link would already be
        // in place when the last entry is written through it.
        entries.insert(entries.begin() + 2, c.entry);
        // A file written through the link would land here.
        entries.push_back({"Frambolt-1.0/link/owned", Entry::file, "x"});
        const auto unpacked = unpackReleaseArchive(write(tarGz(entries)), staging);
        ASSERT_FALSE(unpacked) << c.what;
        EXPECT_EQ(unpacked.error().kind, UpdateServiceError::Kind::extractedAppMissing);
        // Good entries surround the bad one, so an empty staging folder shows that the refusal
        // left none of them behind either. Both parent paths would resolve to target/escape, which
        // this list would include.
        EXPECT_EQ(everythingUnder(outside), QStringList{"target/staging"}) << c.what;
        EXPECT_FALSE(QFile::exists(root.filePath("escape"))) << c.what;
    }
}

TEST_F(UnpackTest, NeedsExactlyOneTopLevelFolder)
{
    auto two = releaseTree("1.0 2");
    // A second top-level name leaves no single folder to return. The other cases are a loose file,
    // an archive with no entries and bytes that are no archive at all.
    two.push_back({"Other/file", Entry::file, "x"});
    const QByteArray cases[] = {tarGz(two), tarGz({{"loose", Entry::file, "x"}}), tarGz({}),
                                "not an archive"};
    for (const QByteArray& bytes : cases) {
        // The same staging folder serves each case in turn, which works because a refusal leaves
        // it empty.
        EXPECT_FALSE(unpackReleaseArchive(write(bytes), staging));
        EXPECT_EQ(everythingUnder(outside), QStringList{"target/staging"});
    }
}

// The whole road from a downloaded archive to a running new build, in a temporary home whose
// builds' bin/frambolt are small test programs.
class StageAndInstallTest : public ::testing::Test {
protected:
    // The installed build is just a bin folder and a VERSION file. It has no program to start, so
    // a rollback that restarts the old build cannot be tested with it.
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(target + "/bin"));
        QFile version(target + "/VERSION");
        ASSERT_TRUE(version.open(QIODevice::WriteOnly));
        version.write("1.0 1\n");
    }
    // The script notes its run in ran-new and touches the file named by the environment variable,
    // which is how a started build tells the helper that it works.
    QByteArray buildArchive(const QByteArray& version)
    {
        const QByteArray ran = QFile::encodeName(home.filePath("ran-new"));
        return tarGz(
            {{"Frambolt/bin/frambolt", Entry::file,
              "#!/bin/sh\necho run >> '" + ran + "'\ntouch \"$FRAMBOLT_UPDATE_HEALTH_MARK\"\n",
              0755},
             {"Frambolt/VERSION", Entry::file, version + "\n"}});
    }
    // Lists hidden names too, so a leftover staging folder or a set-aside old build would show up
    // next to frambolt.
    QStringList besideTarget()
    {
        return QDir(QFileInfo(target).absolutePath())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    test::ReleaseTestKey key;
    QTemporaryDir home;
    QString target = home.filePath(".local/opt/frambolt");
};

TEST_F(StageAndInstallTest, SignedArchiveIsStagedAndInstalled)
{
    const QByteArray archive = buildArchive("2.0 2");
    FramboltAppRelease release = releaseFor(archive, "2.0", 2);
    key.signRelease(release);
    const auto tree = stageDownloadedArchive(release, archive, target, {key.publicKey()});
    ASSERT_TRUE(tree) << tree.error().description().toStdString();
    EXPECT_EQ(QDir(QFileInfo(*tree).absolutePath())
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"Frambolt"});

    HelperPlan plan;
    plan.target = target;
    plan.newTree = *tree;
    plan.healthMark = home.filePath("health");
    plan.failureRecord = home.filePath("failed.json");
    plan.release = {"2.0", 2};
    EXPECT_EQ(runUpdateHelper(plan, home.path()), HelperOutcome::installed);
    EXPECT_TRUE(QFile::exists(home.filePath("ran-new")));
    EXPECT_EQ(besideTarget(), QStringList{"frambolt"});
}

TEST_F(StageAndInstallTest, NothingUnverifiedOrMismatchedIsStaged)
{
    const QByteArray archive = buildArchive("2.0 2");
    FramboltAppRelease release = releaseFor(archive, "2.0", 2);
    key.signRelease(release);
    QByteArray flipped = archive;
    flipped[10] = char(flipped[10] ^ 0x40);
    const auto refused = stageDownloadedArchive(release, flipped, target, {key.publicKey()});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, UpdateServiceError::Kind::verificationFailed);

    // Correctly signed, but the tree inside says it is another build.
    const QByteArray mislabelled = buildArchive("2.0 3");
    FramboltAppRelease mislabelledRelease = releaseFor(mislabelled, "2.0", 2);
    key.signRelease(mislabelledRelease);
    const auto wrongTree =
        stageDownloadedArchive(mislabelledRelease, mislabelled, target, {key.publicKey()});
    ASSERT_FALSE(wrongTree);
    EXPECT_EQ(wrongTree.error().kind, UpdateServiceError::Kind::extractedAppMissing);

    EXPECT_EQ(besideTarget(), QStringList{"frambolt"});
    EXPECT_FALSE(QFile::exists(home.filePath("ran-new")));
}

TEST_F(StageAndInstallTest, OnlyHttpsDownloadsAndOneAtATime)
{
    HttpClient http;
    UpdateInstaller installer(http, {key.publicKey()});
    FramboltAppRelease release = releaseFor("x", "2.0", 2);
    release.downloadURL = QUrl("http://127.0.0.1:9/update.tar.gz");
    test::Await<UpdateInstaller::StageResult> plain;
    // stage returns whether the request was taken on, not how it ends: the plain http address is
    // accepted here and fails through the callback.
    EXPECT_TRUE(installer.stage(release, target, plain.callback()));
    ASSERT_FALSE(plain.wait());
    EXPECT_EQ(plain.wait().error().kind, UpdateServiceError::Kind::downloadFailed);

    release.downloadURL = QUrl("https://127.0.0.1:9/update.tar.gz");
    test::Await<UpdateInstaller::StageResult> first;
    EXPECT_TRUE(installer.stage(release, target, first.callback()));
    EXPECT_TRUE(installer.isBusy());
    // A call made while busy returns false and must leave its callback alone.
    EXPECT_FALSE(installer.stage(release, target, [](auto) { FAIL() << "second install ran"; }));
    EXPECT_FALSE(first.wait());
    // A failed download frees the installer again.
    EXPECT_FALSE(installer.isBusy());
    EXPECT_EQ(besideTarget(), QStringList{"frambolt"});
}

} // namespace
} // namespace frambolt
