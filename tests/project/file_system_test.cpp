/*
 * Checks the folder getters, free-name search, path comparison and media classification against
 * real files in a temporary home. The getters create folders as a side effect of being asked, so
 * the fixture tests depend on call order: absence is checked before the first call, and blocking
 * files are planted before the getter that should fail. The containment, identity and kind tests
 * work on paths alone and need no files on disk. The last test first installs the project file
 * type, because only then does the MIME database disagree with the classification being checked.
 */
#include "project/file_system.h"

#include "project/frambolt_media_folder.h"
#include "support/installed_project_type.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>

namespace frambolt {
namespace {

using test::TempHomeTest;

// Parent folders are made first because QFile::open does not create them. A failed ASSERT_TRUE
// returns from this helper only; the calling test carries on.
void touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write("x");
}

class FileSystemTest : public TempHomeTest {
protected:
    // Only builds the path and creates nothing, so a test can still check that the folder is
    // absent.
    QString app() const { return home.filePath(QStringLiteral(".local/share/Frambolt")); }
};

TEST_F(FileSystemTest, GettersCreateTheirFoldersUnderTheDataFolder)
{
    // Has to run before any getter, since the first one creates this folder on its way to its own.
    EXPECT_FALSE(QFileInfo::exists(app()));

    const auto versions = FileSystem::framboltProjectVersionsRootDirectory();
    ASSERT_TRUE(versions.has_value());
    EXPECT_EQ(versions->toLocalFile(), app() + QStringLiteral("/Projects/Versions"));
    EXPECT_TRUE(QFileInfo(versions->toLocalFile()).isDir());
    // Creation is per getter: asking for the versions folder makes its parents but leaves its
    // siblings alone.
    EXPECT_FALSE(QFileInfo::exists(app() + QStringLiteral("/Captures")));

    const auto captures = FileSystem::framboltOutputDirectory();
    ASSERT_TRUE(captures.has_value());
    EXPECT_TRUE(QFileInfo(app() + QStringLiteral("/Captures")).isDir());

    const auto media = FileSystem::framboltMediaDirectory();
    ASSERT_TRUE(media.has_value());
    EXPECT_EQ(media->toLocalFile(), app() + QStringLiteral("/Projects/Media"));
    // The media getter also makes one subfolder per kind, so callers can move files there without
    // creating them.
    for (const char* kind : {"Images", "Videos", "Sounds", "JSON"})
        EXPECT_TRUE(
            QFileInfo(media->toLocalFile() + QLatin1Char('/') + QLatin1String(kind)).isDir())
            << kind;

    // Asking again for an existing folder is not an error.
    EXPECT_EQ(FileSystem::framboltOutputDirectory(), captures);
}

TEST_F(FileSystemTest, GetterReportsTheFolderItCouldNotCreate)
{
    QDir().mkpath(app());
    // A plain file named Projects blocks each folder below it, so both Projects/Versions and
    // Projects/Media become impossible to create.
    touch(app() + QStringLiteral("/Projects")); // a file where the folder belongs

    const auto versions = FileSystem::framboltProjectVersionsRootDirectory();
    ASSERT_FALSE(versions.has_value());
    EXPECT_EQ(versions.error().code, FileSystemError::Code::createFolderFailed);
    // The error names the level that failed, Projects, and not the deeper Projects/Versions that
    // was asked for.
    EXPECT_EQ(versions.error().path, app() + QStringLiteral("/Projects"));
    EXPECT_TRUE(versions.error().description().startsWith(
        QStringLiteral("Could not create the folder ") + app() + QStringLiteral("/Projects.")));
    // With no media folder to be had, containment answers false even for a path that would lie
    // inside it.
    EXPECT_FALSE(FileSystem::isInsideFramboltMediaDirectory(
        QUrl::fromLocalFile(app() + QStringLiteral("/Projects/Media/a.png"))));
    // Only the captures folder is left among the recent-capture folders.
    const auto recent = FileSystem::recentCaptureSearchDirectories();
    // Of the usual three folders, Videos and Images sit below the blocked Projects and drop out
    // without failing the whole call.
    ASSERT_EQ(recent.size(), 1u);
    EXPECT_EQ(recent[0].toLocalFile(), app() + QStringLiteral("/Captures"));
}

TEST_F(FileSystemTest, RecentCaptureFoldersAndDesktop)
{
    const auto recent = FileSystem::recentCaptureSearchDirectories();
    ASSERT_EQ(recent.size(), 3u);
    // The order is part of the expectation: videos, then images, then captures.
    EXPECT_EQ(recent[0].toLocalFile(), app() + QStringLiteral("/Projects/Media/Videos"));
    EXPECT_EQ(recent[1].toLocalFile(), app() + QStringLiteral("/Projects/Media/Images"));
    EXPECT_EQ(recent[2].toLocalFile(), app() + QStringLiteral("/Captures"));
    EXPECT_EQ(FileSystem::userDesktopDirectory().toLocalFile(), home.filePath("Desktop"));
}

TEST_F(FileSystemTest, UniqueFileNames)
{
    const QString dir = home.filePath(QStringLiteral("names"));
    // take.mov and take-2.mov both exist, so the search for take.mov has to count on to 3.
    for (const char* name :
         {"clip.mov", "take.mov", "take-2.mov", "archive.tar.gz", "README", ".profile"})
        touch(dir + QLatin1Char('/') + QLatin1String(name));
    QDir().mkpath(dir + QStringLiteral("/Folder.png")); // a folder takes the name too
    // QFileInfo::exists follows links and reports false for a dangling one, so the link itself
    // must be looked at or its name would seem free.
    QFile::link(dir + QStringLiteral("/missing-target"), dir + QStringLiteral("/dangling.png"));

    // The number goes before the last dot only, so archive.tar.gz becomes archive.tar-2.gz. The
    // leading dot of .profile starts no extension, so the number goes at the end there.
    const struct {
        const char* name;
        const char* expected;
    } cases[] = {
        {"free.mov", "free.mov"},
        {"clip.mov", "clip-2.mov"},
        {"take.mov", "take-3.mov"},
        {"archive.tar.gz", "archive.tar-2.gz"},
        {"README", "README-2"},
        {"Folder.png", "Folder-2.png"},
        {"dangling.png", "dangling-2.png"},
        {".profile", ".profile-2"},
    };
    for (const auto& c : cases) {
        // The folder is passed with a trailing "/./", which must not show up in the resulting
        // path.
        const QUrl url = FileSystem::uniqueFileURL(
            QString::fromUtf8(c.name), QUrl::fromLocalFile(dir + QStringLiteral("/./")));
        EXPECT_EQ(url.toLocalFile(), dir + QLatin1Char('/') + QLatin1String(c.expected)) << c.name;
    }
}

TEST(FileSystemContainment, PathPrefixOnStandardizedPaths)
{
    const QUrl root = QUrl::fromLocalFile(QStringLiteral("/data/Projects/Media"));
    // A bare string prefix would accept Media2, so the match has to end at a separator. Dot
    // segments are resolved before comparing: Media/../Media2 is outside, while ./Media/x/../a.png
    // is inside. Case counts, and the root lies inside itself.
    const struct {
        const char* path;
        bool inside;
    } cases[] = {
        {"/data/Projects/Media", true},
        {"/data/Projects/Media/", true},
        {"/data/Projects/Media/Videos/a.mov", true},
        {"/data/Projects/Media2/a.mov", false},
        {"/data/Projects/Media/../Media2/a.mov", false},
        {"/data/Projects/./Media/x/../a.png", true},
        {"/data/Projects/media/a.png", false},
        {"/data/Projects", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(
            FileSystem::isInsideDirectory(QUrl::fromLocalFile(QString::fromUtf8(c.path)), root),
            c.inside)
            << c.path;
    }
    // The root "/" already ends in a separator; adding another would give "//", which "/x" does
    // not start with.
    EXPECT_TRUE(FileSystem::isInsideDirectory(QUrl::fromLocalFile(QStringLiteral("/x")),
                                              QUrl::fromLocalFile(QStringLiteral("/"))));
}

TEST(FileURLIdentity, StandardizedFormsNameTheSameFile)
{
    // Dot segments, doubled slashes and trailing slashes go, and a relative path is made absolute
    // against the current directory. A URL that is not a local file comes back untouched, ".."
    // included.
    const struct {
        QUrl given;
        QUrl standardized;
    } cases[] = {
        {QUrl::fromLocalFile("/a/./b/../c.mov"), QUrl::fromLocalFile("/a/c.mov")},
        {QUrl::fromLocalFile("/a//b/"), QUrl::fromLocalFile("/a/b")},
        {QUrl::fromLocalFile("clips/x.mov"),
         QUrl::fromLocalFile(QDir::current().filePath("clips/x.mov"))},
        {QUrl("https://example.com/a/../b"), QUrl("https://example.com/a/../b")}, // not a file
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileSystem::standardizedFileURL(c.given), c.standardized)
            << c.given.toString().toStdString();
    // A null path stays empty and does not turn into the current directory.
    EXPECT_EQ(FileSystem::standardizedFilePath(QString()), QString());
    EXPECT_TRUE(sameStandardizedFile(QUrl::fromLocalFile("/m/x/../take.mov"),
                                     QUrl::fromLocalFile("/m/take.mov")));
    // Names differing only in case count as different files.
    EXPECT_FALSE(sameStandardizedFile(QUrl::fromLocalFile("/m/take.mov"),
                                      QUrl::fromLocalFile("/m/Take.mov")));
}

TEST(FramboltMediaFolderKinds, ClassifiesByExtensionThenContentType)
{
    using K = FramboltMediaFolder;
    // Extensions match whatever their case, and only the last one counts: a.b.mp4 is a video. A
    // name that is nothing but a dot and an extension, such as .png, has no kind.
    const struct {
        const char* name;
        std::optional<K> kind;
    } cases[] = {
        {"clip.MOV", K::videos},   {"shot.png", K::images}, {"vector.svg", K::images},
        {"voice.flac", K::sounds}, {"data.JSON", K::json},  {"notes.txt", std::nullopt},
        {"README", std::nullopt},  {"icon.ico", K::images}, {"movie.mkv", K::videos},
        {"tune.opus", K::sounds},  {"a.b.mp4", K::videos},  {"thing.zzzunknown", std::nullopt},
        {".png", std::nullopt},
    };
    for (const auto& c : cases) {
        const QUrl url = QUrl::fromLocalFile(QStringLiteral("/tmp/") + QString::fromUtf8(c.name));
        EXPECT_EQ(FramboltMediaFolders::folder(url), c.kind) << c.name;
    }
}

// Once the project type is installed, the MIME database knows a project as a kind of JSON; a
// project is still no media of the library, so it is never copied into it.
class InstalledProjectTypeTest : public test::TempHomeTest {};

TEST_F(InstalledProjectTypeTest, AProjectFileIsNoLibraryKindWhateverTheMimeDatabaseSays)
{
    const QString installed = test::installProjectFileType();
    ASSERT_TRUE(installed.isEmpty()) << installed.toStdString();
    // MatchExtension judges by name alone, so /tmp/take.zel need not exist.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(QStringLiteral("/tmp/take.zel"),
                                                           QMimeDatabase::MatchExtension);
    // These two assertions set up the conflict: unless the database really calls the project a
    // kind of JSON, the nullopt results below would show little.
    ASSERT_EQ(type.name(), QStringLiteral("application/x-frambolt-project"));
    ASSERT_TRUE(type.inherits(QStringLiteral("application/json")));

    for (const char* name :
         {"take.zel", "Take.ZEL", "edit-recording-2.zel", "old.frambolt", "OLD.Frambolt"}) {
        const QUrl url = QUrl::fromLocalFile(QStringLiteral("/tmp/") + QString::fromUtf8(name));
        EXPECT_EQ(FramboltMediaFolders::folder(url), std::nullopt) << name;
        EXPECT_TRUE(FramboltMediaFolders::isProjectFile(url)) << name;
    }
    // Plain JSON keeps its kind, so the exclusion covers project files and not the whole JSON
    // family.
    EXPECT_EQ(FramboltMediaFolders::folder(QUrl::fromLocalFile("/tmp/data.json")),
              FramboltMediaFolder::json);
    // Without a dot, "zel" is the file's name and not its extension.
    EXPECT_FALSE(FramboltMediaFolders::isProjectFile(QUrl::fromLocalFile("/tmp/zel")));
}

} // namespace
} // namespace frambolt
