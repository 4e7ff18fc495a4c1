// The bar's live level meters on a private sound server: a sine-wave microphone and a tone
// played into the null sink, whose monitor is the system audio. The server's source outputs
// (pactl) tell which record streams are open.
#include "app/windows/capture/audio_level_monitor.h"
#include "app/windows/capture/camera_bubble_widget.h"
#include "app/windows/capture/recording_bar_controls.h"
#include "app/windows/capture/recording_bar_panel.h"
#include "app/windows/capture/recording_bar_widget.h"
#include "app/support/app_model_test_support.h"
#include "app/support/window_flow_doubles.h"
#include "capture/camera/camera_source.h"
#include "capture/camera/generated_camera_backend.h"
#include "app/support/capture_ui_test_support.h"
#include "support/event_loop_waits.h"
#include "support/private_sound_server.h"
#include "support/temp_home.h"
#include "support/tone_player.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

class LevelMeterTest : public test::TempHomeTest {
protected:
    void SetUp() override
    {
        if (!sound.isRunning())
            GTEST_SKIP() << "pulseaudio with a sine source could not be started";
    }
    // Waits until the monitor's opens and closes are done and the server has them.
    void settleDevices(AudioLevelMonitor& monitor, int expectedOutputs)
    {
        ASSERT_TRUE(test::waitFor([&] { return monitor.pendingDeviceWork() == 0; }));
        EXPECT_TRUE(test::waitFor([&] { return sound.recordStreamCount() == expectedOutputs; }))
            << sound.recordStreamCount() << " source outputs, expected " << expectedOutputs;
    }

    test::PrivateSoundServer sound{
        test::PrivateSoundServer::nullSinkOnly()
            << QStringLiteral("module-sine-source source_name=bar_mic rate=48000 frequency=700"),
        QStringLiteral("bar_mic")};
    QTemporaryDir folder;
};

TEST_F(LevelMeterTest, BothMetersFollowTheRealSoundAndFallToZeroWhenSwitchedOff)
{
    test::TonePlayer player(folder.path(), 30.0, 440);
    ASSERT_TRUE(player.isPlaying());
    AudioLevelMonitor monitor;
    std::vector<double> published;
    QObject::connect(&monitor, &AudioLevelMonitor::microphoneLevelChanged,
                     [&](double level) { published.push_back(level); });
    monitor.startMicrophone(std::nullopt);
    monitor.updateSystemAudioMonitoring(true);
    ASSERT_TRUE(test::waitFor([&] {
        return monitor.microphoneLevel() > 0.5 && monitor.systemAudioLevel() > 0.5;
    })) << monitor.microphoneLevel()
        << " " << monitor.systemAudioLevel();
    // Smoothed: the first published value is a fifth of the first buffer's level.
    ASSERT_FALSE(published.empty());
    EXPECT_LT(published.front(), 0.23);
    // One value per 40 ms of sound, however the server cuts it: over a second of wall time no
    // more than a second of sound can have come in (a late wake only delivers less).
    QElapsedTimer wall;
    wall.start();
    const std::size_t before = published.size();
    test::spinEventLoop(1000);
    const double seconds = double(wall.elapsed()) / 1000;
    EXPECT_LE(double(published.size() - before), seconds * 25 + 3)
        << published.size() - before << " values in " << seconds << " s";
    settleDevices(monitor, 2);

    // Repeated starts while running change nothing.
    monitor.startMicrophone(std::nullopt);
    monitor.updateSystemAudioMonitoring(true);
    settleDevices(monitor, 2);

    monitor.stopMicrophone();
    monitor.stopSystemAudio();
    EXPECT_EQ(monitor.microphoneLevel(), 0);
    EXPECT_EQ(monitor.systemAudioLevel(), 0);
    settleDevices(monitor, 0);
    test::settle();
    // Chunks already on their way do not lift the meters again.
    EXPECT_EQ(monitor.microphoneLevel(), 0);
    EXPECT_EQ(monitor.systemAudioLevel(), 0);
}

TEST_F(LevelMeterTest, ASteadyMicrophoneIsPublishedOnlyWhileItsMeterStillMoves)
{
    using recording_bar::MeterStyle;
    constexpr int kDots = 12;
    AudioLevelMonitor monitor;
    monitor.setMeterDots(kDots, kDots);
    std::vector<double> published;
    QObject::connect(&monitor, &AudioLevelMonitor::microphoneLevelChanged,
                     [&](double level) { published.push_back(level); });
    monitor.startMicrophone(std::nullopt);
    ASSERT_TRUE(test::waitFor([&] { return monitor.microphoneLevel() > 0.5; }))
        << monitor.microphoneLevel();
    // Every 40 ms of the sine has the same level: the smoothed level closes in on it in steps
    // that soon stop showing on the meter, and from then on nothing is published.
    test::spinEventLoop(2000);
    const std::size_t settled = published.size();
    test::spinEventLoop(1500);
    EXPECT_LE(published.size() - settled, 1U);
    ASSERT_GE(published.size(), 2U);
    EXPECT_LT(published.front(), 0.23);
    for (std::size_t i = 1; i < published.size(); ++i)
        EXPECT_TRUE(recording_bar::meterLooksDifferent(published[i - 1], published[i], kDots,
                                                       MeterStyle::monochrome))
            << published[i - 1] << " then " << published[i];
    EXPECT_EQ(monitor.microphoneLevel(), published.back());
    monitor.stopMicrophone();
    EXPECT_EQ(monitor.microphoneLevel(), 0);
    settleDevices(monitor, 0);
}

TEST_F(LevelMeterTest, SystemAudioSwitchedOffWhileItsStreamOpensLeavesNoStream)
{
    AudioLevelMonitor monitor;
    // Immediately, and after giving the worker a moment to be inside the open.
    for (int delayMs : {0, 2, 10, 30}) {
        monitor.updateSystemAudioMonitoring(true);
        if (delayMs)
            test::spinEventLoop(delayMs);
        monitor.stopSystemAudio();
        EXPECT_FALSE(monitor.isSystemAudioMetering());
        settleDevices(monitor, 0);
    }
    // A start after all that still works.
    monitor.updateSystemAudioMonitoring(true);
    settleDevices(monitor, 1);
}

TEST_F(LevelMeterTest, TheBarStartsSystemAudioOnlyWhenItIsSwitchedOn)
{
    AppModelOptions options = test::modelOptions(std::make_shared<MemorySecretStore>());
    options.services.give<AuthStateSource>(
        [] { return std::make_unique<SilentAuthStateSource>(); });
    AppModel model(std::move(options));
    test::RecordingBarFlows flows;
    model.accountSession().applyAuthState(
        {FramboltAuthStatus::signedIn(), FramboltAuthenticatedUser{"uid-1", "ada@example.test", {}},
         FramboltUserProfile{}});
    model.preferences().setCapturePreference(&CapturePreferences::includeSystemAudio, true);
    RecordingBarPanel panel(
        test::recordingBarParts(model, flows), {},
        std::make_shared<CameraSource>(generatedCameraLister(), generatedCameraOpener()));
    panel.show();
    AudioLevelMonitor& levels = panel.levels();
    settleDevices(levels, 0);
    EXPECT_FALSE(levels.isSystemAudioMetering());

    test::TonePlayer player(folder.path(), 30.0, 440);
    model.preferences().setCapturePreference(&CapturePreferences::includeSystemAudio, false);
    model.preferences().setCapturePreference(&CapturePreferences::includeSystemAudio, true);
    settleDevices(levels, 1);
    model.preferences().setCapturePreference(&CapturePreferences::includeMicrophone, true);
    settleDevices(levels, 2);
    RecordingBarWidget& bar = *panel.bar();
    ASSERT_TRUE(test::waitFor([&] {
        return bar.sourceToggle(RecordingDevice::microphone).meterLevel() > 0.5 &&
               bar.sourceToggle(RecordingDevice::systemAudio).meterLevel() > 0.5;
    }));
    EXPECT_EQ(bar.sourceToggle(RecordingDevice::microphone).text(), "Microphone");
    // The picture to look at: the bubble with the generated camera above both lit meters.
    model.preferences().setCapturePreference(&CapturePreferences::includeCamera, true);
    ASSERT_TRUE(test::waitFor(
        [&] { return panel.bubble()->isVisible() && panel.bubble()->paintedFrames() > 2; }));
    test::saveScreenshot(QStringLiteral("recbar-bubble-and-meters"));

    // Hiding the bar closes both streams.
    panel.hide();
    settleDevices(levels, 0);
}

TEST_F(LevelMeterTest,
       TheMicrophoneIsMeteredOnlyWhileOnWithTheBarShownAndRedrawnOnlyWhenItsDotsChange)
{
    AppModelOptions options = test::modelOptions(std::make_shared<MemorySecretStore>());
    options.services.give<AuthStateSource>(
        [] { return std::make_unique<SilentAuthStateSource>(); });
    AppModel model(std::move(options));
    test::RecordingBarFlows flows;
    model.accountSession().applyAuthState(
        {FramboltAuthStatus::signedIn(), FramboltAuthenticatedUser{"uid-1", "ada@example.test", {}},
         FramboltUserProfile{}});
    model.preferences().setCapturePreference(&CapturePreferences::includeMicrophone, false);
    RecordingBarPanel panel(
        test::recordingBarParts(model, flows), {},
        std::make_shared<CameraSource>(generatedCameraLister(), generatedCameraOpener()));
    AudioLevelMonitor& levels = panel.levels();

    // Shown with the microphone off: nothing is metered.
    panel.show();
    settleDevices(levels, 0);
    EXPECT_FALSE(levels.isMicrophoneMetering());

    // A level that moves within one dot's shade (a microphone's noise from chunk to chunk)
    // redraws nothing; one that lights another dot redraws the toggle.
    using recording_bar::MeterStyle;
    BarControl& toggle = panel.bar()->sourceToggle(RecordingDevice::microphone);
    toggle.setMeter(0.5, MeterStyle::monochrome);
    test::spinEventLoop(1000);
    struct Counter : QObject {
        QWidget* watched = nullptr;
        int paints = 0;
        bool eventFilter(QObject* receiver, QEvent* event) override
        {
            if (receiver == watched && event->type() == QEvent::Paint)
                ++paints;
            return false;
        }
    } counter;
    counter.watched = &toggle;
    qApp->installEventFilter(&counter);
    for (int chunk = 1; chunk <= 20; ++chunk) {
        toggle.setMeter(0.5 + chunk * 1e-5, MeterStyle::monochrome);
        test::spinEventLoop(20);
    }
    // (The bar may still redraw once for its own reasons while it settles.)
    const int paintsForNoise = counter.paints;
    EXPECT_LE(paintsForNoise, 1);
    toggle.setMeter(0.95, MeterStyle::monochrome);
    EXPECT_TRUE(test::waitFor([&] { return counter.paints > paintsForNoise; }, 5000));
    qApp->removeEventFilter(&counter);

    // Hidden, switching the microphone on starts nothing either.
    panel.hide();
    model.preferences().setCapturePreference(&CapturePreferences::includeMicrophone, true);
    settleDevices(levels, 0);
    EXPECT_FALSE(levels.isMicrophoneMetering());

    // Shown with the microphone on it is metered, at the resolution of its toggle's meter,
    // until the bar hides.
    panel.show();
    settleDevices(levels, 1);
    EXPECT_TRUE(levels.isMicrophoneMetering());
    EXPECT_GE(toggle.meterDots(), 10);
    EXPECT_EQ(levels.microphoneMeterDots(), toggle.meterDots());
    panel.hide();
    settleDevices(levels, 0);
    EXPECT_FALSE(levels.isMicrophoneMetering());
}

} // namespace
} // namespace frambolt
