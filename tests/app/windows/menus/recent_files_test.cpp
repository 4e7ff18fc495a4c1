/*
 * Checks which files the recent lists pick up, in what order, and how the menus present them. The
 * tests create real files in the folders that FileSystem names, with modification times set
 * minutes apart so that the newest-first order is certain. They then either call RecentFiles
 * directly and compare file names, or build the menus from the same folders and compare titles,
 * tool tips and the URL passed on when an item is triggered.
 */
#include "app/windows/menus/recent_files.h"
#include "app/windows/menus/recent_files_menu.h"

#include "project/file_system.h"

#include "app/support/menu_test_support.h"
#include "support/temp_home.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMenu>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

class RecentFilesTest : public test::TempHomeTest {
protected:
    // Ten days back keeps even the largest offset used here, 109 minutes, in the past. One value
    // per test gives its files a common origin, so only the minutes decide the order.
    QDateTime base = QDateTime::currentDateTime().addDays(-10);

    QString projectsDir() { return FileSystem::framboltProjectsDirectory()->toLocalFile(); }
    QString capturesDir() { return FileSystem::framboltOutputDirectory()->toLocalFile(); }

    // Writes a file whose modification time is `minutes` after the base time.
    QString touch(const QString& dir, const QString& name, int minutes)
    {
        const QString path = QDir(dir).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
        file.flush(); // a write flushed later would move the time back to now
        // Setting the time works on an open file, so it has to happen before file goes out of
        // scope.
        EXPECT_TRUE(
            file.setFileTime(base.addSecs(minutes * 60), QFileDevice::FileModificationTime));
        return path;
    }

    // Keeps the order of the URLs, so one comparison checks both which files were found and how
    // they were sorted.
    static QStringList names(const std::vector<QUrl>& urls)
    {
        QStringList list;
        for (const QUrl& url : urls)
            list << url.fileName();
        return list;
    }
};

TEST_F(RecentFilesTest, ProjectsAreNewestFirstAndOnlyProjectDocuments)
{
    touch(projectsDir(), "old.zel", 1);
    touch(projectsDir(), "new.FRAMBOLT", 3);
    touch(projectsDir(), "middle.zel", 2);
    // The decoys get the latest times on purpose: if the filter let one through, it would head the
    // list and push a real project out of the two-entry result.
    touch(projectsDir(), "notes.txt", 9);
    touch(projectsDir(), ".hidden.zel", 9);
    QDir(projectsDir()).mkdir("folder.zel"); // not a regular file
    EXPECT_EQ(names(RecentFiles::latestProjectURLs(10)),
              (QStringList{"new.FRAMBOLT", "middle.zel", "old.zel"}));
    // The limit cuts from the old end after sorting, so "old.zel" is the one dropped.
    EXPECT_EQ(names(RecentFiles::latestProjectURLs(2)),
              (QStringList{"new.FRAMBOLT", "middle.zel"}));
    EXPECT_TRUE(RecentFiles::latestProjectURLs(0).empty());
}

TEST_F(RecentFilesTest, CapturesAreClassifiedByLowerCasedPrefixAndExtension)
{
    // A second source folder. Its "camera-2.webm" at minute 3 must be merged by time behind
    // "Export-Clip.MP4" at minute 5 from the other folder.
    const QString videos =
        FileSystem::framboltMediaDirectory(FramboltMediaFolder::videos)->toLocalFile();
    touch(capturesDir(), "Export-Clip.MP4", 5);
    touch(capturesDir(), "movie.mp4", 6);       // no capture prefix
    // The prefix only admits a file; the extension picks the list, so a recording saved as a gif
    // lands among the images.
    touch(capturesDir(), "recording-1.gif", 4); // an image capture
    touch(capturesDir(), "recording-1.txt", 7); // not media
    touch(videos, "camera-2.webm", 3);
    touch(capturesDir(), "screenshot-3.heic", 2);
    const RecentCaptures captures = RecentFiles::latestCaptureURLs(24);
    EXPECT_EQ(names(captures.videos), (QStringList{"Export-Clip.MP4", "camera-2.webm"}));
    EXPECT_EQ(names(captures.images), (QStringList{"recording-1.gif", "screenshot-3.heic"}));
}

TEST_F(RecentFilesTest, AFolderReachedTwiceListsEachFileOnce)
{
    touch(capturesDir(), "recording-a.mov", 1);
    const QUrl folder = QUrl::fromLocalFile(capturesDir());
    // Another spelling of the same path. Its last part has to match the real name of the captures
    // folder, or the two URLs would no longer meet and nothing would be reached twice.
    const QUrl sameFolder = QUrl::fromLocalFile(capturesDir() + "/../Captures/");
    // The folder that does not exist adds no entries and does not spoil the result of the others.
    const auto entries = RecentFiles::recentFiles(
        {folder, sameFolder, QUrl::fromLocalFile("/no/such")}, 10, RecentFiles::isCaptureFile);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].url.fileName(), "recording-a.mov");
}

TEST_F(RecentFilesTest, ManyNewerVideosCrowdOutAnOldImage)
{
    // The videos take minutes 10 to 109, which makes this image the 101st newest capture. A cap on
    // the combined list applies before the split by kind, so the image is lost although the image
    // list has room.
    touch(capturesDir(), "screenshot-old.png", 0);
    for (int i = 0; i < 100; ++i)
        touch(capturesDir(), QStringLiteral("recording-%1.mp4").arg(i), 10 + i);
    const RecentCaptures captures = RecentFiles::latestCaptureURLs(24);
    EXPECT_EQ(captures.videos.size(), 24u);
    EXPECT_EQ(captures.videos.front().fileName(), "recording-99.mp4");
    EXPECT_TRUE(captures.images.empty());
}

TEST_F(RecentFilesTest, SectionsShowFiveThenMoreWithUpToNineteen)
{
    // The number is also the minute, so project-29 is newest. Of 30 files, 29 to 25 show directly,
    // 24 to 06 go under "More" and 05 to 00 are left out. Zero padding keeps the names two digits
    // wide.
    for (int i = 0; i < 30; ++i)
        touch(projectsDir(), QStringLiteral("project-%1.zel").arg(i, 2, 10, QLatin1Char('0')), i);
    for (int i = 0; i < 5; ++i)
        touch(capturesDir(), QStringLiteral("screenshot-%1.png").arg(i), i);

    QMenu menu;
    std::vector<QUrl> opened;
    appendRecentFilesMenus(menu, [&](const QUrl& url) { opened.push_back(url); });
    EXPECT_EQ(test::menuTitles(menu),
              (QStringList{"Recent Projects", "Recent Video Captures", "Recent Image Captures"}));

    QMenu* projects = test::submenuTitled(menu, "Recent Projects");
    ASSERT_TRUE(projects);
    EXPECT_EQ(test::menuTitles(*projects),
              (QStringList{"project-29.zel", "project-28.zel", "project-27.zel", "project-26.zel",
                           "project-25.zel", "More"}));
    QMenu* more = test::submenuTitled(*projects, "More");
    ASSERT_TRUE(more);
    const QStringList moreTitles = test::menuTitles(*more);
    EXPECT_EQ(moreTitles.size(), 19);
    EXPECT_EQ(moreTitles.front(), "project-24.zel");
    EXPECT_EQ(moreTitles.back(), "project-06.zel"); // the 6 oldest are not shown

    QAction* first = projects->actions().front();
    // The title holds just the file name, so the tool tip is where the user sees the full path.
    EXPECT_EQ(first->toolTip(), QDir(projectsDir()).filePath("project-29.zel"));
    first->trigger();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].toLocalFile(), QDir(projectsDir()).filePath("project-29.zel"));

    QMenu* videos = test::submenuTitled(menu, "Recent Video Captures");
    ASSERT_TRUE(videos);
    // A section without files still appears, with one disabled line in place of entries.
    EXPECT_EQ(test::menuTitles(*videos), QStringList{"No recent video captures"});
    EXPECT_FALSE(videos->actions().front()->isEnabled());

    QMenu* images = test::submenuTitled(menu, "Recent Image Captures");
    ASSERT_TRUE(images);
    EXPECT_EQ(images->actions().size(), 5); // exactly five: no "More"
    EXPECT_FALSE(test::submenuTitled(*images, "More"));
}

TEST_F(RecentFilesTest, OpenRecentShowsTenProjectsWithoutTheirExtension)
{
    QMenu empty;
    // Runs before any project file exists, to get the placeholder. The returned pointer is the
    // submenu that holds the entries, not the menu passed in.
    QMenu* none = appendOpenRecentMenu(empty, {});
    EXPECT_EQ(test::menuTitles(*none), QStringList{"No Recent Projects"});
    EXPECT_FALSE(none->actions().front()->isEnabled());

    // The inner dot shows that only the last suffix is removed: "take.11.zel" becomes "take.11".
    // Of the twelve files, 11 to 02 fill the ten places.
    for (int i = 0; i < 12; ++i)
        touch(projectsDir(), QStringLiteral("take.%1.zel").arg(i, 2, 10, QLatin1Char('0')), i);
    QMenu menu;
    QMenu* recent = appendOpenRecentMenu(menu, [](const QUrl&) {});
    const QStringList list = test::menuTitles(*recent);
    ASSERT_EQ(list.size(), 10);
    EXPECT_EQ(list.front(), "take.11");
    EXPECT_EQ(list.back(), "take.02");
}

} // namespace
} // namespace frambolt
