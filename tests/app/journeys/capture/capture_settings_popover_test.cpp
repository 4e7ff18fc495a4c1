// The capture settings popover over the real flows: the permission guide it opens through the
// gate, and the gear of the main window that opens it.

#include "app/windows/capture/capture_settings_popover.h"

#include "app/flows/app_flows.h"
#include "app/model/app_model.h"
#include "app/windows/main_window/main_window.h"
#include "app/windows/shell/application_shell.h"
#include "app/support/app_model_test_support.h"
#include "app/support/capture_settings_popover_controls.h"
#include "app/support/model_and_flows.h"

#include "support/temp_home.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

// Drives the capture settings popover in two ways: built directly on the flows of a test model,
// and reached through a main window made from the same model. The first test clicks the setup
// guide button and looks for its trace in the settings store. The second clicks the gear on the
// logs panel and then toggles the popover shut. The fixture's popover and the window's popover are
// separate objects, so each is given its own commands before it is shown.
class CaptureSettingsPopoverJourneyTest : public test::TempHomeTest {
protected:
    // Declared before the model reference and the popover because members are built in this order
    // and both take references out of it. The list mixes granted, denied and undetermined
    // permissions.
    test::ModelAndFlows app{
        test::modelOptions(std::make_shared<MemorySecretStore>(),
                           {PermissionState::authorized, PermissionState::denied,
                            PermissionState::notDetermined, PermissionState::authorized})};
    AppModel& model = app.model();
    CaptureSettingsPopover popover{model.preferences(), app.captureFlow(), app.permissionsFlow(),
                                   app.accountGate()};
    int cameraToggles = 0;

    void SetUp() override
    {
        popover.setCommands(test::countingCaptureSettingsCommands(cameraToggles));
    }

    // The popover's control of that type and name; callers use the pointer without checking it.
    template <typename W>
    W* find(const QString& name)
    {
        return test::popoverControl<W>(popover, name);
    }
    QStringList options(const QString& name) { return test::popoverChoices(popover, name); }
    bool shown(const QString& name) { return test::popoverControlShown(popover, name); }
};

TEST_F(CaptureSettingsPopoverJourneyTest, SetupGuideClosesThePopover)
{
    popover.popUp(nullptr);
    ASSERT_TRUE(popover.isVisible());
    // The click has two effects to check: the popover hides, and the request to show the guide is
    // stored as a flag in the settings.
    find<QPushButton>("Open Setup Guide")->click();
    EXPECT_FALSE(popover.isVisible());
    EXPECT_TRUE(model.settingsStore().value("frambolt.permissions.setup.forceShow").toBool());
}

// The gear of the logs panel opens the popover and closes it again; a picture of both goes to
// FRAMBOLT_SCREENSHOT_DIR when set.
TEST_F(CaptureSettingsPopoverJourneyTest, GearButtonTogglesThePopover)
{
    // This window brings its own popover, so the commands given in SetUp do not reach the one
    // tested here.
    MainWindow window(mainWindowParts(app.model(), app), nullptr, nullptr);
    app.accountGate().showLogsWindow();
    model.appLog().appendLog("Capture selection requested: window");
    window.show();
    auto* gear = window.findChild<QToolButton*>("frambolt.main.captureSettingsButton");
    ASSERT_TRUE(gear);
    CaptureSettingsPopover* settings = window.captureSettingsPopover();
    CaptureSettingsCommands commands;
    // One fixed entry stands in for the desktop's windows, so the list does not depend on what is
    // open on the machine.
    commands.refreshWindows = [] { return std::vector<CaptureWindow>{{7, "Terminal", "bash"}}; };
    settings->setCommands(std::move(commands));
    // Set before the click, so the popover opens with window capture already chosen.
    model.preferences().setCapturePreference(&CapturePreferences::captureMode, CaptureMode::window);
    gear->click();
    EXPECT_TRUE(settings->isVisible());
    // Lets pending layout and paint events run before the pictures are taken.
    QCoreApplication::processEvents();
    if (const QString dir = qEnvironmentVariable("FRAMBOLT_SCREENSHOT_DIR"); !dir.isEmpty()) {
        settings->grab().save(QDir(dir).filePath("capture-settings-popover.png"));
        window.grab().save(QDir(dir).filePath("main-window-logs.png"));
    }
    // Closes through the window's own toggle instead of a second click; the popover is visible at
    // this point, so the toggle has to hide it.
    window.toggleCaptureSettings();
    EXPECT_FALSE(settings->isVisible());
}

} // namespace
} // namespace frambolt
