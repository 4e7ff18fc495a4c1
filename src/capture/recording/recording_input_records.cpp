// The inputs a recording takes beside the screen, one record each (recording_input_records.h).
#include "capture/recording/recording_input_records.h"

#include "capture/devices/capture_device_resolver.h"
#include "capture/devices/media_device_service.h"

#include <vector>

namespace frambolt {

namespace {

// This and the functions below give the device look-ups the exact signatures of the record's
// function pointers, so that makeRecords can store their addresses.
std::optional<QString> systemAudioSource(const std::optional<QString>& outputID)
{
    return MediaDeviceService::systemAudioMonitorSource(outputID);
}

std::optional<QString> microphoneSource(const std::optional<QString>& sourceID)
{
    return CaptureDeviceResolver::microphoneSource(sourceID);
}

std::vector<MediaSourceOption> attachedAudioOutputs()
{
    return MediaDeviceService::availableAudioOutputs();
}

// Microphones are listed through the resolver, whereas outputs come straight from
// MediaDeviceService; both end as the same option type, so a reader of the records need not tell
// them apart.
std::vector<MediaSourceOption> attachedMicrophones()
{
    return CaptureDeviceResolver::mediaSourceOptions(
        CaptureDeviceResolver::availableDevices(CaptureMediaType::audio));
}

std::vector<MediaSourceOption> attachedCameras()
{
    return CaptureDeviceResolver::mediaSourceOptions(
        CaptureDeviceResolver::availableDevices(CaptureMediaType::video));
}

// The order of the entries is the order of the sound tracks in the screen file, because
// screenSoundTrackInputs walks them from front to back. The camera entry leaves included, deviceID
// and soundSource null, so code must test these pointers before using them.
std::vector<RecordingInputRecord> makeRecords()
{
    using Kind = RecordingInputFootprint::Kind;
    return {
        {.device = RecordingDevice::systemAudio,
         .title = QStringLiteral("System audio"),
         .attachedDevices = &attachedAudioOutputs,
         .footprint = {.kind = Kind::screenTrack,
                       .trackTitle = QStringLiteral("System Audio"),
                       .label = QStringLiteral("system audio")},
         .included = &RecordingOptions::includeSystemAudio,
         .deviceID = &RecordingOptions::systemAudioDeviceID,
         .soundSource = &systemAudioSource,
         .openFailure = QStringLiteral("System audio could not be recorded: %1")},
        {.device = RecordingDevice::microphone,
         .title = QStringLiteral("Microphone"),
         .attachedDevices = &attachedMicrophones,
         .footprint = {.kind = Kind::screenTrack,
                       .trackTitle = QStringLiteral("Microphone"),
                       .label = QStringLiteral("microphone")},
         .included = &RecordingOptions::includeMicrophone,
         .deviceID = &RecordingOptions::microphoneDeviceID,
         .soundSource = &microphoneSource,
         .openFailure = QStringLiteral("The microphone could not be recorded: %1")},
        {.device = RecordingDevice::camera,
         .title = QStringLiteral("Camera"),
         .attachedDevices = &attachedCameras,
         .footprint = {.kind = Kind::ownFile,
                       .fileKind = QStringLiteral("camera"),
                       .companionSuffix = QStringLiteral("-source.mov"),
                       .label = QStringLiteral("camera")}},
    };
}

} // namespace

std::span<const RecordingInputRecord> recordingInputRecords()
{
    // Built once, on the first call, and safely even when threads race for it, as the language
    // guarantees for a local static. The vector never changes afterwards, so spans, references and
    // pointers into it stay valid while the program runs.
    static const std::vector<RecordingInputRecord> records = makeRecords();
    return records;
}

const RecordingInputRecord& recordingInputRecord(RecordingDevice device)
{
    const auto records = recordingInputRecords();
    for (const RecordingInputRecord& record : records)
        if (record.device == device)
            return record;
    // A device without an entry would come back as the system audio record, so a new
    // RecordingDevice value needs its own entry in makeRecords.
    return records.front();
}

// The result points into the shared records and owns nothing. With both switches on it holds
// system audio, then microphone; with only the microphone on, that one alone; with both off it is
// empty.
std::vector<const RecordingInputRecord*> screenSoundTrackInputs(const RecordingOptions& options)
{
    std::vector<const RecordingInputRecord*> tracks;
    // The null test must stand before the switch is read, since reading through a null member
    // pointer is undefined. The camera already drops out at the kind test, as it has a file of its
    // own.
    for (const RecordingInputRecord& record : recordingInputRecords())
        if (record.footprint.kind == RecordingInputFootprint::Kind::screenTrack &&
            record.included && options.*record.included)
            tracks.push_back(&record);
    return tracks;
}

} // namespace frambolt
