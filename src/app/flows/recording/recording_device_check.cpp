/*
 * Finds the switched-on inputs whose chosen device is gone and words the question asked about
 * them. missingChosenDevices walks the input records, reads the preferences through each record's
 * member pointers and looks the stored id up in the attached devices. The three text functions
 * then turn that list into a title, a message and a button label, holding no state between calls.
 */
#include "app/flows/recording/recording_device_check.h"

#include <QStringList>

#include <algorithm>

namespace frambolt {

namespace {

// A device kind with no entry in the map counts as having nothing attached.
bool isAttached(const AttachedCaptureDevices& attached, RecordingDevice device, const QString& id)
{
    const auto options = attached.find(device);
    return options != attached.end() &&
           std::any_of(options->second.begin(), options->second.end(),
                       [&](const MediaSourceOption& option) { return option.id == id; });
}

} // namespace

std::vector<MissingRecordingDevice> missingChosenDevices(const CapturePreferences& p,
                                                         const AttachedCaptureDevices& attached)
{
    std::vector<MissingRecordingDevice> missing;
    for (const CaptureInputRecord& input : captureInputRecords()) {
        const std::optional<QString>& id = p.*input.deviceID;
        // The empty and default checks come before the lookup, so an input that follows the system
        // is skipped even when nothing is attached for it.
        if (!(p.*input.isOn) || !id || id->isEmpty() || id == input.defaultDeviceID ||
            isAttached(attached, input.device, *id))
            continue;
        const QString& name = p.*input.displayName;
        // Without a stored name the id is shown, so the message still says which device is meant.
        missing.push_back({input.device, name.isEmpty() ? *id : name});
    }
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
                     .arg(captureInputRecord(device.device).missingNoun, device.name);
    // The empty string joins as a blank line between the device list and the advice.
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
