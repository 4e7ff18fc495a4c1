// The shell's global shortcuts against a real X server (Xvfb): presses come from xdotool,
// and a second dispatcher plays another application that wants the same keys.

#include "app/windows/shell/capture_hot_keys.h"

#include "app/windows/shell/application_shell.h"

#include "app/flows/app_flows.h"
#include "app/model/app_model.h"
#include "app/support/app_model_test_support.h"

#include "platform/global_hot_key_service.h"
#include "platform/hot_key_dispatcher.h"
#include "platform/virtual_key_codes.h"

#include "support/temp_home.h"
#include "support/event_loop_waits.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

class CaptureHotKeysTest : public test::TempHomeTest {
protected:
    void SetUp() override
    {
        if (!dispatcher.isAvailable())
            GTEST_SKIP() << "needs an X display";
        AppModelOptions options = test::modelOptions(std::make_shared<MemorySecretStore>());
        options.services.give<EscapeHotKey>(
            [this] { return std::make_unique<SystemEscapeHotKey>(&dispatcher); });
        app = std::make_unique<test::ModelAndFlows>(std::move(options));
        model = &app->model();
    }

    HotKeyDispatcher dispatcher;
    std::unique_ptr<test::ModelAndFlows> app;
    AppModel* model = nullptr;
    std::vector<CaptureMode> selections;
};

TEST_F(CaptureHotKeysTest, ShortcutsRunTheSelectionCommandsAndFollowTheStoredKeys)
{
    CaptureHotKeys hotKeys(
        model->settingsStore(), app->captureFlow(),
        [this](CaptureMode mode) { selections.push_back(mode); }, &dispatcher);
    EXPECT_EQ(hotKeys.registrationCount(), 1);
    EXPECT_EQ(hotKeys.service().registeredHotKeys().size(), 3u);

    test::pressKeys(QStringLiteral("ctrl+shift+1"));
    ASSERT_TRUE(test::waitFor([&] { return selections.size() == 1; }));
    EXPECT_EQ(selections.back(), CaptureMode::window);
    test::pressKeys(QStringLiteral("ctrl+shift+grave"));
    ASSERT_TRUE(test::waitFor([&] { return selections.size() == 2; }));
    EXPECT_EQ(selections.back(), CaptureMode::display);

    // The area shortcut does nothing while a recording runs.
    app->captureFlow().setRecordingFlag(&RecordingState::isRecording, true);
    test::pressKeys(QStringLiteral("ctrl+shift+2"));
    test::settle();
    EXPECT_EQ(selections.size(), 2u);
    app->captureFlow().setRecordingFlag(&RecordingState::isRecording, false);
    test::pressKeys(QStringLiteral("ctrl+shift+2"));
    ASSERT_TRUE(test::waitFor([&] { return selections.size() == 3; }));
    EXPECT_EQ(selections.back(), CaptureMode::region);

    // A changed stored key registers all three again: the new combination works, the old
    // one is free for other applications; Super+K for "Control + K" stored raw (4).
    model->settingsStore().setValue("frambolt.shortcut.capture.key", "K");
    model->settingsStore().setValue("frambolt.shortcut.capture.modifiers", 4);
    EXPECT_EQ(hotKeys.registrationCount(), 3);
    EXPECT_EQ(hotKeys.service().registeredHotKeys().size(), 3u);
    HotKeyDispatcher otherApplication;
    EXPECT_TRUE(otherApplication.registerHotKey(
        18, hot_key_modifier::command | hot_key_modifier::shift, {fourCharCode("OTHR"), 1}));
    test::pressKeys(QStringLiteral("super+k"));
    ASSERT_TRUE(test::waitFor([&] { return selections.size() == 4; }));
    EXPECT_EQ(selections.back(), CaptureMode::window);

    // Unrelated settings do not re-register.
    model->settingsStore().setValue("frambolt.showInDock", false);
    EXPECT_EQ(hotKeys.registrationCount(), 3);
}

TEST_F(CaptureHotKeysTest, EscapeIsGrabbedOnlyWhileSomethingCanBeCancelled)
{
    HotKeyDispatcher otherApplication;
    const auto otherTakesEscape = [&] {
        auto ref = otherApplication.registerHotKey(kEscapeVirtualKeyCode, 0, {1, 1});
        if (ref)
            otherApplication.unregisterHotKey(*ref);
        return ref.has_value();
    };
    auto& escape = static_cast<SystemEscapeHotKey&>(model->services().get<EscapeHotKey>());
    EXPECT_FALSE(escape.isGrabbed());
    EXPECT_TRUE(otherTakesEscape());

    int stops = 0;
    QObject::connect(&app->captureFlow(), &CaptureFlow::recordingStopRequested, [&] { ++stops; });
    app->captureFlow().setRecordingFlag(&RecordingState::isRecording, true);
    EXPECT_TRUE(escape.isGrabbed());
    EXPECT_FALSE(otherTakesEscape());
    test::pressKeys(QStringLiteral("Escape"));
    EXPECT_TRUE(test::waitFor([&] { return stops == 1; }));

    app->captureFlow().setRecordingFlag(&RecordingState::isRecording, false);
    EXPECT_FALSE(escape.isGrabbed());
    EXPECT_TRUE(otherTakesEscape());
    test::pressKeys(QStringLiteral("Escape"));
    test::settle();
    EXPECT_EQ(stops, 1);
}

// The running shell: the capture shortcut reaches the same selection command as the menu,
// which asks a signed-out user to sign in first and remembers the request.
TEST_F(CaptureHotKeysTest, TheShellRegistersAtStartAndRunsTheMenuCommand)
{
    ApplicationShell shell(test::modelOptions(std::make_shared<MemorySecretStore>()));
    shell.start();
    ASSERT_TRUE(shell.hotKeys());
    EXPECT_EQ(shell.hotKeys()->service().registeredHotKeys().size(), 3u);
    shell.model().accountSession().applyAuthState(
        {FramboltAuthStatus::signedOut(), std::nullopt, std::nullopt});
    test::pressKeys(QStringLiteral("ctrl+shift+1"));
    const PendingUsageIntent expected{PendingUsageIntent::SelectCaptureMode{CaptureMode::window}};
    EXPECT_TRUE(test::waitFor(
        [&] { return shell.flows().accountGate().pendingUsageIntent() == expected; }));
    EXPECT_TRUE(shell.flows().accountGate().isAuthenticationGatePresented());
    EXPECT_FALSE(shell.model().services().get<EscapeHotKey>().isInert());
}

} // namespace
} // namespace frambolt
