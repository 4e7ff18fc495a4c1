// What the local sign-in service and its wrapper tell the application, read as the
// application reads it: one bounded line of text, the host the service still serves, and a
// wrapper's problem that takes the place of the configuration.

#include "cloud/firebase_configuration.h"
#include "cloud/local_sign_in_service.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace frambolt {
namespace {

TEST(LocalSignInService, TextsBecomeOneBoundedLine)
{
    struct Case {
        const char* name;
        QString text;
        std::optional<QString> line;
    };
    const std::vector<Case> cases{
        {"as written", "Kept as /a b/c.json.", QString("Kept as /a b/c.json.")},
        {"lines and controls", "\n First\r\n\tsecond\x01  third\u2028 \n",
         QString("First second third")},
        {"blank", " \n\t\x07 ", std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(localServiceText(c.text), c.line);
    }

    // A long text is cut, never inside a character of two halves.
    const QString faces = QString(QStringLiteral("\U0001F600")).repeated(1500);
    const auto cut = localServiceText(faces);
    ASSERT_TRUE(cut);
    EXPECT_LE(cut->size(), kLongestLocalServiceText + 1);
    EXPECT_TRUE(cut->endsWith(QChar(0x2026)));
    EXPECT_FALSE(cut->chopped(1).back().isHighSurrogate());
}

TEST(LocalSignInService, TheServiceHasEndedOnceItsFileNoLongerNamesTheHost)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QDir dir(folder.path());
    const auto write = [&](const char* name, const QByteArray& bytes) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    const QString host = "127.0.0.1:9099";

    // No lock file: a test's ready file, no service's folder.
    EXPECT_EQ(readLocalServiceState(folder.path(), host), LocalServiceState{});

    write("service.lock", {});
    write("service.env", "host=127.0.0.1:9099\npid=42\nstart=42-7\n");
    EXPECT_EQ(readLocalServiceState(folder.path(), host), (LocalServiceState{true, false, {}}));
    write("notice", "Kept as\n/x.json\n");
    EXPECT_EQ(readLocalServiceState(folder.path(), host),
              (LocalServiceState{true, false, QString("Kept as /x.json")}));

    // The next service listens elsewhere; then none runs.
    write("service.env", "host=127.0.0.1:9100\npid=43\n");
    EXPECT_TRUE(readLocalServiceState(folder.path(), host).ended);
    ASSERT_TRUE(QFile::remove(dir.filePath("service.env")));
    EXPECT_TRUE(readLocalServiceState(folder.path(), host).ended);

    // A service promised on the host, while the one before it ends, has not ended; a promise
    // of another host is no promise of this one.
    write("next.env", "host=127.0.0.1:9099\nstart=44-1\n");
    EXPECT_FALSE(readLocalServiceState(folder.path(), host).ended);
    write("next.env", "host=127.0.0.1:9101\nstart=45-1\n");
    EXPECT_TRUE(readLocalServiceState(folder.path(), host).ended);

    EXPECT_FALSE(serviceEnvNamesHost("host=127.0.0.1:90991\n", host));
    EXPECT_FALSE(serviceEnvNamesHost("xhost=127.0.0.1:9099\n", host));
    EXPECT_FALSE(serviceEnvNamesHost("host=\n", ""));
}

TEST(LocalSignInService, TheWrappersProblemTakesThePlaceOfTheConfiguration)
{
    CloudEnvironment environment{
        {"FRAMBOLT_FIREBASE_API_KEY", "local-emulator-key"},
        {"FRAMBOLT_FIREBASE_AUTH_DOMAIN", "demo-frambolt.local"},
        {"FRAMBOLT_FIREBASE_PROJECT_ID", "demo-frambolt"},
        {"FRAMBOLT_FIREBASE_STORAGE_BUCKET", "demo-frambolt.local"},
        {"FRAMBOLT_FIREBASE_MESSAGING_SENDER_ID", "0"},
        {"FRAMBOLT_FIREBASE_APP_ID", "1:0:web:local"},
        {"FRAMBOLT_LOCAL_ACCOUNTS_PROBLEM", " \n"},
    };
    EXPECT_TRUE(FramboltFirebaseConfiguration::load(CloudInfoDictionary::object(), environment));
    environment["FRAMBOLT_LOCAL_ACCOUNTS_PROBLEM"] =
        "The local accounts cannot start: a file is in the way at /h/Frambolt.\n";
    const auto blocked =
        FramboltFirebaseConfiguration::load(CloudInfoDictionary::object(), environment);
    ASSERT_FALSE(blocked);
    EXPECT_EQ(blocked.error().message,
              "The local accounts cannot start: a file is in the way at /h/Frambolt.");
}

} // namespace
} // namespace frambolt
