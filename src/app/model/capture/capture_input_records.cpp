// The capture inputs beside the screen, one record each (capture_input_record.h).
#include "app/model/state/capture_input_record.h"

#include "app/model/state/app_preferences.h"
#include "app/model/services/camera_recorder.h"
#include "capture/devices/media_device_service.h"

namespace frambolt {

namespace {

// A sound input recorded as a track of the screen file: its switch and chosen device in the
// screen recorder's options.
class ScreenTrackRecorder final : public CaptureInputRecorder {
public:
    // Keeps references to the record and the preferences, so both must outlive the recorder.
    // Records from captureInputRecords() meet this, as their table is static.
    ScreenTrackRecorder(const CaptureInputRecord& record, const AppPreferences& preferences)
        : CaptureInputRecorder(*record.recorded), m_record(record), m_preferences(preferences)
    {
    }

    // Member access binds tighter than `.*`, so `input().included` is itself a member pointer,
    // which is then applied to `options`. The same holds for `m_record.deviceID` on the
    // preferences. That is how one class serves both the microphone and the system audio.
    void joinScreenRecording(RecordingOptions& options) const override
    {
        options.*input().included = true;
        // The device is read when the options are filled in, not when the recorder is made, so a
        // choice changed in between is the one recorded. It may be unset.
        options.*input().deviceID = m_preferences.capturePreferences().*m_record.deviceID;
    }

private:
    const CaptureInputRecord& m_record;
    const AppPreferences& m_preferences;
};

// The camera's own recorder and file, with the microphone recorded beside the picture when it
// is switched on as well.
class CameraInputRecorder final : public CaptureInputRecorder {
public:
    // Whether the microphone is recorded is copied here, once. The device IDs and the video format
    // are read from the preferences later, by the calls that need them.
    CameraInputRecorder(const CaptureInputRecord& record, const CaptureInputTake& take)
        : CaptureInputRecorder(*record.recorded), m_preferences(take.preferences),
          m_camera(take.camera),
          m_withMicrophone(take.preferences.capturePreferences().includeMicrophone)
    {
    }

    std::function<CaptureStep<void>()> preparation() const override
    {
        const CapturePreferences& p = m_preferences.capturePreferences();
        // The function holds its own copies of the IDs and the microphone switch, and a plain
        // pointer to the camera. It may therefore run after this recorder is gone, but not after
        // the camera recorder is. A device changed after this point does not reach the
        // preparation.
        return [camera = &m_camera, microphone = m_withMicrophone,
                cameraID = p.selectedCameraDeviceID, microphoneID = p.selectedMicrophoneDeviceID] {
            return camera->prepareRecording(microphone, cameraID, microphoneID);
        };
    }
    void joinScreenRecording(RecordingOptions& options) const override
    {
        // Sets the camera's switch and nothing else. The camera writes a file of its own through
        // start(), and the microphone it records is not entered in the screen's options here.
        options.includeCamera = true;
    }
    CaptureStep<CaptureInputFileStart> start(const QString& folder) const override
    {
        const CapturePreferences& p = m_preferences.capturePreferences();
        // Uses the same m_withMicrophone as preparation(), while the device IDs are read afresh
        // from the preferences.
        auto started =
            m_camera.startRecording(folder, p.videoFormat, m_withMicrophone,
                                    p.selectedCameraDeviceID, p.selectedMicrophoneDeviceID);
        // A failed start is passed on with the camera's own error. On success only the file's URL
        // and its start time are kept, which is what the caller gets for any input with a file.
        if (!started)
            return std::unexpected(started.error());
        return CaptureInputFileStart{started->outputURL, started->startedAt};
    }
    CaptureStep<void> pause() const override
    {
        // Pausing a camera that does not record is an error, whereas pausing one that is already
        // paused succeeds and does nothing. A second pause in a row is therefore harmless.
        if (!m_camera.isRecording())
            return std::unexpected(
                CaptureStepError::failed(QStringLiteral("Camera recording is not active.")));
        if (!m_camera.isPaused())
            (void)m_camera.pauseRecording(); // the recorder is running and not paused
        return {};
    }
    CaptureStep<void> resume() const override { return m_camera.resumeRecording(); }
    // The quiet form of pause(): it makes the same two checks but reports nothing, so a camera
    // that is not recording is simply passed over.
    void pauseAgain() const override
    {
        if (m_camera.isRecording() && !m_camera.isPaused())
            (void)m_camera.pauseRecording();
    }
    CaptureStep<QUrl> stop() const override { return m_camera.stopRecording(); }

private:
    const AppPreferences& m_preferences;
    CameraRecorder& m_camera;
    // Constant for the recorder's life, so that preparing and starting agree on the microphone
    // even when the preference is switched in between.
    const bool m_withMicrophone;
};

std::unique_ptr<CaptureInputRecorder> makeCameraRecorder(const CaptureInputRecord& record,
                                                         const CaptureInputTake& take)
{
    return std::make_unique<CameraInputRecorder>(record, take);
}

std::unique_ptr<CaptureInputRecorder> makeMicrophoneRecorder(const CaptureInputRecord& record,
                                                             const CaptureInputTake& take)
{
    // Null tells chosenInputRecorders() to leave this input out. With camera and microphone both
    // on, the microphone goes into the camera's recording through m_withMicrophone; a track
    // recorder as well would record it twice.
    if (take.preferences.capturePreferences().includeCamera)
        return nullptr; // the camera's recorder records it
    return std::make_unique<ScreenTrackRecorder>(record, take.preferences);
}

// Unlike the microphone, this input does not depend on the camera: when it is switched on, it
// becomes a track of the screen file.
std::unique_ptr<CaptureInputRecorder> makeScreenTrackRecorder(const CaptureInputRecord& record,
                                                              const CaptureInputTake& take)
{
    return std::make_unique<ScreenTrackRecorder>(record, take.preferences);
}

// The member pointers in each record say which preference fields belong to the input, so code such
// as selectSource() and chosenInputRecorders() needs no branch per device. The order counts:
// recorders are made in it, and the first record is what captureInputRecord() falls back to. A
// record without a fallbackDevice needs its noDevice texts, because toggleSource() shows them when
// no device is found; system audio has a fallback and leaves them empty.
std::vector<CaptureInputRecord> makeRecords()
{
    return {
        {.device = RecordingDevice::camera,
         .isOn = &CapturePreferences::includeCamera,
         .deviceID = &CapturePreferences::selectedCameraDeviceID,
         .displayName = &CapturePreferences::selectedCameraDisplayName,
         .pickerTitle = QStringLiteral("Select Camera"),
         .pickerMessage = QStringLiteral("Choose the camera source for preview and recording."),
         .noDeviceTitle = QStringLiteral("No Camera Found"),
         .noDeviceMessage = QStringLiteral("No camera input devices are currently available."),
         .enabledLog = QStringLiteral("Camera enabled: "),
         .disabledLog = QStringLiteral("Camera disabled"),
         .missingNoun = QStringLiteral("camera"),
         .defaultDeviceID = std::nullopt,
         .recorded = &recordingInputRecord(RecordingDevice::camera),
         .makeRecorder = &makeCameraRecorder,
         .storedName = "Camera",
         .fallbackDevice = std::nullopt,
         .includeTitle = QStringLiteral("Include Camera"),
         .barToggle = {.hoverID = QStringLiteral("source_camera"),
                       .onIcon = QStringLiteral("video"),
                       .offIcon = QStringLiteral("video.slash"),
                       .offTitle = QStringLiteral("No Cam"),
                       .unnamedTitle = QStringLiteral("Camera"),
                       .noun = QStringLiteral("camera"),
                       .chooseToolTip = QStringLiteral("Choose a camera and turn it on")},
         .settingsTab = FramboltSettingsTab::camera,
         .listTitle = QStringLiteral("Camera source"),
         .listDescription = QStringLiteral("Choose the facecam source used for recordings."),
         .listNoneTitle = QStringLiteral("No Camera")},
        {.device = RecordingDevice::microphone,
         .isOn = &CapturePreferences::includeMicrophone,
         .deviceID = &CapturePreferences::selectedMicrophoneDeviceID,
         .displayName = &CapturePreferences::selectedMicrophoneDisplayName,
         .pickerTitle = QStringLiteral("Select Microphone"),
         .pickerMessage = QStringLiteral("Choose the microphone source for recording."),
         .noDeviceTitle = QStringLiteral("No Microphone Found"),
         .noDeviceMessage = QStringLiteral("No microphone input devices are currently available."),
         .enabledLog = QStringLiteral("Microphone enabled: "),
         .disabledLog = QStringLiteral("Microphone disabled"),
         .missingNoun = QStringLiteral("microphone"),
         .defaultDeviceID = std::nullopt,
         .recorded = &recordingInputRecord(RecordingDevice::microphone),
         .makeRecorder = &makeMicrophoneRecorder,
         .storedName = "Microphone",
         .fallbackDevice = std::nullopt,
         .includeTitle = QStringLiteral("Include Microphone"),
         .barToggle = {.hoverID = QStringLiteral("source_mic"),
                       .onIcon = QStringLiteral("mic"),
                       .offIcon = QStringLiteral("mic.slash"),
                       .offTitle = QStringLiteral("No Mic"),
                       .unnamedTitle = QStringLiteral("Microphone"),
                       .noun = QStringLiteral("microphone"),
                       .chooseToolTip = QStringLiteral("Choose a microphone and turn it on")},
         .settingsTab = FramboltSettingsTab::sound,
         .listTitle = QStringLiteral("Microphone source"),
         .listDescription = QStringLiteral("Choose the microphone input used for recordings."),
         .listNoneTitle = QStringLiteral("No Microphone")},
        {.device = RecordingDevice::systemAudio,
         .isOn = &CapturePreferences::includeSystemAudio,
         .deviceID = &CapturePreferences::selectedSystemAudioDeviceID,
         .displayName = &CapturePreferences::selectedSystemAudioDisplayName,
         .pickerTitle = QStringLiteral("Select System Audio Output"),
         .pickerMessage =
             QStringLiteral("Choose the output channel to monitor while capturing system audio."),
         .noDeviceTitle = QString(),
         .noDeviceMessage = QString(),
         .enabledLog = QStringLiteral("System audio enabled: "),
         .disabledLog = QStringLiteral("System audio disabled"),
         .missingNoun = QStringLiteral("audio output"),
         .defaultDeviceID = MediaDeviceService::defaultOutputID,
         .recorded = &recordingInputRecord(RecordingDevice::systemAudio),
         .makeRecorder = &makeScreenTrackRecorder,
         .storedName = "SystemAudio",
         .fallbackDevice = MediaSourceOption{MediaDeviceService::defaultOutputID,
                                             QStringLiteral("Default System Output")},
         .includeTitle = QStringLiteral("Include System Audio"),
         .barToggle = {.hoverID = QStringLiteral("source_audio"),
                       .onIcon = QStringLiteral("speaker.wave.2"),
                       .offIcon = QStringLiteral("speaker.slash"),
                       .offTitle = QStringLiteral("No Audio"),
                       .unnamedTitle = QStringLiteral("System audio"),
                       .noun = QStringLiteral("system audio"),
                       .chooseToolTip = QStringLiteral("Choose the system audio and turn it on")},
         .settingsTab = FramboltSettingsTab::sound,
         .listTitle = QStringLiteral("System audio source"),
         .listDescription =
             QStringLiteral("Choose the output source monitored for system audio capture."),
         .listNoneTitle = QStringLiteral("No System Audio")},
    };
}

} // namespace

std::span<const CaptureInputRecord> captureInputRecords()
{
    // Built on the first call and never changed after that, so references and spans into the table
    // stay valid until the program ends. The recorders rely on this, since they keep a reference
    // to their record.
    static const std::vector<CaptureInputRecord> records = makeRecords();
    return records;
}

const CaptureInputRecord& captureInputRecord(RecordingDevice device)
{
    const auto records = captureInputRecords();
    for (const CaptureInputRecord& record : records)
        if (record.device == device)
            return record;
    // A device without a record gets the first one, the camera's, so the returned reference is
    // always valid. A new device needs its own record in makeRecords(), or it would act on the
    // camera's preferences.
    return records.front();
}

// Makes the recorders for one take, in the order of the records. An input is left out when it is
// switched off or when its maker returns null. With all three inputs on the result has two
// entries: the camera's recorder, which includes the microphone, and the system audio track. With
// none on it is empty.
std::vector<std::shared_ptr<CaptureInputRecorder>>
chosenInputRecorders(const CaptureInputTake& take)
{
    std::vector<std::shared_ptr<CaptureInputRecorder>> recorders;
    const CapturePreferences& chosen = take.preferences.capturePreferences();
    for (const CaptureInputRecord& record : captureInputRecords())
        if (chosen.*record.isOn)
            if (auto recorder = record.makeRecorder(record, take))
                recorders.push_back(std::move(recorder));
    return recorders;
}

AttachedCaptureDevices attachedCaptureDevices(MediaDeviceCatalog& catalog)
{
    AttachedCaptureDevices attached;
    // Each device gets the list just as the catalog gives it. The record's fallback device is not
    // added here; toggleSource() does that for its picker.
    for (const CaptureInputRecord& record : captureInputRecords())
        attached[record.device] = catalog.options(record.device);
    return attached;
}

} // namespace frambolt
