// The whole application against the identity service's emulator, configured as scripts/run
// configures it when no cloud project is set up: a demo project and the emulator host, no
// document database. A new user meets the sign-in gate, creates an account, and the action
// they asked for before signing in runs; the next start goes straight to the recording bar.
// Whoever comes to the desk after a log-out finds the sign-in window empty.
#include "app/support/button_test_support.h"
#include "app/windows/shell/application_shell.h"
#include "app/windows/capture/capture_overlay_panel_manager.h"
#include "app/windows/main_window/sign_in_widget.h"

#include "app/support/app_model_test_support.h"
#include "support/auth_emulator.h"
#include "support/temp_home.h"
#include "support/widget_screenshots.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QAbstractButton>
#include <QPushButton>
#include <QRegularExpression>

#include <condition_variable>
#include <mutex>

namespace frambolt {
namespace {

using Outcome = ApplicationStartup::Outcome;

bool waitUntil(const std::function<bool()>& done, int timeoutMs = 30'000)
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

using test::clickButton;

void triggerMenuItem(QMenu& menu, const QString& text)
{
    for (QAction* action : menu.actions()) {
        if (action->text() == text) {
            action->trigger();
            return;
        }
    }
    ADD_FAILURE() << "no menu item " << text.toStdString();
}

// Stand-in for the screen capture whose region picker stays open, as a user who has not
// dragged yet would keep it, until the application cancels it: the resumed selection is
// under way without a picker window on the test's display (the recording tests run the real
// picker).
class OpenRegionPicker final : public ScreenCaptureHooks {
public:
    CaptureStep<RegionSelectionResult> selectRegionCaptureAction(AspectRatioPreset) override
    {
        std::unique_lock lock(m_mutex);
        m_cancelledChanged.wait(lock, [this] { return m_cancelled; });
        return std::unexpected(CaptureStepError::cancelled());
    }
    void cancelPendingInteractiveSelection() override
    {
        {
            const std::lock_guard lock(m_mutex);
            m_cancelled = true;
        }
        m_cancelledChanged.notify_all();
        ScreenCaptureHooks::cancelPendingInteractiveSelection();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cancelledChanged;
    bool m_cancelled = false; // guarded by m_mutex
};

class LocalAccountsFlowTest : public test::TempHomeTest {
protected:
    void SetUp() override
    {
        if (!QFileInfo(test::AuthEmulator::cliPath()).isExecutable())
            GTEST_SKIP() << "firebase-tools is not installed (scripts/setup installs it).";
        ASSERT_TRUE(emulator.start()) << emulator.error().toStdString();
    }

    AppModelOptions localOptions()
    {
        AppModelOptions options = test::modelOptions(secrets);
        options.environment = emulator.applicationEnvironment();
        options.services.give<ScreenCaptureHooks>(
            [] { return std::make_unique<OpenRegionPicker>(); });
        return options;
    }

    test::AuthEmulator emulator;
    std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();
};

TEST_F(LocalAccountsFlowTest, NewAccountResumesTheGatedActionAndTheNextStartIsSignedIn)
{
    {
        ApplicationShell shell(localOptions());
        ASSERT_NE(shell.accounts(), nullptr);
        shell.start();
        ASSERT_TRUE(waitUntil([&] { return shell.startup().outcome() != Outcome::pending; }));
        EXPECT_EQ(shell.startup().outcome(), Outcome::signInGate);
        EXPECT_EQ(shell.mainWindow().page(), MainWindowController::Page::signIn);

        // Asking for an area capture while signed out remembers it behind the gate.
        triggerMenuItem(shell.menu(), "Select area");
        ASSERT_TRUE(shell.flows().accountGate().pendingUsageIntent());

        auto* dialog = shell.mainWindow().findChild<SignInDialog*>();
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(waitUntil([&] { return shell.mainWindow().isVisible(); }));
        test::saveWidgetScreenshot(shell.mainWindow(), "local-accounts-sign-in-gate");
        clickButton(*dialog, "Don't have an account? Sign Up");
        dialog->findChild<QLineEdit*>("signInEmail")->setText("robin@example.test");
        dialog->findChild<QLineEdit*>("signInPassword")->setText("local-pass-7");
        clickButton(*dialog, "Create Account");

        const RecordingOrchestrator& recording = shell.flows().recordingOrchestrator();
        ASSERT_TRUE(waitUntil([&] { return recording.isSelectionRunning(); }))
            << shell.model().appLog().logs().join('\n').toStdString();
        EXPECT_EQ(shell.model().appLog().logs().filter("Selecting region capture target").size(),
                  1);
        EXPECT_FALSE(shell.flows().accountGate().pendingUsageIntent());
        EXPECT_FALSE(shell.mainWindow().isVisible());
        EXPECT_FALSE(shell.recordingBar().isVisible());
        ASSERT_TRUE(waitUntil([&] {
            return !shell.model()
                        .appLog()
                        .logs()
                        .filter(QRegularExpression("Frambolt account ready: robin@example.test$"))
                        .isEmpty();
        })) << shell.model().appLog().logs().join('\n').toStdString();
        EXPECT_TRUE(shell.model().appLog().logs().join('\n').contains(
            "Created Frambolt account: robin@example.test"));
        EXPECT_FALSE(shell.flows().accountGate().isAuthenticationGatePresented());
    }
    {
        // The session was kept in the secret store: the signed-in start-up path.
        ApplicationShell shell(localOptions());
        shell.start();
        ASSERT_TRUE(waitUntil([&] { return shell.startup().outcome() != Outcome::pending; }));
        EXPECT_EQ(shell.startup().outcome(), Outcome::recordingBar);
        EXPECT_TRUE(shell.recordingBar().isVisible());
        EXPECT_EQ(shell.model().accountSession().authenticatedUser()->email, "robin@example.test");
        EXPECT_TRUE(waitUntil([&] { return !shell.mainWindow().isVisible(); }));
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->objectName() == "frambolt.recordingBar")
                test::saveWidgetScreenshot(*window, "local-accounts-recording-bar");
    }
}

// A user signs in, works, and logs out from the menu: the sign-in window that comes back holds
// neither their e-mail nor their password, so the next person cannot press Sign In and be in.
TEST_F(LocalAccountsFlowTest, LogOutLeavesNoPasswordInTheSignInWindow)
{
    ApplicationShell shell(localOptions());
    shell.start();
    ASSERT_TRUE(waitUntil([&] { return shell.startup().outcome() != Outcome::pending; }));
    ASSERT_EQ(shell.startup().outcome(), Outcome::signInGate);
    auto* dialog = shell.mainWindow().findChild<SignInDialog*>();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(waitUntil([&] { return shell.mainWindow().isVisible(); }));
    auto* email = dialog->findChild<QLineEdit*>("signInEmail");
    auto* password = dialog->findChild<QLineEdit*>("signInPassword");
    const auto signedIn = [&] { return shell.model().accountSession().hasAuthenticatedSession(); };
    const auto logOutToTheGate = [&] {
        triggerMenuItem(shell.menu(), "Log out");
        ASSERT_FALSE(signedIn());
        ASSERT_TRUE(
            waitUntil([&] { return shell.mainWindow().isVisible() && dialog->isVisible(); }));
        EXPECT_EQ(email->text(), "");
        EXPECT_EQ(password->text(), "");
        EXPECT_EQ(dialog->form().password, "");
        EXPECT_FALSE(password->isUndoAvailable());
    };

    clickButton(*dialog, "Don't have an account? Sign Up");
    email->setText("sam@example.test");
    password->setText("desk-pass-3");
    clickButton(*dialog, "Create Account");
    ASSERT_TRUE(waitUntil(signedIn, 60'000))
        << shell.model().appLog().logs().join('\n').toStdString();
    EXPECT_EQ(password->text(), "");
    EXPECT_EQ(dialog->form().password, "");
    logOutToTheGate();
    test::saveWidgetScreenshot(shell.mainWindow(), "local-accounts-after-log-out");
    // The window starts in its sign-in page; pressing Sign In asks for what it lacks.
    clickButton(*dialog, "Sign In");
    EXPECT_EQ(dialog->form().errorMessage.value_or(""), "Please enter your email address.");
    email->setText("sam@example.test");
    clickButton(*dialog, "Sign In");
    EXPECT_EQ(dialog->form().errorMessage.value_or(""), "Please enter your password.");
    EXPECT_FALSE(dialog->form().isWorking);
    EXPECT_FALSE(signedIn());

    // A sign-in with the password leaves it behind neither.
    password->setText("desk-pass-3");
    clickButton(*dialog, "Sign In");
    ASSERT_TRUE(waitUntil(signedIn, 60'000))
        << dialog->form().errorMessage.value_or("").toStdString();
    EXPECT_EQ(password->text(), "");
    logOutToTheGate();
}

} // namespace
} // namespace frambolt
