#include "app/windows/capture/capture_settings_popover.h"

#include "app/model/app_model.h"
#include "app/support/app_model_test_support.h"
#include "app/support/capture_settings_popover_controls.h"
#include "app/support/window_flow_doubles.h"

#include "support/temp_home.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace frambolt {
namespace {

class CaptureSettingsPopoverTest : public test::TempHomeTest {
protected:
    AppModel model{test::modelOptions(std::make_shared<MemorySecretStore>())};
    // The recording flags, the permissions and the permission guide, stood in for.
    test::RecordingFlags capture;
    // The third value is the only notDetermined one, and it is what the Camera label has to show;
    // reordering the list changes the texts expected in the permissions test.
    test::FixedPermissionStatus permissions{{PermissionState::authorized, PermissionState::denied,
                                             PermissionState::notDetermined,
                                             PermissionState::authorized}};
    test::PermissionGuideRequests guide;
    CaptureSettingsPopover popover{model.preferences(), capture, permissions, guide};
    int cameraToggles = 0;

    void SetUp() override
    {
        // The command only counts the request, so a test can tell that the popover asked for the
        // camera from the camera really being switched on.
        popover.setCommands(test::countingCaptureSettingsCommands(cameraToggles));
    }

    template <typename W>
    W* find(const QString& name)
    {
        return test::popoverControl<W>(popover, name);
    }
    QStringList options(const QString& name) { return test::popoverChoices(popover, name); }
    bool shown(const QString& name) { return test::popoverControlShown(popover, name); }
};

TEST_F(CaptureSettingsPopoverTest, CompactQualityShowsAsBalancedAndChoosingStoresIt)
{
    model.preferences().setCapturePreference(&CapturePreferences::captureQuality,
                                             CaptureQuality::compact);
    EXPECT_EQ(options("Capture Quality"), (QStringList{"Best", "High", "Balanced"}));
    EXPECT_EQ(find<QComboBox>("Capture Quality")->currentText(), "Balanced");
    // Compact already shows as index 2, and a combo box signals only when its index changes. Going
    // to 0 first makes the choice of 2 a real change; without it nothing would be stored and the
    // preference would stay compact.
    find<QComboBox>("Capture Quality")->setCurrentIndex(0);
    find<QComboBox>("Capture Quality")->setCurrentIndex(2);
    EXPECT_EQ(model.preferences().capturePreferences().captureQuality, CaptureQuality::balanced);
    EXPECT_EQ(model.settingsStore().value("frambolt.pref.captureQuality").toString(), "Balanced");

    EXPECT_EQ(options("Cursor Style"), (QStringList{"Default", "Light", "Contrast", "Custom"}));
    model.preferences().setCapturePreference(&CapturePreferences::recordingCursorStyle,
                                             RecordingCursorStyle::dark);
    EXPECT_EQ(find<QComboBox>("Cursor Style")->currentIndex(), -1); // matches no option
}

TEST_F(CaptureSettingsPopoverTest, WindowRowsFollowTheModeAndThePickerStoresTheChoice)
{
    popover.popUp(nullptr);
    model.preferences().setCapturePreference(&CapturePreferences::captureMode,
                                             CaptureMode::display);
    EXPECT_FALSE(shown("Window"));
    EXPECT_FALSE(shown("Pick Window On Screen"));
    EXPECT_EQ(find<QPushButton>("Capture Full Display")->text(), "Capture Full Display");

    find<QComboBox>("Mode")->setCurrentIndex(1);
    EXPECT_EQ(model.preferences().capturePreferences().captureMode, CaptureMode::window);
    EXPECT_TRUE(shown("Window"));
    EXPECT_TRUE(shown("Refresh Window List"));
    EXPECT_EQ(options("Window"), (QStringList{"Select Window", "Terminal - bash", "Editor"}));
    EXPECT_EQ(find<QComboBox>("Window")->currentText(), "Select Window");

    // Index 2 is "Editor", whose window ID is 202. Index 0 is the "Select Window" entry, so
    // choosing it clears the stored ID to nullopt.
    find<QComboBox>("Window")->setCurrentIndex(2);
    EXPECT_EQ(model.preferences().capturePreferences().selectedWindowID, 202u);
    find<QComboBox>("Window")->setCurrentIndex(0);
    EXPECT_EQ(model.preferences().capturePreferences().selectedWindowID, std::nullopt);
}

TEST_F(CaptureSettingsPopoverTest, SliderAndSourceTogglesGoThroughTheModel)
{
    // 237 is nearest to 235 in steps of five. The slider itself has to move to 235 too, so it
    // never shows a size that differs from the stored one.
    find<QSlider>("Cursor Size")->setValue(237);
    EXPECT_EQ(model.preferences().capturePreferences().recordingCursorSize.percent, 235);
    EXPECT_EQ(find<QSlider>("Cursor Size")->value(), 235);

    QCheckBox* camera = find<QCheckBox>("Include Camera");
    camera->click();
    EXPECT_EQ(cameraToggles, 1);
    EXPECT_FALSE(camera->isChecked()); // the flow declined, the toggle shows the model
}

TEST_F(CaptureSettingsPopoverTest, RecordingControlsAndPermissionsFollowTheModel)
{
    auto* screen = find<QLabel>("Screen");
    EXPECT_EQ(screen->text(), "Authorized");
    EXPECT_EQ(find<QLabel>("Camera")->text(), "Notdetermined");
    EXPECT_TRUE(shown("Start Recording"));
    EXPECT_FALSE(shown("Finalizing Recording..."));

    capture.setRecordingFlag(&RecordingState::isRecording, true);
    capture.setRecordingFlag(&RecordingState::isRecordingPaused, true);
    EXPECT_FALSE(shown("Start Recording"));
    EXPECT_TRUE(shown("Stop Recording"));
    // The control keeps the name "Pause Recording" while its text turns to "Resume Recording", so
    // the lookup works in both states.
    EXPECT_EQ(find<QPushButton>("Pause Recording")->text(), "Resume Recording");
    capture.setRecordingFlag(&RecordingState::isChangingRecordingPauseState, true);
    EXPECT_FALSE(find<QPushButton>("Pause Recording")->isEnabled());

    // Recording is cleared before stopping is set because an active recording takes precedence
    // over finalizing. The paused and changing flags are still true here, and they must not bring
    // the pause and stop buttons back.
    capture.setRecordingFlag(&RecordingState::isRecording, false);
    capture.setRecordingFlag(&RecordingState::isStoppingRecording, true);
    EXPECT_TRUE(shown("Finalizing Recording..."));
    EXPECT_FALSE(find<QPushButton>("Finalizing Recording...")->isEnabled());
    EXPECT_FALSE(shown("Stop Recording"));
    EXPECT_FALSE(shown("Start Recording"));
}

} // namespace
} // namespace frambolt
