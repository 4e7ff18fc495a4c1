// Which chosen inputs count as missing before a recording, and what the start and the card say.
#include "app/flows/recording/recording_device_check.h"

#include "app/model/state/capture_input_record.h"

#include <gtest/gtest.h>

namespace frambolt {
namespace {

// Each case changes one shared set of preferences, with all three inputs switched on, and compares
// the complete list of missing devices.
TEST(RecordingDeviceCheck, OnlySwitchedOnChosenDevicesThatAreNotAttachedAreMissing)
{
    // The attached microphone's name differs from the "TestMic" stored in the preferences. A
    // device that is gone has no listing, so the name in the result has to come from the
    // preferences.
    const AttachedCaptureDevices attached{{RecordingDevice::camera, {{"cam-1", "Studio Cam"}}},
                                          {RecordingDevice::microphone, {{"mic-1", "USB Mic"}}},
                                          {RecordingDevice::systemAudio, {{"sink-1", "Speakers"}}}};
    struct Case {
        const char* name;
        std::function<void(CapturePreferences&)> choose;
        std::vector<MissingRecordingDevice> missing;
    };
    const std::vector<Case> cases = {
        {"attached", [](CapturePreferences& p) { p.selectedMicrophoneDeviceID = "mic-1"; }, {}},
        {"no device chosen follows the default",
         [](CapturePreferences& p) { p.selectedMicrophoneDeviceID.reset(); },
         {}},
        {"gone",
         [](CapturePreferences& p) { p.selectedMicrophoneDeviceID = "mic-9"; },
         {{RecordingDevice::microphone, "TestMic"}}},
        {"gone but switched off",
         [](CapturePreferences& p) {
             // The same absent id as in the case before: the switch alone takes the microphone off
             // the list.
             p.selectedMicrophoneDeviceID = "mic-9";
             p.includeMicrophone = false;
         },
         {}},
        {"the default output is never missing",
         [](CapturePreferences& p) { p.selectedSystemAudioDeviceID = "default"; },
         {}},
        {"camera and output gone, named by id without a name",
         [](CapturePreferences& p) {
             // The camera keeps its stored name "Old Cam". The output's name is cleared, so its id
             // "sink-9" is shown in its place.
             p.selectedCameraDeviceID = "cam-9";
             p.selectedSystemAudioDeviceID = "sink-9";
             p.selectedSystemAudioDisplayName.clear();
         },
         {{RecordingDevice::camera, "Old Cam"}, {RecordingDevice::systemAudio, "sink-9"}}},
    };
    for (const Case& c : cases) {
        // Built anew for each case, so no choice leaks into the next one.
        CapturePreferences p;
        p.includeCamera = p.includeMicrophone = p.includeSystemAudio = true;
        p.selectedCameraDeviceID = "cam-1";
        p.selectedCameraDisplayName = "Old Cam";
        p.selectedMicrophoneDisplayName = "TestMic";
        p.selectedSystemAudioDeviceID = "sink-1";
        p.selectedSystemAudioDisplayName = "Speakers";
        // Runs last, so that the case overrides the attached devices set above.
        c.choose(p);
        EXPECT_EQ(missingChosenDevices(p, attached), c.missing) << c.name;
    }
}

// Each input's devices are listed by its own call of the catalog and kept in its own list.
TEST(RecordingDeviceCheck, EachInputsDevicesComeFromItsOwnListing)
{
    // Gives each input a list of another length (one, two and none), so that lists swapped or
    // merged between inputs would show.
    struct Catalog final : MediaDeviceCatalog {
        std::vector<MediaSourceOption> options(RecordingDevice device) override
        {
            switch (device) {
            case RecordingDevice::camera: return {{"cam-1", "Cam"}};
            case RecordingDevice::microphone: return {{"mic-1", "Mic"}, {"mic-2", "Headset"}};
            case RecordingDevice::systemAudio: return {};
            }
            // Reached just for a value outside the enumerators, since every case above returns.
            return {};
        }
    } catalog;
    const AttachedCaptureDevices attached = attachedCaptureDevices(catalog);
    ASSERT_EQ(attached.at(RecordingDevice::camera).size(), 1u);
    EXPECT_EQ(attached.at(RecordingDevice::camera).front().id, "cam-1");
    ASSERT_EQ(attached.at(RecordingDevice::microphone).size(), 2u);
    EXPECT_EQ(attached.at(RecordingDevice::microphone).back().id, "mic-2");
    // Read through at(), so an input with nothing attached still needs its own entry holding an
    // empty list.
    EXPECT_TRUE(attached.at(RecordingDevice::systemAudio).empty());
    // One record per input, in the order the start's question names them.
    const auto inputs = captureInputRecords();
    ASSERT_EQ(inputs.size(), 3u);
    EXPECT_EQ(inputs[0].device, RecordingDevice::camera);
    EXPECT_EQ(inputs[1].device, RecordingDevice::microphone);
    EXPECT_EQ(inputs[2].device, RecordingDevice::systemAudio);
}

TEST(RecordingDeviceCheck, TheQuestionAndTheCardNameEachLostInput)
{
    const std::vector<MissingRecordingDevice> two = {{RecordingDevice::camera, "Old Cam"},
                                                     {RecordingDevice::systemAudio, "Speakers"}};
    // Two lost inputs give the general plural title. The message then has one line for each, in
    // the order of the list.
    EXPECT_EQ(missingDevicesTitle(two), "Devices Not Connected");
    EXPECT_TRUE(missingDevicesMessage(two).startsWith(
        "The camera \u201cOld Cam\u201d is not connected.\n"
        "The audio output \u201cSpeakers\u201d is not connected.\n"));
    // No loss gives an empty text, not a heading without lines.
    EXPECT_EQ(recordingDeviceLossSummary({}), "");
    // Times are cut to whole seconds: 0.4 reads 0:00, and 3725.9 is one hour, two minutes and 5.9
    // seconds, so 1:02:05. Hours appear just when there are any.
    EXPECT_EQ(recordingDeviceLossSummary(
                  {{RecordingDevice::systemAudio, 0.4}, {RecordingDevice::microphone, 3725.9}}),
              "System audio lost from 0:00 to the end\n"
              "Microphone lost from 1:02:05 to the end");
}

} // namespace
} // namespace frambolt
