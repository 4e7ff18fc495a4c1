#pragma once

// The road of a capture from the user's request to files and an editor: the target selection,
// the recording start with its failed-start clean-up, pause and resume, the stop with its
// timeline, the screenshot, and the capture preview hand-off. Every blocking engine call runs
// on a worker thread and the flow resumes on the main thread; the steps serialise themselves
// through the recording flags (each entry point returns at once while another step runs), and
// Escape cancels a start through the preflight generation.
//
// Thread contract: main thread only. Workers touch only the engines and plain values.

#include "app/flows/recording/capture_presentation.h"
#include "app/flows/recording/recording_control.h"
#include "app/model/state/app_model_state.h"
#include "app/model/services/capture_step.h"
#include "app/model/services/screen_capture_hooks.h"
#include "app/flows/recording/recording_device_check.h"
#include "capture/recording/recording_artifacts.h"
#include "core/thread_hand_off.h"
#include "project/editor_session.h"
#include "project/mouse_trace_file.h"
#include "project/timeline_model.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QThreadPool>
#include <QUrl>
#include <QUuid>

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace frambolt {

class AccountGate;
class ActiveProject;
class AppLog;
class AppModelDialogs;
class AppPreferences;
class CameraRecorder;
class CaptureFlow;
class CaptureInputRecorder;
class DesktopIcons;
class MediaDeviceCatalog;
class PointerTrace;
class RecordingSelectionHUD;
class SoundCues;
class ToastPresenter;

// How offering a screenshot to a Wayland desktop's own clipboard went: the error is a sentence
// for the log.
using DesktopClipboardOffer = std::expected<void, QString>;

// A screenshot as the worker hands it over: the capture, and on a Wayland session the offer
// to the desktop's clipboard made right after it.
struct TakenScreenshot {
    CaptureStep<CapturedScreenshot> shot;
    std::optional<DesktopClipboardOffer> desktopClipboard;
};

// The services the recording flow drives, each outliving it.
struct RecordingServices {
    ScreenCaptureHooks& screenCaptureService;
    CameraRecorder& cameraCaptureService;
    MediaDeviceCatalog& mediaDeviceService;
    DesktopIcons& desktopIconService;
    PointerTrace& mouseTraceRecorder;
    RecordingSelectionHUD& recordingSelectionHUDService;
    SoundCues& soundCueService;
    ToastPresenter& toastService;
};

// What the start noted about the running recording; read by pause, resume and the stop.
struct ActiveRecording {
    std::optional<QDateTime> recordingStartDate;
    std::optional<QDateTime> timelineStartedAt;
    std::optional<QDateTime> screenRecordingStartedAt;
    std::optional<QDateTime> cameraRecordingStartedAt;
    // The inputs' recorders of their own files that started, in their start order.
    std::vector<std::shared_ptr<CaptureInputRecorder>> inputFileRecorders;
    bool includesCamera = false;
    bool includesMicrophone = false;
    std::optional<QDateTime> mouseTraceStartedAt;
    std::optional<QRectF> mouseTraceCaptureAreaOnScreen;
    std::optional<QString> mouseTraceCaptureModeRawValue;
    std::optional<QString> mouseTraceCursorStyleRawValue;
    std::optional<QString> mouseTraceCursorSizeRawValue;
    std::optional<QUrl> mouseTraceCursorCustomImageURL;
    // The inputs the recording lost while it ran, in the order they went.
    std::vector<RecordingDeviceLoss> deviceLosses;

    bool operator==(const ActiveRecording&) const = default;
};

// The settled length of a stopped screen recording: the file's length when it is known, else
// the wall-clock length, never below 0.1 s.
double stoppedScreenRecordingDuration(double fileDuration, double wallClockDuration);

// The trace re-timed to the video: it starts and ends with the video, and when the trace began
// more than 0.1 ms away from the video every sample moves by the difference; both tracks
// reach the end of the recording.
std::optional<MouseTraceRecording>
alignedMouseTraceRecording(std::optional<MouseTraceRecording> recording,
                           const std::optional<QDateTime>& actualScreenRecordingStartedAt,
                           const std::optional<QDateTime>& mouseTraceStartedAt,
                           double recordedDuration);

// The inputs of a one-position trace taken at the stop when the recorder gave none.
struct FallbackTraceInputs {
    std::optional<QDateTime> startedAt;
    std::optional<QRectF> captureArea;
    std::optional<QString> captureModeRawValue;
    QString cursorStyleRawValue;
    QString cursorSizeRawValue;
    std::optional<QUrl> cursorCustomImageURL;
    std::optional<QPointF> pointer; // screen space, y up
    QString cursorKindRawValue;
};
std::optional<MouseTraceRecording> fallbackMouseTraceRecording(const FallbackTraceInputs& inputs,
                                                               const QDateTime& recordingEndedAt);

class MouseTraceCheckpoint;

class RecordingOrchestrator : public RecordingControl {
    Q_OBJECT
signals:
    // availableWindows() holds a newly loaded list.
    void availableWindowsChanged();
    // A selection, a screenshot or a recording has ended: the recording bar comes back.
    void showRecordingBarRequested();

public:
    using Done = std::function<void()>;

    // Every collaborator outlives the orchestrator.
    struct Collaborators {
        RecordingServices services;
        AccountGate& gate;
        CaptureFlow& capture;
        AppPreferences& preferences;
        AppLog& log;
        AppModelDialogs& dialogs;
        // Where a finished capture's timeline goes.
        ActiveProject& project;
        // Shows an alert in the main window.
        std::function<void(FramboltAlert)> presentAlert;
    };

    explicit RecordingOrchestrator(Collaborators collaborators, QObject* parent = nullptr);
    ~RecordingOrchestrator() override;

    void setPresentation(std::shared_ptr<CapturePresentation> presentation);
    CapturePresentation& presentation() const { return *m_presentation; }
    const ActiveRecording& activeRecording() const { return m_active; }
    // The capturable windows loaded last.
    const std::vector<CaptureWindow>& availableWindows() const { return m_availableWindows; }

    // --- selection ------------------------------------------------------------------------
    // Gate, busy guards, remembered mode, the mode's picker, then the recording start or the
    // screenshot. `done` runs when the whole flow has ended.
    void startCaptureSelectionFlow(CaptureMode mode, Done done = {}) override;
    // A selection started by startCaptureSelectionFlow has not ended yet.
    bool isSelectionRunning() const { return m_selectionsRunning > 0; }
    // Lets the user pick the window of window captures again; nothing is captured.
    void pickWindowOnScreen(Done done = {});
    // Reloads the capturable windows; the selected window falls back to the first listed one.
    void refreshWindows();
    // Takes a window list loaded elsewhere (off the main thread) as refreshWindows would:
    // a selected window that is not listed, or no selection, becomes the first listed
    // window, none when the list is empty.
    void applyLoadedWindows(std::vector<CaptureWindow> windows);

    // --- recording ------------------------------------------------------------------------
    // The one entry of a recording: it asks the usage gate (which remembers the request behind
    // the sign-in gate) and, without a target given, the source in the current mode.
    void startRecording(std::optional<std::uint32_t> selectedDisplayID = std::nullopt,
                        std::optional<std::uint32_t> preselectedWindowID = std::nullopt,
                        std::optional<QRectF> selectedRegionOnScreen = std::nullopt,
                        Done done = {});
    void stopRecording(Done done = {}) override;
    void pauseRecording(Done done = {});
    void resumeRecording(Done done = {});

    // --- chosen devices ----------------------------------------------------------------
    // The switched-on inputs whose chosen device is not attached (as last checked, or lost
    // by the running recording).
    const std::vector<MissingRecordingDevice>& missingDevices() const { return m_missingDevices; }
    bool isDeviceMissing(RecordingDevice device) const override;
    // Lists the attached devices again; a device lost by the running recording stays missing
    // until the recording ends.
    void refreshMissingDevices() override;
    // Asks the desktop on a worker whether it records single windows (its portal's source
    // types); told by windowRecordingRefusalChanged.
    void refreshWindowRecordingRefusal() override;
    std::optional<QString> windowRecordingRefusal() const override
    {
        return m_windowRecordingRefusal;
    }
    // The running recording lost an input: said on the HUD (a notice when it shows no strip),
    // logged, kept for the capture preview card, and the bar shows the device missing.
    void handleRecordingDeviceLost(const RecordingDeviceLoss& loss);

    // --- screenshot -------------------------------------------------------------------------
    // Asks the usage gate as startRecording does.
    void captureScreenshot(std::optional<std::uint32_t> selectedDisplayID = std::nullopt,
                           std::optional<std::uint32_t> preselectedWindowID = std::nullopt,
                           std::optional<QRectF> selectedRegionOnScreen = std::nullopt,
                           Done done = {});
    // Puts `image` (the picture as taken; when null, the file at `url` loaded) on the
    // clipboard and says so by log and toast; true when the clipboard holds it. On a Wayland
    // session `desktopOffer` is how offering it to the desktop's own clipboard went (done
    // before, off this thread), and that clipboard decides.
    bool copyCapturedImageToClipboard(
        const QUrl& url, const QImage& image = {},
        const std::optional<DesktopClipboardOffer>& desktopOffer = std::nullopt);
    void revealLatestCaptureInFinder();

    // --- hand-off -------------------------------------------------------------------------
    void showCapturePreview(const QUrl& url, std::optional<double> preferredDuration,
                            std::optional<TimelineProject> timelineProject,
                            std::optional<QUrl> mouseTraceSidecarURL,
                            std::vector<QUrl> auxiliaryArtifactURLs,
                            std::vector<RecordingOptimizationTarget> optimizationTargets,
                            std::vector<QUuid> autoCaptionSourceClipIDs,
                            std::vector<QUuid> autoCleanAudioSourceClipIDs, QString notice = {},
                            std::optional<CapturePreviewStill> still = std::nullopt);
    // The session with its files brought into the media library; none when one failed.
    std::optional<EditorSession> importedCapturePreviewSession(const EditorSession& session);

private:
    struct StartAttempt;
    struct ScreenshotAttempt;
    struct StopOutcome;

    // Runs `work` on `pool` and `then` with its result on the main thread (not when this
    // object is gone by then).
    template <typename Work, typename Then>
    void onWorker(QThreadPool& pool, Work work, Then then)
    {
        // The work and its result go over in an order ThreadSanitizer sees.
        runOnPoolThen(pool, std::move(work), this, std::move(then));
    }

    void bringWindowForward(std::uint32_t windowID);
    void prepareWindowTargetIfNeeded(bool forceSelection,
                                     std::function<void(std::optional<CaptureStepError>)> then);
    void handleSelectionFailure(CaptureMode mode, const CaptureStepError& error);

    void continueStartAfterWindowTarget(const std::shared_ptr<StartAttempt>& attempt);
    void continueStartAfterInputPreparation(const std::shared_ptr<StartAttempt>& attempt);
    void waitForStartDeadline(const std::shared_ptr<StartAttempt>& attempt);
    // Asks before a start with too little disk space for a take of `plannedSize` (none: not
    // known); true when the start goes on.
    bool confirmLowDiskSpaceBeforeStart(const StartAttempt& attempt,
                                        std::optional<QSize> plannedSize);
    void commitStart(const std::shared_ptr<StartAttempt>& attempt);
    void publishStart(const std::shared_ptr<StartAttempt>& attempt,
                      const RecordingStartResult& result);
    // Stops and discards what did start: the screen recorder when `stopScreenRecording`, and
    // every input recorder of its own file that started.
    void failStart(const std::shared_ptr<StartAttempt>& attempt, const CaptureStepError& error,
                   bool stopScreenRecording);
    bool startWasCancelled(const StartAttempt& attempt) const;
    void cleanUpFailedRecordingStart(bool stopScreenRecording,
                                     std::vector<std::shared_ptr<CaptureInputRecorder>> inputFiles,
                                     Done then);
    void clearActiveRecording();
    void restoreHiddenWindowsAfterRecordingIfNeeded();
    void restoreDesktopIconsIfNeeded();
    void presentRecordingHUD(std::optional<QRectF> hudFrameOnScreen, CaptureMode mode,
                             AspectRatioPreset ratioPreset);

    // Once both recorders have finished their files: the trace's save, then finishStop.
    void saveStopTrace(const std::shared_ptr<StopOutcome>& stop);
    void finishStop(const std::shared_ptr<StopOutcome>& stop);
    // Asks before a start with chosen devices missing; true when the start goes on.
    bool confirmMissingDevicesBeforeStart();
    void setMissingDevices(std::vector<MissingRecordingDevice> missing);

    void finishScreenshot(const std::shared_ptr<ScreenshotAttempt>& attempt,
                          const TakenScreenshot& taken);
    void failScreenshot(const std::shared_ptr<ScreenshotAttempt>& attempt,
                        const CaptureStepError& error);

    RecordingServices m_services;
    AccountGate& m_gate;
    CaptureFlow& m_capture;
    AppPreferences& m_preferences;
    AppLog& m_log;
    AppModelDialogs& m_dialogs;
    ActiveProject& m_project;
    std::function<void(FramboltAlert)> m_presentAlert;
    std::shared_ptr<CapturePresentation> m_presentation;
    ActiveRecording m_active;
    std::vector<CaptureWindow> m_availableWindows;
    CaptureHiddenWindows m_captureHiddenWindows;
    std::vector<MissingRecordingDevice> m_missingDevices;
    std::optional<QString> m_windowRecordingRefusal; // as the desktop last said
    int m_selectionsRunning = 0;
    // Bumped by every start that publishes a recording; a pause or resume that finishes
    // after its recording stopped changes nothing.
    quint64 m_recordingRun = 0;
    // The screen engine runs one call at a time; the camera and the rest on the other pool.
    QThreadPool m_screenPool;
    // Saves the running recording's pointer trace beside it on m_screenPool (one at a time,
    // before the stop's own save there).
    std::unique_ptr<MouseTraceCheckpoint> m_traceCheckpoint;
    QThreadPool m_workerPool;
};

// Runs a step's completion when there is one.
inline void finish(const RecordingOrchestrator::Done& done)
{
    if (done)
        done();
}

} // namespace frambolt
