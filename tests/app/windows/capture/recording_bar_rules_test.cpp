// The recording bar's placement, meters, close button and texts, from tables.
#include "app/windows/capture/recording_bar_rules.h"
#include "app/services/global_hot_key_registration.h"

#include <gtest/gtest.h>

namespace frambolt {
namespace {

using namespace recording_bar;

// Compares the recording bar's rules with fixed expected values, without opening a window. The
// placement tests share the 1440 x 900 layer built here; offsets in them are distances from an
// element's default centre, first clamped to the screen, then restored from preferences and
// refitted to a smaller screen. The meter tests tie the opacity of each dot at a level to the
// decision whether a new level looks different. The remaining tests map recording state, shortcut
// settings, devices and release data to the texts and button states shown.
BarLayer layer1440()
{
    return BarLayer{{1440, 900}, {barWidth(1440), kBarHeight}};
}

TEST(RecordingBarRulesTest, BarWidthFollowsTheScreen)
{
    // These values fit the screen width less 40, with a ceiling of 720: 700 gives 660, 760 just
    // reaches 720, and 1440 stays there.
    EXPECT_EQ(barWidth(700), 660);
    EXPECT_EQ(barWidth(1440), 720);
    EXPECT_EQ(barWidth(760), 720);
}

TEST(RecordingBarRulesTest, DefaultCentresLeaveTheBubbleJustAboveTheBar)
{
    const BarLayer layer = layer1440();
    // The bar is 64 high, so its top edge is at 858 - 32 = 826. The bubble is 240 square and ends
    // at 702 + 120 = 822, which leaves a gap of 4.
    EXPECT_EQ(layer.barCentre(), QPointF(720, 858));
    EXPECT_EQ(layer.cameraCentre(), QPointF(1302, 702));
}

// The last check puts an element 720 wide, centred at 100, in a layer 200 wide. The near bound
// would be 360 - 100 = 260 and the far one 200 - 360 - 100 = -260; they cross, and -260 is the
// answer.
TEST(RecordingBarRulesTest, OffsetsAreClampedSoBothElementsStayOnTheScreen)
{
    const BarLayer layer = layer1440();
    struct Case {
        QPointF offset;
        QPointF bar;
        QPointF camera;
    };
    // The limits are where an element's edge meets the layer's edge. For the bar, 720 + 360 + 360
    // = 1440 and 858 + 10 + 32 = 900; for the bubble, 1302 + 18 + 120 = 1440 and 702 + 78 + 120 =
    // 900.
    const Case cases[] = {
        {{0, 0}, {0, 0}, {0, 0}},
        {{-5000, -5000}, {-360, -826}, {-1182, -582}},
        {{5000, 5000}, {360, 10}, {18, 78}},
        {{2000, 0}, {360, 0}, {18, 0}},
    };
    for (const Case& c : cases) {
        // One offset is given to both elements, so each row shows that they are clamped
        // separately.
        const OverlayOffsets clamped = layer.clamped({c.offset, c.offset});
        EXPECT_EQ(clamped.bar, c.bar) << c.offset.x() << "," << c.offset.y() << " gave "
                                      << clamped.bar.x() << "," << clamped.bar.y();
        EXPECT_EQ(clamped.camera, c.camera) << c.offset.x() << "," << c.offset.y() << " gave "
                                            << clamped.camera.x() << "," << clamped.camera.y();
    }
    // A layer smaller than the element: the far bound wins.
    EXPECT_EQ(clampedOffset({0, 0}, {720, 64}, {100, 50}, {200, 100}), QPointF(-260, 0));
}

TEST(RecordingBarRulesTest, RestoringClampsWithoutWritingAndAResizeWritesOnlyWhatMoved)
{
    CapturePreferences stored;
    stored.overlayBarOffsetX = 900;
    stored.overlayBarOffsetY = -2;
    stored.overlayCameraOffsetX = -100;
    stored.overlayCameraOffsetY = 50;
    const OverlayOffsets restored = restoredOffsets(stored, layer1440());
    // Only the bar's x of 900 is beyond its limit of 360; the other three values are in range and
    // come back unchanged.
    EXPECT_EQ(restored.bar, QPointF(360, -2));
    EXPECT_EQ(restored.camera, QPointF(-100, 50));

    // The same offsets on a 1024 × 768 screen: the bar is pulled in, the bubble stays.
    const BarLayer small{{1024, 768}, {barWidth(1024), kBarHeight}};
    // The bar's default centre is now x = 512, so it can move right by 1024 - 512 - 360 = 152 at
    // most.
    const ResizedOffsets resized = offsetsAfterResize(restored, small);
    EXPECT_TRUE(resized.barMoved);
    EXPECT_EQ(resized.offsets.bar, QPointF(152, -2));
    EXPECT_FALSE(resized.cameraMoved);
    EXPECT_EQ(resized.offsets.camera, restored.camera);
    // Clamping offsets that already fit must report no move, or every further resize would count
    // as a change.
    EXPECT_FALSE(offsetsAfterResize(resized.offsets, small).barMoved);
}

TEST(RecordingBarRulesTest, MeterDotsFollowTheLevel)
{
    // 10 is the lowest number of dots, even for no width at all.
    EXPECT_EQ(meterDotCount(60), 12);
    EXPECT_EQ(meterDotCount(30), 10);
    EXPECT_EQ(meterDotCount(0), 10);
    // Dot n starts to light at n/12 and is full at (n + 1)/12. Level 0.55 is 6.6 twelfths, so five
    // dots are full, the sixth is 0.6 of the way from 0.42 to 0.9, which is 0.708, and the rest
    // stay at the unlit 0.18.
    const double expected[12] = {0.9,  0.9,  0.9,  0.9,  0.9,  0.708,
                                 0.18, 0.18, 0.18, 0.18, 0.18, 0.18};
    for (int i = 0; i < 12; ++i)
        EXPECT_NEAR(meterDotOpacity(0.55, i, 12, MeterStyle::monochrome), expected[i], 1e-9)
            << "dot " << i + 1;
    for (int i = 0; i < 12; ++i) {
        // This style has a lit and an unlit value, and its unlit dots are fainter than those of
        // the monochrome style.
        EXPECT_EQ(meterDotOpacity(1.0, i, 12, MeterStyle::cameraStatus), 0.9);
        EXPECT_EQ(meterDotOpacity(0.0, i, 12, MeterStyle::cameraStatus), 0.16);
    }
    // Out-of-range levels are clamped; a full meter's last dot has only begun to fade in.
    EXPECT_EQ(meterDotOpacity(7.0, 10, 12, MeterStyle::monochrome), 0.9);
    // Index 11 is the twelfth dot, which starts at 12/12. A level clamped to 1.0 only just reaches
    // that, hence 0.42.
    EXPECT_EQ(meterDotOpacity(7.0, 11, 12, MeterStyle::monochrome), 0.42);
    EXPECT_EQ(meterDotOpacity(-1.0, 0, 12, MeterStyle::monochrome), 0.18);
}

TEST(RecordingBarRulesTest, AMeterLooksDifferentOnlyWhenADotVisiblyChanges)
{
    // A fading dot gains 0.48 x 12 = 5.76 opacity per unit of level, so a step of 0.006 gives
    // about 0.035 and one of 0.008 about 0.046; the threshold lies between them. The camera style
    // does not fade, so 0.52 to 0.57 changes nothing, while 0.49 to 0.51 crosses the start of dot
    // 6.
    struct Case {
        double shown;
        double level;
        MeterStyle style;
        bool differs;
    };
    // 12 dots: dot 6 fades from 0.42 at 0.5 to 0.9 at 0.5833 (0.48 over 1/12 of the level).
    const Case cases[] = {
        {0.55, 0.55, MeterStyle::monochrome, false},
        {0.55, 0.5506, MeterStyle::monochrome, false}, // the fading dot moves by 0.003
        {0.55, 0.556, MeterStyle::monochrome, false},  // by 0.035
        {0.55, 0.558, MeterStyle::monochrome, true},   // by 0.046
        {0.558, 0.55, MeterStyle::monochrome, true},
        {0.4999, 0.5001, MeterStyle::monochrome, true}, // dot 6 lights
        {0.1, 0.12, MeterStyle::monochrome, true},
        {0.0, 0.05, MeterStyle::monochrome, false}, // still below the first dot
        {0.52, 0.57, MeterStyle::cameraStatus, false},
        {0.49, 0.51, MeterStyle::cameraStatus, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(meterLooksDifferent(c.shown, c.level, 12, c.style), c.differs)
            << c.shown << " -> " << c.level;
}

TEST(RecordingBarRulesTest, CloseButtonStatesFollowTheFlagsFirstMatchWinning)
{
    struct Case {
        RecordingState state;
        CloseButtonState expected;
        const char* toolTip;
    };
    RecordingState idle;
    RecordingState capturing;
    capturing.isCapturing = true;
    RecordingState preparing;
    preparing.isPreparingRecordingStart = true;
    // Each state is copied from the one before, so flags pile up: stopping also has the recording
    // and preparing flags set. The expected values therefore fix the order of the tests: stopping
    // before recording, recording before preparing.
    RecordingState recording = preparing;
    recording.isRecording = true;
    RecordingState stopping = recording;
    stopping.isStoppingRecording = true;
    const Case cases[] = {
        {idle, CloseButtonState::hide, "Hide overlay"},
        {capturing, CloseButtonState::cancel, "Cancel capture"},
        {preparing, CloseButtonState::cancel, "Cancel capture"},
        {recording, CloseButtonState::stop, "Stop recording"},
        {stopping, CloseButtonState::finalizing, "Finalizing recording"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(closeButtonState(c.state), c.expected) << c.toolTip;
        EXPECT_EQ(closeButtonToolTip(c.expected), QString::fromUtf8(c.toolTip));
        EXPECT_EQ(closeButtonIsActive(c.state), c.expected != CloseButtonState::hide);
    }
}

TEST(RecordingBarRulesTest, ShortcutHintsNameThisDesktopsKeys)
{
    ShortcutSettings settings;
    EXPECT_EQ(shortcutTitle(settings, CaptureMode::display), "Ctrl+Shift+`");
    EXPECT_EQ(shortcutTitle(settings, CaptureMode::window), "Ctrl+Shift+1");
    EXPECT_EQ(shortcutTitle(settings, CaptureMode::region), "Ctrl+Shift+2");
    // Spaces around the key are dropped, and the modifier value -1 yields the default Ctrl+Shift.
    settings.displayKey = QStringLiteral(" A ");
    settings.displayModifiersRaw = -1;
    EXPECT_EQ(shortcutTitle(settings, CaptureMode::display), "Ctrl+Shift+A");
    // A key that is not accepted falls back to the default key, not to the "A" set before.
    settings.displayKey = QStringLiteral("%");
    EXPECT_EQ(shortcutTitle(settings, CaptureMode::display), "Ctrl+Shift+`");
    settings.captureModifiersRaw = 8; // Option alone
    EXPECT_EQ(shortcutTitle(settings, CaptureMode::window), "Alt+1");
}

TEST(RecordingBarRulesTest, ControlTexts)
{
    EXPECT_EQ(modeButtonTitle(CaptureMode::region), "Area");
    EXPECT_EQ(modeButtonToolTip(CaptureMode::region), "Select area");
    EXPECT_EQ(modeHoverID(CaptureMode::region), "mode_Region");
    EXPECT_EQ(sourceToggleTitle(RecordingDevice::camera, true, {}), "Camera");
    // Switched off wins over everything else: neither a device name nor the missing mark shows
    // through.
    EXPECT_EQ(sourceToggleTitle(RecordingDevice::camera, false, "Studio Cam"), "No Cam");
    EXPECT_EQ(sourceToggleTitle(RecordingDevice::microphone, true, "USB Mic"), "USB Mic");
    EXPECT_EQ(sourceToggleTitle(RecordingDevice::microphone, false, {}), "No Mic");
    EXPECT_EQ(sourceToggleTitle(RecordingDevice::systemAudio, true, {}), "System audio");
    EXPECT_EQ(sourceToggleTitle(RecordingDevice::systemAudio, false, {}), "No Audio");
    // A chosen device that is not attached is marked, not shown as if it were there.
    EXPECT_EQ(sourceToggleTitle(RecordingDevice::microphone, true, "TestMic", true),
              "Missing: TestMic");
    // Without a name, the device's general title takes its place after "Missing:".
    EXPECT_EQ(sourceToggleTitle(RecordingDevice::camera, true, {}, true), "Missing: Camera");
    EXPECT_EQ(sourceToggleTitle(RecordingDevice::microphone, false, "TestMic", true), "No Mic");
    EXPECT_EQ(sourceToggleToolTip(RecordingDevice::microphone, true, true),
              "The chosen microphone is not connected. Turn the microphone off");
    EXPECT_EQ(cameraBubbleTitle({}), "Camera");
    // The toggles, which show only a device name or "No Mic", say what a click does.
    EXPECT_EQ(sourceToggleToolTip(RecordingDevice::camera, true), "Turn the camera off");
    EXPECT_EQ(sourceToggleToolTip(RecordingDevice::microphone, false),
              "Choose a microphone and turn it on");
    EXPECT_EQ(sourceToggleToolTip(RecordingDevice::systemAudio, false),
              "Choose the system audio and turn it on");

    FramboltAppRelease release{"r5", "2.0", 5, {}};
    EXPECT_EQ(releaseVersionPill(release), "v2.0 (5)");
    EXPECT_EQ(releaseSubtitle(release), "Includes improvements and fixes.");
    // A changelog of nothing but spaces and line breaks counts as empty, so the standard sentence
    // is used.
    release.changelog = QStringLiteral("  \n \n");
    EXPECT_EQ(releaseSubtitle(release), "Includes improvements and fixes.");
    // Empty lines, the three kinds of bullet and the carriage return are all removed, and the
    // first line left becomes the subtitle.
    release.changelog = QStringLiteral("\n- Faster export \r\n* Fewer crashes\n\u2022 Dark mode");
    EXPECT_EQ(release.changelogLines(),
              (QStringList{"Faster export", "Fewer crashes", "Dark mode"}));
    EXPECT_EQ(releaseSubtitle(release), "Faster export");
}

} // namespace
} // namespace frambolt
