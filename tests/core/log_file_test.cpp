#include "core/log_file.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

namespace frambolt {
namespace {

Q_LOGGING_CATEGORY(lcLogFileTest, "frambolt.test.logfile")

QString read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

TEST(LogFile, RotatesBySizeKeepingTheNewestFiles)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("state/Frambolt");
    LogFile log(folder, 100, 2);
    EXPECT_EQ(log.path(), folder + "/frambolt.log");
    const QString line(39, 'a'); // 40 bytes with its line break
    for (int i = 0; i < 7; ++i)
        ASSERT_TRUE(log.append(line.left(38) + QString::number(i)));
    // Two lines per file: 0 1 | 2 3 | 4 5 | 6, of which the current and two older stay.
    EXPECT_EQ(read(log.path()), line.left(38) + "6\n");
    EXPECT_TRUE(read(log.path() + ".1").endsWith("5\n"));
    EXPECT_TRUE(read(log.path() + ".2").startsWith(line.left(38) + "2\n"));
    EXPECT_FALSE(QFile::exists(log.path() + ".3"));
    EXPECT_EQ(QFile::permissions(log.path()) & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
              QFileDevice::Permissions());

    // A line longer than the limit still gets written, into a file of its own.
    ASSERT_TRUE(log.append(QString(300, 'b')));
    EXPECT_EQ(read(log.path()).size(), 301);
}

TEST(LogFile, TheProcessLogTakesQtMessagesWithoutSecrets)
{
    QTemporaryDir dir;
    LogFile log(dir.path());
    LogFile::installProcessLog(&log);
    EXPECT_EQ(LogFile::processLog(), &log);
    qCWarning(lcLogFileTest) << "Sign-in failed for https://id.example/v1/accounts?key=AIzaSECRET1";
    LogFile::installProcessLog(nullptr);
    qCWarning(lcLogFileTest) << "after removal";
    const QString text = read(log.path());
    EXPECT_TRUE(text.contains("warning frambolt.test.logfile: Sign-in failed for "
                              "https://id.example/v1/accounts?key=<redacted>"))
        << text.toStdString();
    EXPECT_FALSE(text.contains("SECRET"));
    EXPECT_FALSE(text.contains("after removal"));
}

// A process that dies of a signal keeps every line it logged, and the log ends with a line
// naming the signal. Each case runs in a child process of its own (a death test), which
// finds the parent's folder through the environment.
TEST(LogFileDeathTest, AFatalSignalLeavesEveryLineAndNamesTheSignal)
{
#if defined(__SANITIZE_ADDRESS__)
    // The address sanitizer takes the fatal signals for its own report and exits with a code of
    // its own: the handler under test never runs.
    GTEST_SKIP() << "the address sanitizer owns the fatal signals";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const char* folderVariable = "FRAMBOLT_TEST_FATAL_SIGNAL_LOG_FOLDER";
    QTemporaryDir dir;
    if (qEnvironmentVariableIsEmpty(folderVariable))
        qputenv(folderVariable, dir.path().toUtf8());
    const QString folder = qEnvironmentVariable(folderVariable);
    struct Case {
        int number;
        const char* name;
    };
    for (const Case& fatal :
         {Case{SIGSEGV, "SIGSEGV"}, Case{SIGABRT, "SIGABRT"}, Case{SIGTERM, "SIGTERM"}}) {
#if defined(__SANITIZE_THREAD__)
        // The thread sanitizer takes SIGSEGV for a report of its own and aborts; the other
        // signals still reach the handler under test.
        if (fatal.number == SIGSEGV)
            continue;
#endif
        const QString caseFolder = folder + QLatin1Char('/') + QLatin1String(fatal.name);
        EXPECT_EXIT(
            {
                auto* log = new LogFile(caseFolder); // as the application's: never destroyed
                LogFile::installProcessLog(log);
                LogFile::installFatalSignalFlush();
                log->append(QStringLiteral("the last ordinary line"));
                if (fatal.number == SIGABRT)
                    std::abort();
                std::raise(fatal.number);
            },
            testing::KilledBySignal(fatal.number), "");
        const QString text = read(caseFolder + QStringLiteral("/frambolt.log"));
        EXPECT_EQ(text, QStringLiteral("the last ordinary line\nfatal signal %1 (%2): the process "
                                       "ends here\n")
                            .arg(QLatin1String(fatal.name))
                            .arg(fatal.number))
            << fatal.name;
    }
    qunsetenv(folderVariable);
}

TEST(LogFile, RedactsCredentialsAndLeavesOrdinaryText)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"GET /token?grant_type=refresh&refresh_token=1//0abc&x=1",
         "GET /token?grant_type=refresh&refresh_token=<redacted>&x=1"},
        {R"({"idToken": "eyJhbGci.x.y", "email": "a@b.c"})",
         R"({"idToken": "<redacted>", "email": "a@b.c"})"},
        {"Authorization: Bearer ya29.abc", "Authorization: Bearer <redacted>"},
        {"callback?state=s1&code=4/0Ad", "callback?state=s1&code=<redacted>"},
        {"password=hunter2 apiKey=k", "password=<redacted> apiKey=<redacted>"},
        {"The user document could not be read: exit code 14 at key frame 3",
         "The user document could not be read: exit code 14 at key frame 3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(redactSecrets(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(LogFile, StandardFolderFollowsXdgStateHome)
{
    const QByteArray saved = qgetenv("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", "/tmp/state-home");
    EXPECT_EQ(LogFile::standardFolder(), "/tmp/state-home/Frambolt");
    qputenv("XDG_STATE_HOME", "relative/state");
    EXPECT_EQ(LogFile::standardFolder(), QDir::homePath() + "/.local/state/Frambolt");
    qunsetenv("XDG_STATE_HOME");
    EXPECT_EQ(LogFile::standardFolder(), QDir::homePath() + "/.local/state/Frambolt");
    if (!saved.isNull())
        qputenv("XDG_STATE_HOME", saved);
}

} // namespace
} // namespace frambolt
