// The capture inputs' records as the recording start reads them: each makes its take's
// recorder and says what it leaves on disk, and a take makes the recorders of exactly the
// switched-on inputs, with the microphone recorded once.
#include "app/model/app_model.h"
#include "app/model/state/app_preferences.h"
#include "app/model/state/capture_input_record.h"
#include "app/model/services/camera_recorder.h"
#include "app/support/app_model_test_support.h"

#include "capture/recording/recording_device_loss.h"
#include "platform/secret_store.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <vector>

namespace frambolt {
namespace {

using Kind = RecordingInputFootprint::Kind;

// A record the start cannot use (no maker, no footprint, a screen track that cannot be
// opened or named) would stop a take of that input, or record it unnamed.
TEST(CaptureInputRecords, EachMakesItsRecorderAndSaysWhatItLeavesOnDisk)
{
    for (const CaptureInputRecord& record : captureInputRecords()) {
        SCOPED_TRACE(recordingDeviceTitle(record.device).toStdString());
        EXPECT_TRUE(record.makeRecorder);
        ASSERT_TRUE(record.recorded);
        const RecordingInputRecord& recorded = *record.recorded;
        EXPECT_EQ(recorded.device, record.device);
        EXPECT_FALSE(recorded.footprint.label.isEmpty());
        if (recorded.footprint.kind == Kind::ownFile) {
            EXPECT_FALSE(recorded.footprint.fileKind.isEmpty());
            continue;
        }
        EXPECT_FALSE(recorded.footprint.trackTitle.isEmpty());
        EXPECT_TRUE(recorded.included && recorded.deviceID && recorded.soundSource);
        EXPECT_TRUE(recorded.openFailure.contains(QLatin1String("%1")));
    }
}

struct Choice {
    bool camera, microphone, systemAudio;
    std::vector<RecordingDevice> recorders; // in the order the start issues them
    std::vector<RecordingDevice> screenTracks;
};

std::vector<RecordingDevice> devicesOf(const std::vector<const RecordingInputRecord*>& inputs)
{
    std::vector<RecordingDevice> devices;
    for (const RecordingInputRecord* input : inputs)
        devices.push_back(input->device);
    return devices;
}

// The recorders a take makes, and the screen file's sound tracks they ask for: the camera
// takes the microphone into its own file, so the screen file never records it as well.
TEST(CaptureInputRecords, ATakeMakesTheRecordersOfTheChosenInputsOnly)
{
    using D = RecordingDevice;
    const Choice choices[] = {
        {false, false, false, {}, {}},
        {true, false, false, {D::camera}, {}},
        {false, true, false, {D::microphone}, {D::microphone}},
        {false, false, true, {D::systemAudio}, {D::systemAudio}},
        {true, true, false, {D::camera}, {}},
        {false, true, true, {D::microphone, D::systemAudio}, {D::systemAudio, D::microphone}},
        {true, true, true, {D::camera, D::systemAudio}, {D::systemAudio}},
    };
    test::TempHome home;
    AppModel model(test::modelOptions(std::make_shared<MemorySecretStore>()));
    AppPreferences& preferences = model.preferences();
    preferences.setCapturePreference(&CapturePreferences::selectedMicrophoneDeviceID,
                                     std::optional<QString>(QStringLiteral("mic-1")));
    preferences.setCapturePreference(&CapturePreferences::selectedSystemAudioDeviceID,
                                     std::optional<QString>(QStringLiteral("out-1")));
    for (const Choice& c : choices) {
        SCOPED_TRACE(testing::Message() << "camera " << c.camera << ", microphone " << c.microphone
                                        << ", system audio " << c.systemAudio);
        preferences.setCapturePreference(&CapturePreferences::includeCamera, c.camera);
        preferences.setCapturePreference(&CapturePreferences::includeMicrophone, c.microphone);
        preferences.setCapturePreference(&CapturePreferences::includeSystemAudio, c.systemAudio);

        const auto recorders = chosenInputRecorders({preferences, model.services().get<CameraRecorder>()});
        std::vector<RecordingDevice> made;
        RecordingOptions options;
        int ownFiles = 0;
        for (const auto& recorder : recorders) {
            made.push_back(recorder->input().device);
            ownFiles += int(recorder->hasOwnFile());
            recorder->joinScreenRecording(options);
        }
        EXPECT_EQ(made, c.recorders);
        EXPECT_EQ(ownFiles, int(c.camera));
        EXPECT_EQ(options.includeCamera, c.camera);
        EXPECT_EQ(devicesOf(screenSoundTrackInputs(options)), c.screenTracks);
        const bool microphoneTrack = c.microphone && !c.camera;
        EXPECT_EQ(options.microphoneDeviceID,
                  microphoneTrack ? std::optional<QString>("mic-1") : std::nullopt);
        EXPECT_EQ(options.systemAudioDeviceID,
                  c.systemAudio ? std::optional<QString>("out-1") : std::nullopt);
    }
}

} // namespace
} // namespace frambolt
