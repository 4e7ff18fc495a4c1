/*
 * Checks where shipped resources are looked up and which copy wins when several exist. Most tests
 * build a small installation in a temporary folder, describe it with a search context and create
 * files to see which one the locator returns. One test uses the running program's real context
 * instead, to show that the current directory plays no part and that the staged resources are
 * found.
 */
#include "app/services/resource_locator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace frambolt;
namespace RL = frambolt::FramboltResourceLocator;

namespace {

// A fake installation: <root>/bin (the executable's folder), <root>/share/frambolt/resources,
// and the source tree of a developer build at <root>/work.
class ResourceLocatorTest : public testing::Test {
protected:
    // Only bin and work are created, so a test begins with no resources to find. The context holds
    // the executable's folder, the source tree and the developer build flag, in that order.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QDir(m_dir.path()).mkpath("bin");
        QDir(m_dir.path()).mkpath("work");
        context = {path("bin"), path("work"), true};
    }

    // Joins without cleaning, so a ".." in the argument survives; one test relies on that.
    QString path(const QString& relative) const { return QDir(m_dir.path()).filePath(relative); }
    // Creates the missing parent folders, writes one byte and returns the cleaned path, ready to
    // compare with what the locator returns.
    QString touch(const QString& relative)
    {
        const QString file = path(relative);
        QDir().mkpath(QFileInfo(file).path());
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
        return QDir::cleanPath(file);
    }

    // Each test gets a fresh fixture, so changing the context in one does not affect the next.
    ResourceSearchContext context;

private:
    // Deletes the whole tree when the fixture is destroyed.
    QTemporaryDir m_dir;
};

// Copies are added from the lowest priority to the highest and none is removed, so each new winner
// wins by order and not because the others are gone.
TEST_F(ResourceLocatorTest, SearchOrderMainFolderThenPackagesThenLooseRoots)
{
    // Only folders that exist are listed, so an empty installation has no bundles.
    EXPECT_TRUE(RL::candidateResourceBundles(context).isEmpty());
    EXPECT_FALSE(RL::resourceURL("frambolt-logo", "svg", std::nullopt, context));

    const QString loose = touch("work/resources/frambolt-logo.svg");
    touch("work/App/Resources/AI/FramboltKnowledgeBase.md");
    EXPECT_EQ(RL::resourceURL("frambolt-logo", "svg", std::nullopt, context)->toLocalFile(), loose);
    EXPECT_TRUE(RL::resourceURL("FramboltKnowledgeBase", "md", QString("AI"), context));

    // A package beside the executable is found before the loose roots.
    const QString beside = touch("bin/Frambolt_Frambolt.bundle/frambolt-logo.svg");
    EXPECT_EQ(RL::resourceURL("frambolt-logo", "svg", std::nullopt, context)->toLocalFile(),
              beside);

    // The installed main folder wins over every package.
    const QString main = touch("share/frambolt/resources/frambolt-logo.svg");
    EXPECT_EQ(RL::resourceURL("frambolt-logo", "svg", std::nullopt, context)->toLocalFile(), main);

    // The loose roots hold a copy too but are not bundles, so they are missing from this list.
    EXPECT_EQ(RL::candidateResourceBundles(context),
              (QStringList{QDir::cleanPath(path("share/frambolt/resources")),
                           QDir::cleanPath(path("bin/Frambolt_Frambolt.bundle"))}));
}

TEST_F(ResourceLocatorTest, InstalledBuildNeverReadsTheSourceTree)
{
    touch("work/resources/frambolt-logo.svg");
    touch("work/Sources/Frambolt/Resources/CoverStyles/a.png");
    // The source tree is still set and holds matching files; the flag alone shuts it out.
    context.developerBuild = false;
    EXPECT_TRUE(RL::candidateLooseResourceRoots(context).isEmpty());
    EXPECT_FALSE(RL::resourceURL("frambolt-logo", "svg", std::nullopt, context));
    EXPECT_TRUE(RL::candidateResourceDirectories("CoverStyles", context).isEmpty());
}

// A picture planted in the directory the application is started from never stands in for a
// shipped one, in any kind of build.
TEST_F(ResourceLocatorTest, NeverReadsTheCurrentDirectory)
{
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    QDir(elsewhere.path()).mkpath("resources/wallpapers");
    QFile planted(QDir(elsewhere.path()).filePath("resources/wallpapers/EditorWallpaper.jpg"));
    ASSERT_TRUE(planted.open(QIODevice::WriteOnly));
    planted.close();
    // The current directory belongs to the whole process, so it is kept to be put back for the
    // tests that follow.
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));
    for (const bool developer : {true, false}) {
        // Real locations of the running test program, with only the kind of build overridden.
        ResourceSearchContext current = ResourceSearchContext::current();
        current.developerBuild = developer;
        const auto found =
            RL::resourceURL("EditorWallpaper", "jpg", QString("wallpapers"), current);
        // Links are resolved on both sides, since the temporary folder may itself be reached
        // through one. Finding nothing also passes this loop; the next one requires a hit.
        const QString file =
            found ? QFileInfo(found->toLocalFile()).canonicalFilePath() : QString();
        EXPECT_FALSE(file.startsWith(QDir(elsewhere.path()).canonicalPath())) << file.toStdString();
    }
    // Every build finds the shipped picture where its build tree stages the resources, as an
    // installation has them: share/frambolt/resources beside the programs' folder.
    for (const bool developer : {true, false}) {
        ResourceSearchContext current = ResourceSearchContext::current();
        current.developerBuild = developer;
        const auto shipped =
            RL::resourceURL("EditorWallpaper", "jpg", QString("wallpapers"), current);
        ASSERT_TRUE(shipped);
        // absolutePath leaves links unresolved, so this checks the folder the picture was found
        // in.
        EXPECT_EQ(QFileInfo(shipped->toLocalFile()).absolutePath(),
                  QDir::cleanPath(QCoreApplication::applicationDirPath() +
                                  "/../share/frambolt/resources/wallpapers"));
        // Resolving links must lead to the picture in the source tree, so the staged one has to be
        // a link to it, not a copy. FRAMBOLT_SOURCE_DIR must be set for this.
        EXPECT_EQ(QFileInfo(shipped->toLocalFile()).canonicalFilePath(),
                  QFileInfo(qEnvironmentVariable("FRAMBOLT_SOURCE_DIR") +
                            "/resources/wallpapers/EditorWallpaper.jpg")
                      .canonicalFilePath());
    }
    QDir::setCurrent(previous);
}

TEST_F(ResourceLocatorTest, DirectoriesListBundlesFirstThenLooseRootsEachOnce)
{
    // These files only bring the three roots into being. No CoverStyles folder is made in any of
    // them, yet all three are listed: the root has to exist, not the subfolder.
    touch("share/frambolt/resources/x");
    touch("work/resources/x");
    touch("work/Sources/Frambolt/Resources/x");
    // The source tree seen through a different spelling of the same folder.
    context.sourceTreeDir = path("bin/../work");
    const QList<QUrl> dirs = RL::candidateResourceDirectories("CoverStyles", context);
    ASSERT_EQ(dirs.size(), 3);
    // Both sides are cleaned because a returned path may keep the "bin/.." spelling.
    EXPECT_EQ(QDir::cleanPath(dirs[0].toLocalFile()),
              QDir::cleanPath(path("share/frambolt/resources/CoverStyles")));
    EXPECT_EQ(QDir::cleanPath(dirs[1].toLocalFile()),
              QDir::cleanPath(path("work/resources/CoverStyles")));
    EXPECT_EQ(QDir::cleanPath(dirs[2].toLocalFile()),
              QDir::cleanPath(path("work/Sources/Frambolt/Resources/CoverStyles")));
}

// The full stop is added even before an empty extension, so "README" looks for "README." and would
// not match a plain "README".
TEST_F(ResourceLocatorTest, EmptyExtensionGivesANameEndingInAFullStop)
{
    const QString file = touch("share/frambolt/resources/README.");
    EXPECT_EQ(RL::resourceURL("README", "", std::nullopt, context)->toLocalFile(), file);
}

} // namespace
