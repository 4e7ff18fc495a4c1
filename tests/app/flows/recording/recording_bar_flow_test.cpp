// The recording bar's buttons against the real flows on the test's X server: the usage gate
// keeps the bar away before sign-in, the close button cancels a pending start through the
// capture flow, and a mode button runs the recording flow's selection.
#include "app/flows/app_flows.h"
#include "app/flows/recording/recording_orchestrator.h"
#include "app/support/app_model_test_support.h"
#include "app/support/model_and_flows.h"
#include "app/support/capture_ui_test_support.h"
#include "app/windows/capture/capture_options_panel.h"
#include "app/windows/capture/recording_bar_panel.h"
#include "app/windows/capture/recording_bar_widget.h"
#include "app/windows/shell/application_shell.h"
#include "capture/camera/camera_source.h"
#include "capture/camera/generated_camera_backend.h"
#include "support/event_loop_waits.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

namespace frambolt {
namespace {

using test::centreOf;

class RecordingBarFlowTest : public test::TempHomeTest {
protected:
    void SetUp() override
    {
        AppModelOptions options = test::modelOptions(std::make_shared<MemorySecretStore>());
        options.services.give<AuthStateSource>(
            [] { return std::make_unique<SilentAuthStateSource>(); });
        app = std::make_unique<test::ModelAndFlows>(std::move(options));
        model = &app->model();
        model->accountSession().applyAuthState(
            {FramboltAuthStatus::signedIn(),
             FramboltAuthenticatedUser{"uid-1", "ada@example.test", {}}, FramboltUserProfile{}});
        panel = std::make_unique<RecordingBarPanel>(
            recordingBarParts(app->model(), *app), RecordingBarCommands{},
            std::make_shared<CameraSource>(generatedCameraLister(), generatedCameraOpener()));
    }
    void TearDown() override
    {
        panel.reset();
        app.reset();
    }

    RecordingBarWidget& showBar()
    {
        panel->show();
        EXPECT_NE(panel->bar(), nullptr);
        EXPECT_TRUE(test::waitFor([&] { return panel->bar()->isVisible(); }));
        test::spinEventLoop(100); // mapped and placed
        return *panel->bar();
    }

    std::unique_ptr<test::ModelAndFlows> app;
    AppModel* model = nullptr;
    std::unique_ptr<RecordingBarPanel> panel;
};

TEST_F(RecordingBarFlowTest, TheUsageGateKeepsTheBarAwayBeforeSignIn)
{
    model->accountSession().applySignOut();
    panel->show();
    EXPECT_EQ(panel->bar(), nullptr);
    EXPECT_FALSE(panel->isVisible());
}

TEST_F(RecordingBarFlowTest, TheCloseButtonCancelsAPendingStartOnce)
{
    RecordingBarWidget& bar = showBar();
    app->captureFlow().setRecordingFlag(&RecordingState::isPreparingRecordingStart, true);
    EXPECT_EQ(bar.closeButton().toolTip(), "Cancel capture");
    const quint64 before = app->captureFlow().pendingPreflightCancellationGeneration();
    const int dismissals = model->services().get<RecordingSelectionHUD>().dismissals;
    test::clickAt(centreOf(bar.closeButton()));
    ASSERT_TRUE(test::waitFor(
        [&] { return app->captureFlow().pendingPreflightCancellationGeneration() == before + 1; }));
    EXPECT_EQ(model->services().get<RecordingSelectionHUD>().dismissals, dismissals + 1);
    EXPECT_GE(model->services().get<ScreenCaptureHooks>().cancelledSelections, 1);
    EXPECT_TRUE(panel->isVisible());

    app->captureFlow().setRecordingFlag(&RecordingState::isRecording, true);
    app->captureFlow().setRecordingFlag(&RecordingState::isStoppingRecording, true);
    EXPECT_EQ(bar.closeButton().toolTip(), "Finalizing recording");
    EXPECT_FALSE(bar.closeButton().isEnabled());
}

TEST_F(RecordingBarFlowTest, AModeButtonHidesTheBarForTheSelectionAndBringsItBack)
{
    RecordingBarWidget& bar = showBar();
    // The hint under a hovered mode button names this desktop's keys.
    test::movePointer(centreOf(bar.modeButton(CaptureMode::region)));
    ASSERT_TRUE(test::waitFor([&] { return bar.modeButton(CaptureMode::region).isHovered(); }));
    EXPECT_EQ(bar.modeButton(CaptureMode::region).subtitle(), "Ctrl+Shift+2");
    EXPECT_EQ(bar.hover().hovered(), std::optional<QString>("mode_Region"));
    test::spinEventLoop(100);
    test::saveScreenshot(QStringLiteral("recbar-hovered-mode"));

    panel->options()->popUp(&bar.optionsButton());
    ASSERT_TRUE(test::waitFor([&] { return panel->options()->isVisible(); }));
    // No screen recorder is installed: the flow fails on its worker and the bar comes back.
    // (Clicked in code: a pointer click outside the popup would only close it.)
    bar.modeButton(CaptureMode::display).click();
    EXPECT_FALSE(panel->options()->isVisible());
    EXPECT_FALSE(panel->isVisible());
    ASSERT_TRUE(test::waitFor([&] { return panel->isVisible(); }, 10000))
        << model->appLog().logs().join('\n').toStdString();
    EXPECT_EQ(model->preferences().capturePreferences().captureMode, CaptureMode::display);
}

} // namespace
} // namespace frambolt
