// The real application binary started on a settings file a user's disk spoiled: random bytes
// in the file, or a folder in its place. The copy starts, keeps what it could not read, tells
// the user once in an alert and the log once, and quits cleanly.
#include "app/windows/shell/single_instance.h"

#include "support/event_loop_waits.h"
#include "support/fixtures.h"
#include "support/temp_home.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <memory>

namespace frambolt {
namespace {

// Runs the built application as a separate process on a temporary home whose settings path was
// spoiled beforehand, and judges it only from outside: by its log file, its window titles, the
// files it leaves and its exit. Each test spoils the path, calls start, waits for the expected log
// line, checks the alert and the files, then calls quit and counts the log lines again. The log
// file outlives a restart within a test, so counts add up over all starts on that home. One
// environment, prepared in SetUp, is handed to the application and to each helper process.
QString installedAppBinary()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../bin/frambolt"));
}

// A file that cannot be opened reads as empty, so callers can poll for a file that does not exist
// yet.
QByteArray settingsFileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class DamagedSettingsStartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip leaves SetUp at once and the test body does not run; TearDown still does, with no
        // process created, which is why it checks the pointer first.
        if (!QFileInfo(installedAppBinary()).isExecutable())
            GTEST_SKIP() << "the application binary is not built: "
                         << qPrintable(installedAppBinary());
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            GTEST_SKIP() << "needs xdotool";
        ASSERT_TRUE(QDir().mkpath(temporary()));
        ASSERT_TRUE(QDir().mkpath(configFolder()));
        environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), temporary());
    }
    void TearDown() override
    {
        // Reached with a live process when a test stopped before its quit; killing it keeps it
        // from outliving the temporary home.
        if (app && app->state() != QProcess::NotRunning) {
            app->kill();
            app->waitForFinished(5000);
        }
    }

    QString temporary() const { return home.filePath(QStringLiteral("tmp")); }
    QString configFolder() const { return home.filePath(QStringLiteral(".config/Frambolt")); }
    QString settingsPath() const { return configFolder() + QStringLiteral("/Frambolt.json"); }
    QString logPath() const
    {
        return home.filePath(QStringLiteral(".local/state/Frambolt/frambolt.log"));
    }

    void start()
    {
        app = std::make_unique<QProcess>();
        app->setProcessEnvironment(environment);
        // Standard error joins standard output, so the readAll in the failure messages shows both.
        app->setProcessChannelMode(QProcess::MergedChannels);
        app->start(installedAppBinary(), {});
        ASSERT_TRUE(app->waitForStarted(10000));
    }

    // The lines of the copy's log file that contain `text`.
    int logLines(const QString& text) const
    {
        // Reads the whole file anew on each call and counts lines holding the text as a
        // case-sensitive substring; a log not yet written counts as 0.
        return int(QString::fromUtf8(settingsFileBytes(logPath()))
                       .split(QLatin1Char('\n'))
                       .filter(text)
                       .size());
    }
    bool windowShown(const QString& title) const
    {
        QProcess search;
        search.setProcessEnvironment(environment);
        // xdotool takes the name as a regular expression; the anchors demand the whole title, so a
        // window that merely contains these words does not match.
        search.start(QStringLiteral("xdotool"),
                     {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                      QStringLiteral("--name"), QStringLiteral("^%1$").arg(title)});
        return search.waitForFinished(10000) && search.exitCode() == 0 &&
               !search.readAllStandardOutput().trimmed().isEmpty();
    }

    // Asks the running copy to quit as a newer copy would; true when it answered and ended.
    bool quit()
    {
        // Two waits in turn: up to 20 s for the helper to deliver the request and exit with 0,
        // then up to 30 s for the application itself to end. A failed helper returns false without
        // the second wait.
        QProcess child;
        child.setProcessEnvironment(environment);
        child.start(test::helperProgram(QStringLiteral("single_instance_child")),
                    {SingleInstance::defaultServerName(), QStringLiteral("quit")});
        if (!child.waitForFinished(20000) || child.exitCode() != 0)
            return false;
        return test::waitFor([&] { return app->state() == QProcess::NotRunning; }, 30000);
    }

    // Declared first, so it is destroyed last, after the process object that works inside it.
    test::TempHome home;
    QProcessEnvironment environment;
    std::unique_ptr<QProcess> app;
};

TEST_F(DamagedSettingsStartTest, RandomBytesAreKeptAsideAndTheStartSaysSoOnce)
{
    QByteArray damaged(8192, '\0');
    // The fixed seed gives the same 8192 bytes on each run, so a failure can be repeated.
    QRandomGenerator generator(77);
    for (char& byte : damaged)
        byte = char(generator.bounded(256));
    // The byte 0xFF occurs nowhere in valid UTF-8, so the file cannot pass as JSON whatever the
    // generator produced.
    damaged[0] = '\xff';
    {
        // The inner scope closes the file, which flushes the bytes to disk before the application
        // starts.
        QFile file(settingsPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(damaged);
    }
    start();
    // The log line is the signal that the damaged file has been dealt with; only then is the
    // folder listed for the copy.
    ASSERT_TRUE(
        test::waitFor([&] { return logLines(QStringLiteral("could not be read")) > 0; }, 60000))
        << app->readAll().toStdString();
    const QStringList copies =
        QDir(configFolder()).entryList({QStringLiteral("Frambolt-unreadable-*.json")}, QDir::Files);
    ASSERT_EQ(copies.size(), 1);
    const QString copy = QDir(configFolder()).filePath(copies.front());
    EXPECT_EQ(settingsFileBytes(copy), damaged);
    // Matches the full sentence with both paths, so the log must name the very copy found in the
    // folder.
    EXPECT_EQ(logLines(QStringLiteral("Settings file %1 could not be read; kept it as %2 and "
                                      "started with the default settings")
                           .arg(settingsPath(), copy)),
              1);
    EXPECT_TRUE(test::waitFor([&] { return windowShown("Settings Could Not Be Read"); }, 30000));
    // The file the copy writes now is its own, readable, and the kept bytes stay.
    EXPECT_TRUE(test::waitFor(
        [&] { return QJsonDocument::fromJson(settingsFileBytes(settingsPath())).isObject(); }));

    // Checked again after the quit, since shutting down must neither touch the kept copy nor
    // repeat the message.
    ASSERT_TRUE(quit()) << app->readAll().toStdString();
    EXPECT_EQ(settingsFileBytes(copy), damaged);
    EXPECT_EQ(logLines(QStringLiteral("could not be read")), 1);

    // The next start finds nothing wrong.
    start();
    // The first start left its own line in the same log, so only a count above 1 shows that the
    // second start got this far. The count of unreadable messages staying at 1 then covers both
    // runs.
    ASSERT_TRUE(
        test::waitFor([&] { return logLines(QStringLiteral("Frambolt initialized")) > 1; }, 60000));
    EXPECT_EQ(logLines(QStringLiteral("could not be read")), 1);
    ASSERT_TRUE(quit());
}

TEST_F(DamagedSettingsStartTest, AFolderInThePlaceOfTheFileIsToldOnceAndNothingIsLost)
{
    // mkpath makes a folder at the exact path of the settings file, so opening that path for
    // writing fails.
    ASSERT_TRUE(QDir().mkpath(settingsPath()));
    start();
    const QString line =
        QStringLiteral("Settings could not be saved to %1 (a folder has that name)")
            .arg(settingsPath());
    ASSERT_TRUE(test::waitFor([&] { return logLines(line) > 0; }, 60000))
        << app->readAll().toStdString();
    EXPECT_TRUE(test::waitFor([&] { return windowShown("Settings Not Saved"); }, 30000));
    // Quitting writes the settings again: still told once, and the folder is left as it was.
    ASSERT_TRUE(quit()) << app->readAll().toStdString();
    // Counts by the shorter common beginning, so a second message with another reason or path
    // would be caught too.
    EXPECT_EQ(logLines(QStringLiteral("Settings could not be saved")), 1);
    EXPECT_TRUE(QFileInfo(settingsPath()).isDir());
}

} // namespace
} // namespace frambolt
