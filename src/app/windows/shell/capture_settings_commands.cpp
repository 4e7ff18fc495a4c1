#include "app/windows/shell/capture_settings_commands.h"

#include "app/model/app_model.h"
#include "capture/screen/capture_targets.h"
#include "capture/x11/x11_session.h"
#include "app/windows/alerts/file_manager_feedback.h"
#include "project/file_system.h"

#include <QPointer>

namespace frambolt {

CaptureSettingsCommands captureSettingsCommands(AppModel& model, const MenuCommands& menu)
{
    QPointer<AppModel> m(&model);
    CaptureSettingsCommands c;
    c.refreshWindows = [] {
        std::vector<CaptureWindow> windows;
        if (auto session = X11Session::open()) {
            const auto listed = (*session)->windows();
            windows = capturableWindowList(listed);
        }
        return windows;
    };
    c.captureScreenshot = [m] {
        if (m && m->accountGate().requestUsageAccess(
                     PendingUsageIntent{PendingUsageIntent::CaptureScreenshot{}}))
            m->services().recordingFlow->captureScreenshot();
    };
    c.startRecording = [m] {
        if (!m)
            return;
        const CaptureMode mode = m->preferences().capturePreferences().captureMode;
        if (m->accountGate().requestUsageAccess(
                PendingUsageIntent{PendingUsageIntent::StartRecording{mode}}))
            m->services().recordingFlow->startRecording();
    };
    c.pauseOrResumeRecording = menu.pauseOrResumeRecording;
    c.stopRecording = menu.stopRecording;
    c.revealLatestCapture = [m] {
        if (m && m->captureFlow().recordingState().latestCaptureURL)
            revealFileOrSayWhere(*m->captureFlow().recordingState().latestCaptureURL);
    };
    c.openCapturesFolder = [m] {
        const auto folder = FileSystem::framboltOutputDirectory();
        if (folder)
            openFolderOrSayWhere(*folder);
        else if (m)
            m->appLog().appendLog(QStringLiteral("Failed to open captures folder: ") +
                                  folder.error().description());
    };
    const auto toggle = [m](void (CaptureSources::*operation)()) {
        return [m, operation] {
            if (m)
                (m->captureSources().*operation)();
        };
    };
    c.toggleCamera = toggle(&CaptureSources::toggleCameraSource);
    c.toggleMicrophone = toggle(&CaptureSources::toggleMicrophoneSource);
    c.toggleSystemAudio = toggle(&CaptureSources::toggleSystemAudioSource);
    return c;
}

} // namespace frambolt
