// The settings window on the test's X server with the real model on a temporary home: every
// control against the stored preferences, the shortcut recorder under real key presses, the
// general settings' reset and the window's place in the running shell.
#include "app/windows/settings/frambolt_settings_view.h"
#include "app/windows/settings/frambolt_settings_window.h"
#include "app/windows/settings/general_settings_effects.h"
#include "app/windows/settings/setting_row.h"
#include "app/windows/settings/settings_option_tabs.h"
#include "app/windows/settings/settings_tabs.h"
#include "app/windows/settings/shortcut_recorder_control.h"
#include "app/windows/settings/source_selection_list_control.h"

#include "app/flows/app_flows.h"
#include "app/services/live_media_device_catalog.h"
#include "app/model/app_model.h"
#include "app/windows/shell/capture_hot_keys.h"
#include "app/flows/recording/recording_orchestrator.h"
#include "app/flows/capture/capture_settings_rules.h"
#include "app/flows/recording/recording_cursor_image.h"
#include "app/windows/shell/window_navigator.h"
#include "app/support/app_model_test_support.h"
#include "app/support/model_and_flows.h"

#include "platform/global_hot_key_service.h"
#include "platform/hot_key_dispatcher.h"

#include "support/event_loop_waits.h"
#include "support/temp_home.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QWindow>

#include <mutex>

#include <gtest/gtest.h>

#include <algorithm>

namespace frambolt {
namespace {

using settings::SettingsShortcutRecorder;

// A fixed device catalog: the test machine has no camera, and fixed lists keep the rows
// known. The device discovery itself is tested in the capture tests.
class FixedDevices final : public MediaDeviceCatalog {
public:
    // Both cameras share a title, so only the identifier tells them apart. System audio lists
    // nothing, which leads to the default output row in the sound tab.
    std::vector<MediaSourceOption> options(RecordingDevice device) override
    {
        switch (device) {
        case RecordingDevice::camera: return {{"cam-a", "Desk Camera"}, {"cam-b", "Desk Camera"}};
        case RecordingDevice::microphone: return {{"mic-1", "Headset"}};
        case RecordingDevice::systemAudio: return {};
        }
        return {};
    }
};

// Fixture that owns the model with its flows, the effects of the general settings and the
// navigator with the settings window. The window's services are lambdas over the fixture's
// members, so a test can change the window list or the portal answer after attaching. Most tests
// use the model from SetUp(); a test that needs other services calls attach() with its own.
class SettingsWindowTest : public test::TempHomeTest {
protected:
    void SetUp() override { attach(makeModel()); }
    // Takes down the old set and builds the new one. The navigator's window uses the model and the
    // effects, and the effects use the model's store, so they go in that order before app is
    // replaced. The plain model pointer must be set again, as the old one points into the
    // destroyed object.
    void attach(std::unique_ptr<test::ModelAndFlows> flows)
    {
        navigator.reset();
        effects.reset();
        app = std::move(flows);
        model = &app->model();
        effects = std::make_unique<GeneralSettingsEffects>(model->settingsStore(), model->appLog(),
                                                           home.filePath("bin/frambolt"));
        // The second window has no title, so the picker shows it as "Browser" alone, while the
        // first becomes "Editor - Notes".
        windows = {{11, "Editor", "Notes"}, {12, "Browser", ""}};
        SettingsWindowServices services;
        services.generalEffects = effects.get();
        services.listWindows = [this] { return listed(); };
        services.pickWindowOnScreen = [this] { ++picks; };
        services.desktopBindsShortcuts = [this] { return desktopBindsShortcuts; };
        // No test here opens an editor, so the factory for editor windows returns nothing.
        navigator = std::make_unique<WindowNavigator>(
            [](const EditorSession&) -> QWidget* { return nullptr; });
        navigator->attachSettingsWindow(app->model(), *app, services);
    }
    // Same order as in attach(). Doing it here also matters because windowsMutex and windows are
    // declared after the navigator and would be destroyed before it, while its services still
    // refer to them.
    void TearDown() override
    {
        navigator.reset();
        effects.reset();
        app.reset();
    }

    // Every call reads the same temporary home but has its own empty secret store. A second model
    // made this way sees what the first one has written to the settings file, and nothing that is
    // only in memory.
    std::unique_ptr<test::ModelAndFlows> makeModel()
    {
        AppModelOptions options = test::modelOptions(std::make_shared<MemorySecretStore>());
        options.services.give<MediaDeviceCatalog>([] { return std::make_unique<FixedDevices>(); });
        return std::make_unique<test::ModelAndFlows>(std::move(options));
    }
    // Returns a copy made under the lock, so the caller can go on using it while a test swaps the
    // list.
    std::vector<CaptureWindow> listed()
    {
        std::lock_guard lock(windowsMutex);
        return windows;
    }

    // Opens the window on the tab, or switches the open one, and returns once it is exposed. The
    // view belongs to the window and is gone after navigator.reset(). The cast is unchecked and
    // relies on the navigator creating this window type.
    FramboltSettingsView& open(FramboltSettingsTab tab)
    {
        navigator->openSettingsWindow(tab);
        auto* window = static_cast<FramboltSettingsWindow*>(navigator->settingsWindow());
        EXPECT_TRUE(test::waitFor([&] { return window->windowHandle()->isExposed(); }));
        return window->view();
    }
    // Gives the current content as the expected tab type. Switching tabs replaces the content, so
    // fetch the tab again after each open() and do not keep the old reference.
    template <typename Tab>
    Tab& tab(FramboltSettingsView& view)
    {
        auto* content = qobject_cast<Tab*>(view.content());
        EXPECT_NE(content, nullptr);
        return *content;
    }
    // Searches all descendants by accessible name and returns the first match. A miss is recorded
    // as a test failure here, unlike in switchNamed() and tabsNamed(), which return nullptr
    // quietly.
    template <typename T>
    static T* named(QWidget& root, const QString& name)
    {
        for (T* child : root.findChildren<T*>())
            if (child->accessibleName() == name)
                return child;
        ADD_FAILURE() << "no control named " << name.toStdString();
        return nullptr;
    }
    // Log lines carry a time stamp: "[HH:mm:ss] <line>".
    int logCount(const QString& line) const
    {
        const QStringList logs = model->appLog().logs();
        // Counts whole lines only, so a longer line with the same ending is left out. Tests
        // compare the count before and after a step, never the total.
        return static_cast<int>(std::count_if(logs.begin(), logs.end(), [&](const QString& entry) {
            return entry.endsWith(QStringLiteral("] ") + line);
        }));
    }
    // Follows the current model, also after attach(). To compare with an earlier state, store the
    // result in a value, as the reset test does.
    const CapturePreferences& prefs() const { return model->preferences().capturePreferences(); }

    std::unique_ptr<test::ModelAndFlows> app;

    // Not owned: points into app and has to be set again whenever app is replaced.
    AppModel* model = nullptr;
    std::unique_ptr<GeneralSettingsEffects> effects;
    std::unique_ptr<WindowNavigator> navigator;
    // Guards windows, which the settings window may list from another thread while a test changes
    // it.
    std::mutex windowsMutex;
    std::vector<CaptureWindow> windows;
    int picks = 0;
    // Read through a lambda on each query, so a test can set it after the window is attached.
    bool desktopBindsShortcuts = false;
};

// One control: a change made in the window reaches a second model on the stored file, and a
// change made through the model (as the popover makes it) shows in the open window.
struct Binding {
    const char* name;
    FramboltSettingsTab tab;
    // Gets the content of the binding's tab, already open, and operates the control as a user
    // would.
    std::function<void(QWidget&)> setInWindow;
    // Runs on the second model, which knows the change only from the stored file.
    std::function<bool(AppModel&)> readsBack;
    // Has to store something other than what setInWindow left behind. With the same value the
    // control would not need to move and shows would prove nothing.
    std::function<void(AppModel&)> setElsewhere;
    // Checked directly after setElsewhere with no wait, so the control must follow within the
    // call.
    std::function<bool(QWidget&)> shows;
};

// T is deduced from the field and from the value and both must agree. That is why callers spell
// out std::optional<std::uint32_t>(11): a bare 11 would not compile. A braced value such as {250}
// takes no part in the deduction and works.
template <typename T>
void setPreference(AppModel& model, T CapturePreferences::*field, T value)
{
    model.preferences().setCapturePreference(field, value);
}

// Returns nullptr without a failure, so a test can also use it to show that a row is absent.
QCheckBox* switchNamed(QWidget& root, const QString& name)
{
    for (QCheckBox* box : root.findChildren<QCheckBox*>())
        if (box->accessibleName() == name)
            return box;
    return nullptr;
}

// Quiet on a miss like switchNamed(); the bindings below dereference the result, so the row name
// must be exact.
SettingsOptionTabs* tabsNamed(QWidget& root, const QString& name)
{
    for (auto* tabs : root.findChildren<SettingsOptionTabs*>())
        if (tabs->accessibleName() == name)
            return tabs;
    return nullptr;
}

// A segmented row: press `pressed` in the window, set `other` elsewhere.
template <typename T>
Binding optionBinding(const char* name, FramboltSettingsTab tab, const QString& row,
                      const QString& pressed, T CapturePreferences::*field, T pressedValue,
                      T otherValue)
{
    // The lambdas capture by value because they run long after this function and its parameters
    // are gone.
    return {name,
            tab,
            [row, pressed](QWidget& root) { tabsNamed(root, row)->button(pressed)->click(); },
            [field, pressedValue](AppModel& m) {
                return m.preferences().capturePreferences().*field == pressedValue;
            },
            [field, otherValue](AppModel& m) { setPreference(m, field, otherValue); },
            [row, otherValue](QWidget& root) {
                // The selected value is optional, so a row with no marked option compares unequal
                // instead of passing by chance.
                return tabsNamed(root, row)->selectedValue() == static_cast<int>(otherValue);
            }};
}

Binding switchBinding(const char* name, FramboltSettingsTab tab, const QString& row,
                      bool CapturePreferences::*field)
{
    // A fresh CapturePreferences{} supplies the default, so the binding holds whether a switch
    // starts on or off. If it starts off, the click stores on, the second model sees a value that
    // differs from the default, and setElsewhere brings it back to off.
    return {name,
            tab,
            [row](QWidget& root) { switchNamed(root, row)->click(); },
            [field](AppModel& m) {
                // Every switch starts at its default and the click flips it.
                return m.preferences().capturePreferences().*field != CapturePreferences{}.*field;
            },
            [field](AppModel& m) { setPreference(m, field, CapturePreferences{}.*field); },
            [row, field](QWidget& root) {
                return switchNamed(root, row)->isChecked() == CapturePreferences{}.*field;
            }};
}

Binding storeSwitchBinding(const char* name, const QString& row, const QString& key,
                           bool storedAfterClick)
{
    // For general settings that live under a key of the store and not in the capture preferences.
    // The switch must be off at the start. For "Hide from taskbar" the click stores showInDock as
    // false, then setElsewhere stores true and the switch has to be off again.
    return {name,
            FramboltSettingsTab::general,
            [row](QWidget& root) { switchNamed(root, row)->click(); },
            [key, storedAfterClick](AppModel& m) {
                return m.settingsStore().value(key).toBool() == storedAfterClick;
            },
            [key, storedAfterClick](AppModel& m) {
                m.settingsStore().setValue(key, !storedAfterClick);
            },
            [row](QWidget& root) { return !switchNamed(root, row)->isChecked(); }};
}

Binding sourceBinding(const char* name, FramboltSettingsTab tab, const QString& none, int row,
                      bool CapturePreferences::*include,
                      std::optional<QString> CapturePreferences::*id, QString expectedID)
{
    // The list is found by the title of its none row, which is row 0. Devices start at row 1, so
    // row 2 of the cameras is "cam-b".
    return {name,
            tab,
            [none, row](QWidget& root) {
                for (SourceSelectionListControl* l :
                     root.findChildren<SourceSelectionListControl*>())
                    if (l->accessibleName() == none) {
                        // The devices arrive after the tab is shown, and the row does not exist
                        // before that.
                        EXPECT_TRUE(test::waitFor([l] { return l->hasOptions(); }));
                        l->row(row)->click();
                    }
            },
            [include, id, expectedID](AppModel& m) {
                const CapturePreferences& c = m.preferences().capturePreferences();
                // Choosing a device must store both the flag and the identifier; one without the
                // other would not be enough.
                return c.*include && c.*id == expectedID;
            },
            [include](AppModel& m) { setPreference(m, include, false); },
            [none](QWidget& root) {
                // Only the include flag was cleared, the identifier is still stored. The mark must
                // go back to the none row all the same.
                for (auto* l : root.findChildren<SourceSelectionListControl*>())
                    if (l->accessibleName() == none)
                        return l->markedRow() == 0;
                return false;
            }};
}

TEST_F(SettingsWindowTest, EveryControlWritesTheSharedPreferencesAndFollowsThem)
{
    using Tab = FramboltSettingsTab;
    // Stored explicitly so that "Hide from taskbar" is off before its click.
    model->settingsStore().setValue("frambolt.showInDock", true);
    const std::vector<Binding> bindings = {
        storeSwitchBinding("start at login", "Start Frambolt at login", "frambolt.launchAtLogin",
                           true),
        storeSwitchBinding("hide from taskbar", "Hide from taskbar", "frambolt.showInDock", false),
        optionBinding("capture mode", Tab::capture, "Capture mode", "Region",
                      &CapturePreferences::captureMode, CaptureMode::region, CaptureMode::display),
        optionBinding("aspect ratio", Tab::capture, "Aspect ratio", "9:16",
                      &CapturePreferences::ratioPreset, AspectRatioPreset::ratio9x16,
                      AspectRatioPreset::free),
        {"window target", Tab::capture,
         [](QWidget& root) {
             auto* picker = named<QComboBox>(root, "Window target");
             // Three entries: "Select Window" and the two windows of the fixture. They are filled
             // in later, so index 2, window 12, is only there after the wait.
             ASSERT_TRUE(test::waitFor([&] { return picker->count() == 3; }));
             // QComboBox sends activated for a user's choice only, not for setCurrentIndex(), so
             // the signal is sent by hand afterwards.
             picker->setCurrentIndex(2);
             emit picker->activated(2);
         },
         [](AppModel& m) { return m.preferences().capturePreferences().selectedWindowID == 12u; },
         [](AppModel& m) {
             setPreference(m, &CapturePreferences::selectedWindowID,
                           std::optional<std::uint32_t>(11));
         },
         [](QWidget& root) {
             return named<QComboBox>(root, "Window target")->currentData().toUInt() == 11u;
         }},
        optionBinding("frame rate", Tab::recording, "Frame rate", "30 fps",
                      &CapturePreferences::frameRate, RecordingFrameRate::fps30,
                      RecordingFrameRate::fps60),
        optionBinding("resolution", Tab::recording, "Resolution", "720p",
                      &CapturePreferences::recordingResolution, RecordingResolution::p720,
                      RecordingResolution::p1080),
        optionBinding("recording quality", Tab::recording, "Recording quality", "High",
                      &CapturePreferences::recordingQuality, RecordingQuality::high,
                      RecordingQuality::balanced),
        optionBinding("cursor style", Tab::recording, "Cursor style", "Contrast",
                      &CapturePreferences::recordingCursorStyle, RecordingCursorStyle::contrast,
                      RecordingCursorStyle::light),
        {"cursor size", Tab::recording,
         [](QWidget& root) { named<QSlider>(root, "Cursor size")->setValue(503); },
         [](AppModel& m) {
             // The slider was set to 503, so the stored percentage is a rounded one and not the
             // raw position.
             return m.preferences().capturePreferences().recordingCursorSize.percent == 505;
         },
         [](AppModel& m) { setPreference(m, &CapturePreferences::recordingCursorSize, {250}); },
         [](QWidget& root) { return named<QSlider>(root, "Cursor size")->value() == 250; }},
        switchBinding("optimize", Tab::recording, "Optimize after recording",
                      &CapturePreferences::optimizeVideoAfterRecording),
        optionBinding("image format", Tab::exportTab, "Image format", "HEIC",
                      &CapturePreferences::imageFormat, ImageExportFormat::heic,
                      ImageExportFormat::jpg),
        optionBinding("image quality", Tab::exportTab, "Image quality", "High",
                      &CapturePreferences::captureQuality, CaptureQuality::high,
                      CaptureQuality::balanced),
        optionBinding("video format", Tab::exportTab, "Video format", "MOV",
                      &CapturePreferences::videoFormat, VideoExportFormat::mov,
                      VideoExportFormat::mp4),
        switchBinding("floating preview", Tab::exportTab, "Show floating capture preview",
                      &CapturePreferences::autoOpenCapturePreview),
        switchBinding("captions", Tab::recording, "Generate captions automatically",
                      &CapturePreferences::autoGenerateCaptionsAfterRecording),
        switchBinding("clean audio", Tab::recording, "Clean audio automatically",
                      &CapturePreferences::autoCleanMicAudioAfterRecording),
        sourceBinding("camera", Tab::camera, "No Camera", 2, &CapturePreferences::includeCamera,
                      &CapturePreferences::selectedCameraDeviceID, "cam-b"),
        sourceBinding("microphone", Tab::sound, "No Microphone", 1,
                      &CapturePreferences::includeMicrophone,
                      &CapturePreferences::selectedMicrophoneDeviceID, "mic-1"),
        sourceBinding("system audio", Tab::sound, "No System Audio", 1,
                      &CapturePreferences::includeSystemAudio,
                      &CapturePreferences::selectedSystemAudioDeviceID, "default"),
    };
    // The two switches that follow the microphone are enabled until the sound rows run.
    setPreference(*model, &CapturePreferences::includeMicrophone, true);
    // All bindings share one model and each leaves its setElsewhere value behind, so their order
    // matters. The microphone binding ends with the microphone off and has to stay behind the
    // captions and clean audio switches, which could not be clicked then.
    for (const Binding& b : bindings) {
        SCOPED_TRACE(b.name);
        // The window target row shows only in window mode. For the capture mode binding this also
        // makes sure that pressing "Region" is a real change.
        if (b.tab == Tab::capture)
            setPreference(*model, &CapturePreferences::captureMode, CaptureMode::window);
        FramboltSettingsView& view = open(b.tab);
        b.setInWindow(*view.content());
        // Writes the change to the file; the second model reads nothing else.
        model->settingsStore().sync();
        {
            // The second model lives only in this block, so it is gone before the next change is
            // made.
            const std::unique_ptr<test::ModelAndFlows> second = makeModel();
            EXPECT_TRUE(b.readsBack(second->model()));
        }
        // From here on the first model and the open window are tested: the change goes into the
        // model, and the control must show it.
        b.setElsewhere(*model);
        EXPECT_TRUE(b.shows(*view.content()));
    }
}

TEST_F(SettingsWindowTest, RecorderTakesOnlyTheSettingsWindowsKeysAndMovesTheHotKey)
{
    HotKeyDispatcher dispatcher;
    if (!dispatcher.isAvailable())
        GTEST_SKIP() << "needs an X display";
    std::vector<CaptureMode> selections;
    // Registers the real hot keys through the dispatcher. A hot key that fires for a selection
    // leaves its mode in selections, which is how the test notices a key that went the wrong way.
    CaptureHotKeys hotKeys(
        model->settingsStore(), app->captureFlow(),
        [&](CaptureMode mode) { selections.push_back(mode); }, &dispatcher);
    SettingsWindowServices services;
    services.suspendHotKeys = [&](bool suspended) { hotKeys.setSuspended(suspended); };
    // Attaches again before the window is first opened, this time with a service that suspends the
    // hot keys. The services from attach() are not passed on.
    navigator->attachSettingsWindow(app->model(), *app, services);
    FramboltSettingsView& view = open(FramboltSettingsTab::shortcuts);
    QWidget* window = view.window();
    // Real key presses go to the active window, so pressing before the activation would lose them.
    ASSERT_TRUE(test::waitFor([&] { return QApplication::activeWindow() == window; }));
    auto& shortcuts = tab<ShortcutsSettingsTab>(view);
    ShortcutRecorderControl& capture = shortcuts.recorder(SettingsShortcutRecorder::capture);
    SettingsStore& store = model->settingsStore();

    // Escape ends a recording and keeps the shortcut.
    capture.recordButton().click();
    ASSERT_TRUE(capture.hasKeyMonitor());
    EXPECT_EQ(capture.recordButton().text(), "Press Shortcut");
    test::pressKeys("Escape");
    // The key travels through the X server, so the end of the recording has to be waited for.
    ASSERT_TRUE(test::waitFor([&] { return !view.activeShortcutRecorder(); }));
    EXPECT_FALSE(capture.hasKeyMonitor());
    EXPECT_EQ(capture.displayedShortcut(), "Ctrl+Shift+1");

    capture.recordButton().click();
    // A key without a modifier is swallowed and the recording goes on.
    test::pressKeys("5");
    // The expected result is that nothing happens, so there is no condition to wait for. The
    // events are given time to arrive before the state is checked.
    test::settle();
    EXPECT_EQ(view.activeShortcutRecorder(), SettingsShortcutRecorder::capture);
    EXPECT_FALSE(store.contains("frambolt.shortcut.capture.key"));
    // Another window of the application gets its keys meanwhile.
    QLineEdit editor;
    editor.show();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_K, Qt::NoModifier, "k");
    // Sent straight to the editor and not pressed, so the check does not depend on which window is
    // active. An application-wide key monitor would still get to see it.
    QApplication::sendEvent(&editor, &press);
    EXPECT_EQ(editor.text(), "k");
    EXPECT_EQ(view.activeShortcutRecorder(), SettingsShortcutRecorder::capture);

    // The editor may have taken the activation when it was shown, and the next keys must reach the
    // settings window.
    window->activateWindow();
    ASSERT_TRUE(test::waitFor([&] { return QApplication::activeWindow() == window; }));
    test::pressKeys("ctrl+shift+5");
    ASSERT_TRUE(test::waitFor([&] { return !view.activeShortcutRecorder(); }));
    EXPECT_EQ(store.value("frambolt.shortcut.capture.key").toString(), "5");
    // 18 is the stored form of Ctrl+Shift, the value the conflict test below uses too.
    EXPECT_EQ(store.value("frambolt.shortcut.capture.modifiers").toInt(), 18);
    EXPECT_EQ(capture.displayedShortcut(), "Ctrl+Shift+5");

    // The hot keys moved at once: another client cannot take Ctrl+Shift+5, Ctrl+Shift+1 is free.
    HotKeyDispatcher otherClient;
    // The command modifier is the one that stands for Ctrl here.
    const std::uint32_t ctrlShift = hot_key_modifier::command | hot_key_modifier::shift;
    // A key grab belongs to one X client at a time, so a second dispatcher can tell which
    // combinations are taken. The first argument is a key code: 23 is the 5 key and 18 the 1 key,
    // unrelated to the modifier value 18 above.
    EXPECT_FALSE(otherClient.registerHotKey(23, ctrlShift, {fourCharCode("OTHR"), 1}));
    EXPECT_TRUE(otherClient.registerHotKey(18, ctrlShift, {fourCharCode("OTHR"), 2}));

    // A combination the application holds itself reaches the recorder, not the hot key: the
    // area shortcut is recorded for window selection (a conflict, shown but accepted).
    capture.recordButton().click();
    // While the hot keys are registered, the X server hands their combinations to the grab and not
    // to the focused window. Without the suspension Ctrl+Shift+2 would start a selection and never
    // reach the recorder.
    EXPECT_TRUE(hotKeys.isSuspended());
    test::pressKeys("ctrl+shift+2");
    ASSERT_TRUE(test::waitFor([&] { return !view.activeShortcutRecorder(); }));
    EXPECT_EQ(store.value("frambolt.shortcut.capture.key").toString(), "2");
    EXPECT_FALSE(shortcuts.conflictNotice().isHidden());
    EXPECT_TRUE(selections.empty());
    EXPECT_FALSE(hotKeys.isSuspended());
    // All three are back after the suspension, even though two of them now share a combination.
    EXPECT_EQ(hotKeys.service().registeredHotKeys().size(), 3u);

    // Recording ends when another window of the application takes the activation.
    capture.recordButton().click();
    // The activation is the trigger here: the recorder would otherwise keep waiting for keys that
    // now go to the editor.
    editor.activateWindow();
    ASSERT_TRUE(test::waitFor([&] { return !view.activeShortcutRecorder(); }));
    window->activateWindow();
    ASSERT_TRUE(test::waitFor([&] { return QApplication::activeWindow() == window; }));

    // It ends when the window hides, and when another row starts recording.
    capture.recordButton().click();
    shortcuts.recorder(SettingsShortcutRecorder::display).recordButton().click();
    // There is one active recorder for the whole view, so starting the second row must take the
    // key monitor from the first. This is checked without a wait.
    EXPECT_EQ(view.activeShortcutRecorder(), SettingsShortcutRecorder::display);
    EXPECT_FALSE(capture.hasKeyMonitor());
    window->hide();
    ASSERT_TRUE(test::waitFor([&] { return !view.activeShortcutRecorder(); }));
}

TEST_F(SettingsWindowTest, ConflictNoticeFollowsTheStoredShortcuts)
{
    FramboltSettingsView& view = open(FramboltSettingsTab::shortcuts);
    auto& shortcuts = tab<ShortcutsSettingsTab>(view);
    SettingsStore& store = model->settingsStore();
    EXPECT_TRUE(shortcuts.conflictNotice().isHidden());
    // A stored -1 reads as Ctrl+Shift, the same as an explicit 18 with the same key.
    store.setValue("frambolt.shortcut.display.modifiers", -1);
    // Now both rows are Ctrl+Shift+`: the display shortcut has that key by default and its -1
    // counts as 18, the recording shortcut has just got the key and keeps its default modifiers.
    store.setValue("frambolt.shortcut.recording.key", "`");
    EXPECT_FALSE(shortcuts.conflictNotice().isHidden());
    EXPECT_EQ(shortcuts.recorder(SettingsShortcutRecorder::display).displayedShortcut(),
              "Ctrl+Shift+`");
    // The key is still the same, but 16 is not 18, so the two combinations differ and the notice
    // goes.
    store.setValue("frambolt.shortcut.recording.modifiers", 16);
    EXPECT_TRUE(shortcuts.conflictNotice().isHidden());

    // "Reset shortcuts" ends a recording and stores the defaults.
    shortcuts.recorder(SettingsShortcutRecorder::recording).recordButton().click();
    shortcuts.resetButton().click();
    EXPECT_FALSE(view.activeShortcutRecorder());
    // Compares the complete set with a default one, so a single key left over from the changes
    // above would show.
    EXPECT_EQ(ShortcutSettings::load(store), ShortcutSettings{});
}

TEST_F(
    SettingsWindowTest,
    OnAWaylandDesktopWithoutTheShortcutsPortalTheShortcutsTabSaysWhereShortcutsForEverywhereAreSet)
{
    // The baseline: with the session type the test runs under, the tab has no notice.
    EXPECT_EQ(tab<ShortcutsSettingsTab>(open(FramboltSettingsTab::shortcuts)).waylandNotice(),
              nullptr)
        << "an X11 session needs no such word";
    // Leaves the shortcuts tab so that the next open() builds it anew. The session type counts
    // when the tab is built, and a tab that is already there would keep its old state.
    open(FramboltSettingsTab::general);
    const QByteArray saved = qgetenv("XDG_SESSION_TYPE");
    qputenv("XDG_SESSION_TYPE", "wayland");
    FramboltSettingsView& view = open(FramboltSettingsTab::shortcuts);
    // Restored before any assertion, as an ASSERT that fails returns at once and would leave the
    // changed variable to the tests that follow.
    qputenv("XDG_SESSION_TYPE", saved);
    const QLabel* notice = tab<ShortcutsSettingsTab>(view).waylandNotice();
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(
        notice->text().contains(QStringLiteral("desktop's own keyboard shortcut settings")));

    // Where the desktop's global-shortcuts portal holds them, they work everywhere already.
    desktopBindsShortcuts = true;
    open(FramboltSettingsTab::general);
    qputenv("XDG_SESSION_TYPE", "wayland");
    FramboltSettingsView& bound = open(FramboltSettingsTab::shortcuts);
    qputenv("XDG_SESSION_TYPE", saved);
    EXPECT_EQ(tab<ShortcutsSettingsTab>(bound).waylandNotice(), nullptr);
}

TEST_F(SettingsWindowTest, ResetPreferencesRestoresOnlyTheGeneralAndShortcutSettings)
{
    const QString shown = QStringLiteral("Taskbar entry shown");
    // Runs from both starting states of the taskbar entry, as the reset has to work whether or not
    // it changes the stored value.
    for (const bool hidden : {true, false}) {
        SCOPED_TRACE(hidden ? "taskbar entry hidden" : "taskbar entry shown");
        SettingsStore& store = model->settingsStore();
        store.setValue("frambolt.showInDock", !hidden);
        store.setValue("frambolt.launchAtLogin", true);
        store.setValue("frambolt.usageAnalytics", false);
        store.setValue("frambolt.shortcut.capture.key", "k");
        setPreference(*model, &CapturePreferences::frameRate, RecordingFrameRate::fps30);
        setPreference(*model, &CapturePreferences::videoFormat, VideoExportFormat::mov);
        // A copy, taken after the frame rate and video format were changed. Comparing it after the
        // reset shows that the capture preferences were left alone.
        const CapturePreferences before = prefs();

        FramboltSettingsView& view = open(FramboltSettingsTab::general);
        view.setActiveShortcutRecorder(SettingsShortcutRecorder::display);
        // Counted after the settings above were stored and the window opened, so only the lines of
        // the reset are compared.
        const int shownBefore = logCount(shown);
        tab<GeneralSettingsTab>(view).resetButton().click();

        // The reset logs the shown entry once in either case. If the entry was hidden, the stored
        // value also changes to true, and that change logs a line of its own, which makes two.
        EXPECT_EQ(logCount(shown) - shownBefore, hidden ? 2 : 1);
        EXPECT_FALSE(view.activeShortcutRecorder());
        EXPECT_FALSE(store.value("frambolt.launchAtLogin").toBool());
        EXPECT_TRUE(store.value("frambolt.showInDock").toBool());
        EXPECT_TRUE(store.value("frambolt.usageAnalytics").toBool());
        EXPECT_EQ(ShortcutSettings::load(store), ShortcutSettings{});
        EXPECT_EQ(prefs(), before);
        // The reset must not move the user to another tab.
        EXPECT_EQ(model->settingsSelectedTab(), FramboltSettingsTab::general);
        EXPECT_FALSE(tab<GeneralSettingsTab>(view).hideFromTaskbarSwitch().isChecked());
    }
}

TEST_F(SettingsWindowTest, GeneralTabHidesRowsItCannotServe)
{
    FramboltSettingsView& view = open(FramboltSettingsTab::general);
    auto& general = tab<GeneralSettingsTab>(view);
    // No usage data is ever sent, and without a configured dashboard there is nothing to open.
    EXPECT_EQ(switchNamed(*view.content(), "Usage data"), nullptr);
    EXPECT_EQ(general.dashboardRow(), nullptr);
    EXPECT_FALSE(general.launchAtLoginSwitch().isChecked());
    EXPECT_FALSE(general.hideFromTaskbarSwitch().isChecked());

    // The autostart entry follows the switch.
    const QString entry = home.filePath(".config/autostart/frambolt.desktop");
    general.launchAtLoginSwitch().click();
    // No shell runs in this fixture; the effects object from attach() writes and removes the
    // entry, and does so within the click.
    EXPECT_TRUE(QFileInfo::exists(entry));
    general.launchAtLoginSwitch().click();
    EXPECT_FALSE(QFileInfo::exists(entry));
}

TEST_F(SettingsWindowTest, DashboardRowShowsOnlyForAnAddressThatParses)
{
    struct Case {
        QString address;
        bool shown;
    };
    // Only the first address gets a row. The second has an unclosed bracket and is no valid URL,
    // the third is valid but has the wrong scheme, and the last has no scheme at all.
    const Case cases[] = {{"https://accounts.example.com/dashboard", true},
                          {"http://[::1", false},
                          {"ftp://example.com/", false},
                          {"dashboard", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        // The window in the navigator uses the model, so it has to go before app does.
        navigator.reset();
        app.reset();
        AppModelOptions options = test::modelOptions(std::make_shared<MemorySecretStore>());
        // Set before the model is built, as the options are moved into it.
        options.infoDictionary.insert("FramboltAccountDashboardURL", c.address);
        app = std::make_unique<test::ModelAndFlows>(std::move(options));
        model = &app->model();
        std::vector<QUrl> opened;
        SettingsWindowServices services;
        // Collects the address so that the test can compare it, and no browser is started.
        services.openURL = [&](const QUrl& url) { opened.push_back(url); };
        navigator = std::make_unique<WindowNavigator>(
            [](const EditorSession&) -> QWidget* { return nullptr; });
        navigator->attachSettingsWindow(app->model(), *app, services);
        auto& general = tab<GeneralSettingsTab>(open(FramboltSettingsTab::general));
        // Compares presence with the expected value, so a row that shows for a bad address fails
        // just like one that is missing.
        ASSERT_EQ(general.dashboardRow() != nullptr, c.shown);
        if (c.shown) {
            named<QPushButton>(*general.dashboardRow(), "Account dashboard")->click();
            ASSERT_EQ(opened.size(), 1u);
            EXPECT_EQ(opened.front(), QUrl(c.address));
        }
    }
}

TEST_F(SettingsWindowTest, CaptureTabShowsTheWindowRowInWindowModeAndKeepsATarget)
{
    // Display mode is stored first, so the row starts out hidden and the click on "Window" has
    // something to change.
    setPreference(*model, &CapturePreferences::captureMode, CaptureMode::display);
    FramboltSettingsView& view = open(FramboltSettingsTab::capture);
    auto& capture = tab<CaptureSettingsTab>(view);
    EXPECT_TRUE(capture.windowRow().isHidden());
    capture.modeTabs().button("Window")->click();
    // isHidden() tells whether the row itself was hidden, whatever the state of its parents.
    EXPECT_FALSE(capture.windowRow().isHidden());

    // The listing on showing finds no selection and takes the first window.
    ASSERT_TRUE(test::waitFor([&] { return capture.windowPicker().count() == 3; }));
    // Nobody chose this window: the listing stored the first one, 11, because no selection was
    // there.
    EXPECT_EQ(prefs().selectedWindowID, 11u);
    EXPECT_EQ(capture.windowPicker().itemText(0), "Select Window");
    EXPECT_EQ(capture.windowPicker().itemText(1), "Editor - Notes");
    EXPECT_EQ(capture.windowPicker().itemText(2), "Browser");
    // "Select Window" stores no window at all.
    emit capture.windowPicker().activated(0);
    // The empty choice stays. The automatic selection belongs to a listing, so choosing "Select
    // Window" does not bring window 11 straight back.
    EXPECT_EQ(prefs().selectedWindowID, std::nullopt);

    // The chosen window closed: "Refresh List" selects the first one left, none when empty.
    setPreference(*model, &CapturePreferences::selectedWindowID, std::optional<std::uint32_t>(11));
    {
        // A listing may be reading the vector at this moment. The block ends before the click so
        // that the lock is free when the refresh asks for the windows.
        std::lock_guard lock(windowsMutex);
        windows = {{12, "Browser", ""}, {13, "Terminal", "zsh"}};
    }
    capture.refreshButton().click();
    // Window 11 is no longer listed, so 12, the first of the new list, takes its place.
    ASSERT_TRUE(test::waitFor([&] { return prefs().selectedWindowID == 12u; }));
    EXPECT_EQ(capture.windowPicker().currentText(), "Browser");
    {
        std::lock_guard lock(windowsMutex);
        windows.clear();
    }
    capture.refreshButton().click();
    // With nothing left to select the stored choice is emptied, and the picker shrinks to its
    // "Select Window" entry. Each is waited for by itself.
    ASSERT_TRUE(test::waitFor([&] { return !prefs().selectedWindowID; }));
    ASSERT_TRUE(test::waitFor([&] { return capture.windowPicker().count() == 1; }));
    EXPECT_EQ(capture.windowPicker().currentText(), "Select Window");

    named<QPushButton>(*view.content(), "Pick on Screen")->click();
    EXPECT_EQ(picks, 1);
}

TEST_F(SettingsWindowTest, RecordingTabFollowsTheMicrophoneAndTheCustomCursor)
{
    // The microphone is off before the tab opens, so the tab has to come up with both dependent
    // switches disabled.
    setPreference(*model, &CapturePreferences::includeMicrophone, false);
    setPreference(*model, &CapturePreferences::autoGenerateCaptionsAfterRecording, true);
    setPreference(*model, &CapturePreferences::recordingQuality, RecordingQuality::compact);
    FramboltSettingsView& view = open(FramboltSettingsTab::recording);
    auto& recording = tab<RecordingSettingsTab>(view);
    EXPECT_FALSE(recording.captionsSwitch().isEnabled());
    EXPECT_FALSE(recording.cleanAudioSwitch().isEnabled());
    // A disabled switch still shows the stored value, so the setting is not lost while the
    // microphone is off.
    EXPECT_TRUE(recording.captionsSwitch().isChecked());
    EXPECT_TRUE(recording.captionsRow().descriptionLabel().text().startsWith("Turn on Mic audio"));
    // A stored compact quality shows as Balanced.
    EXPECT_EQ(recording.qualityTabs().selectedValue(),
              static_cast<int>(RecordingQuality::balanced));

    setPreference(*model, &CapturePreferences::includeMicrophone, true);
    EXPECT_TRUE(recording.captionsSwitch().isEnabled());
    EXPECT_TRUE(recording.captionsRow().descriptionLabel().text().startsWith("Generate captions"));
    // No cloud project here: both rows say they need one, after what they do.
    const QString cloudNote = *capture_settings::automaticAIUnavailableNote(false);
    EXPECT_TRUE(recording.captionsRow().descriptionLabel().text().endsWith(cloudNote));
    bool cleanSaysCloud = false;
    // Looks through all labels of the tab for the full text. The |= keeps a hit once it is found,
    // whatever labels come after it.
    for (QLabel* label : recording.findChildren<QLabel*>())
        cleanSaysCloud |= label->text() == "Clean microphone audio when opening a new recording in "
                                           "the editor. " +
                                               cloudNote;
    EXPECT_TRUE(cleanSaysCloud);
    {
        // A second tab on the same preferences, built directly with true as its last argument. The
        // description must then be the plain sentence, with no note behind it.
        RecordingSettingsTab withCloud(model->preferences(), app->recordingCursorImage(), true);
        EXPECT_EQ(withCloud.captionsRow().descriptionLabel().text(),
                  "Generate captions from microphone audio when opening a new recording in the "
                  "editor.");
    }

    // This desktop cannot hide its icons: the switch is off limits, says why, and still shows
    // the stored value.
    QCheckBox* icons = switchNamed(recording, "Hide desktop icons");
    ASSERT_NE(icons, nullptr);
    EXPECT_FALSE(icons->isEnabled());
    EXPECT_FALSE(icons->isChecked());
    // The change comes through the model, as a click on the disabled switch would do nothing.
    setPreference(*model, &CapturePreferences::hideDesktopIcons, true);
    EXPECT_TRUE(icons->isChecked());
    bool saysWhy = false;
    for (QLabel* label : recording.findChildren<QLabel*>())
        saysWhy |= label->text() == "This desktop has no common way to hide its icons.";
    EXPECT_TRUE(saysWhy);

    EXPECT_TRUE(recording.customCursorRow().isHidden());
    setPreference(*model, &CapturePreferences::recordingCursorStyle, RecordingCursorStyle::custom);
    EXPECT_FALSE(recording.customCursorRow().isHidden());
    EXPECT_NE(named<QPushButton>(recording.customCursorRow(), "Upload Image"), nullptr);
    // The button exists all the time and is only hidden while there is no image to clear.
    EXPECT_TRUE(named<QPushButton>(recording.customCursorRow(), "Clear")->isHidden());
    // An image set under another style keeps the row, with its name and "Clear".
    setPreference(*model, &CapturePreferences::recordingCursorStyle, RecordingCursorStyle::light);
    // The test creates no such file; the row goes by the stored address alone.
    setPreference(*model, &CapturePreferences::recordingCursorCustomImageURL,
                  std::optional<QUrl>(QUrl::fromLocalFile("/tmp/pointer.png")));
    EXPECT_FALSE(recording.customCursorRow().isHidden());
    EXPECT_NE(named<QPushButton>(recording.customCursorRow(), "Replace Image"), nullptr);
    named<QPushButton>(recording.customCursorRow(), "Clear")->click();
    // Two conditions keep the row: the custom style or a stored image. The style is light by now,
    // so clearing the image takes away the last one and the row hides.
    EXPECT_FALSE(prefs().recordingCursorCustomImageURL);
    EXPECT_TRUE(recording.customCursorRow().isHidden());
}

TEST_F(SettingsWindowTest, DeviceListsMarkOnlyAListedIdentifier)
{
    setPreference(*model, &CapturePreferences::includeCamera, true);
    setPreference(*model, &CapturePreferences::selectedCameraDeviceID,
                  std::optional<QString>("CAM-B"));
    FramboltSettingsView& camera = open(FramboltSettingsTab::camera);
    SourceSelectionListControl& cameras =
        tab<DeviceSettingsTab>(camera).list(RecordingDevice::camera);
    ASSERT_TRUE(test::waitFor([&] { return cameras.hasOptions(); }));
    // The titles of the two cameras are equal, so a mark can only be placed correctly by
    // identifier.
    EXPECT_EQ(cameras.rowTitles(), QStringList({"No Camera", "Desk Camera", "Desk Camera"}));
    // Letter case counts: nothing is marked but the none row, and nothing is written.
    EXPECT_EQ(cameras.markedRow(), 0);
    // An identifier that is not in the list stays stored, so the choice is still there if the
    // device is listed again.
    EXPECT_EQ(prefs().selectedCameraDeviceID, "CAM-B");
    setPreference(*model, &CapturePreferences::selectedCameraDeviceID,
                  std::optional<QString>("cam-b"));
    EXPECT_EQ(cameras.markedRow(), 2);
    // The identifier "cam-b" is still stored and listed, but with the camera switched off the none
    // row wins.
    setPreference(*model, &CapturePreferences::includeCamera, false);
    EXPECT_EQ(cameras.markedRow(), 0);

    // This replaces the content of the window, so the camera list from above must not be used from
    // here on.
    FramboltSettingsView& sound = open(FramboltSettingsTab::sound);
    auto& devices = tab<DeviceSettingsTab>(sound);
    ASSERT_TRUE(
        test::waitFor([&] { return devices.list(RecordingDevice::systemAudio).hasOptions(); }));
    // Without a readable output the default output is offered, never the notice.
    EXPECT_EQ(devices.list(RecordingDevice::systemAudio).rowTitles(),
              QStringList({"No System Audio", "Default System Output"}));
    // The fixed catalog returns no system audio device, yet the list has the default row and so
    // does not count as empty.
    EXPECT_FALSE(devices.list(RecordingDevice::systemAudio).showsNotice());
    EXPECT_FALSE(devices.list(RecordingDevice::microphone).showsNotice());
}

// This machine's catalog, as the app has it: the tab lists the devices off the GUI thread, which
// the catalog allows, and the lists fill.
TEST_F(SettingsWindowTest, TheSoundTabListsThisMachinesDevicesOffTheGUIThread)
{
    AppModelOptions options = test::modelOptions(std::make_shared<MemorySecretStore>());
    // Gives the live catalog in place of the fixed one. The test can therefore only ask whether
    // the lists get filled, not what is in them.
    options.services.give<MediaDeviceCatalog>(
        [] { return std::make_unique<LiveMediaDeviceCatalog>(); });
    // Replaces the model, the effects and the window that SetUp() made.
    attach(std::make_unique<test::ModelAndFlows>(std::move(options)));
    auto& devices = tab<DeviceSettingsTab>(open(FramboltSettingsTab::sound));
    ASSERT_TRUE(
        test::waitFor([&] { return devices.list(RecordingDevice::systemAudio).hasOptions(); }));
    EXPECT_TRUE(devices.list(RecordingDevice::microphone).hasOptions());
}

TEST(SettingsOptionTabs, SeparatorsSitBetweenOptionsAndOnlyAnOfferedValueIsMarked)
{
    std::vector<int> pressed;
    SettingsOptionTabs four("Four", {{0, "A"}, {1, "B"}, {2, "C"}, {3, "D"}}, 340,
                            [&](int value) { pressed.push_back(value); });
    SettingsOptionTabs two("Two", {{0, "A"}, {1, "B"}}, 340, [](int) {});
    // One separator fewer than there are options: three for four options, one for two.
    EXPECT_EQ(four.separatorCount(), 3);
    EXPECT_EQ(two.separatorCount(), 1);
    four.setSelectedValue(2);
    EXPECT_EQ(four.selectedValue(), 2);
    four.setSelectedValue(7);
    // A value that is not offered clears the mark; the earlier selection, 2, does not stay.
    EXPECT_EQ(four.selectedValue(), std::nullopt);
    // The marked option still reports its press, so choosing it again stores it again.
    four.setSelectedValue(1);
    four.button("B")->click();
    four.button("B")->click();
    // Exactly the two clicks are in the list. The calls to setSelectedValue() above reported
    // nothing, so showing a stored value does not store it again.
    EXPECT_EQ(pressed, (std::vector<int>{1, 1}));
}

TEST(SourceSelectionList, EmptyListShowsTheNoticeUnderTheMarkedNoneRow)
{
    std::vector<std::optional<MediaSourceOption>> chosen;
    SourceSelectionListControl list("No Camera", 300,
                                    [&](const auto& option) { chosen.push_back(option); });
    // Before the first setOptions() the list says nothing: devices not listed yet are not the same
    // as no devices found.
    EXPECT_FALSE(list.showsNotice());
    list.setOptions({});
    EXPECT_TRUE(list.showsNotice());
    EXPECT_EQ(list.markedRow(), 0);
    // The none row can be pressed even if it is marked already, and it reports an empty option
    // where a device row would report its device.
    list.row(0)->click();
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen.front(), std::nullopt);
}

TEST_F(SettingsWindowTest, OpeningOnATabSwitchesTheOpenWindowAndStartsAfresh)
{
    FramboltSettingsView& first = open(FramboltSettingsTab::general);
    QWidget* window = navigator->settingsWindow();
    // Set by hand without a key press, only so that there is a recording for the later open() to
    // end.
    first.setActiveShortcutRecorder(SettingsShortcutRecorder::capture);
    first.tabButton(FramboltSettingsTab::exportTab)->click();
    EXPECT_EQ(model->settingsSelectedTab(), FramboltSettingsTab::exportTab);
    EXPECT_NE(qobject_cast<ExportSettingsTab*>(first.content()), nullptr);

    FramboltSettingsView& again = open(FramboltSettingsTab::shortcuts);
    // The same pointer shows that the open window was switched and no second one was made.
    EXPECT_EQ(navigator->settingsWindow(), window);
    EXPECT_EQ(window->windowTitle(), "Frambolt Settings");
    EXPECT_EQ(window->size(), QSize(800, 600));
    EXPECT_NE(qobject_cast<ShortcutsSettingsTab*>(again.content()), nullptr);
    EXPECT_TRUE(again.tabButton(FramboltSettingsTab::shortcuts)->isChecked());
    EXPECT_FALSE(again.tabButton(FramboltSettingsTab::exportTab)->isChecked());
    // Opening the window on a tab clears the active recorder, even though this is the tab on which
    // shortcuts are recorded.
    EXPECT_FALSE(again.activeShortcutRecorder());
    // A selection made elsewhere while open replaces the content at once.
    model->setSettingsSelectedTab(FramboltSettingsTab::sound);
    // No wait here: the content must have changed by the time the model's setter returns.
    EXPECT_NE(qobject_cast<DeviceSettingsTab*>(again.content()), nullptr);
}

} // namespace
} // namespace frambolt
