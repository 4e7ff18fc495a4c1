/*
 * Builds the popover's commands as closures over the model and the flows, borrowing the pause and
 * stop commands from the menu so that both places run the same ones. Nothing runs while they are
 * built; state such as the latest capture is looked up at each call.
 */
#include "app/windows/shell/capture_settings_commands.h"

#include "app/flows/app_flows.h"
#include "app/model/app_model.h"
#include "capture/screen/capture_targets.h"
#include "capture/x11/x11_session.h"
#include "app/model/services/app_model_dialogs.h"
#include "project/file_system.h"

#include <QPointer>

namespace frambolt {

CaptureSettingsCommands captureSettingsCommands(AppModel& model, AppFlows& flows,
                                                const MenuCommands& menu)
{
    // Guarded pointers let a command outlive the model or the flows: each one that uses them tests
    // them first and otherwise does nothing.
    QPointer<AppModel> m(&model);
    QPointer<AppFlows> f(&flows);
    CaptureSettingsCommands c;
    c.refreshWindows = [] {
        std::vector<CaptureWindow> windows;
        // If no X session opens, the list stays empty and the caller gets no error.
        if (auto session = X11Session::open()) {
            const auto listed = (*session)->windows();
            windows = capturableWindowList(listed);
        }
        return windows;
    };
    // The recording flow asks the usage gate itself.
    c.captureScreenshot = [f] {
        if (f)
            f->recordingOrchestrator().captureScreenshot();
    };
    c.startRecording = [f] {
        if (f)
            f->recordingOrchestrator().startRecording();
    };
    c.pauseOrResumeRecording = menu.pauseOrResumeRecording;
    c.stopRecording = menu.stopRecording;
    // The model's dialogs show folders and files, or say where they are.
    c.revealLatestCapture = [m, f] {
        // Before the first capture there is no stored location, and the command does nothing.
        if (m && f && f->captureFlow().recordingState().latestCaptureURL)
            m->dialogs().revealFile(*f->captureFlow().recordingState().latestCaptureURL);
    };
    c.openCapturesFolder = [m] {
        const auto folder = FileSystem::framboltOutputDirectory();
        // With a live model the second branch is reached only when the folder lookup failed, so
        // reading `folder.error()` there is valid.
        if (folder && m)
            m->dialogs().openFolder(*folder);
        else if (m)
            m->appLog().appendLog(QStringLiteral("Failed to open captures folder: ") +
                                  folder.error().description());
    };
    c.toggleSource = [m](RecordingDevice device) {
        if (m)
            m->captureSources().toggleSource(device);
    };
    return c;
}

} // namespace frambolt
