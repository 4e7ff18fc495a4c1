#pragma once

#include "app/model/services/app_model_dialogs.h"
#include "app/model/state/app_model_state.h"
#include "app/model/state/capture_input_record.h"
#include "capture/capture_device.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace frambolt {

class AppLog;
class AppPreferences;
class MediaDeviceCatalog;

// The capture inputs beside the screen (camera, microphone, system audio), each by its record
// (capture_input_record.h): switching them on through the source picker, switching them off, and
// remembering the device in the stored capture preferences, whose change signal announces every
// change.
//
// Thread contract: main thread only. Every collaborator outlives this object.
class CaptureSources {
public:
    struct Collaborators {
        MediaDeviceCatalog& devices;
        AppPreferences& preferences;
        AppLog& log;
        AppModelDialogs& dialogs;
        // Shows an alert in the main window.
        std::function<void(FramboltAlert)> presentAlert;
    };

    explicit CaptureSources(Collaborators collaborators);

    // A modal device picker; none without options or when cancelled. The row of `selectedID`
    // starts selected (row 0 when it matches nothing).
    std::optional<MediaSourceOption>
    presentSourcePicker(const QString& title, const QString& message,
                        const std::vector<MediaSourceOption>& options,
                        const std::optional<QString>& selectedID);
    // With a device: remembers it as `device`'s, switches that input on and logs
    // "... enabled: <name>". Without: switches the input off, forgets the device and logs
    // "... disabled". Every change is stored at once. Nothing is started or stopped here.
    void selectSource(RecordingDevice device, const std::optional<MediaSourceOption>& option);
    // An input that is on is switched off without asking. One that is off offers its devices
    // in the source picker and is switched on with the chosen one; cancelling changes
    // nothing. Without a device an info alert says so (a camera or microphone), or the
    // picker offers the record's fallback device ("Default System Output").
    void toggleSource(RecordingDevice device);

private:
    MediaDeviceCatalog& m_devices;
    AppPreferences& m_preferences;
    AppLog& m_log;
    AppModelDialogs& m_dialogs;
    std::function<void(FramboltAlert)> m_presentAlert;
};

} // namespace frambolt
