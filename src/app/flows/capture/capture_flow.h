#pragma once

#include "app/flows/capture/capture_control.h"
#include "app/model/services/video_optimization.h"
#include "app/flows/capture/unfinished_optimizations.h"
#include "app/model/services/app_model_dialogs.h"
#include "app/model/state/app_model_state.h"
#include "capture/recording/recording_artifacts.h"

#include <QObject>
#include <QStringList>
#include <QThreadPool>
#include <QUrl>

#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <optional>
#include <stop_token>
#include <vector>

namespace frambolt {

class AppLog;
class AppPreferences;
class EscapeHotKey;
class RecordingSelectionHUD;
class ScreenCaptureHooks;
class ToastPresenter;
class VideoOptimizer;
class SettingsStore;

// A free name for `file` in `folder`: its own name, else "stem 2.ext", "stem 3.ext", …
QUrl uniqueDesktopFileURL(const QUrl& file, const QUrl& folder);
// The log line of a finished optimisation: "Optimized <label> recording [FFMPEG]: …" or
// "Skipped <label> optimization [SKIPPED] (no smaller output): …".
QString optimizationOutcomeLine(const VideoOptimizationResult& result, const QString& label);

// The capture flow as the application model sees it: the recording flags, Escape and the
// stops that come from outside, and what happens to a finished capture. The inputs beside the
// screen are CaptureSources, the custom cursor image RecordingCursorImage.
//
// Thread contract: main thread only. Service callbacks re-enter the main thread and hold this
// object through a QPointer. Every collaborator outlives this object.
class CaptureFlow : public CaptureControl {
    Q_OBJECT
public:
    struct Collaborators {
        ScreenCaptureHooks& screenCapture;
        RecordingSelectionHUD& selectionHUD;
        EscapeHotKey& escapeHotKey;
        ToastPresenter& toasts;
        VideoOptimizer& optimizer;
        AppPreferences& preferences;
        SettingsStore& settings; // where the unfinished optimisations are kept
        AppLog& log;
        AppModelDialogs& dialogs;
        // Shows an alert in the main window.
        std::function<void(FramboltAlert)> presentAlert;
    };

    explicit CaptureFlow(Collaborators collaborators, QObject* parent = nullptr);
    // Stops the optimisations still running (each recording stays as recorded, its ffmpeg
    // ended) and waits the moment they take to end, so a quit is never held up by them.
    ~CaptureFlow() override;

    // --- recording state ----------------------------------------------------------------
    const RecordingState& recordingState() const override { return m_recording; }
    // Sets one recording flag; the Escape handling follows the flags.
    void setRecordingFlag(bool RecordingState::*flag, bool value);
    void setLatestCaptureURL(std::optional<QUrl> url);
    void setLastFrameSize(std::optional<FrameSizeInfo> size);

    // --- capture control ------------------------------------------------------------------
    // Routes the screen capture service's callbacks (output switch, stops from outside) here.
    void installScreenCaptureCallbacks();
    bool hasActiveEscapeCancellationAction() const;
    bool shouldCancelPendingCapturePreparation() const override;
    quint64 pendingPreflightCancellationGeneration() const
    {
        return m_pendingPreflightCancellationGeneration;
    }
    // Switches screenshot/video during a selection and restarts the flow once the old one
    // ends (polling every 20 ms, at most 50 times). `finished` runs when the switch is done.
    void switchCaptureOutputDuringActiveFlow(CaptureOutputKind kind,
                                             std::function<void()> finished = {});
    void handleExternalScreenRecordingStopInitiated();
    void handleExternalScreenRecordingStop();
    // A full disk stopped the recording's file: the recording stopped (its take is what was
    // written) and then said, once the stop has brought the application's windows back, so the
    // message is in front of them.
    void handleRecordingDiskFull(const QString& folder);
    void handleEscapeKeyPress() override;
    void installEscapeKeyMonitor();
    void updateEscapeCancellationHandling();
    // A modal question of the start ("Record Anyway"?): runs `ask` with Escape left to the
    // question (neither the hot key nor the application's filter take it while it is up), so
    // Escape answers it as its Cancel does. Gives what `ask` gave.
    bool askLeavingEscapeToTheQuestion(const std::function<bool()>& ask);

    // --- a finished capture ---------------------------------------------------------------
    // Moves the capture and its companion files to the Desktop (see DesktopCapturePersistence-
    // Result); without a Desktop folder everything stays where it was recorded.
    DesktopCapturePersistenceResult persistCaptureArtifactsToDesktop(
        const QUrl& primaryURL, const std::vector<QUrl>& auxiliaryArtifactURLs,
        const std::optional<QUrl>& mouseTraceSidecarURL,
        const std::vector<RecordingOptimizationTarget>& optimizationTargets);
    // Moves one file into `folder` under a free " N" name; where it now lies (unchanged when it
    // is missing, already there, or the move failed, which is logged).
    QUrl moveCaptureArtifactIfNeeded(const QUrl& file, const QUrl& folder, const QString& label);
    // Copies the main file and its companions into the media library's kind folders (files of
    // no media kind are skipped); the sidecar follows the main file's copy. Source → copy.
    std::map<QString, QUrl> importPersistedCaptureArtifactsIntoMediaLibrary(
        const QUrl& primaryURL, const std::vector<QUrl>& auxiliaryArtifactURLs,
        const std::optional<QUrl>& mouseTraceSidecarURL);
    // Copies a JSON file into the library's JSON folder; the original outside the library is
    // removed once the copy exists when asked.
    void importJSONArtifactIntoMediaLibrary(const QUrl& url, bool removeOriginalAfterImport);
    // Moves the capture's files to the Trash, but only those inside the captures folder. The
    // move runs on a worker; a file the Trash cannot take is deleted for good only when the
    // user confirms it, else it stays. Ends with the line "Discarded capture preview: <name>
    // (<n> files removed)".
    void discardPendingCaptureArtifacts(const QUrl& primaryURL,
                                        const std::vector<QUrl>& auxiliaryArtifactURLs,
                                        const std::optional<QUrl>& mouseTraceSidecarURL);
    // Starts one background optimisation per distinct recorded file when the preference is
    // on; each logs its outcome and emits optimizationFinished.
    void scheduleBackgroundRecordingOptimizations(
        const std::vector<RecordingOptimizationTarget>& targets);
    void optimizeRecordedVideoIfNeeded(const QUrl& url, const QString& label);
    // At the start: the optimisations a quit stopped, or a kill or a crash cut off, begin again
    // ("Resuming background optimization for <label> recording: <name>") for the files still
    // there, when the preference is on; otherwise they are forgotten.
    void resumeUnfinishedOptimizations();
    // The capture preview card's save-to-Desktop action. It holds this object weakly and does
    // nothing once it is gone; otherwise it saves the capture, points latestCaptureURL at the
    // saved file when it was this capture or there was none (a newer capture stays the
    // latest), and schedules the optimisation targets of the result.
    std::function<void()>
    saveCaptureToDesktopAction(QUrl primaryURL, std::vector<QUrl> auxiliaryArtifactURLs,
                               std::optional<QUrl> mouseTraceSidecarURL,
                               std::vector<RecordingOptimizationTarget> optimizationTargets);
    // Brings a mouse-trace sidecar into the media library's JSON folder under the name of
    // `video`'s sidecar; with `removeOriginalAfterImport` the sidecar outside the library is
    // removed once its copy exists. Failures are logged; nothing is thrown or shown.
    void importMouseTraceSidecar(const QUrl& sidecar, const QUrl& video,
                                 bool removeOriginalAfterImport);
    // Shows the media library's folder, else the captures folder, else nothing.
    void openCapturesFolder();

signals:
    void optimizationFinished();
    // The recording flow is to start a recording or take a screenshot (asking for the source in
    // the current mode), or to stop the running recording.
    void recordingRequested();
    void screenshotRequested();
    void recordingStopRequested();

private:
    struct TrashOutcome {
        QString path;
        std::expected<QString, QString> trashed; // where it lies in the Trash, else why not
    };
    void finishDiscard(const QString& primaryName, const std::vector<TrashOutcome>& outcomes);
    // Asks before deleting for good the files the Trash refused; the number deleted.
    int deleteRefusedArtifactsIfConfirmed(const QStringList& paths);

    ScreenCaptureHooks& m_screenCapture;
    RecordingSelectionHUD& m_selectionHUD;
    EscapeHotKey& m_escapeHotKey;
    ToastPresenter& m_toasts;
    VideoOptimizer& m_optimizer;
    AppPreferences& m_preferences;
    AppLog& m_log;
    AppModelDialogs& m_dialogs;
    std::function<void(FramboltAlert)> m_presentAlert;
    // Said when the running stop has ended (the full disk's message).
    std::optional<FramboltAlert> m_alertAfterStop;
    RecordingState m_recording;
    quint64 m_pendingPreflightCancellationGeneration = 0;
    bool m_questionShowing = false; // a question of the start has Escape

    QObject* m_escapeKeyMonitor = nullptr;
    QThreadPool m_optimizationPool;
    std::stop_source m_optimizationStop; // requested when this object goes
    int m_optimizationsRunning = 0;
    UnfinishedOptimizations m_unfinished;
};

} // namespace frambolt
