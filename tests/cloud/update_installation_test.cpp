/*
 * Runs the update helper on small shell-script builds in a temporary home and reads the outcome
 * from what is left on disk. A test stages a new build beside the installed one, hands the helper
 * a plan naming both, and checks VERSION in the target, the ran- files written by the scripts and
 * the failure record. A new build that leaves its health mark stays; one that exits without it
 * gives way to the old build.
 */
#include "cloud/updates/update_installation.h"

#include "cloud_test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace frambolt {
namespace {

// Installs in a temporary home. Each build's bin/frambolt is a small test program: it notes
// that it ran and, when it is a working build, writes the health mark it is handed.
class UpdateInstallationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        makeBuild(target, "1.0 1", "v1", true);
    }

    // The working script tests the variable before touching the file, so it also exits with 0 when
    // started without one. The broken script notes its run and exits with 1, leaving no mark.
    void makeBuild(const QString& folder, const QByteArray& version, const QByteArray& name,
                   bool healthy)
    {
        ASSERT_TRUE(QDir().mkpath(folder + "/bin"));
        QFile versionFile(folder + "/VERSION");
        ASSERT_TRUE(versionFile.open(QIODevice::WriteOnly));
        versionFile.write(version + "\n");
        QFile program(folder + "/bin/frambolt");
        ASSERT_TRUE(program.open(QIODevice::WriteOnly));
        const QByteArray ran = QFile::encodeName(home.filePath("ran-" + QString::fromLatin1(name)));
        program.write("#!/bin/sh\necho started >> '" + ran + "'\n" +
                      (healthy ? QByteArray("[ -n \"$FRAMBOLT_UPDATE_HEALTH_MARK\" ] && touch "
                                            "\"$FRAMBOLT_UPDATE_HEALTH_MARK\"\nexit 0\n")
                               : QByteArray("exit 1\n")));
        // The script must be closed before it runs: its text may still be buffered, and Linux
        // refuses to execute a file that is open for writing.
        program.close();
        ASSERT_TRUE(program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    HelperPlan plan(const QString& newTree)
    {
        HelperPlan plan;
        plan.target = target;
        plan.newTree = newTree;
        plan.healthMark = home.filePath("health");
        plan.failureRecord = home.filePath("failed-install.json");
        plan.release = {"2.0", 2};
        plan.healthTimeout = std::chrono::seconds(30);
        return plan;
    }

    // A missing or unreadable VERSION reads as an empty string, which matches none of the expected
    // versions.
    QString versionOf(const QString& folder)
    {
        QFile file(folder + "/VERSION");
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed()
                                              : QString();
    }

    QTemporaryDir home;
    QString target = home.filePath(".local/opt/frambolt");
};

TEST_F(UpdateInstallationTest, StagingIsPrivateAndBesideTheTarget)
{
    const auto staging = createStagingFolder(target);
    ASSERT_TRUE(staging);
    EXPECT_EQ(QFileInfo(*staging).absolutePath(), QFileInfo(target).absolutePath());
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(*staging).constData(), &info), 0);
    // The mask drops the file type bits; what remains must give group and others no access.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(UpdateInstallationTest, WorkingUpdateReplacesTheInstallation)
{
    const QString staging = *createStagingFolder(target);
    makeBuild(staging + "/Frambolt-2.0", "2.0 2", "v2", true);

    EXPECT_EQ(runUpdateHelper(plan(staging + "/Frambolt-2.0"), home.path()),
              HelperOutcome::installed);
    EXPECT_EQ(versionOf(target), "2.0 2");
    EXPECT_TRUE(QFile::exists(home.filePath("ran-v2")));
    EXPECT_FALSE(QFile::exists(previousInstallationPath(target)));
    EXPECT_FALSE(QFile::exists(staging));
    EXPECT_FALSE(QFile::exists(home.filePath("failed-install.json")));
}

TEST_F(UpdateInstallationTest, BuildThatExitsAtOnceIsRolledBackAndReported)
{
    const QString staging = *createStagingFolder(target);
    makeBuild(staging + "/Frambolt-2.0", "2.0 2", "v2", false);

    EXPECT_EQ(runUpdateHelper(plan(staging + "/Frambolt-2.0"), home.path()),
              HelperOutcome::rolledBack);
    EXPECT_EQ(versionOf(target), "1.0 1");
    // Shows that the new build was really started before being rolled back.
    EXPECT_TRUE(QFile::exists(home.filePath("ran-v2")));
    // The restored build is started again.
    EXPECT_TRUE(test::waitUntil([&] { return QFile::exists(home.filePath("ran-v1")); }));
    EXPECT_FALSE(QFile::exists(previousInstallationPath(target)));
    EXPECT_FALSE(QFile::exists(staging));

    const auto record = takeFailedInstallRecord(home.filePath("failed-install.json"));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->message(),
              "Frambolt couldn't install v2.0 (2); the previous version was restored.");
    // Taking the record also removes it, so the failure is reported once.
    EXPECT_FALSE(takeFailedInstallRecord(home.filePath("failed-install.json")));
}

TEST_F(UpdateInstallationTest, RefusesTargetsThatAreNotAnInstallation)
{
    const QString staging = *createStagingFolder(target);
    makeBuild(staging + "/Frambolt-2.0", "2.0 2", "v2", true);
    // Leaves an empty VERSION in the home folder, to show that this one file does not make a
    // folder pass as an installation.
    QFile(home.filePath("VERSION")).open(QIODevice::WriteOnly);
    const QString refused[] = {"/", home.path(), home.filePath(".local/opt")};
    for (const QString& where : refused) {
        HelperPlan p = plan(staging + "/Frambolt-2.0");
        p.target = where;
        EXPECT_EQ(runUpdateHelper(p, home.path()), HelperOutcome::refused) << where.toStdString();
    }
    EXPECT_EQ(versionOf(target), "1.0 1");
    EXPECT_FALSE(QFile::exists(home.filePath("ran-v2")));
}

TEST_F(UpdateInstallationTest, StartedBuildWritesItsHealthMarkOnce)
{
    markRunningBuildHealthy(); // without the variable: nothing
    qputenv("FRAMBOLT_UPDATE_HEALTH_MARK", QFile::encodeName(home.filePath("health")));
    markRunningBuildHealthy();
    EXPECT_TRUE(QFile::exists(home.filePath("health")));
    // The variable is cleared after use, so a program started later by this build does not inherit
    // it and a further call finds nothing to write.
    EXPECT_FALSE(qEnvironmentVariableIsSet("FRAMBOLT_UPDATE_HEALTH_MARK"));
}

} // namespace
} // namespace frambolt
