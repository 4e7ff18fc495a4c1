// The inputs a recording takes beside the screen, one record each (recording_input_records.h).
#include "capture/recording/recording_input_records.h"

#include "capture/devices/capture_device_resolver.h"
#include "capture/devices/media_device_service.h"

#include <vector>

namespace frambolt {

namespace {

std::optional<QString> systemAudioSource(const std::optional<QString>& outputID)
{
    return MediaDeviceService::systemAudioMonitorSource(outputID);
}

std::optional<QString> microphoneSource(const std::optional<QString>& sourceID)
{
    return CaptureDeviceResolver::microphoneSource(sourceID);
}

std::vector<RecordingInputRecord> makeRecords()
{
    using Kind = RecordingInputFootprint::Kind;
    return {
        {RecordingDevice::systemAudio, QStringLiteral("System audio"),
         {Kind::screenTrack, QStringLiteral("System Audio"), {}, {}, QStringLiteral("system audio")},
         &RecordingOptions::includeSystemAudio, &RecordingOptions::systemAudioDeviceID,
         &systemAudioSource, QStringLiteral("System audio could not be recorded: %1")},
        {RecordingDevice::microphone, QStringLiteral("Microphone"),
         {Kind::screenTrack, QStringLiteral("Microphone"), {}, {}, QStringLiteral("microphone")},
         &RecordingOptions::includeMicrophone, &RecordingOptions::microphoneDeviceID,
         &microphoneSource, QStringLiteral("The microphone could not be recorded: %1")},
        {RecordingDevice::camera, QStringLiteral("Camera"),
         {Kind::ownFile, {}, QStringLiteral("camera"), QStringLiteral("-source.mov"),
          QStringLiteral("camera")},
         nullptr, nullptr, nullptr, {}},
    };
}

} // namespace

std::span<const RecordingInputRecord> recordingInputRecords()
{
    static const std::vector<RecordingInputRecord> records = makeRecords();
    return records;
}

const RecordingInputRecord& recordingInputRecord(RecordingDevice device)
{
    const auto records = recordingInputRecords();
    for (const RecordingInputRecord& record : records)
        if (record.device == device)
            return record;
    return records.front();
}

std::vector<const RecordingInputRecord*> screenSoundTrackInputs(const RecordingOptions& options)
{
    std::vector<const RecordingInputRecord*> tracks;
    for (const RecordingInputRecord& record : recordingInputRecords())
        if (record.footprint.kind == RecordingInputFootprint::Kind::screenTrack &&
            record.included && options.*record.included)
            tracks.push_back(&record);
    return tracks;
}

} // namespace frambolt
