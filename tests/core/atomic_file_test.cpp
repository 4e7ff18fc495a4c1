#include "core/atomic_file.h"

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
