// The three capture inputs beside the screen (camera, microphone, system audio): switching
// them on through the source picker, switching them off, and remembering the device.
#include "app/model/capture/capture_sources.h"
#include "app/model/services/media_device_catalog.h"

#include "app/model/log/app_log.h"
#include "app/model/state/app_preferences.h"
#include "core/main_thread_check.h"

#include <algorithm>

namespace frambolt {

CaptureSources::CaptureSources(Collaborators collaborators)
    : m_devices(collaborators.devices), m_preferences(collaborators.preferences),
      m_log(collaborators.log), m_dialogs(collaborators.dialogs),
      m_presentAlert(std::move(collaborators.presentAlert))
{
}

void CaptureSources::selectSource(RecordingDevice device,
                                  const std::optional<MediaSourceOption>& option)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const CaptureInputRecord& kind = captureInputRecord(device);
    // Switch, ID and name change in one call, so the three are stored together and no state is
    // seen with an input on but its old device still set.
    m_preferences.changeCapturePreferences([&](CapturePreferences& preferences) {
        preferences.*kind.isOn = option.has_value();
        preferences.*kind.deviceID = option ? std::optional<QString>(option->id) : std::nullopt;
        preferences.*kind.displayName = option ? option->name : QString();
    });
    m_log.appendLog(option ? kind.enabledLog + option->name : kind.disabledLog);
}

// Off without asking, else the picker over its devices, then the select.
void CaptureSources::toggleSource(RecordingDevice device)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const CaptureInputRecord& input = captureInputRecord(device);
    // Switching off also clears the stored ID, so the next picker for this input starts on row 0.
    if (m_preferences.capturePreferences().*input.isOn) {
        selectSource(device, std::nullopt);
        return;
    }
    std::vector<MediaSourceOption> options = m_devices.options(device);
    if (options.empty()) {
        // Of the records, only system audio has a fallback. A camera or microphone without devices
        // ends here with an alert and its preferences unchanged.
        if (!input.fallbackDevice) {
            m_presentAlert(FramboltAlert::make(input.noDeviceTitle, input.noDeviceMessage,
                                               FramboltAlert::Kind::info));
            return;
        }
        // The picker still opens, with this single entry, so the user can cancel here too.
        options.push_back(*input.fallbackDevice);
    }
    const auto chosen = presentSourcePicker(input.pickerTitle, input.pickerMessage, options,
                                            m_preferences.capturePreferences().*input.deviceID);
    if (chosen)
        selectSource(device, chosen);
}

std::optional<MediaSourceOption>
CaptureSources::presentSourcePicker(const QString& title, const QString& message,
                                    const std::vector<MediaSourceOption>& options,
                                    const std::optional<QString>& selectedID)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (options.empty())
        return std::nullopt;
    int selectedRow = 0;
    if (selectedID) {
        // A stored ID that is no longer among the options, such as that of an unplugged device,
        // leaves row 0 selected. If it matches the third option, the row is 2.
        const auto match =
            std::find_if(options.begin(), options.end(),
                         [&](const MediaSourceOption& o) { return o.id == *selectedID; });
        if (match != options.end())
            selectedRow = int(match - options.begin());
    }
    const auto chosen = m_dialogs.runSourcePicker(title, message, options, selectedRow);
    // The row comes from the dialog and is checked before it is used as an index. With three
    // options, 0 to 2 are accepted, while -1 or 3 count as cancelled.
    if (!chosen || *chosen < 0 || *chosen >= int(options.size()))
        return std::nullopt;
    return options[*chosen];
}

} // namespace frambolt
