// The authentication service against the identity service's emulator (firebase-tools,
// started on free loopback ports by AuthEmulator). The users documents live in
// tests/support/fake_document_server: the document database has no offline emulator here.

#include "cloud/auth_service.h"

#include "support/auth_emulator.h"
#include "auth_test_support.h"
#include "support/fake_document_server.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <QMutex>
#include <QStringList>

namespace frambolt {
namespace {

using test::AuthReports;
using test::Await;
using test::FakeDocumentServer;
using AuthKind = FramboltAuthStatus::Kind;

// Every line the process logs while a test runs.
QMutex logMutex;
// Guarded by logMutex. Nothing here empties it, so the checks on it also cover lines from tests
// that ran earlier in the same process.
QStringList capturedLog;
QtMessageHandler previousHandler = nullptr;

// Qt may call a message handler from any thread, hence the mutex. It is released before the
// message is passed on, so the previous handler never runs under it.
void captureMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    {
        QMutexLocker lock(&logMutex);
        capturedLog << message;
    }
    if (previousHandler)
        previousHandler(type, context, message);
}

// A keyring that refuses every write: no Secret Service that refuses can be set up here, so
// this double stands in for one.
class RefusingSessionStore final : public AuthSessionStore {
public:
    std::expected<std::optional<QByteArray>, QString> load(const QString&) override
    {
        // Success with an empty optional means that nothing is stored, which differs from an
        // error. A service on this store therefore starts signed out and meets the refusal only
        // when it saves.
        return std::optional<QByteArray>();
    }
    std::expected<void, QString> save(const QString&, const QByteArray&) override
    {
        return std::unexpected(QStringLiteral("The keyring is locked."));
    }
    std::expected<void, QString> remove(const QString&) override { return {}; }
};

class AuthServiceEmulatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The skip comes before the emulator is started and before the log handler is installed.
        if (!QFileInfo(test::AuthEmulator::cliPath()).isExecutable())
            GTEST_SKIP() << "firebase-tools is not installed (scripts/setup installs it).";
        ASSERT_TRUE(emulator.start()) << emulator.error().toStdString();
        previousHandler = qInstallMessageHandler(captureMessage);
    }
    // Also runs after a skipped or failed SetUp. If no handler has been saved by then,
    // previousHandler is null, and installing null gives Qt's default handler.
    void TearDown() override { qInstallMessageHandler(previousHandler); }

    // The store is passed as a plain pointer to a test's local variable, so the test keeps
    // ownership and declares the store before the service that uses it.
    std::unique_ptr<AuthService>
    makeService(AuthSessionStore* store, CloudInfoDictionary info = CloudInfoDictionary::object())
    {
        return std::make_unique<AuthService>(
            std::move(info), test::testEnvironment(documents.host(), emulator.host()), store);
    }

    using SignIn = std::expected<AuthSignInResult, AuthError>;
    // Runs one sign-up or sign-in to its end and returns the outcome. The wait is generous because
    // the answer comes from a separate emulator process.
    SignIn signIn(AuthService& service, bool create, const QString& email, const QString& password)
    {
        Await<SignIn> result;
        if (create)
            service.signUpWithEmail(email, password, result.callback());
        else
            service.signInWithEmail(email, password, result.callback());
        return result.wait(30'000);
    }

    test::AuthEmulator emulator;
    FakeDocumentServer documents;
};

TEST_F(AuthServiceEmulatorTest, AccountLifecycleAndStoredSession)
{
    const QString email = "jane@example.test";
    const QString password = "correct-horse-17";
    MemoryAuthSessionStore keyring;
    auto service = makeService(&keyring);
    AuthReports reports;
    service->startObservingAuthState(reports.handler());
    // Starting to observe with an empty keyring gives two reports, loading and then signedOut. The
    // indexes further down count on from these.
    ASSERT_TRUE(reports.waitForCount(2));
    EXPECT_EQ(reports.reports[1].status.kind, AuthKind::signedOut);

    // Sign up: the new account is signed in and its users document created.
    auto created = signIn(*service, true, email, password);
    ASSERT_TRUE(created.has_value()) << created.error().description().toStdString();
    EXPECT_EQ(created->user.email, email);
    ASSERT_TRUE(created->profile);
    EXPECT_EQ(created->profile->subscriptionPlan, "free");
    const QString uid = created->user.uid;
    // Sign-up adds two reports: the user is announced at once without a profile, then again when
    // the users document has been handled.
    ASSERT_TRUE(reports.waitForCount(4));
    EXPECT_EQ(reports.reports[2].status.kind, AuthKind::signedIn);
    EXPECT_FALSE(reports.reports[2].profile);
    EXPECT_EQ(reports.reports[3].status.kind, AuthKind::signedIn);
    EXPECT_TRUE(reports.reports[3].profile);
    EXPECT_TRUE(documents.fields(("users/" + uid).toStdString()));

    // The identity service's own errors pass through.
    auto duplicate = signIn(*service, true, email, password);
    ASSERT_FALSE(duplicate.has_value());
    EXPECT_EQ(duplicate.error().source, AuthError::Source::identity);
    EXPECT_EQ(duplicate.error().code, 17007);
    EXPECT_EQ(duplicate.error().description(),
              "The email address is already in use by another account.");

    // ID token, and its refresh once it has expired.
    Await<std::expected<QString, AuthError>> token;
    service->currentIDToken(token.callback());
    // wait() can be called again and returns the same result; the log check at the end relies on
    // this to get the token back.
    ASSERT_TRUE(token.wait().has_value());
    EXPECT_FALSE(token.wait()->isEmpty());
    IdentitySession* session = service->identitySession();
    // ID tokens last one hour, so a clock two hours ahead makes the held token expired and forces
    // a refresh without any real waiting.
    const QDateTime later = QDateTime::currentDateTimeUtc().addSecs(7200);
    session->setClock([later] { return later; });
    Await<std::expected<QString, AuthError>> refreshed;
    service->currentIDToken(refreshed.callback());
    ASSERT_TRUE(refreshed.wait(30'000).has_value())
        << refreshed.wait().error().description().toStdString();
    // The new expiry is counted from the moved clock. A token that had not been refreshed would
    // expire before later and fail here.
    EXPECT_GT(session->idTokenExpiry(), later);
    // Back to real time, so that the sign-ins below do not work with the frozen clock.
    session->setClock([] { return QDateTime::currentDateTimeUtc(); });

    // Sign out, then a wrong password, then the right one.
    ASSERT_TRUE(service->signOut().has_value());
    // The fifth report is the sign-out, which also shows that neither the failed sign-up nor the
    // token refresh published a report of its own.
    ASSERT_TRUE(reports.waitForCount(5));
    EXPECT_EQ(reports.reports[4].status.kind, AuthKind::signedOut);
    auto wrong = signIn(*service, false, email, "wrong-password");
    ASSERT_FALSE(wrong.has_value());
    EXPECT_EQ(wrong.error().source, AuthError::Source::identity);
    // Either code is accepted for a wrong password, and the actual one is printed when neither
    // matches.
    EXPECT_TRUE(wrong.error().code == 17009 || wrong.error().code == 17004) << wrong.error().code;
    EXPECT_FALSE(wrong.error().description().isEmpty());
    auto back = signIn(*service, false, email, password);
    ASSERT_TRUE(back.has_value()) << back.error().description().toStdString();
    // The same uid shows that the password led back to the account made above and not to a new
    // one.
    EXPECT_EQ(back->user.uid, uid);

    // Reset mail: the emulator records the out-of-band code.
    Await<std::expected<void, AuthError>> reset;
    service->sendPasswordReset(email, reset.callback());
    ASSERT_TRUE(reset.wait(30'000).has_value());
    // host() has the form name:port, so section 1 after the colon is the port.
    httplib::Client admin("127.0.0.1", emulator.host().section(':', 1).toInt());
    auto codes = admin.Get("/emulator/v1/projects/demo-frambolt/oobCodes");
    ASSERT_TRUE(codes);
    auto listed = nlohmann::json::parse(codes->body)["oobCodes"];
    // Has to come before back(), which is undefined on an empty array. A reply without oobCodes is
    // caught too, because the lookup then gives null, and null counts as empty.
    ASSERT_FALSE(listed.empty());
    EXPECT_EQ(listed.back()["requestType"], "PASSWORD_RESET");
    EXPECT_EQ(listed.back()["email"], email.toStdString());

    // Another service with the same keyring, as after a restart, reports the stored user.
    auto restarted = makeService(&keyring);
    AuthReports second;
    restarted->startObservingAuthState(second.handler());
    ASSERT_TRUE(second.waitForCount(3, 30'000));
    // The stored user is already named while the status is still loading, so the account can be
    // shown before the profile arrives.
    EXPECT_EQ(second.reports[0].status.kind, AuthKind::loading);
    EXPECT_EQ(second.reports[0].user->uid, uid);
    EXPECT_EQ(second.reports[1].status.kind, AuthKind::signedIn);
    EXPECT_FALSE(second.reports[1].profile);
    EXPECT_EQ(second.reports[2].status.kind, AuthKind::signedIn);
    EXPECT_TRUE(second.reports[2].profile);
    Await<std::expected<QString, AuthError>> restoredToken;
    restarted->currentIDToken(restoredToken.callback());
    ASSERT_TRUE(restoredToken.wait(30'000).has_value());

    // No password or token ever reached the log.
    QMutexLocker lock(&logMutex);
    for (const QString& line : capturedLog) {
        EXPECT_FALSE(line.contains(password)) << line.toStdString();
        EXPECT_FALSE(line.contains(*token.wait())) << "ID token in the log";
        // A line may mention a refresh; only one that also contains "token=" fails.
        EXPECT_FALSE(line.contains("refresh", Qt::CaseInsensitive) && line.contains("token="))
            << line.toStdString();
    }
    for (const auto& request : documents.requests())
        EXPECT_NE(request.authorization.find("Bearer "), std::string::npos);
}

// Local accounts: a demo project with the identity emulator and no database emulator. The
// account has a profile, and no users document is asked for (nothing logs a failed read).
TEST_F(AuthServiceEmulatorTest, LocalAccountsAskNoDocumentStore)
{
    MemoryAuthSessionStore keyring;
    CloudEnvironment environment = test::testEnvironment(documents.host(), emulator.host());
    // Only the document database entry is removed. The identity entry stays, so sign-up still
    // reaches the emulator.
    environment.erase("FIRESTORE_EMULATOR_HOST");
    AuthService service(CloudInfoDictionary::object(), environment, &keyring);
    AuthReports reports;
    service.startObservingAuthState(reports.handler());
    ASSERT_TRUE(reports.waitForCount(2));

    auto created = signIn(service, true, "local@example.test", "correct-horse-17");
    ASSERT_TRUE(created.has_value()) << created.error().description().toStdString();
    EXPECT_TRUE(created->profile);
    ASSERT_TRUE(reports.waitForCount(4));
    // The profile report arrives here as well, although no document backs it.
    EXPECT_TRUE(reports.reports[3].profile);
    EXPECT_FALSE(documents.fields(("users/" + created->user.uid).toStdString()));
    QMutexLocker lock(&logMutex);
    EXPECT_TRUE(capturedLog.filter("user document").isEmpty())
        << capturedLog.join('\n').toStdString();
}

TEST_F(AuthServiceEmulatorTest, RefusedKeyringFailsSignInUnlessSessionOnlyIsAllowed)
{
    RefusingSessionStore keyring;
    auto strict = makeService(&keyring);
    // The emulator creates the account before the session is saved, so the refusal fails the call
    // but leaves the account in place. The lenient service below signs in to it with create set to
    // false.
    auto refused = signIn(*strict, true, "kim@example.test", "another-pass-9");
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().serviceError, AuthServiceError::keychainSessionUnavailable);
    Await<std::expected<QString, AuthError>> noToken;
    strict->currentIDToken(noToken.callback());
    // The failed save leaves no session in memory either: asking for a token reports signedOut.
    ASSERT_FALSE(noToken.wait().has_value());
    EXPECT_EQ(noToken.wait().error().serviceError, AuthServiceError::signedOut);

    // The keyring still refuses every write; only the persistence mode differs, and with it the
    // sign-in succeeds.
    auto lenient =
        makeService(&keyring, {{"FramboltFirebaseAuthPersistenceMode", "sessionOnlyFallback"}});
    AuthReports reports;
    lenient->startObservingAuthState(reports.handler());
    ASSERT_TRUE(reports.waitForCount(2));
    auto kept = signIn(*lenient, false, "kim@example.test", "another-pass-9");
    ASSERT_TRUE(kept.has_value()) << kept.error().description().toStdString();
    ASSERT_TRUE(reports.waitForCount(3));
    EXPECT_EQ(reports.reports[2].status.kind, AuthKind::signedIn);
    EXPECT_EQ(reports.reports[2].user->email, "kim@example.test");
}

} // namespace
} // namespace frambolt
