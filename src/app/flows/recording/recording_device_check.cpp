#include "app/flows/recording/recording_device_check.h"

#include "capture/devices/media_device_service.h"

#include <QStringList>

#include <algorithm>

namespace frambolt {

namespace {

bool isAttached(const std::vector<MediaSourceOption>& options, const QString& id)
{
    return std::any_of(options.begin(), options.end(),
                       [&](const MediaSourceOption& option) { return option.id == id; });
}

// "the microphone", "the camera", "the audio output".
QString deviceNoun(RecordingDevice device)
{
    switch (device) {
    case RecordingDevice::microphone: return QStringLiteral("microphone");
    case RecordingDevice::systemAudio: return QStringLiteral("audio output");
    case RecordingDevice::camera: return QStringLiteral("camera");
    }
    return QStringLiteral("microphone");
}

} // namespace

std::vector<MissingRecordingDevice> missingChosenDevices(const CapturePreferences& p,
                                                         const AttachedCaptureDevices& attached)
{
    std::vector<MissingRecordingDevice> missing;
    const auto check = [&](bool on, const std::optional<QString>& id, const QString& name,
                           const std::vector<MediaSourceOption>& options, RecordingDevice device) {
        if (on && id && !id->isEmpty() && !isAttached(options, *id))
            missing.push_back({device, name.isEmpty() ? *id : name});
    };
    check(p.includeCamera, p.selectedCameraDeviceID, p.selectedCameraDisplayName, attached.cameras,
          RecordingDevice::camera);
    check(p.includeMicrophone, p.selectedMicrophoneDeviceID, p.selectedMicrophoneDisplayName,
          attached.microphones, RecordingDevice::microphone);
    if (p.selectedSystemAudioDeviceID != MediaDeviceService::defaultOutputID)
        check(p.includeSystemAudio, p.selectedSystemAudioDeviceID, p.selectedSystemAudioDisplayName,
              attached.audioOutputs, RecordingDevice::systemAudio);
    return missing;
}

QString missingDevicesTitle(const std::vector<MissingRecordingDevice>& missing)
{
    if (missing.size() == 1)
        return recordingDeviceTitle(missing.front().device) + QStringLiteral(" Not Connected");
    return QStringLiteral("Devices Not Connected");
}

QString missingDevicesMessage(const std::vector<MissingRecordingDevice>& missing)
{
    QStringList lines;
    for (const MissingRecordingDevice& device : missing)
        lines << QStringLiteral("The %1 \u201c%2\u201d is not connected.")
                     .arg(deviceNoun(device.device), device.name);
    lines << QString()
          << QStringLiteral("Record with the system's default device instead, or cancel and "
                            "choose another in the recording bar.");
    return lines.join(QLatin1Char('\n'));
}

QString missingDevicesConfirmLabel()
{
    return QStringLiteral("Record with Default");
}

} // namespace frambolt
