// Google sign-in from the running application's sign-in window, against the identity
// service's emulator configured as scripts/run configures it. The browser is scripted
// through the desktop's URL handler (QDesktopServices::setUrlHandler): it plays the
// emulator's account chooser and calls the loopback listener over a real socket.

#include "app/windows/shell/application_shell.h"
#include "app/windows/google_sign_in/google_sign_in_waiting_dialog.h"
#include "app/windows/onboarding/stagger_reveal.h"
#include "app/windows/main_window/sign_in_widget.h"

#include "app/support/app_model_test_support.h"
#include "scripted_browser.h"
#include "support/auth_emulator.h"
#include "support/temp_home.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLoggingCategory>
#include <QMutex>
#include <QAbstractButton>
#include <QPushButton>
#include <QUrlQuery>

#include <algorithm>
#include <atomic>
#include <future>

namespace frambolt {
namespace {

using Outcome = ApplicationStartup::Outcome;

// The application runs on the test's own thread, so the loop has to pump events or most conditions
// would never come true. `done` is checked before the clock, so a condition that already holds
// returns at once. A `done` that blocks is not cut short by the timeout.
bool waitFor(const std::function<bool()>& done, int timeoutMs = 60'000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        // The 20 ms cap ends a pass even when events keep arriving, so the deadline still gets
        // checked.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

void saveShot(QWidget& widget, const QString& name)
{
    // The variable wins whenever it is set; the temporary directory is used only when it is unset.
    // The folder is not created here, and a failed save does not fail the test.
    const QString dir = qEnvironmentVariable("FRAMBOLT_SCREENSHOT_DIR", QDir::tempPath());
    widget.grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

QMutex googleLogMutex;
QStringList googleCapturedLog;
QtMessageHandler googlePreviousHandler = nullptr;

// Qt may call this from whichever thread logs, hence the mutex. The inner scope releases it before
// forwarding, so the previous handler never runs under the lock.
void captureGoogleMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    {
        QMutexLocker lock(&googleLogMutex);
        googleCapturedLog << message;
    }
    // Null until SetUp has stored what qInstallMessageHandler returned; a message arriving before
    // that is captured but not forwarded.
    if (googlePreviousHandler)
        googlePreviousHandler(type, context, message);
}

class GoogleSignInFlowTest : public test::TempHomeTest {
protected:
    void SetUp() override
    {
        if (!QFileInfo(test::AuthEmulator::cliPath()).isExecutable())
            GTEST_SKIP() << "firebase-tools is not installed (scripts/setup installs it).";
        ASSERT_TRUE(emulator.start()) << emulator.error().toStdString();
        // Qt applies category filters before a message reaches the handler, so debug categories
        // must be switched on for the test's final search of the log to cover them.
        QLoggingCategory::setFilterRules(QStringLiteral("*=true"));
        googlePreviousHandler = qInstallMessageHandler(captureGoogleMessage);
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown after a skipped SetUp too. The pointer can then still be null,
        // which makes Qt go back to its default handler.
        qInstallMessageHandler(googlePreviousHandler);
        QLoggingCategory::setFilterRules(QString());
    }

    // Call this only after the emulator has started, because its host goes into the environment.
    // That environment begins empty rather than as a copy of the process's own, so variables set
    // on the developer's machine do not come in through it.
    AppModelOptions localOptions()
    {
        AppModelOptions options = test::modelOptions(secrets);
        QProcessEnvironment environment;
        environment.insert("FRAMBOLT_FIREBASE_API_KEY", "local-emulator-key");
        environment.insert("FRAMBOLT_FIREBASE_AUTH_DOMAIN", "demo-frambolt.local");
        environment.insert("FRAMBOLT_FIREBASE_PROJECT_ID", test::AuthEmulator::projectID());
        environment.insert("FRAMBOLT_FIREBASE_STORAGE_BUCKET", "demo-frambolt.local");
        environment.insert("FRAMBOLT_FIREBASE_MESSAGING_SENDER_ID", "0");
        environment.insert("FRAMBOLT_FIREBASE_APP_ID", "1:0:web:local");
        environment.insert("FIREBASE_AUTH_EMULATOR_HOST", emulator.host());
        options.environment = environment;
        return options;
    }

    // Being a fixture member, the emulator outlives the shell, which is local to the test body.
    test::AuthEmulator emulator;
    std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();
};

// A dialog with a parent is still a top-level widget, so it is found here. Visibility is checked
// because a closed dialog object may still exist; null means none is showing.
GoogleSignInWaitingDialog* visibleWaitingDialog()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<GoogleSignInWaitingDialog*>(widget);
            dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

TEST_F(GoogleSignInFlowTest, ContinueWithGoogleSignsInAndCancelLeavesNoListener)
{
    ApplicationShell shell(localOptions());
    shell.start();
    ASSERT_TRUE(waitFor([&] { return shell.startup().outcome() != Outcome::pending; }));
    ASSERT_EQ(shell.startup().outcome(), Outcome::signInGate);
    auto* dialog = shell.mainWindow().findChild<SignInDialog*>();
    ASSERT_NE(dialog, nullptr);
    // A child widget reports itself visible only when its ancestors are, so the button check below
    // depends on this wait.
    ASSERT_TRUE(waitFor([&] { return shell.mainWindow().isVisible(); }));
    auto* google = dialog->findChild<QAbstractButton*>("signInGoogle");
    ASSERT_NE(google, nullptr);
    ASSERT_TRUE(google->isVisible());
    EXPECT_TRUE(google->text().endsWith("Sign In with Google"));
    // The form's elements fade in after the window appears; shoot it once all are in.
    ASSERT_TRUE(waitFor([&] {
        return std::ranges::all_of(dialog->reveals(), [](const StaggerRevealModifier* r) {
            return r->isVisible() && !r->isAnimating();
        });
    }));
    saveShot(shell.mainWindow(), "google-sign-in-window");

    // Registered before the first click, so the sign-in address comes here and not to a real
    // browser. Declared after the shell, it is destroyed first, and its destructor waits for any
    // visit still running.
    test::ScriptedBrowser browser;

    // Cancel: no message, the button usable again, the port closed.
    browser.chooseAccount = false;
    google->click();
    ASSERT_TRUE(waitFor([&] { return visibleWaitingDialog() != nullptr; }));
    EXPECT_FALSE(google->isEnabled());
    GoogleSignInWaitingDialog* waiting = visibleWaitingDialog();
    EXPECT_EQ(waiting->parentWidget(), &shell.mainWindow());
    QCoreApplication::processEvents();
    saveShot(*waiting, "google-sign-in-waiting");
    // Read before the second click, which appends another address: the port comes from the
    // redirectUrl of the last one opened.
    const quint16 cancelledPort = browser.listenerPort();
    waiting->findChild<QPushButton*>("googleSignInCancel")->click();
    ASSERT_TRUE(waitFor([&] { return !dialog->form().isWorking; }));
    EXPECT_EQ(visibleWaitingDialog(), nullptr);
    EXPECT_FALSE(dialog->findChild<QLabel*>("signInMessage")->isVisible());
    EXPECT_TRUE(google->isEnabled());
    httplib::Client probe("127.0.0.1", cancelledPort);
    probe.set_connection_timeout(2);
    // The result is true for a reply of any status, so even a 404 would fail this check.
    EXPECT_FALSE(probe.Get("/"));

    // Choose an account: signed in as the emulator's user, the gate closes.
    browser.chooseAccount = true;
    // Set before the click, because the browser builds its callback address from this text as soon
    // as the address is opened. The emulator accepts plain JSON claims in place of a signed token.
    browser.idToken =
        R"({"sub":"app-google-1","email":"casey@example.test","email_verified":true})";
    google->click();
    ASSERT_TRUE(waitFor([&] { return shell.model().accountSession().hasAuthenticatedSession(); }))
        << shell.model().appLog().logs().join('\n').toStdString();
    EXPECT_EQ(shell.model().accountSession().authenticatedUser()->email, "casey@example.test");
    // The browser's thread stores the page before the status, so once 200 is seen the page is
    // complete. The cancelled round made no callback and left the status at 0.
    ASSERT_TRUE(waitFor([&] { return browser.callbackStatus == 200; }));
    EXPECT_NE(browser.callbackPage.find("You can close this tab and return to Frambolt."),
              std::string::npos);
    ASSERT_TRUE(waitFor([&] { return visibleWaitingDialog() == nullptr; }));
    ASSERT_TRUE(
        waitFor([&] { return !shell.flows().accountGate().isAuthenticationGatePresented(); }));
    const QString logs = shell.model().appLog().logs().join('\n');
    EXPECT_TRUE(logs.contains("Signed in with Google: casey@example.test")) << logs.toStdString();
    // One address from the cancelled attempt and one from the completed one; a repeated opening
    // would make it 3.
    EXPECT_EQ(browser.opened.size(), 2);
    EXPECT_EQ(QUrlQuery(browser.opened.last()).allQueryItemValues("prompt"),
              QStringList{"select_account"});

    // Declared last, so it is released before the browser and shell are destroyed; a message
    // logged during their destruction needs this same mutex.
    QMutexLocker lock(&googleLogMutex);
    for (const QString& line : googleCapturedLog + shell.model().appLog().logs()) {
        // This is the token's subject, and id_token below is the callback's query parameter, so a
        // line quoting the callback address fails. The e-mail address may appear.
        EXPECT_FALSE(line.contains("app-google-1")) << line.toStdString();
        EXPECT_FALSE(line.contains("id_token")) << line.toStdString();
    }
}

// Without a cloud project the window offers no Google sign-in: neither the button nor the
// "OR" divider.
TEST(GoogleSignInWindowTest, NoCloudProjectNoGoogleButton)
{
    // Declared before the shell so that the temporary home outlives it. This test uses no emulator
    // and so runs without firebase-tools.
    test::TempHome home;
    AppModelOptions options = test::modelOptions(std::make_shared<MemorySecretStore>());
    ApplicationShell shell(options);
    shell.start();
    ASSERT_TRUE(waitFor([&] { return shell.startup().outcome() != Outcome::pending; }));
    // The sign-in window is built when its page first shows.
    shell.flows().accountGate().presentAuthenticationGate(std::nullopt);
    ASSERT_TRUE(waitFor([&] { return shell.mainWindow().findChild<SignInDialog*>() != nullptr; }));
    auto* dialog = shell.mainWindow().findChild<SignInDialog*>();
    // Inside a hidden dialog every child reports itself not visible, which would let the checks
    // below pass for the wrong reason.
    dialog->show();
    QCoreApplication::processEvents();
    // The button must exist even here, only hidden, since the result of findChild is used
    // directly.
    EXPECT_FALSE(dialog->findChild<QAbstractButton*>("signInGoogle")->isVisible());
    for (auto* label : dialog->findChildren<QLabel*>())
        EXPECT_FALSE(label->text() == "OR" && label->isVisible());
}

} // namespace
} // namespace frambolt
