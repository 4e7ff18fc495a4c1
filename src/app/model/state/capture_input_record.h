#pragma once

// The three capture inputs beside the screen (camera, microphone, system audio), one record
// each: the stored preference fields that hold its choice, the source picker's texts and the
// log lines of a change, how the start names its chosen device when that is not attached, how
// a take's recorder of it is made, its switch in the capture settings popover, its toggle in
// the recording bar and its list in the settings window and, through the capture module's
// record, how its devices are listed and what it leaves on disk. The source pickers
// (CaptureSources), the device catalog, the recording's device check, the recording start and
// those windows read them, one row per record.
//
// Thread contract: the records are immutable; any thread.

#include "app/model/state/app_model_state.h"
#include "app/model/state/capture_input_recorder.h"
#include "app/model/services/media_device_catalog.h"
#include "capture/capture_device.h"
#include "capture/recording/recording_input_records.h"

#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace frambolt {

// The devices attached now of each input, as the source pickers list them; an input without
// an entry has none attached.
using AttachedCaptureDevices = std::map<RecordingDevice, std::vector<MediaSourceOption>>;

struct CaptureInputRecord {
    RecordingDevice device; // the catalog lists its devices by it
    // The stored choice.
    bool CapturePreferences::*isOn;
    std::optional<QString> CapturePreferences::*deviceID;
    QString CapturePreferences::*displayName;
    // The source picker.
    QString pickerTitle;
    QString pickerMessage;
    QString noDeviceTitle; // the alert when it lists none and has no fallback device
    QString noDeviceMessage;
    QString enabledLog; // followed by the device name
    QString disabledLog;
    // "The <noun> “<name>” is not connected."
    QString missingNoun;
    // The chosen ID that follows the system's default, which is never missing.
    std::optional<QString> defaultDeviceID;
    // How the recording takes it: what it leaves on disk, how the start plan records it.
    const RecordingInputRecord* recorded = nullptr;
    // The recorder of a take that includes it; none when another input's recorder records it
    // (with the camera on, the microphone is recorded with the camera, never twice).
    std::unique_ptr<CaptureInputRecorder> (*makeRecorder)(const CaptureInputRecord& record,
                                                          const CaptureInputTake& take) = nullptr;
    // The name in its stored choice's keys: "Camera" stores "includeCamera",
    // "selectedCameraDeviceID" and "selectedCameraDisplayName".
    const char* storedName = "";
    // The one device offered when its listing has none (system audio's "Default System
    // Output"); none when the input says it has no devices instead.
    std::optional<MediaSourceOption> fallbackDevice;

    // Its switch in the capture settings popover ("Include Camera").
    QString includeTitle;
    // Its toggle in the recording bar: the hover ID ("source_camera"), the icons while on and
    // off, the title while off ("No Cam") and while on when its device has no name ("Camera"),
    // the noun of "Turn the camera off" and the tool tip that offers to choose one.
    struct BarToggle {
        QString hoverID;
        QString onIcon;
        QString offIcon;
        QString offTitle;
        QString unnamedTitle;
        QString noun;
        QString chooseToolTip;
    } barToggle;
    // Its device list in the settings window: the tab that shows it, the row's title and
    // description, and the title of the row that switches it off ("No Camera").
    FramboltSettingsTab settingsTab = FramboltSettingsTab::sound;
    QString listTitle;
    QString listDescription;
    QString listNoneTitle;
};

// Camera, microphone, system audio: the order the pickers and the start's question use.
std::span<const CaptureInputRecord> captureInputRecords();
const CaptureInputRecord& captureInputRecord(RecordingDevice device);

// The recorders of a take of the switched-on inputs, in the records' order (the camera's first,
// so that it runs before the screen recorder begins its work).
std::vector<std::shared_ptr<CaptureInputRecorder>>
chosenInputRecorders(const CaptureInputTake& take);

// The devices of every input attached now, from the catalog.
AttachedCaptureDevices attachedCaptureDevices(MediaDeviceCatalog& catalog);

} // namespace frambolt
