#include "project/file_system.h"

#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace frambolt {
namespace {

void touchWithItsPath(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(path.toUtf8());
}

class MediaLibraryTest : public test::TempHomeTest {
protected:
    void SetUp() override
    {
        const auto media = FileSystem::framboltMediaDirectory();
        ASSERT_TRUE(media.has_value());
        m_media = media->toLocalFile();
        m_projects = FileSystem::framboltProjectsDirectory()->toLocalFile();
    }
    QString media(const QString& relative) const { return m_media + QLatin1Char('/') + relative; }
    QString projects(const QString& relative) const
    {
        return m_projects + QLatin1Char('/') + relative;
    }
    QString resolve(const QString& path) const
    {
        return FileSystem::resolveFramboltMediaURL(QUrl::fromLocalFile(path)).toLocalFile();
    }

    QString m_media;
    QString m_projects;
};

TEST_F(MediaLibraryTest, ResolvesMovedReferencesOnlyToTheirOwnFile)
{
    for (const char* name :
         {"clip.mov", "shot-2.mov", "take-2.mov", "takeover.mov", "take-final.mov", "finalcut.mov",
          "multi-2.mov", "multi-3.mov", "Case.mov", "pair.mov", "PAIR.mov"})
        touchWithItsPath(media(QStringLiteral("Videos/") + QLatin1String(name)));
    touchWithItsPath(media(QStringLiteral("Images/take-2.png")));
    const QString outside = home.filePath(QStringLiteral("elsewhere"));
    touchWithItsPath(outside + QStringLiteral("/present.mov"));

    const struct {
        QString reference;
        QString expected;
    } cases[] = {
        // A file that is where the reference says stays.
        {outside + "/present.mov", outside + "/present.mov"},
        // The same name in the kind folder is found for any reference…
        {outside + "/clip.mov", media("Videos/clip.mov")},
        // …but the listing passes apply only to our own folders.
        {outside + "/shot.mov", outside + "/shot.mov"},
        {projects("shot.mov"), media("Videos/shot-2.mov")},
        // A free-name variant is found; a longer name with the same beginning never is.
        {projects("old/take.mov"), media("Videos/take-2.mov")},
        {projects("final.mov"), projects("final.mov")},
        {media("Images/take.png"), media("Images/take-2.png")},
        // Several candidates: left unresolved.
        {projects("multi.mov"), projects("multi.mov")},
        {projects("pair.MOV"), projects("pair.MOV")},
        // Same name but for case.
        {projects("case.mov"), media("Videos/Case.mov")},
        // No kind, no relocation; "." and ".." are removed.
        {projects("notes.txt"), projects("notes.txt")},
        {projects("a/../clip-x.mov"), projects("clip-x.mov")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(resolve(c.reference), c.expected) << c.reference.toStdString();
}

TEST_F(MediaLibraryTest, BackfillMovesStrayFilesAndReportsWhatItMoved)
{
    touchWithItsPath(media("Videos/clip.mov"));   // in place
    touchWithItsPath(media("Images/clip.MOV"));   // wrong kind folder
    touchWithItsPath(media("Images/a.png"));      // in place
    touchWithItsPath(media("Images/sub/a.png"));  // sub-folder, name taken at the top
    touchWithItsPath(media("song.wav"));          // library root
    touchWithItsPath(media("icon.ico"));          // kind from its content type
    touchWithItsPath(media("notes.txt"));         // no kind
    touchWithItsPath(media(".hidden.png"));       // hidden
    touchWithItsPath(media(".cache/inside.png")); // in a hidden folder
    touchWithItsPath(media("Sounds/.local.mp3"));
    QFile::link(media("Images/a.png"), media("link.png")); // links are not media files

    const auto result = FileSystem::backfillFramboltMediaLibrary();
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->failures.empty());
    const std::map<QString, QUrl> expected = {
        {media("Images/clip.MOV"), QUrl::fromLocalFile(media("Videos/clip.MOV"))},
        {media("Images/sub/a.png"), QUrl::fromLocalFile(media("Images/a-2.png"))},
        {media("song.wav"), QUrl::fromLocalFile(media("Sounds/song.wav"))},
        {media("icon.ico"), QUrl::fromLocalFile(media("Images/icon.ico"))},
    };
    EXPECT_EQ(result->moved, expected);
    for (const auto& [from, to] : expected) {
        EXPECT_FALSE(QFileInfo::exists(from)) << from.toStdString();
        // The moved file keeps its content (each fixture holds its own original path).
        QFile file(to.toLocalFile());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << from.toStdString();
        EXPECT_EQ(file.readAll(), from.toUtf8());
    }
    for (const char* stays : {"Videos/clip.mov", "Images/a.png", "notes.txt", ".hidden.png",
                              ".cache/inside.png", "Sounds/.local.mp3"})
        EXPECT_TRUE(QFileInfo::exists(media(QLatin1String(stays)))) << stays;
    EXPECT_TRUE(QFileInfo(media("link.png")).isSymLink());

    // A second run finds everything in place.
    const auto again = FileSystem::backfillFramboltMediaLibrary();
    ASSERT_TRUE(again.has_value());
    EXPECT_TRUE(again->moved.empty());
}

TEST_F(MediaLibraryTest, BackfillGoesOnPastAFileItCannotMove)
{
    // The free name for a 255-byte name is longer than a file name may be, so that move fails
    // (a real failure that also happens for root, who ignores permissions).
    const QString longName = QString(251, QLatin1Char('a')) + QStringLiteral(".png");
    touchWithItsPath(media(QStringLiteral("Images/") + longName));
    touchWithItsPath(media(QStringLiteral("Images/deep/") + longName));
    touchWithItsPath(media("first.mp4"));
    touchWithItsPath(media("Videos/nested/second.mp4"));

    const auto result = FileSystem::backfillFramboltMediaLibrary();
    ASSERT_TRUE(result.has_value());
    ASSERT_EQ(result->failures.size(), 1u);
    EXPECT_EQ(result->failures[0].code, FileSystemError::Code::moveFailed);
    EXPECT_EQ(result->failures[0].path, media(QStringLiteral("Images/deep/") + longName));
    EXPECT_FALSE(result->failures[0].reason.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(media(QStringLiteral("Images/deep/") + longName)));

    const std::map<QString, QUrl> expected = {
        {media("first.mp4"), QUrl::fromLocalFile(media("Videos/first.mp4"))},
        {media("Videos/nested/second.mp4"), QUrl::fromLocalFile(media("Videos/second.mp4"))},
    };
    EXPECT_EQ(result->moved, expected);
}

} // namespace
} // namespace frambolt
