/*
 * Builds the callbacks behind the capture settings out of the model and the menu's commands. Those
 * that touch the model hold a guarded pointer and skip that work once the model is gone, while
 * pause and stop are taken over from the menu unchanged. A screenshot or recording first asks the
 * model for usage access and reaches the recording flow only on a yes.
 */
#include "app/capture_settings_commands.h"

#include "app/app_model.h"
#include "capture/capture_targets.h"
#include "capture/x11_session.h"
#include "app/file_manager_feedback.h"
#include "project/file_system.h"

#include <QPointer>

namespace frambolt {

CaptureSettingsCommands captureSettingsCommands(AppModel& model, const MenuCommands& menu)
{
    QPointer<AppModel> m(&model);
    CaptureSettingsCommands c;
    c.refreshWindows = [] {
        std::vector<CaptureWindow> windows;
        // Without an X11 session the list stays empty; the caller gets no error.
        if (auto session = X11Session::open()) {
            const auto listed = (*session)->windows();
            windows = capturableWindowList(listed);
        }
        return windows;
    };
    c.captureScreenshot = [m] {
        if (m && m->requestUsageAccess(PendingUsageIntent{PendingUsageIntent::CaptureScreenshot{}}))
            m->services().recordingFlow->captureScreenshot();
    };
    c.startRecording = [m] {
        if (!m)
            return;
        // Read when the command runs, not when it is built, so the intent carries the current
        // preference.
        const CaptureMode mode = m->capturePreferences().captureMode;
        if (m->requestUsageAccess(PendingUsageIntent{PendingUsageIntent::StartRecording{mode}}))
            m->services().recordingFlow->startRecording();
    };
    c.pauseOrResumeRecording = menu.pauseOrResumeRecording;
    c.stopRecording = menu.stopRecording;
    c.revealLatestCapture = [m] {
        if (m && m->recordingState().latestCaptureURL)
            revealFileOrSayWhere(*m->recordingState().latestCaptureURL);
    };
    c.openCapturesFolder = [m] {
        // Finding and opening the folder needs no model; only logging a failure does.
        const auto folder = FileSystem::framboltOutputDirectory();
        if (folder)
            openFolderOrSayWhere(*folder);
        else if (m)
            m->appendLog(QStringLiteral("Failed to open captures folder: ") +
                         folder.error().description());
    };
    // Wraps a member function of the model as a guarded command. The member pointer is copied into
    // the returned lambda, so the command stays usable after this function returns.
    const auto toggle = [m](void (AppModel::*operation)()) {
        return [m, operation] {
            if (m)
                (m.data()->*operation)();
        };
    };
    c.toggleCamera = toggle(&AppModel::toggleCameraSource);
    c.toggleMicrophone = toggle(&AppModel::toggleMicrophoneSource);
    c.toggleSystemAudio = toggle(&AppModel::toggleSystemAudioSource);
    return c;
}

} // namespace frambolt
