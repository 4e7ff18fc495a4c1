// The sign-in window while the identity service cannot answer yet: the local emulator still
// loading its accounts, or an emulator host that refuses or never answers. The window says
// what it waits for, the wait for a host other than the local one is short, and its end
// names the host and what to check. Real loopback servers and the identity emulator.

#include "app/flows/account/account_controller.h"
#include "app/flows/app_flows.h"
#include "app/model/app_model.h"
#include "app/windows/main_window/sign_in_widget.h"
#include "app/services/cloud_auth_state_source.h"
#include "cloud/identity_client.h"

#include "app/support/app_model_test_support.h"
#include "app/support/model_and_flows.h"
#include "support/auth_emulator.h"
#include "support/event_loop_waits.h"
#include "support/fake_document_server.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTcpServer>
#include <QTcpSocket>

namespace frambolt {
namespace {

QString waitingText(const QString& host)
{
    return QStringLiteral("Waiting for the sign-in service at %1…").arg(host);
}

class SignInServiceWaitTest : public test::TempHomeTest {
protected:
    // The model, its accounts and the sign-in window against the identity service at `host`;
    // `readyFile` marks it as the local emulator that scripts/run starts.
    void start(const QString& host, const QString& readyFile = {})
    {
        CloudEnvironment environment{{"FRAMBOLT_FIREBASE_API_KEY", "local-emulator-key"},
                                     {"FRAMBOLT_FIREBASE_AUTH_DOMAIN", "demo-frambolt.local"},
                                     {"FRAMBOLT_FIREBASE_PROJECT_ID", "demo-frambolt"},
                                     {"FRAMBOLT_FIREBASE_STORAGE_BUCKET", "demo-frambolt.local"},
                                     {"FRAMBOLT_FIREBASE_MESSAGING_SENDER_ID", "0"},
                                     {"FRAMBOLT_FIREBASE_APP_ID", "1:0:web:local"},
                                     {"FIREBASE_AUTH_EMULATOR_HOST", host},
                                     {"FIRESTORE_EMULATOR_HOST", documents.host()}};
        if (!readyFile.isEmpty())
            environment["FRAMBOLT_AUTH_EMULATOR_READY_FILE"] = readyFile;
        AppModelOptions options = test::modelOptions(secrets);
        options.services.give<AuthStateSource>([&, environment] {
            auto made = std::make_unique<CloudAuthStateSource>(CloudInfoDictionary::object(),
                                                               environment, secrets);
            source = made.get();
            return std::unique_ptr<AuthStateSource>(std::move(made));
        });
        app = std::make_unique<test::ModelAndFlows>(options);
        model = &app->model();
        ASSERT_NE(source, nullptr);
        accounts = std::make_unique<AccountController>(
            test::accountParts(*model, app->accountGate(), source->authService()));
        ASSERT_TRUE(test::waitFor(
            [&] {
                return model->accountSession().authStatus().kind ==
                       FramboltAuthStatus::Kind::signedOut;
            },
            60'000));
        dialog = std::make_unique<SignInDialog>(model->accountSession(), app->accountGate(),
                                                *accounts, [&] { ++authenticated; });
        dialog->show();
        message = dialog->findChild<QLabel*>("signInMessage");
    }

    void signIn(const QString& email, const QString& password)
    {
        dialog->findChild<QLineEdit*>("signInEmail")->setText(email);
        dialog->findChild<QLineEdit*>("signInPassword")->setText(password);
        for (auto* button : dialog->findChildren<QAbstractButton*>())
            if (button->text() == "Sign In")
                button->click();
        ASSERT_TRUE(dialog->form().isWorking);
    }
    bool shows(const QString& text) const
    {
        return message->isVisible() && message->text() == text;
    }

    void TearDown() override
    {
        dialog.reset();
        accounts.reset();
        app.reset();
    }

    std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();
    test::FakeDocumentServer documents;
    CloudAuthStateSource* source = nullptr;
    std::unique_ptr<test::ModelAndFlows> app;
    AppModel* model = nullptr;
    std::unique_ptr<AccountController> accounts;
    std::unique_ptr<SignInDialog> dialog;
    QLabel* message = nullptr;
    int authenticated = 0;
};

// The local emulator listens before it has loaded the stored accounts, and answers until then
// that there is no such user. Until its start marks it ready, the window waits and says so;
// then the account that was loaded signs in.
TEST_F(SignInServiceWaitTest, TheLocalEmulatorIsAskedOnlyOnceItIsReady)
{
    if (!QFileInfo(test::AuthEmulator::cliPath()).isExecutable())
        GTEST_SKIP() << "firebase-tools is not installed (scripts/setup installs it).";
    test::AuthEmulator emulator;
    ASSERT_TRUE(emulator.start()) << emulator.error().toStdString();
    const QString readyFile = home.filePath("emulator-ready");
    start(emulator.host(), readyFile);

    signIn("kim@example.test", "kept-pass-9");
    ASSERT_TRUE(test::waitFor([&] { return shows(waitingText(emulator.host())); }))
        << message->text().toStdString();
    test::spinEventLoop(1500);
    EXPECT_TRUE(dialog->form().isWorking);
    EXPECT_FALSE(dialog->form().errorMessage) << dialog->form().errorMessage->toStdString();

    // The stored account arrives, then the start marks the emulator ready.
    HttpClient http;
    IdentityClient loader(http, "local-emulator-key", emulator.host());
    std::optional<std::expected<IdentityTokens, IdentityError>> loaded;
    loader.signUp("kim@example.test", "kept-pass-9", [&](auto result) { loaded = result; });
    ASSERT_TRUE(test::waitFor([&] { return loaded.has_value(); }, 60'000));
    ASSERT_TRUE(loaded->has_value()) << loaded->error().message.toStdString();
    QFile marker(readyFile);
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();

    ASSERT_TRUE(test::waitFor([&] { return authenticated == 1; }, 60'000))
        << message->text().toStdString();
    EXPECT_FALSE(dialog->form().errorMessage);
    EXPECT_EQ(model->accountSession().authenticatedUser()->email, "kim@example.test");
    EXPECT_FALSE(source->authService().identityServiceNotice());
}

// An emulator host somebody named by hand that refuses connections, or takes them and never
// answers: the window says what it waits for, gives up after the (here shortened) patience
// and names the host and what to check. The host is not flooded with attempts meanwhile.
TEST_F(SignInServiceWaitTest, AnEmulatorHostThatDoesNotAnswerIsNamedWhenTheWaitEnds)
{
    for (const bool accepts : {false, true}) {
        SCOPED_TRACE(accepts ? "accepts and never answers" : "refuses");
        QTcpServer server;
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        const QString host = QStringLiteral("127.0.0.1:%1").arg(server.serverPort());
        int connections = 0;
        std::vector<std::unique_ptr<QTcpSocket>> held;
        QObject::connect(&server, &QTcpServer::newConnection, [&] {
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                ++connections;
                held.emplace_back(socket); // read nothing, answer nothing
            }
        });
        if (!accepts)
            server.close();

        start(host);
        source->authService().setIdentityServicePatience(std::chrono::milliseconds(2500));
        QElapsedTimer clock;
        clock.start();
        signIn("kim@example.test", "kept-pass-9");
        ASSERT_TRUE(test::waitFor([&] { return shows(waitingText(host)); }, 10'000))
            << message->text().toStdString();
        ASSERT_TRUE(test::waitFor([&] { return !dialog->form().isWorking; }, 20'000));
        EXPECT_LT(clock.elapsed(), 10'000);
        ASSERT_TRUE(dialog->form().errorMessage);
        const QString error = *dialog->form().errorMessage;
        EXPECT_TRUE(error.startsWith("The sign-in service at " + host + " did not answer"))
            << error.toStdString();
        EXPECT_TRUE(error.contains("FIREBASE_AUTH_EMULATOR_HOST")) << error.toStdString();
        EXPECT_TRUE(shows(error));
        // All of its lines show: the fixed window's column does not squeeze the last away.
        EXPECT_TRUE(test::waitFor([&] {
            return message->height() >= message->heightForWidth(message->width());
        })) << message->height()
            << " < " << message->heightForWidth(message->width());
        EXPECT_FALSE(source->authService().identityServiceNotice());
        // One probe, then the request that was never answered.
        EXPECT_LE(connections, 2);
        EXPECT_EQ(authenticated, 0);
        TearDown();
        source = nullptr;
    }
}

// The local service's folder as scripts/local-accounts-service keeps it (its lock, the host in
// service.env, its notice), written by the test: the service itself runs in the wrapper's
// tests. Its notice shows in the window before anything is asked; its end ends the sign-in
// that waits for it at once, long before the patience, with what it said.
TEST_F(SignInServiceWaitTest, TheLocalServiceSaysWhatHappenedAndItsEndEndsTheWaitAtOnce)
{
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const QString host = QStringLiteral("127.0.0.1:%1").arg(closed.serverPort());
    closed.close();
    const QDir service(home.filePath("local-accounts-service"));
    ASSERT_TRUE(service.mkpath("."));
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile file(service.filePath(name + ".partial"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        ASSERT_TRUE(file.rename(service.filePath(name)) ||
                    (QFile::remove(service.filePath(name)) && file.rename(service.filePath(name))));
    };
    write("service.lock", {});
    write("service.env", ("host=" + host + "\npid=1\nstart=1-1\n").toUtf8());
    const QString kept = "Frambolt could not read your saved local accounts, so it started with "
                         "none. The unreadable file is kept as /h/local-accounts-unreadable-1-"
                         "accounts.json. Create your account again to go on.";
    write("notice", kept.toUtf8());
    start(host, service.filePath("ready"));
    EXPECT_TRUE(shows(kept)) << message->text().toStdString();

    source->authService().setIdentityServicePatience(std::chrono::minutes(2));
    signIn("kim@example.test", "kept-pass-9");
    ASSERT_TRUE(test::waitFor([&] { return shows(waitingText(host)); }, 10'000))
        << message->text().toStdString();
    // The service ends: it says why and gives up its host.
    const QString why = "The identity emulator it runs would not start; what it said is in "
                        "/h/service.log.";
    write("notice", why.toUtf8());
    ASSERT_TRUE(QFile::remove(service.filePath("service.env")));
    ASSERT_TRUE(test::waitFor([&] { return !dialog->form().isWorking; }, 20'000));
    const QString stopped =
        "The local sign-in service has stopped, so Frambolt cannot sign you in now. " + why;
    EXPECT_EQ(dialog->form().errorMessage.value_or(""), stopped);
    EXPECT_TRUE(shows(stopped)) << message->text().toStdString();
    EXPECT_FALSE(source->authService().identityServiceNotice());
    EXPECT_EQ(source->authService().localServiceReport().value_or(""), stopped);
    EXPECT_EQ(authenticated, 0);

    // A request after the end fails at once.
    dialog->submit();
    ASSERT_TRUE(test::waitFor([&] { return !dialog->form().isWorking; }, 5'000));
    EXPECT_EQ(dialog->form().errorMessage.value_or(""), stopped);
}

} // namespace
} // namespace frambolt
