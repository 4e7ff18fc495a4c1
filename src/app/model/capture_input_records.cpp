// The capture inputs beside the screen, one record each (capture_input_record.h).
#include "app/model/capture_input_record.h"

#include "capture/devices/media_device_service.h"

namespace frambolt {

namespace {

// Builds the table of inputs, one row per device. Each row is initialised by position, so its
// values must keep the order of the record's fields. The pointers to members let code that walks
// the table handle every input without a branch per device.
std::vector<CaptureInputRecord> makeRecords()
{
    // The camera row stays first because captureInputRecord falls back to the front row. The audio
    // output row has empty "none found" texts and ends in the default output's ID, while camera
    // and microphone have texts and end in nullopt.
    return {
        {RecordingDevice::camera, &MediaDeviceCatalog::cameraOptions,
         &AttachedCaptureDevices::cameras, &CapturePreferences::includeCamera,
         &CapturePreferences::selectedCameraDeviceID,
         &CapturePreferences::selectedCameraDisplayName, QStringLiteral("Select Camera"),
         QStringLiteral("Choose the camera source for preview and recording."),
         QStringLiteral("No Camera Found"),
         QStringLiteral("No camera input devices are currently available."),
         QStringLiteral("Camera enabled: "), QStringLiteral("Camera disabled"),
         QStringLiteral("camera"), std::nullopt},
        {RecordingDevice::microphone, &MediaDeviceCatalog::microphoneOptions,
         &AttachedCaptureDevices::microphones, &CapturePreferences::includeMicrophone,
         &CapturePreferences::selectedMicrophoneDeviceID,
         &CapturePreferences::selectedMicrophoneDisplayName, QStringLiteral("Select Microphone"),
         QStringLiteral("Choose the microphone source for recording."),
         QStringLiteral("No Microphone Found"),
         QStringLiteral("No microphone input devices are currently available."),
         QStringLiteral("Microphone enabled: "), QStringLiteral("Microphone disabled"),
         QStringLiteral("microphone"), std::nullopt},
        {RecordingDevice::systemAudio, &MediaDeviceCatalog::audioOutputOptions,
         &AttachedCaptureDevices::audioOutputs, &CapturePreferences::includeSystemAudio,
         &CapturePreferences::selectedSystemAudioDeviceID,
         &CapturePreferences::selectedSystemAudioDisplayName,
         QStringLiteral("Select System Audio Output"),
         QStringLiteral("Choose the output channel to monitor while capturing system audio."),
         QString(), QString(), QStringLiteral("System audio enabled: "),
         QStringLiteral("System audio disabled"), QStringLiteral("audio output"),
         MediaDeviceService::defaultOutputID},
    };
}

} // namespace

// The table is built on the first call and lives until the program ends, so the span, and
// references taken from it, stay valid.
std::span<const CaptureInputRecord> captureInputRecords()
{
    static const std::vector<CaptureInputRecord> records = makeRecords();
    return records;
}

const CaptureInputRecord& captureInputRecord(RecordingDevice device)
{
    const auto records = captureInputRecords();
    for (const CaptureInputRecord& record : records)
        if (record.device == device)
            return record;
    // A device without a row gets the camera record; front() needs the table to be non-empty.
    return records.front();
}

AttachedCaptureDevices attachedCaptureDevices(MediaDeviceCatalog& catalog)
{
    AttachedCaptureDevices attached;
    // For the microphone row this runs attached.microphones = catalog.microphoneOptions(). The
    // parentheses around catalog.*record.listing are needed because a call binds tighter than .*
    // does.
    for (const CaptureInputRecord& record : captureInputRecords())
        attached.*record.attached = (catalog.*record.listing)();
    return attached;
}

} // namespace frambolt
