// The sign-in window under the X server, driven through its widgets, against the identity
// service's emulator. Users documents go to tests/support/fake_document_server: the
// document database has no offline emulator here.

#include "app/flows/account/account_controller.h"
#include "app/flows/app_flows.h"
#include "app/model/app_model.h"
#include "app/services/cloud_auth_state_source.h"
#include "app/windows/onboarding/stagger_reveal.h"
#include "app/windows/main_window/sign_in_widget.h"

#include "app/support/app_model_test_support.h"
#include "app/support/model_and_flows.h"
#include "support/auth_emulator.h"
#include "support/fake_document_server.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QAbstractButton>
#include <QPushButton>

namespace frambolt {
// Named: the unity build compiles this file with other sign-in tests that wait longer or
// shorter.
namespace sign_in_dialog {
namespace {

// The emulator's first answers can take long on a loaded machine; the wait ends as soon as
// the condition holds.
bool waitUntil(const std::function<bool()>& done, int timeoutMs = 90'000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

class SignInDialogTest : public test::TempHomeTest {
protected:
    void SetUp() override
    {
        if (!QFileInfo(test::AuthEmulator::cliPath()).isExecutable())
            GTEST_SKIP() << "firebase-tools is not installed (scripts/setup installs it).";
        ASSERT_TRUE(emulator.start()) << emulator.error().toStdString();
    }

    test::AuthEmulator emulator;
    test::FakeDocumentServer documents;
};

QAbstractButton* buttonWithText(QWidget& root, const QString& text)
{
    for (auto* button : root.findChildren<QAbstractButton*>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

TEST_F(SignInDialogTest, CreateAccountSignOutAndSignInAgain)
{
    auto secrets = std::make_shared<MemorySecretStore>();
    CloudAuthStateSource* source = nullptr;
    AppModelOptions options = test::modelOptions(secrets);
    options.services.give<AuthStateSource>([&] {
        auto made = std::make_unique<CloudAuthStateSource>(
            CloudInfoDictionary::object(),
            CloudEnvironment{{"FRAMBOLT_FIREBASE_API_KEY", "test-api-key"},
                             {"FRAMBOLT_FIREBASE_AUTH_DOMAIN", "demo.example.test"},
                             {"FRAMBOLT_FIREBASE_PROJECT_ID", "demo-frambolt"},
                             {"FRAMBOLT_FIREBASE_STORAGE_BUCKET", "demo.example.test"},
                             {"FRAMBOLT_FIREBASE_MESSAGING_SENDER_ID", "1"},
                             {"FRAMBOLT_FIREBASE_APP_ID", "1:1:web:1"},
                             {"FIREBASE_AUTH_EMULATOR_HOST", emulator.host()},
                             {"FIRESTORE_EMULATOR_HOST", documents.host()}},
            secrets);
        source = made.get();
        return std::unique_ptr<AuthStateSource>(std::move(made));
    });
    test::ModelAndFlows app(options);
    AppModel& model = app.model();
    ASSERT_NE(source, nullptr);
    AccountController accounts(test::accountParts(model, app.accountGate(), source->authService()));
    ASSERT_TRUE(waitUntil([&] {
        return model.accountSession().authStatus().kind == FramboltAuthStatus::Kind::signedOut;
    }));

    int authenticated = 0;
    SignInDialog dialog(model.accountSession(), app.accountGate(), accounts,
                        [&] { ++authenticated; });
    dialog.show();
    auto* email = dialog.findChild<QLineEdit*>("signInEmail");
    auto* password = dialog.findChild<QLineEdit*>("signInPassword");
    auto* message = dialog.findChild<QLabel*>("signInMessage");
    const QString shots = qEnvironmentVariable("FRAMBOLT_SCREENSHOT_DIR", QDir::tempPath());
    const auto shoot = [&](const QString& name) {
        QCoreApplication::processEvents(); // lay the new mode out first
        // The form's elements fade in after the window appears; shoot them once all are in.
        EXPECT_TRUE(waitUntil([&] {
            return std::ranges::all_of(dialog.reveals(), [](const StaggerRevealModifier* r) {
                return r->isVisible() && !r->isAnimating();
            });
        }));
        dialog.grab().save(shots + "/" + name);
    };
    shoot("frambolt-sign-in.png");

    // Blank e-mail: the message, and no request.
    email->setText("   ");
    password->setText("secret-pass-4");
    buttonWithText(dialog, "Sign In")->click();
    EXPECT_EQ(message->text(), "Please enter your email address.");
    EXPECT_TRUE(message->isVisible());
    EXPECT_FALSE(dialog.form().isWorking);

    // Create the account.
    buttonWithText(dialog, "Don't have an account? Sign Up")->click();
    shoot("frambolt-sign-up.png");
    email->setText(" lee@example.test ");
    buttonWithText(dialog, "Create Account")->click();
    ASSERT_TRUE(waitUntil([&] { return authenticated == 1; })) << message->text().toStdString();
    EXPECT_TRUE(model.accountSession().hasAuthenticatedSession());
    EXPECT_EQ(model.accountSession().authenticatedUser()->email, "lee@example.test");
    // The line may come after the session, and other lines after it.
    EXPECT_TRUE(waitUntil([&] {
        return model.appLog().logs().join('\n').contains(
            "Created Frambolt account: lee@example.test");
    }));

    // Sign out through the menu path: the gate comes back.
    accounts.logOutFromMenuBar();
    EXPECT_EQ(model.accountSession().authStatus().kind, FramboltAuthStatus::Kind::signedOut);
    EXPECT_FALSE(model.accountSession().authenticatedUser());
    EXPECT_TRUE(app.accountGate().isAuthenticationGatePresented());

    // A wrong password shows the identity service's error; the right one signs in.
    buttonWithText(dialog, "Already have an account? Sign In")->click();
    password->setText("not-the-password");
    buttonWithText(dialog, "Sign In")->click();
    ASSERT_TRUE(waitUntil([&] { return !dialog.form().isWorking; }));
    EXPECT_TRUE(dialog.form().errorMessage.has_value());
    EXPECT_EQ(authenticated, 1);
    password->setText("secret-pass-4");
    buttonWithText(dialog, "Sign In")->click();
    ASSERT_TRUE(waitUntil([&] { return authenticated == 2; })) << message->text().toStdString();
    EXPECT_TRUE(waitUntil([&] {
        return model.appLog().logs().join('\n').contains("Signed in with email: lee@example.test");
    }));

    // Reset mode.
    buttonWithText(dialog, "Forgot password?")->click();
    EXPECT_FALSE(password->isVisible());
    buttonWithText(dialog, "Send Password Reset")->click();
    ASSERT_TRUE(waitUntil([&] { return !dialog.form().isWorking; }));
    EXPECT_EQ(message->text(), "Password reset email sent. Please check your inbox.");
    shoot("frambolt-password-reset.png");
}

} // namespace
} // namespace sign_in_dialog
} // namespace frambolt
