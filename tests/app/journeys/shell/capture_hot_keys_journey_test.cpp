// The capture flow's Escape and the running shell's global shortcuts against a real X server
// (Xvfb): presses come from xdotool, and a second dispatcher plays another application that
// wants the same keys.

#include "app/windows/shell/capture_hot_keys.h"

#include "app/windows/shell/application_shell.h"

#include "app/flows/app_flows.h"
#include "app/model/app_model.h"
#include "app/support/app_model_test_support.h"
#include "app/support/model_and_flows.h"

#include "platform/global_hot_key_service.h"
#include "platform/hot_key_dispatcher.h"
#include "platform/virtual_key_codes.h"

#include "support/temp_home.h"
#include "support/event_loop_waits.h"

#include <gtest/gtest.h>

namespace frambolt {
namespace {

// The fixture's model gets an Escape service bound to the fixture's own dispatcher, so a test can
// watch the grab from inside through the service and from outside through a second dispatcher
// competing for the key. The shell test builds a separate ApplicationShell instead.
class CaptureHotKeysJourneyTest : public test::TempHomeTest {
protected:
    void SetUp() override
    {
        // Skipping here also keeps the test body from running, so nothing dereferences the still
        // null model.
        if (!dispatcher.isAvailable())
            GTEST_SKIP() << "needs an X display";
        AppModelOptions options = test::modelOptions(std::make_shared<MemorySecretStore>());
        options.services.give<EscapeHotKey>(
            [this] { return std::make_unique<SystemEscapeHotKey>(&dispatcher); });
        app = std::make_unique<test::ModelAndFlows>(std::move(options));
        model = &app->model();
    }

    // Declared before app, hence destroyed after it: the Escape service made in SetUp keeps a
    // pointer to this dispatcher.
    HotKeyDispatcher dispatcher;
    std::unique_ptr<test::ModelAndFlows> app;
    AppModel* model = nullptr;
    std::vector<CaptureMode> selections;
};

TEST_F(CaptureHotKeysJourneyTest, EscapeIsGrabbedOnlyWhileSomethingCanBeCancelled)
{
    HotKeyDispatcher otherApplication;
    // Probes by registering Escape and releasing it at once; a probe that kept the key would block
    // the grab expected next.
    const auto otherTakesEscape = [&] {
        auto ref = otherApplication.registerHotKey(kEscapeVirtualKeyCode, 0, {1, 1});
        if (ref)
            otherApplication.unregisterHotKey(*ref);
        return ref.has_value();
    };
    // The cast holds because SetUp's factory makes a SystemEscapeHotKey.
    auto& escape = static_cast<SystemEscapeHotKey&>(model->services().get<EscapeHotKey>());
    EXPECT_FALSE(escape.isGrabbed());
    EXPECT_TRUE(otherTakesEscape());

    int stops = 0;
    QObject::connect(&app->captureFlow(), &CaptureFlow::recordingStopRequested, [&] { ++stops; });
    app->captureFlow().setRecordingFlag(&RecordingState::isRecording, true);
    EXPECT_TRUE(escape.isGrabbed());
    EXPECT_FALSE(otherTakesEscape());
    test::pressKeys(QStringLiteral("Escape"));
    // The press comes back through the X server and the event loop, so the count has to be waited
    // for.
    EXPECT_TRUE(test::waitFor([&] { return stops == 1; }));

    app->captureFlow().setRecordingFlag(&RecordingState::isRecording, false);
    EXPECT_FALSE(escape.isGrabbed());
    EXPECT_TRUE(otherTakesEscape());
    test::pressKeys(QStringLiteral("Escape"));
    // Gives a stray press time to arrive; checked at once, the count would still be 1 even if
    // Escape were wrongly handled.
    test::settle();
    EXPECT_EQ(stops, 1);
}

// The running shell: the capture shortcut reaches the same selection command as the menu,
// which asks a signed-out user to sign in first and remembers the request.
TEST_F(CaptureHotKeysJourneyTest, TheShellRegistersAtStartAndRunsTheMenuCommand)
{
    // These options lack the fixture's EscapeHotKey factory, so the final isInert check covers the
    // service the shell gets without it.
    ApplicationShell shell(test::modelOptions(std::make_shared<MemorySecretStore>()));
    shell.start();
    ASSERT_TRUE(shell.hotKeys());
    EXPECT_EQ(shell.hotKeys()->service().registeredHotKeys().size(), 3u);
    // Must precede the press: the signed-out state is what turns the command into a pending
    // intent.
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
