// The three capture inputs beside the screen (camera, microphone, system audio): switching
// them on through the source picker, switching them off, and remembering the device.
#include "app/model/capture_sources.h"

#include "app/model/log/app_log.h"
#include "app/model/app_preferences.h"
#include "capture/devices/media_device_service.h"
#include "core/main_thread_check.h"

#include <algorithm>

namespace frambolt {

CaptureSources::CaptureSources(Collaborators collaborators)
    : m_services(collaborators.services), m_preferences(collaborators.preferences),
      m_log(collaborators.log), m_dialogs(collaborators.dialogs),
      m_presentAlert(std::move(collaborators.presentAlert))
{
}

// The fields and texts of one input.
struct CaptureSources::CaptureSourceKind {
    // These pointers to members pick the preference fields of one input, so selectSource and
    // toggleSourceOn can serve all three inputs with the same code.
    bool CapturePreferences::*isOn;
    std::optional<QString> CapturePreferences::*deviceID;
    QString CapturePreferences::*displayName;
    QString pickerTitle;
    QString pickerMessage;
    QString noDeviceTitle; // empty: the input never runs out of devices
    QString noDeviceMessage;
    QString enabledLog; // followed by the device name
    QString disabledLog;
};

namespace {

// What the system-audio picker offers when the machine lists no output.
MediaSourceOption defaultSystemOutputOption()
{
    // Used by toggleSourceOn when the output list is empty, so system audio can still be switched
    // on.
    return {MediaDeviceService::defaultOutputID, QStringLiteral("Default System Output")};
}

} // namespace

// The static is built on the first call and kept until the program ends, so the returned reference
// stays valid. Values are matched to the struct's fields by position.
const CaptureSources::CaptureSourceKind& CaptureSources::cameraKind()
{
    static const CaptureSourceKind kind{
        &CapturePreferences::includeCamera,
        &CapturePreferences::selectedCameraDeviceID,
        &CapturePreferences::selectedCameraDisplayName,
        QStringLiteral("Select Camera"),
        QStringLiteral("Choose the camera source for preview and recording."),
        QStringLiteral("No Camera Found"),
        QStringLiteral("No camera input devices are currently available."),
        QStringLiteral("Camera enabled: "),
        QStringLiteral("Camera disabled")};
    return kind;
}

const CaptureSources::CaptureSourceKind& CaptureSources::microphoneKind()
{
    static const CaptureSourceKind kind{
        &CapturePreferences::includeMicrophone,
        &CapturePreferences::selectedMicrophoneDeviceID,
        &CapturePreferences::selectedMicrophoneDisplayName,
        QStringLiteral("Select Microphone"),
        QStringLiteral("Choose the microphone source for recording."),
        QStringLiteral("No Microphone Found"),
        QStringLiteral("No microphone input devices are currently available."),
        QStringLiteral("Microphone enabled: "),
        QStringLiteral("Microphone disabled")};
    return kind;
}

// Both "no device" texts are empty here. toggleSourceOn reads the empty title as the sign to offer
// the default output instead of showing an alert.
const CaptureSources::CaptureSourceKind& CaptureSources::systemAudioKind()
{
    static const CaptureSourceKind kind{
        &CapturePreferences::includeSystemAudio,
        &CapturePreferences::selectedSystemAudioDeviceID,
        &CapturePreferences::selectedSystemAudioDisplayName,
        QStringLiteral("Select System Audio Output"),
        QStringLiteral("Choose the output channel to monitor while capturing system audio."),
        QString(),
        QString(),
        QStringLiteral("System audio enabled: "),
        QStringLiteral("System audio disabled")};
    return kind;
}

// One input's select, on the stored preferences.
void CaptureSources::selectSource(const CaptureSourceKind& kind,
                                  const std::optional<MediaSourceOption>& option)
{
    // With an option, the device is stored before the switch goes on; without one, the switch goes
    // off before the device is cleared. In neither order is the input left on with its device
    // already cleared.
    if (option) {
        m_preferences.setCapturePreference(kind.deviceID, std::optional<QString>(option->id));
        m_preferences.setCapturePreference(kind.displayName, option->name);
        m_preferences.setCapturePreference(kind.isOn, true);
        m_log.appendLog(kind.enabledLog + option->name);
    } else {
        m_preferences.setCapturePreference(kind.isOn, false);
        // Clearing the ID means the next toggle from off has nothing to preselect, so the picker
        // then starts at its first row.
        m_preferences.setCapturePreference(kind.deviceID, std::optional<QString>());
        m_preferences.setCapturePreference(kind.displayName, QString());
        m_log.appendLog(kind.disabledLog);
    }
}

// One input's toggle from off: the picker over `options`, then the select.
void CaptureSources::toggleSourceOn(const CaptureSourceKind& kind,
                                    std::vector<MediaSourceOption> options)
{
    // An empty list has two outcomes. Camera and microphone have a title, so the alert is shown
    // and the preferences stay as they are. System audio has none and goes on to the picker with
    // one entry.
    if (options.empty()) {
        if (!kind.noDeviceTitle.isEmpty()) {
            m_presentAlert(FramboltAlert::make(kind.noDeviceTitle, kind.noDeviceMessage,
                                               FramboltAlert::Kind::info));
            return;
        }
        // options is a by-value parameter, so the extra entry goes into this call's own list.
        options.push_back(defaultSystemOutputOption());
    }
    const auto chosen = presentSourcePicker(kind.pickerTitle, kind.pickerMessage, options,
                                            m_preferences.capturePreferences().*kind.deviceID);
    // A cancelled picker must stop here: selectSource takes an empty option as the request to
    // switch the input off, and would clear the stored device and log it as disabled.
    if (chosen)
        selectSource(kind, chosen);
}

// Turns the stored device ID into a row for the dialog, and the answered row back into an option.
// None is returned for an empty list, a cancelled dialog or a row outside the list.
std::optional<MediaSourceOption>
CaptureSources::presentSourcePicker(const QString& title, const QString& message,
                                    const std::vector<MediaSourceOption>& options,
                                    const std::optional<QString>& selectedID)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (options.empty())
        return std::nullopt;
    // Row 0 is preselected unless the stored ID is found in the list. With options A, B, C and a
    // stored ID of B the row is 1; if B is no longer listed, the row is 0 again.
    int selectedRow = 0;
    if (selectedID) {
        const auto match =
            std::find_if(options.begin(), options.end(),
                         [&](const MediaSourceOption& o) { return o.id == *selectedID; });
        if (match != options.end())
            selectedRow = int(match - options.begin());
    }
    // This call blocks until the user answers, so the main thread does not go on to the preference
    // changes before that.
    const auto chosen = m_dialogs.runSourcePicker(title, message, options, selectedRow);
    // The row comes from a presenter behind an interface, so it is checked before it is used as an
    // index. With two options, rows 0 and 1 pass, while -1 and 2 give none.
    if (!chosen || *chosen < 0 || *chosen >= int(options.size()))
        return std::nullopt;
    return options[*chosen];
}

// An option switches the camera on with that device, without a picker; an empty option switches it
// off.
void CaptureSources::selectCameraSource(const std::optional<MediaSourceOption>& option)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    selectSource(cameraKind(), option);
}

void CaptureSources::selectMicrophoneSource(const std::optional<MediaSourceOption>& option)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    selectSource(microphoneKind(), option);
}

void CaptureSources::selectSystemAudioSource(const std::optional<MediaSourceOption>& option)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    selectSource(systemAudioKind(), option);
}

// The stored switch decides the direction. Off goes straight through selectCameraSource with an
// empty option; on asks the catalog for its list at that moment and leaves the choice to the
// picker.
void CaptureSources::toggleCameraSource()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (m_preferences.capturePreferences().includeCamera)
        selectCameraSource(std::nullopt);
    else
        toggleSourceOn(cameraKind(), m_services.get<MediaDeviceCatalog>().cameraOptions());
}

void CaptureSources::toggleMicrophoneSource()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (m_preferences.capturePreferences().includeMicrophone)
        selectMicrophoneSource(std::nullopt);
    else
        toggleSourceOn(microphoneKind(), m_services.get<MediaDeviceCatalog>().microphoneOptions());
}

// Works like the other two toggles, except that an empty output list still leads to the picker.
void CaptureSources::toggleSystemAudioSource()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (m_preferences.capturePreferences().includeSystemAudio)
        selectSystemAudioSource(std::nullopt);
    else
        toggleSourceOn(systemAudioKind(),
                       m_services.get<MediaDeviceCatalog>().audioOutputOptions());
}

} // namespace frambolt
