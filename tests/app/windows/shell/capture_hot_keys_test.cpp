// The global capture shortcuts against a real X server (Xvfb): presses come from xdotool,
// and a second dispatcher plays another application that wants the same keys.

#include "app/windows/shell/capture_hot_keys.h"

#include "app/model/app_model.h"
#include "app/support/app_model_test_support.h"
#include "app/support/window_flow_doubles.h"

#include "platform/global_hot_key_service.h"
#include "platform/hot_key_dispatcher.h"
#include "platform/virtual_key_codes.h"

#include "support/temp_home.h"
#include "support/event_loop_waits.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace frambolt {
namespace {

class CaptureHotKeysTest : public test::TempHomeTest {
protected:
    void SetUp() override
    {
        if (!dispatcher.isAvailable())
            GTEST_SKIP() << "needs an X display";
        ownedModel =
            std::make_unique<AppModel>(test::modelOptions(std::make_shared<MemorySecretStore>()));
        model = ownedModel.get();
    }

    HotKeyDispatcher dispatcher;
    std::unique_ptr<AppModel> ownedModel;
    AppModel* model = nullptr;
    // The recording flags the area shortcut waits for.
    test::RecordingFlags capture;
    std::vector<CaptureMode> selections;
};

TEST_F(CaptureHotKeysTest, ShortcutsRunTheSelectionCommandsAndFollowTheStoredKeys)
{
    CaptureHotKeys hotKeys(
        model->settingsStore(), capture, [this](CaptureMode mode) { selections.push_back(mode); },
        &dispatcher);
    EXPECT_EQ(hotKeys.registrationCount(), 1);
    EXPECT_EQ(hotKeys.service().registeredHotKeys().size(), 3u);

    test::pressKeys(QStringLiteral("ctrl+shift+1"));
    ASSERT_TRUE(test::waitFor([&] { return selections.size() == 1; }));
    EXPECT_EQ(selections.back(), CaptureMode::window);
    test::pressKeys(QStringLiteral("ctrl+shift+grave"));
    ASSERT_TRUE(test::waitFor([&] { return selections.size() == 2; }));
    EXPECT_EQ(selections.back(), CaptureMode::display);

    // The area shortcut does nothing while a recording runs.
    capture.setRecordingFlag(&RecordingState::isRecording, true);
    test::pressKeys(QStringLiteral("ctrl+shift+2"));
    test::settle();
    EXPECT_EQ(selections.size(), 2u);
    capture.setRecordingFlag(&RecordingState::isRecording, false);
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

} // namespace
} // namespace frambolt
