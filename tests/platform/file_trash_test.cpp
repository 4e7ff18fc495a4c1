// Moving files to the home Trash in the layout file managers read: the file under files/, its
// origin and date in info/<name>.trashinfo, names never shared, nothing left on failure.

#include "platform/file_trash.h"
#include "support/temp_home.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QUrl>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace frambolt::test {
namespace {

using FileTrashTest = TempHomeTest;

QString make(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

QByteArray read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_F(FileTrashTest, MovesIntoTheHomeTrashWithARestorableRecordAndFreeNames)
{
    const QString trash = FileTrash::homeTrashDirectory();
    ASSERT_TRUE(trash.startsWith(home.path()));
    const QString first = make(home.filePath("media/My Clip #1.mov"), "one");
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    const auto moved = FileTrash::moveToTrash(first);
    ASSERT_TRUE(moved) << moved.error().toStdString();
    EXPECT_EQ(*moved, trash + "/files/My Clip #1.mov");
    EXPECT_FALSE(QFile::exists(first));
    EXPECT_EQ(read(*moved), "one");

    const QByteArray info = read(trash + "/info/My Clip #1.mov.trashinfo");
    const QList<QByteArray> lines = info.split('\n');
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[0], "[Trash Info]");
    EXPECT_EQ(lines[1], "Path=" + QUrl::toPercentEncoding(first, "/"));
    EXPECT_TRUE(lines[1].contains("My%20Clip%20%231.mov"));
    ASSERT_TRUE(lines[2].startsWith("DeletionDate="));
    const QDateTime date =
        QDateTime::fromString(QString::fromLatin1(lines[2].mid(13)), Qt::ISODate);
    EXPECT_TRUE(date.isValid());
    EXPECT_GE(date, before);

    // Another file of the same name does not replace the first.
    const QString second = make(home.filePath("other/My Clip #1.mov"), "two");
    const auto again = FileTrash::moveToTrash(second);
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, trash + "/files/My Clip #1.2.mov");
    EXPECT_EQ(read(trash + "/files/My Clip #1.mov"), "one");
    EXPECT_TRUE(read(trash + "/info/My Clip #1.2.mov.trashinfo")
                    .contains(QUrl::toPercentEncoding(second, "/")));
}

TEST_F(FileTrashTest, AFileThatCannotBeTrashedStaysAndLeavesNoRecord)
{
    // The home trash cannot be made (a file stands where its folder goes): nothing moves, and
    // the file is not sent to another file system's trash either.
    const QString kept = make(home.filePath("media/x.png"), "x");
    make(FileTrash::homeTrashDirectory(), "not a folder");
    const auto blocked = FileTrash::moveToTrash(kept);
    ASSERT_FALSE(blocked);
    EXPECT_FALSE(blocked.error().isEmpty());
    EXPECT_TRUE(QFile::exists(kept));
    QFile::remove(FileTrash::homeTrashDirectory());

    EXPECT_FALSE(FileTrash::moveToTrash(home.filePath("missing.png")));

    if (::geteuid() == 0)
        return; // permissions do not bind root
    const QString locked = make(home.filePath("locked/x.png"), "x");
    ASSERT_EQ(::chmod(QFile::encodeName(home.filePath("locked")).constData(), 0555), 0);
    const auto moved = FileTrash::moveToTrash(locked);
    ::chmod(QFile::encodeName(home.filePath("locked")).constData(), 0755);
    ASSERT_FALSE(moved);
    EXPECT_TRUE(QFile::exists(locked));
    EXPECT_FALSE(QFile::exists(FileTrash::homeTrashDirectory() + "/info/x.png.trashinfo"));
}

} // namespace
} // namespace frambolt::test
