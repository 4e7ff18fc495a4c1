// The chosen devices of a recording: missing ones asked about before the start and shown as
// missing on the bar, and an input lost while recording said on the HUD and kept for the card.
#include "app/flows/recording/recording_orchestrator.h"

#include "app/flows/account/account_gate.h"
#include "app/flows/capture/capture_flow.h"

#include "app/model/state/app_preferences.h"
#include "app/model/state/capture_input_record.h"
#include "app/model/log/app_log.h"
#include "app/model/services/app_model_dialogs.h"
#include "app/model/services/capture_feedback.h"
#include "app/model/services/recording_selection_hud.h"
#include "app/model/services/media_device_catalog.h"
#include "core/main_thread_check.h"

#include <algorithm>

namespace frambolt {

// Answers from the stored list without listing the devices again, so the result is as old as the
// last refresh or reported loss.
bool RecordingOrchestrator::isDeviceMissing(RecordingDevice device) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return std::any_of(m_missingDevices.begin(), m_missingDevices.end(),
                       [&](const MissingRecordingDevice& m) { return m.device == device; });
}

// Every change of m_missingDevices in these methods goes through here, so the signal is sent just
// when the list differs. The comparison covers order and names too: the same devices in another
// order count as a change.
void RecordingOrchestrator::setMissingDevices(std::vector<MissingRecordingDevice> missing)
{
    if (missing == m_missingDevices)
        return;
    m_missingDevices = std::move(missing);
    emit missingDevicesChanged();
}

void RecordingOrchestrator::refreshMissingDevices()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    MediaDeviceCatalog& catalog = m_services.mediaDeviceService;
    const AttachedCaptureDevices attached = attachedCaptureDevices(catalog);
    std::vector<MissingRecordingDevice> missing =
        missingChosenDevices(m_preferences.capturePreferences(), attached);
    // What the running recording lost stays missing for it, even if the device came back: the
    // recording does not take it up again.
    if (m_capture.recordingState().isRecording) {
        // Entries are matched by device kind, so a freshly found one wins over the old one and no
        // kind is added twice. For example, a microphone lost and plugged in again is absent from
        // the fresh list but is carried over from m_missingDevices; the first refresh after the
        // recording ends drops it.
        for (const MissingRecordingDevice& lost : m_missingDevices)
            if (std::none_of(missing.begin(), missing.end(), [&](const MissingRecordingDevice& m) {
                    return m.device == lost.device;
                }))
                missing.push_back(lost);
    }
    setMissingDevices(std::move(missing));
}

// Refreshes first, so the question rests on the devices attached now. A yes changes no preference:
// the chosen ids stay stored, and the caller learns just whether to go on.
bool RecordingOrchestrator::confirmMissingDevicesBeforeStart()
{
    refreshMissingDevices();
    if (m_missingDevices.empty())
        return true;
    QStringList names;
    for (const MissingRecordingDevice& device : m_missingDevices)
        names << recordingDeviceTitle(device.device) + QStringLiteral(" \"") + device.name +
                     QStringLiteral("\"");
    m_log.appendLog(QStringLiteral("Chosen device not connected: ") +
                    names.join(QStringLiteral(", ")));
    const bool confirmed = m_capture.askLeavingEscapeToTheQuestion([this] {
        return m_dialogs.runConfirmation(missingDevicesTitle(m_missingDevices),
                                         missingDevicesMessage(m_missingDevices),
                                         missingDevicesConfirmLabel());
    });
    m_log.appendLog(confirmed ? QStringLiteral("Recording with the default device")
                              : QStringLiteral("Recording start cancelled: device "
                                               "not connected"));
    return confirmed;
}

// The loss arrives as a queued call, so the recording may have stopped in the meantime; it is then
// ignored and does not reach m_active.
void RecordingOrchestrator::handleRecordingDeviceLost(const RecordingDeviceLoss& loss)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (!m_capture.recordingState().isRecording)
        return;
    m_active.deviceLosses.push_back(loss);
    const QString notice = recordingDeviceLostNotice(loss.device);
    // Both values go into one arg call, so a percent sign in the notice is not taken for a place
    // marker. The time is rounded to one decimal: 12.34 is logged as 12.3.
    m_log.appendLog(QStringLiteral("%1 at %2 s; the recording goes on without it")
                        .arg(notice, QString::number(loss.at, 'f', 1)));
    const RecordingServices& services = m_services;
    if (!services.recordingSelectionHUDService.showNotice(notice))
        services.toastService.showWarning(notice, 4.0);

    const QString name =
        m_preferences.capturePreferences().*captureInputRecord(loss.device).displayName;
    if (!isDeviceMissing(loss.device)) {
        // The list is copied and not changed in place: setMissingDevices compares it with
        // m_missingDevices, and an in-place change would compare equal and send no signal.
        std::vector<MissingRecordingDevice> missing = m_missingDevices;
        missing.push_back({loss.device, name});
        setMissingDevices(std::move(missing));
    }
}

} // namespace frambolt
