// Saves that survive: a child process saves a project with 2,000 annotations, the settings
// or the version history again and again and is killed (SIGKILL) at a random point of a save,
// 200 times; after each kill the file is a complete generation the child wrote, never
// missing, truncated or mixed, and never older than the last save the child finished. A full
// disk during a save (a real tmpfs in a mount namespace of the child's own) leaves the old
// file, no temporary file and a visible "not saved" state that names the disk, and once space
// returns the project is saved again on its own, without another edit.

#include "helpers/save_survival_project.h"
#include "project/zel_project_service.h"
#include "support/fixtures.h"
#include "support/temp_home.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <random>
#include <set>
#include <thread>

#include <signal.h>

namespace frambolt {
namespace {

constexpr int killRounds = 200;

QString sha256(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// What the child said it did, over every round so far.
struct SaveLog {
    qint64 lastStarted = 0;
    qint64 lastSaved = 0;
    qint64 savedCount = 0;
    qint64 startedCount = 0;
    std::map<qint64, QString> hashes; // generation -> sha256 of its bytes

    void read(const QByteArray& line)
    {
        const QList<QByteArray> words = line.trimmed().split(' ');
        if (words.size() >= 2 && words[0] == "saving") {
            lastStarted = words[1].toLongLong();
            ++startedCount;
            if (words.size() == 3)
                hashes[lastStarted] = QString::fromLatin1(words[2]);
        } else if (words.size() == 2 && words[0] == "saved") {
            lastSaved = words[1].toLongLong();
            ++savedCount;
        }
    }
};

class SaveSurvivalTest : public ::testing::Test {
protected:
    ~SaveSurvivalTest() override
    {
        server.closeWriteChannel();
        server.waitForFinished(30'000);
    }

    void startServer(const char* mode, const QString& path)
    {
        server.start(test::helperProgram(QStringLiteral("save_survival_child")),
                     {QStringLiteral("serve"), QString::fromLatin1(mode), path});
        ASSERT_TRUE(server.waitForStarted());
    }

    // The next line the server or its saver printed; empty when the server is gone.
    QByteArray nextLine()
    {
        while (!pending.contains('\n') && server.state() == QProcess::Running) {
            server.waitForReadyRead(1000);
            pending += server.readAllStandardOutput();
        }
        pending += server.readAllStandardOutput();
        const qsizetype end = pending.indexOf('\n');
        if (end < 0)
            return {};
        const QByteArray line = pending.left(end);
        pending.remove(0, end + 1);
        return line;
    }

    // Starts a saver from the generation after the last one started; with `kill`, kills it
    // that long after it starts its first save. Reads every line it printed into `log`.
    void run(qint64 count, std::optional<std::chrono::microseconds> kill)
    {
        QElapsedTimer sinceSaving;
        const auto read = [&](const QByteArray& line) {
            if (line.startsWith("saving"))
                sinceSaving.start();
            else if (line.startsWith("saved") && sinceSaving.isValid())
                lastSaveSpan = std::chrono::microseconds(sinceSaving.nsecsElapsed() / 1000);
            log.read(line);
        };
        server.write(QStringLiteral("run %1 %2\n").arg(log.lastStarted + 1).arg(count).toLatin1());
        pid_t saver = 0;
        bool saving = false;
        while (kill && !(saver && saving)) {
            const QByteArray line = nextLine();
            ASSERT_FALSE(line.isEmpty())
                << "the server stopped: " << server.readAllStandardError().toStdString();
            if (line.startsWith("child "))
                saver = pid_t(line.mid(6).toLongLong());
            saving = saving || line.startsWith("saving");
            read(line);
        }
        if (kill) {
            // The random point of the save to kill at: the test's instrument, not a wait.
            std::this_thread::sleep_for(*kill);
            ASSERT_EQ(::kill(saver, SIGKILL), 0) << "the saver ended before it was killed: "
                                                 << server.readAllStandardError().toStdString();
        }
        for (QByteArray line = nextLine(); line != "ended"; line = nextLine()) {
            ASSERT_FALSE(line.isEmpty())
                << "the server stopped: " << server.readAllStandardError().toStdString();
            read(line);
        }
    }

    // Kills at random points of the first save of each round. The window is what one save
    // that is not killed takes from its "saving" line to its "saved" line, as seen here: the
    // span a kill is timed from. Forking the saver and making the document come before
    // "saving", so a kill later than the save itself only lands in the making of the next.
    template <class Check>
    void killRepeatedly(const char* mode, const QString& path, Check check)
    {
        startServer(mode, path);
        run(1, std::nullopt);
        ASSERT_EQ(log.lastSaved, 1);
        ASSERT_GT(lastSaveSpan.count(), 0);
        const std::chrono::microseconds window = lastSaveSpan;
        check();
        std::mt19937 random(20261215);
        std::uniform_int_distribution<long> offset(0, long(window.count()));
        for (int round = 0; round < killRounds && !HasFatalFailure(); ++round) {
            SCOPED_TRACE(testing::Message() << "round " << round);
            run(0, std::chrono::microseconds(offset(random)));
            check();
        }
    }

    test::TempHome home;
    QTemporaryDir dir;
    QProcess server;
    QByteArray pending;
    SaveLog log;
    std::chrono::microseconds lastSaveSpan{0}; // of the last save that finished
};

TEST_F(SaveSurvivalTest, AKilledProjectSaveLeavesTheOldOrTheNewProjectWhole)
{
    const QString path = dir.filePath(QStringLiteral("Survival.zel"));
    killRepeatedly("project", path, [&] {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "the project file is missing";
        const QString hash = sha256(file.readAll());
        qint64 generation = 0;
        for (const auto& [g, h] : log.hashes)
            generation = h == hash ? g : generation;
        ASSERT_NE(generation, 0) << "the file is no complete project the child wrote";
        EXPECT_GE(generation, log.lastSaved) << "a finished save was lost";
    });
    // The last file also reads back as the project of its generation.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto project = ZelProjectService().decodeProject(file.readAll());
    ASSERT_TRUE(project);
    EXPECT_EQ(project->editorState.annotations.size(), size_t(test::survivalAnnotationCount));
}

TEST_F(SaveSurvivalTest, AKilledSettingsSaveLeavesTheOldOrTheNewSettingsWhole)
{
    const QString path = dir.filePath(QStringLiteral("Frambolt.json"));
    killRepeatedly("settings", path, [&] {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "the settings file is missing";
        const QJsonObject values = QJsonDocument::fromJson(file.readAll()).object();
        ASSERT_EQ(values.size(), test::survivalSettingsKeyCount) << "the settings are damaged";
        const qint64 generation = values.begin()->toInteger();
        for (auto it = values.begin(); it != values.end(); ++it)
            ASSERT_EQ(it->toInteger(), generation) << "settings of two saves are mixed";
        EXPECT_GE(generation, log.lastSaved) << "a finished save was lost";
        EXPECT_LE(generation, log.lastStarted);
    });
}

TEST_F(SaveSurvivalTest, AKilledVersionSaveLeavesEveryVersionWhole)
{
    const QString dataHome = dir.filePath(QStringLiteral("data"));
    std::set<qint64> generations;
    // Each version is checked once and then removed, with what the killed savers left behind,
    // so that the history stays a few megabytes over all rounds.
    qint64 removedVersions = 0;
    killRepeatedly("versions", dataHome, [&] {
        QDirIterator it(dataHome, {QStringLiteral("*.zel")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QString hash = sha256(file.readAll());
            qint64 generation = 0;
            for (const auto& [g, h] : log.hashes)
                generation = h == hash ? g : generation;
            ASSERT_NE(generation, 0) << qPrintable(path) << " is no complete version";
            EXPECT_TRUE(generations.insert(generation).second) << "a version was written twice";
            file.close();
            ASSERT_TRUE(QFile::remove(path));
            ++removedVersions;
        }
        QDirIterator leftovers(dataHome, {QStringLiteral(".frambolt-*")},
                               QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (leftovers.hasNext())
            QFile::remove(leftovers.next());
        const qint64 versions = removedVersions;
        EXPECT_GE(versions, log.savedCount) << "a finished version was lost";
        EXPECT_LE(versions, log.startedCount);
    });
}

TEST_F(SaveSurvivalTest, AFullDiskKeepsTheOldFileNamesTheDiskAndSavesOnItsOwnOnceSpaceReturns)
{
    const QString folder = dir.filePath(QStringLiteral("small-disk"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QProcess child;
    child.start(test::helperProgram(QStringLiteral("save_survival_child")),
                {QStringLiteral("full-disk"), folder});
    ASSERT_TRUE(child.waitForFinished(120'000));
    if (child.exitCode() == 77)
        GTEST_SKIP() << "no tmpfs can be mounted here (no mount or user namespaces)";
    ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
    std::map<std::string, bool> checks;
    QString reason;
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> words = line.split(' ');
        if (words.size() == 3 && words[0] == "check")
            checks[words[1].toStdString()] = words[2] == "1";
        else if (line.startsWith("reason "))
            reason = QString::fromUtf8(line.mid(7));
    }
    for (const char* name : {"first-save-written", "full-disk-save-not-saved",
                             "full-disk-reason-given", "full-disk-announced-once",
                             "full-disk-old-file-intact", "full-disk-reason-names-the-disk",
                             "full-disk-no-temporary-file-left", "full-disk-retry-scheduled",
                             "full-disk-retry-still-not-saved", "after-space-returns-saved",
                             "after-space-returns-no-retry", "after-space-returns-new-file"}) {
        ASSERT_TRUE(checks.contains(name)) << name << " was not reached";
        EXPECT_TRUE(checks[name]) << name;
    }
    EXPECT_EQ(reason, QStringLiteral("the disk holding %1 is full").arg(folder))
        << qPrintable(reason);
}

} // namespace
} // namespace frambolt
