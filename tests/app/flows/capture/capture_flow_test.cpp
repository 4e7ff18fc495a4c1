/*
 * Drives the capture flow by setting its recording flags and firing the hooks a real session
 * would, then checks which requests it sends to the recording flow and what it logs, stores or
 * alerts. The flags decide what counts as active: capturing or preparing can be cancelled,
 * recording can be stopped. Signal counters attached when the fixture is built record the
 * requests. The last two tests cover permission refreshes and the callers waiting for the first
 * sign-in state.
 */
#include "app/flows/app_flows.h"
#include "app/model/app_model.h"
#include "app/support/app_model_test_support.h"
#include "app/support/model_and_flows.h"

#include "support/event_loop_waits.h"
#include "support/temp_home.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTimer>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

using test::modelOptions;

// What the capture flow asked of the recording flow.
struct RecordingRequests {
    int recordings = 0;
    int screenshots = 0;
    int stops = 0;
};

// Each connection holds a share of the counters, so they stay alive as long as either the flow or
// the test needs them.
std::shared_ptr<RecordingRequests> countRequests(CaptureFlow& flow)
{
    auto counted = std::make_shared<RecordingRequests>();
    QObject::connect(&flow, &CaptureFlow::recordingRequested, [counted] { ++counted->recordings; });
    QObject::connect(&flow, &CaptureFlow::screenshotRequested,
                     [counted] { ++counted->screenshots; });
    QObject::connect(&flow, &CaptureFlow::recordingStopRequested, [counted] { ++counted->stops; });
    return counted;
}

class CaptureControlTest : public test::TempHomeTest {
protected:
    std::unique_ptr<test::ModelAndFlows> app =
        std::make_unique<test::ModelAndFlows>(modelOptions(std::make_shared<MemorySecretStore>()));
    AppModel* model = &app->model();
    // Needs `app`, so it must stay below it; members are initialised in the order they are
    // declared.
    const std::shared_ptr<RecordingRequests> requests = countRequests(app->captureFlow());

    // Runs the switch and the event loop until it reports that it is done.
    void switchAndWait(CaptureOutputKind kind)
    {
        QEventLoop loop;
        bool finished = false;
        app->captureFlow().switchCaptureOutputDuringActiveFlow(kind, [&] {
            finished = true;
            loop.quit();
        });
        // The switch may report back before it returns. Quitting a loop that is not running yet
        // has no effect, so entering it then would wait out the whole five seconds. The timer
        // keeps a switch that never reports from hanging the test.
        if (!finished) {
            QTimer::singleShot(5000, &loop, &QEventLoop::quit);
            loop.exec();
        }
        ASSERT_TRUE(finished);
    }
};

TEST_F(CaptureControlTest, SwitchingToTheSameKindChangesNothing)
{
    app->captureFlow().setRecordingFlag(&RecordingState::isCapturing, true);
    int writes = 0;
    // Connected after the flag is set, so only writes made by the switch are counted. Video is the
    // kind already in use here, so there should be none.
    QObject::connect(&model->settingsStore(), &SettingsStore::valueChanged, [&] { ++writes; });
    switchAndWait(CaptureOutputKind::video);
    EXPECT_EQ(writes, 0);
    // This number goes up with each cancelled preflight, so zero means the running selection was
    // left alone.
    EXPECT_EQ(app->captureFlow().pendingPreflightCancellationGeneration(), 0u);
    EXPECT_EQ(model->services().get<ScreenCaptureHooks>().cancelledSelections, 0);
}

TEST_F(CaptureControlTest, SwitchingOutsideAFlowOnlyStoresTheKind)
{
    switchAndWait(CaptureOutputKind::image);
    // No flag is set, so there is no flow to cancel or restart; the kind is stored as text and
    // nothing is requested.
    EXPECT_EQ(model->settingsStore().value("frambolt.pref.captureOutputKind").toString(), "Image");
    EXPECT_EQ(requests->recordings + requests->screenshots, 0);
}

TEST_F(CaptureControlTest, SwitchDuringASelectionRestartsOnceTheOldFlowClears)
{
    app->captureFlow().setRecordingFlag(&RecordingState::isCapturing, true);
    // The cancelled picker clears its flag a little later, as the real flow does.
    QTimer::singleShot(100, app.get(), [this] {
        app->captureFlow().setRecordingFlag(&RecordingState::isCapturing, false);
    });
    switchAndWait(CaptureOutputKind::image);
    // One switch gives one cancelled preflight, one dismissed HUD and one cancelled selection,
    // then a single screenshot request because the new kind is image.
    EXPECT_EQ(app->captureFlow().pendingPreflightCancellationGeneration(), 1u);
    EXPECT_EQ(model->services().get<RecordingSelectionHUD>().dismissals, 1);
    EXPECT_EQ(model->services().get<ScreenCaptureHooks>().cancelledSelections, 1);
    EXPECT_EQ(requests->screenshots, 1);
}

TEST_F(CaptureControlTest, AFlowThatNeverClearsIsNotRestartedButKeepsTheNewKind)
{
    // Nothing clears this flag, so the switch has to give up by itself and still report within the
    // helper's five seconds.
    app->captureFlow().setRecordingFlag(&RecordingState::isPreparingRecordingStart, true);
    // Stores image first, so that switching to video is a real change and not the case that does
    // nothing.
    model->preferences().setCapturePreference(&CapturePreferences::captureOutputKind,
                                              CaptureOutputKind::image);
    switchAndWait(CaptureOutputKind::video);
    EXPECT_EQ(requests->recordings, 0);
    EXPECT_EQ(model->preferences().capturePreferences().captureOutputKind,
              CaptureOutputKind::video);
}

TEST_F(CaptureControlTest, EscapeHotKeyIsArmedOnlyWhileSomethingCanBeCancelled)
{
    EscapeHotKey& hotKey = model->services().get<EscapeHotKey>();
    EXPECT_FALSE(hotKey.isArmed());
    app->captureFlow().setRecordingFlag(&RecordingState::isCapturing, true);
    ASSERT_TRUE(hotKey.isArmed());
    // The same key does two things: while capturing it cancels the preflight and the selection,
    // while recording it asks for a stop.
    hotKey.press();
    EXPECT_EQ(app->captureFlow().pendingPreflightCancellationGeneration(), 1u);
    EXPECT_EQ(model->services().get<ScreenCaptureHooks>().cancelledSelections, 1);

    // Capturing is cleared before recording is set, so the next press can only take the stop path.
    app->captureFlow().setRecordingFlag(&RecordingState::isCapturing, false);
    app->captureFlow().setRecordingFlag(&RecordingState::isRecording, true);
    hotKey.press();
    EXPECT_EQ(requests->stops, 1);
    app->captureFlow().setRecordingFlag(&RecordingState::isRecording, false);
    EXPECT_FALSE(hotKey.isArmed());
}

TEST_F(CaptureControlTest, LocalEscapeIsSwallowedOnlyWhileSomethingCanBeCancelled)
{
    // A plain object with no link to the flow: the key reaches the flow only if it watches events
    // for the whole application.
    QObject receiver;
    QKeyEvent idle(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&receiver, &idle);
    EXPECT_EQ(requests->stops, 0);

    app->captureFlow().setRecordingFlag(&RecordingState::isRecording, true);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&receiver, &press);
    EXPECT_EQ(requests->stops, 1);
}

TEST_F(CaptureControlTest, ExternalStopFinishesOnlyARunningRecording)
{
    // Without a running recording the stop must leave no trace, so the log length is compared
    // before and after.
    const auto lines = model->appLog().logs().size();
    app->captureFlow().handleExternalScreenRecordingStop();
    EXPECT_EQ(model->appLog().logs().size(), lines);
    app->captureFlow().setRecordingFlag(&RecordingState::isRecording, true);
    model->services().get<ScreenCaptureHooks>().onRecordingStoppedExternally();
    // Lets work queued by the hook run before the log and the counter are read.
    QCoreApplication::processEvents();
    // The newest line is at the front of the log.
    EXPECT_TRUE(model->appLog().logs().front().endsWith(
        "] System stop requested for active screen recording"));
    EXPECT_EQ(requests->stops, 1);
}

// A full disk says which folder's disk filled, and stops the recording as a stop from outside
// does; its take is what the recorder kept. It is said once the stop has ended.
TEST_F(CaptureControlTest, AFullDiskIsToldAndStopsTheRecording)
{
    app->captureFlow().setRecordingFlag(&RecordingState::isRecording, true);
    model->services().get<ScreenCaptureHooks>().onRecordingDiskFull(QStringLiteral("/media/small"));
    const QString title =
        QStringLiteral("Recording stopped: the disk holding /media/small is full");
    // The alert comes only after the stop has ended, so the test waits for its exact title, and
    // the stopping flag must be down by then.
    ASSERT_TRUE(test::waitFor([&] {
        return model->activeAlert() && model->activeAlert()->title == title;
    })) << (model->activeAlert() ? model->activeAlert()->title.toStdString() : "no alert");
    EXPECT_FALSE(app->captureFlow().recordingState().isStoppingRecording);
    EXPECT_TRUE(model->activeAlert()->message.contains("free"))
        << model->activeAlert()->message.toStdString();
    EXPECT_TRUE(model->appLog().logs().filter("the disk holding /media/small is full").size() == 1);
    EXPECT_EQ(requests->stops, 1);
}

TEST_F(CaptureControlTest, PermissionRefreshesLogTheirSnapshot)
{
    test::TempHome home;
    // A second set of flows beside the fixture's, because the permission states are given at
    // construction. Their order is screen, accessibility, camera, microphone, as the log line
    // below shows.
    test::ModelAndFlows flows(
        modelOptions(std::make_shared<MemorySecretStore>(),
                     {PermissionState::authorized, PermissionState::authorized,
                      PermissionState::denied, PermissionState::notDetermined}));
    AppModel& partial = flows.model();
    flows.permissionsFlow().refreshPermissionSnapshotRecoveringKnownGrants();
    EXPECT_TRUE(partial.appLog().logs().front().endsWith(
        "] Permission snapshot refreshed: screen=authorized, accessibility=authorized, "
        "camera=denied, mic=notDetermined"));
    flows.permissionsFlow().resolveStartupPermissionsIfNeeded();
    // The repeated call must do nothing, so the log holds one resolved line, not two.
    flows.permissionsFlow().resolveStartupPermissionsIfNeeded();
    EXPECT_EQ(partial.appLog().logs().filter("Startup permissions resolved").size(), 1);

    flows.permissionsFlow().resetPrivacyPermissions();
    ASSERT_TRUE(partial.activeAlert());
    EXPECT_EQ(partial.activeAlert()->kind, FramboltAlert::Kind::info);
    flows.permissionsFlow().requestPermission(PermissionSettingsDestination::camera);
    // The request replaces the alert left by the reset, so the title is now that of the camera.
    EXPECT_EQ(partial.activeAlert()->title, "Camera");
}

TEST_F(CaptureControlTest, InitialAuthWaitersResumeInOrderOnce)
{
    std::vector<int> resumed;
    model->accountSession().waitForInitialAuthStateResolution([&] { resumed.push_back(1); });
    model->accountSession().waitForInitialAuthStateResolution([&] { resumed.push_back(2); });
    EXPECT_TRUE(resumed.empty());
    // Signed out counts as resolved too. The first state runs waiters 1 and 2 in the order they
    // were added, and the second finds nobody left to run. Waiter 3 arrives after that and runs at
    // once, which gives 1, 2, 3.
    model->accountSession().applyAuthState(
        {FramboltAuthStatus::signedOut(), std::nullopt, std::nullopt});
    model->accountSession().applyAuthState(
        {FramboltAuthStatus::signedOut(), std::nullopt, std::nullopt});
    model->accountSession().waitForInitialAuthStateResolution([&] { resumed.push_back(3); });
    EXPECT_EQ(resumed, (std::vector<int>{1, 2, 3}));
}

} // namespace
} // namespace frambolt
