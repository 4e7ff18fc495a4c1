#include "core/atomic_file.h"
#include "core/disk_space.h"

#include "support/small_disk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace frambolt;

TEST(AtomicFile, ReplacesContentAndCreatesFolders)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a/b/file.json"));
    ASSERT_TRUE(writeFileAtomically(path, "first"));
    ASSERT_TRUE(writeFileAtomically(path, "second"));
    EXPECT_EQ(*readWholeFile(path), QByteArray("second"));
}

TEST(AtomicFile, ReportsFailureWhenTheFolderCannotExist)
{
    QTemporaryDir dir;
    const QString blocker = dir.filePath(QStringLiteral("plain-file"));
    ASSERT_TRUE(writeFileAtomically(blocker, "x"));
    auto result = writeFileAtomically(blocker + QStringLiteral("/inside.json"), "y");
    ASSERT_FALSE(result);
    EXPECT_FALSE(result.error().isEmpty());
    EXPECT_EQ(*readWholeFile(blocker), QByteArray("x"));
    EXPECT_FALSE(readWholeFile(dir.filePath(QStringLiteral("missing"))));
}

// On a real full disk (a small tmpfs) a write of any size fails naming the disk and leaves the
// previous file as it was: small writes fail only when the file is closed, which must not
// put a short or empty file in its place.
TEST(AtomicFile, AFullDiskLeavesThePreviousFileWhole)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("small-disk"));
    test::SmallDisk disk(folder, 1, 0);
    if (!disk.mounted())
        GTEST_SKIP() << "cannot mount a tmpfs here (" << disk.why().toStdString()
                     << "); run as root to test a full disk";
    const QString path = QDir(folder).filePath(QStringLiteral("trace.json"));
    disk.makeRoom();
    const QByteArray previous(3000, 'p');
    ASSERT_TRUE(writeFileAtomically(path, previous));
    disk.fillUp();
    for (const qsizetype size : {qsizetype(100), qsizetype(10'000), qsizetype(200'000)}) {
        SCOPED_TRACE(size);
        const auto written = writeFileAtomically(path, QByteArray(size, 'n'));
        ASSERT_FALSE(written);
        EXPECT_EQ(written.error(), diskFullMessage(folder));
        EXPECT_EQ(*readWholeFile(path), previous);
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 2)
            << QDir(folder).entryList(QDir::Files | QDir::Hidden).join(' ').toStdString();
    }
    disk.makeRoom();
    ASSERT_TRUE(writeFileAtomically(path, "after"));
    EXPECT_EQ(*readWholeFile(path), QByteArray("after"));
}
