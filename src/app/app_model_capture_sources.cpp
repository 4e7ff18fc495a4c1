// The three capture inputs beside the screen (camera, microphone, system audio): switching
// them on through the source picker, switching them off, and remembering the device.
#include "app/app_model.h"

#include "capture/media_device_service.h"

namespace frambolt {

namespace {

    // The fields and texts of one input.
    struct CaptureSourceKind {
        // Pointers to members let one select and one toggle routine serve all three inputs: each
        // kind names which preference fields to write.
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

    const CaptureSourceKind& cameraKind()
    {
        // Built on the first call and kept for the life of the process, so returning a reference
        // is valid. The other two kinds work the same way.
        static const CaptureSourceKind kind { &CapturePreferences::includeCamera,
            &CapturePreferences::selectedCameraDeviceID,
            &CapturePreferences::selectedCameraDisplayName, QStringLiteral("Select Camera"),
            QStringLiteral("Choose the camera source for preview and recording."),
            QStringLiteral("No Camera Found"),
            QStringLiteral("No camera input devices are currently available."),
            QStringLiteral("Camera enabled: "), QStringLiteral("Camera disabled") };
        return kind;
    }

    const CaptureSourceKind& microphoneKind()
    {
        static const CaptureSourceKind kind { &CapturePreferences::includeMicrophone,
            &CapturePreferences::selectedMicrophoneDeviceID,
            &CapturePreferences::selectedMicrophoneDisplayName, QStringLiteral("Select Microphone"),
            QStringLiteral("Choose the microphone source for recording."),
            QStringLiteral("No Microphone Found"),
            QStringLiteral("No microphone input devices are currently available."),
            QStringLiteral("Microphone enabled: "), QStringLiteral("Microphone disabled") };
        return kind;
    }

    const CaptureSourceKind& systemAudioKind()
    {
        // The two empty QStrings are the no-device texts. They steer toggleSourceOn to the default
        // output instead of an alert, so filling in the title would disable that fallback.
        static const CaptureSourceKind kind { &CapturePreferences::includeSystemAudio,
            &CapturePreferences::selectedSystemAudioDeviceID,
            &CapturePreferences::selectedSystemAudioDisplayName,
            QStringLiteral("Select System Audio Output"),
            QStringLiteral("Choose the output channel to monitor while capturing system audio."),
            QString(), QString(), QStringLiteral("System audio enabled: "),
            QStringLiteral("System audio disabled") };
        return kind;
    }

    // What the system-audio picker offers when the machine lists no output.
    MediaSourceOption defaultSystemOutputOption()
    {
        return { MediaDeviceService::defaultOutputID, QStringLiteral("Default System Output") };
    }

    // One input's select, on the model's stored fields.
    void selectSource(AppModel& model, const CaptureSourceKind& kind,
        const std::optional<MediaSourceOption>& option)
    {
        if (option) {
            // Device and name are stored before the on flag, so code reacting to the flag already
            // finds the matching device. Switching off runs the other way round: the flag drops
            // first, then the device is cleared.
            model.setCapturePreference(kind.deviceID, std::optional<QString>(option->id));
            model.setCapturePreference(kind.displayName, option->name);
            model.setCapturePreference(kind.isOn, true);
            model.appendLog(kind.enabledLog + option->name);
        } else {
            model.setCapturePreference(kind.isOn, false);
            // Clearing the ID also drops the preselection: the next time this input is toggled on,
            // the picker starts at its first row.
            model.setCapturePreference(kind.deviceID, std::optional<QString>());
            model.setCapturePreference(kind.displayName, QString());
            model.appendLog(kind.disabledLog);
        }
    }

    // One input's toggle from off: the picker over `options`, then the select.
    void toggleSourceOn(
        AppModel& model, const CaptureSourceKind& kind, std::vector<MediaSourceOption> options)
    {
        // An empty list has two outcomes. Camera and microphone show an alert and leave the
        // preferences untouched; system audio continues with a list of one default entry, so its
        // picker still opens.
        if (options.empty()) {
            if (!kind.noDeviceTitle.isEmpty()) {
                model.setActiveAlert(FramboltAlert::make(
                    kind.noDeviceTitle, kind.noDeviceMessage, FramboltAlert::Kind::info));
                return;
            }
            options.push_back(defaultSystemOutputOption());
        }
        // The member pointer reads the stored device ID of this input, which the picker uses to
        // preselect a row.
        const auto chosen = model.presentSourcePicker(kind.pickerTitle, kind.pickerMessage, options,
            model.capturePreferences().*kind.deviceID);
        // This check matters because selectSource treats an empty option as "switch off": passing
        // a cancelled picker straight through would clear the stored device and log the input as
        // disabled.
        if (chosen)
            selectSource(model, kind, chosen);
    }

} // namespace

// An empty option switches the camera off and forgets its device; a filled one switches it on,
// even if it was already on with another device.
void AppModel::selectCameraSource(const std::optional<MediaSourceOption>& option)
{
    selectSource(*this, cameraKind(), option);
}

// Follows the same contract as selectCameraSource, on the microphone fields.
void AppModel::selectMicrophoneSource(const std::optional<MediaSourceOption>& option)
{
    selectSource(*this, microphoneKind(), option);
}

// The option is stored as given; it isn't checked against the current list of outputs.
void AppModel::selectSystemAudioSource(const std::optional<MediaSourceOption>& option)
{
    selectSource(*this, systemAudioKind(), option);
}

// Switching off is immediate and asks nothing. Switching on queries the device list at that moment
// and changes the preferences only after a choice in the picker.
void AppModel::toggleCameraSource()
{
    if (m_capture.includeCamera)
        selectCameraSource(std::nullopt);
    else
        toggleSourceOn(*this, cameraKind(), m_services.mediaDeviceService->cameraOptions());
}

void AppModel::toggleMicrophoneSource()
{
    if (m_capture.includeMicrophone)
        selectMicrophoneSource(std::nullopt);
    else
        toggleSourceOn(*this, microphoneKind(), m_services.mediaDeviceService->microphoneOptions());
}

// Unlike the other two toggles, this one opens a picker even when the device list is empty.
void AppModel::toggleSystemAudioSource()
{
    if (m_capture.includeSystemAudio)
        selectSystemAudioSource(std::nullopt);
    else
        toggleSourceOn(
            *this, systemAudioKind(), m_services.mediaDeviceService->audioOutputOptions());
}

} // namespace frambolt
