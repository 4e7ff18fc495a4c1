// Switching the camera, microphone and system audio on and off through the source picker.
#include "app/model/app_model.h"
#include "app/model/state/app_preferences.h"
#include "app/services/live_media_device_catalog.h"
#include "app/support/app_model_test_support.h"

#include "capture/devices/v4l2_camera_devices.h"
#include "support/private_sound_server.h"
#include "support/temp_home.h"

#include <QObject>

#include <gtest/gtest.h>

#include <functional>

namespace frambolt {
namespace {

using test::modelOptions;

// Fixed device lists: no camera can be attached here, so the model is handed the lists a
// machine would report. The real listings are checked in the capture tests and below.
class FixedDevices final : public MediaDeviceCatalog {
public:
    // All three start empty, so an untouched catalog reports a machine without devices; the test
    // of the alerts relies on that.
    std::vector<MediaSourceOption> cameras, microphones, outputs;
    std::vector<MediaSourceOption> options(RecordingDevice device) override
    {
        switch (device) {
        case RecordingDevice::camera: return cameras;
        case RecordingDevice::microphone: return microphones;
        case RecordingDevice::systemAudio: return outputs;
        }
        // Reached for a value outside the three cases, which then has no devices.
        return {};
    }
};

// Answers the source picker without a window and remembers what it was asked.
class AnsweredPicker final : public AppModelDialogs {
public:
    // Holds copies, so a test can inspect the question after the arguments of the call are gone.
    struct Question {
        QString title, message;
        std::vector<MediaSourceOption> options;
        int selectedIndex = -1;
    };
    std::vector<Question> asked;
    // The row to choose given the question; none cancels.
    std::function<std::optional<int>(const Question&)> answer = [](const Question&) {
        return std::nullopt;
    };

    std::optional<QUrl> runOpenPanel(const OpenPanelRequest&) override { return std::nullopt; }
    std::optional<int> runSourcePicker(const QString& title, const QString& message,
                                       const std::vector<MediaSourceOption>& options,
                                       int selectedIndex) override
    {
        // Recorded before it is answered, so a cancelled question counts too. The reference passed
        // to answer points into asked and is good only until the next question is added.
        asked.push_back({title, message, options, selectedIndex});
        return answer(asked.back());
    }
    bool runConfirmation(const QString&, const QString&, const QString&) override { return false; }
    void openFolder(const QUrl&) override {}
    void revealFile(const QUrl&) override {}
    void openWithDefaultApplication(const QUrl&) override {}
};

// One input's operations, fields, keys and texts.
struct Input {
    const char* name;
    RecordingDevice device;
    // Pointers to members let one loop body serve all the inputs: devices->*input.devices is the
    // camera list for the first row and the microphone list for the second. They name no object,
    // so the table stays usable when a test replaces the model.
    std::vector<MediaSourceOption> FixedDevices::*devices;
    bool CapturePreferences::*isOn;
    std::optional<QString> CapturePreferences::*deviceID;
    QString CapturePreferences::*displayName;
    QString key; // the settings key stem after "frambolt.pref."
    QString pickerTitle, pickerMessage, enabledLog, disabledLog;
};

// The order matters: the test without devices takes the camera as inputs[0] and the microphone as
// inputs[1]. The enabled texts end in a space because the chosen device's name is appended to
// them.
const Input inputs[] = {
    {"camera", RecordingDevice::camera, &FixedDevices::cameras, &CapturePreferences::includeCamera,
     &CapturePreferences::selectedCameraDeviceID, &CapturePreferences::selectedCameraDisplayName,
     "Camera", "Select Camera", "Choose the camera source for preview and recording.",
     "Camera enabled: ", "Camera disabled"},
    {"microphone", RecordingDevice::microphone, &FixedDevices::microphones,
     &CapturePreferences::includeMicrophone, &CapturePreferences::selectedMicrophoneDeviceID,
     &CapturePreferences::selectedMicrophoneDisplayName, "Microphone", "Select Microphone",
     "Choose the microphone source for recording.", "Microphone enabled: ", "Microphone disabled"},
    {"system audio", RecordingDevice::systemAudio, &FixedDevices::outputs,
     &CapturePreferences::includeSystemAudio, &CapturePreferences::selectedSystemAudioDeviceID,
     &CapturePreferences::selectedSystemAudioDisplayName, "SystemAudio",
     "Select System Audio Output",
     "Choose the output channel to monitor while capturing system audio.",
     "System audio enabled: ", "System audio disabled"},
};

const std::vector<MediaSourceOption> twoDevices = {{"dev-a", "First"}, {"dev-b", "Second"}};

class CaptureSourcesTest : public test::TempHomeTest {
protected:
    // Must be declared before model, whose initializer calls start() and hands this picker to the
    // new model.
    std::shared_ptr<AnsweredPicker> picker = std::make_shared<AnsweredPicker>();
    // Borrowed from the running model's services, never deleted here. It must also stand before
    // model: members are initialized in declaration order, so a later nullptr would wipe out the
    // pointer that start() has just set.
    FixedDevices* devices = nullptr;
    std::unique_ptr<AppModel> model = start();

    // Builds a model with the shared picker and a fresh fixed catalog. It runs once for the
    // fixture and again when a test wants a restart, after which devices points to the new
    // catalog, with empty lists.
    std::unique_ptr<AppModel> start()
    {
        auto options = modelOptions(std::make_shared<MemorySecretStore>());
        options.dialogs = picker;
        options.services.give<MediaDeviceCatalog>([this] {
            auto made = std::make_unique<FixedDevices>();
            // Taken before the move below, which leaves made empty.
            devices = made.get();
            return std::unique_ptr<MediaDeviceCatalog>(std::move(made));
        });
        return std::make_unique<AppModel>(std::move(options));
    }
    // The field is a pattern filled with the input's key: "include%1" for the camera reads
    // "frambolt.pref.includeCamera".
    QVariant stored(const Input& input, const QString& field) const
    {
        return model->settingsStore().value("frambolt.pref." + field.arg(input.key));
    }
    // Needed beside stored(), which cannot tell a missing key from an empty text: both read as "".
    bool stores(const Input& input, const QString& field) const
    {
        return model->settingsStore().contains("frambolt.pref." + field.arg(input.key));
    }
    // The newest entry stands first in the log; value(0) gives an empty string when there is none,
    // where indexing would be invalid.
    QString newestLog() const { return model->appLog().logs().value(0); }
};

TEST_F(CaptureSourcesTest, ChoosingADeviceSwitchesTheInputOnAndStoresIt)
{
    for (const Input& input : inputs) {
        SCOPED_TRACE(input.name);
        devices->*input.devices = twoDevices;
        // One picker serves all the inputs, so without this the second pass would find two
        // questions.
        picker->asked.clear();
        // Row 1 differs from the preselected row 0, so a model that ignored the answer and kept
        // the preselection would fail.
        picker->answer = [](const AnsweredPicker::Question&) { return 1; };
        int changes = 0;
        const QMetaObject::Connection counting =
            QObject::connect(&model->preferences(), &AppPreferences::capturePreferencesChanged,
                             [&changes] { ++changes; });
        model->captureSources().toggleSource(input.device);
        // The lambda refers to changes, which ends with this pass, while the preferences object
        // lives on; left connected, the next input's change would write to a dead variable.
        QObject::disconnect(counting);
        EXPECT_EQ(changes, 1); // the device, its name and the switch change as one

        ASSERT_EQ(picker->asked.size(), 1u);
        EXPECT_EQ(picker->asked[0].title, input.pickerTitle);
        EXPECT_EQ(picker->asked[0].message, input.pickerMessage);
        EXPECT_EQ(picker->asked[0].options, twoDevices);
        EXPECT_EQ(picker->asked[0].selectedIndex, 0);
        const CapturePreferences& c = model->preferences().capturePreferences();
        EXPECT_TRUE(c.*input.isOn);
        EXPECT_EQ(c.*input.deviceID, "dev-b");
        EXPECT_EQ(c.*input.displayName, "Second");
        // Matching from "] " on pins the whole message while leaving out the prefix before it: the
        // camera's line must end in "] Camera enabled: Second".
        EXPECT_TRUE(newestLog().endsWith("] " + input.enabledLog + "Second"))
            << newestLog().toStdString();
        EXPECT_EQ(stored(input, "include%1").toBool(), true);
        EXPECT_EQ(stored(input, "selected%1DeviceID").toString(), "dev-b");
        EXPECT_EQ(stored(input, "selected%1DisplayName").toString(), "Second");
    }
    EXPECT_FALSE(model->activeAlert());

    // A new model on the same settings starts with the same choices.
    const CapturePreferences before = model->preferences().capturePreferences();
    // The right side runs first, so the new model reads the settings while the old one still
    // exists; the old one is destroyed by the assignment.
    model = start();
    EXPECT_EQ(model->preferences().capturePreferences(), before);
}

TEST_F(CaptureSourcesTest, TogglingAnInputThatIsOnSwitchesItOffWithoutAsking)
{
    for (const Input& input : inputs) {
        SCOPED_TRACE(input.name);
        // Switches the input on directly, so the toggle below starts from an input that is on,
        // with a device and a name to clear.
        model->captureSources().selectSource(input.device, twoDevices[0]);
        picker->asked.clear();
        model->captureSources().toggleSource(input.device);
        EXPECT_TRUE(picker->asked.empty());
        const CapturePreferences& c = model->preferences().capturePreferences();
        EXPECT_FALSE(c.*input.isOn);
        EXPECT_FALSE(c.*input.deviceID);
        EXPECT_EQ(c.*input.displayName, "");
        EXPECT_TRUE(newestLog().endsWith("] " + input.disabledLog));
        EXPECT_EQ(stored(input, "include%1").toBool(), false);
        // The ID is optional, and none is stored as no key at all, not as an empty text. The name
        // on the next line only has to read as empty.
        EXPECT_FALSE(stores(input, "selected%1DeviceID"));
        EXPECT_EQ(stored(input, "selected%1DisplayName").toString(), "");
    }
}

TEST_F(CaptureSourcesTest, ThePickerStartsOnTheStoredDeviceAndCancellingChangesNothing)
{
    const struct {
        std::optional<QString> storedID;
        // In twoDevices "dev-b" is row 1; an ID that is not listed, or no ID, falls back to row 0.
        int selectedRow;
    } cases[] = {{QStringLiteral("dev-b"), 1}, {QStringLiteral("unplugged"), 0}, {std::nullopt, 0}};
    for (const Input& input : inputs) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(input.name) + " " + c.storedID.value_or("none").toStdString());
            devices->*input.devices = twoDevices;
            // Stores only the ID and leaves the input off, so the toggle still asks: the switch
            // decides that, not the presence of a device.
            model->preferences().setCapturePreference(input.deviceID, c.storedID);
            // A copy taken after the setup write, as is the log count, so a difference can come
            // only from the toggle. A reference could follow the change and compare equal to
            // itself.
            const CapturePreferences before = model->preferences().capturePreferences();
            const auto logCount = model->appLog().logs().size();
            picker->asked.clear();
            picker->answer = [](const AnsweredPicker::Question&) { return std::nullopt; };
            model->captureSources().toggleSource(input.device);
            // Stops the test when nothing was asked, since the next line indexes the first
            // question.
            ASSERT_EQ(picker->asked.size(), 1u);
            EXPECT_EQ(picker->asked[0].selectedIndex, c.selectedRow);
            EXPECT_EQ(model->preferences().capturePreferences(), before);
            EXPECT_EQ(model->appLog().logs().size(), logCount);
        }
    }
}

TEST_F(CaptureSourcesTest, WithoutDevicesCameraAndMicrophoneAlertAndSystemAudioOffersTheDefault)
{
    const struct {
        const Input& input;
        QString title, message;
    } alerting[] = {
        {inputs[0], "No Camera Found", "No camera input devices are currently available."},
        {inputs[1], "No Microphone Found", "No microphone input devices are currently available."}};
    for (const auto& c : alerting) {
        SCOPED_TRACE(c.input.name);
        const CapturePreferences before = model->preferences().capturePreferences();
        model->captureSources().toggleSource(c.input.device);
        EXPECT_TRUE(picker->asked.empty());
        ASSERT_TRUE(model->activeAlert());
        EXPECT_EQ(model->activeAlert()->title, c.title);
        EXPECT_EQ(model->activeAlert()->message, c.message);
        EXPECT_EQ(model->activeAlert()->kind, FramboltAlert::Kind::info);
        EXPECT_EQ(model->preferences().capturePreferences(), before);
        // Otherwise the camera's alert would still be there for the microphone's pass and satisfy
        // its check that an alert is active.
        model->setActiveAlert(std::nullopt);
    }

    picker->answer = [](const AnsweredPicker::Question&) { return 0; };
    model->captureSources().toggleSource(RecordingDevice::systemAudio);
    // Counts over the whole test: the two alerting toggles asked nothing, so this is the first
    // question.
    ASSERT_EQ(picker->asked.size(), 1u);
    // The output list is empty here too, yet the model offers one entry of its own, and choosing
    // it stores "default" like any device ID.
    EXPECT_EQ(picker->asked[0].options,
              (std::vector<MediaSourceOption>{{"default", "Default System Output"}}));
    EXPECT_TRUE(model->preferences().capturePreferences().includeSystemAudio);
    EXPECT_EQ(model->preferences().capturePreferences().selectedSystemAudioDeviceID, "default");
    EXPECT_EQ(model->preferences().capturePreferences().selectedSystemAudioDisplayName,
              "Default System Output");
    EXPECT_FALSE(model->activeAlert());
}

// This machine's device lists (the catalog the shell installs) on a real sound server: its null
// sink is the one output and, having no microphone, it makes the microphone toggle alert.
TEST(CaptureSourcesOnThisMachine, TheSoundServersDevicesAreOffered)
{
    // Locals are destroyed in reverse order, so the model declared further down goes before the
    // sound server and the temporary home it uses.
    test::TempHome home;
    test::PrivateSoundServer sound(
        {QStringLiteral("module-null-sink sink_name=frambolt_null "
                        "sink_properties=device.description=Null_Output")});
    if (!sound.isRunning())
        GTEST_SKIP() << "pulseaudio could not be started";
    auto picker = std::make_shared<AnsweredPicker>();
    picker->answer = [](const AnsweredPicker::Question&) { return 0; };
    auto options = modelOptions(std::make_shared<MemorySecretStore>());
    options.dialogs = picker;
    options.services.give<MediaDeviceCatalog>(
        [] { return std::make_unique<LiveMediaDeviceCatalog>(); });
    AppModel model(std::move(options));

    model.captureSources().toggleSource(RecordingDevice::systemAudio);
    ASSERT_EQ(picker->asked.size(), 1u);
    EXPECT_EQ(picker->asked[0].options,
              (std::vector<MediaSourceOption>{{"frambolt_null", "Null_Output"}}));
    EXPECT_EQ(model.preferences().capturePreferences().selectedSystemAudioDeviceID,
              "frambolt_null");

    model.captureSources().toggleSource(RecordingDevice::microphone);
    // PulseAudio gives a null sink a monitor source as well; an alert here shows that this source
    // is not offered as a microphone.
    ASSERT_TRUE(model.activeAlert());
    EXPECT_EQ(model.activeAlert()->title, "No Microphone Found");
    model.setActiveAlert(std::nullopt);

    // Comes after the sound checks because GTEST_SKIP leaves the test at once; on a machine with a
    // camera those have already run.
    if (!listV4L2Cameras().empty())
        GTEST_SKIP() << "this machine has a camera; the no-camera alert cannot be shown";
    model.captureSources().toggleSource(RecordingDevice::camera);
    ASSERT_TRUE(model.activeAlert());
    EXPECT_EQ(model.activeAlert()->title, "No Camera Found");
    // Still the one question about system audio: neither alerting toggle opened the picker.
    EXPECT_EQ(picker->asked.size(), 1u);
}

} // namespace
} // namespace frambolt
