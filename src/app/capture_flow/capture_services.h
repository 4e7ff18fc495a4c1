#pragma once

// The capture engines as the recording flow calls them: the screen recorder with its pickers,
// the camera recorder, the pointer trace, the recording HUD, the desktop icons, toasts, sound
// cues and the recording optimiser. Each is an interface with an inert default that refuses
// or records what it was asked; the application installs the live ones (live_capture_services.h)
// and tests their fakes, both through AppServiceFactories.
//
// Thread contract: calls marked "worker" block and are made on a worker thread, one at a time
// per service; every other call is made on the main thread.

#include "app/services/app_service.h"
#include "app/services/video_optimization_service.h"
#include "capture/capture_options.h"
#include "capture/capture_pickers.h"
#include "platform/sound_cue_service.h"
#include "project/mouse_trace_file.h"

#include <QDateTime>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <expected>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace frambolt {

struct CameraCaptureServiceError;
struct ScreenCaptureServiceError;

// A failure of one capture step, told apart only as the flow needs it.
struct CaptureStepError {
    enum class Kind { cancelled, permissionDenied, failed };
    Kind kind = Kind::failed;
    QString description;

    static CaptureStepError failed(QString text) { return {Kind::failed, std::move(text)}; }
    static CaptureStepError cancelled()
    {
        return {Kind::cancelled, QStringLiteral("Capture cancelled.")};
    }
    static CaptureStepError of(const ScreenCaptureServiceError& error);
    static CaptureStepError of(const CameraCaptureServiceError& error);
    static CaptureStepError of(const PickerError& error);
    bool operator==(const CaptureStepError&) const = default;
};

// A screenshot written to disk.
struct CapturedScreenshot {
    QUrl url;
    int width = 0;
    int height = 0;
    std::optional<AspectRatioPreset> regionRatioPreset; // when the service showed the picker
};

template <typename T>
using CaptureStep = std::expected<T, CaptureStepError>;

// The screen recorder, the screenshot taker and the target pickers.
class ScreenCaptureHooks : public AppService {
public:
    QString name() const override { return QStringLiteral("ScreenCaptureService"); }
    bool isInert() const override { return true; }

    std::function<void(CaptureOutputKind)> onInteractiveCaptureOutputSwitchRequested;
    std::function<void()> onRecordingStopInitiatedExternally;
    std::function<void()> onRecordingStoppedExternally;

    // Finishes an open picker as cancelled.
    virtual void cancelPendingInteractiveSelection() { ++cancelledSelections; }
    int cancelledSelections = 0;

    // Worker. The pickers: display, window (capture action), region, window (target only).
    virtual CaptureStep<DisplayCaptureSelectionResult> selectDisplayCaptureAction()
    {
        return unavailable<DisplayCaptureSelectionResult>();
    }
    virtual CaptureStep<WindowCaptureSelectionResult> selectWindowCaptureAction()
    {
        return unavailable<WindowCaptureSelectionResult>();
    }
    virtual CaptureStep<RegionSelectionResult>
    selectRegionCaptureAction(AspectRatioPreset ratioPreset)
    {
        Q_UNUSED(ratioPreset);
        return unavailable<RegionSelectionResult>();
    }
    virtual CaptureStep<std::uint32_t> selectWindowID() { return unavailable<std::uint32_t>(); }

    // Worker. The recording and the screenshot.
    virtual CaptureStep<RecordingStartResult> startRecording(const RecordingOptions& options,
                                                             const QString& outputDirectory)
    {
        Q_UNUSED(options);
        Q_UNUSED(outputDirectory);
        return unavailable<RecordingStartResult>();
    }
    virtual CaptureStep<QUrl> stopRecording() { return unavailable<QUrl>(); }
    // The finished segment file.
    virtual CaptureStep<QUrl> pauseRecording() { return unavailable<QUrl>(); }
    // When the next segment started recording.
    virtual CaptureStep<QDateTime> resumeRecording() { return unavailable<QDateTime>(); }
    virtual CaptureStep<CapturedScreenshot> captureScreenshot(const CaptureOptions& options,
                                                              const QString& outputDirectory)
    {
        Q_UNUSED(options);
        Q_UNUSED(outputDirectory);
        return unavailable<CapturedScreenshot>();
    }

    // Raises a window and activates its application; a window that is gone is ignored.
    virtual void focusWindow(std::uint32_t windowID) { focusedWindows.push_back(windowID); }
    std::vector<std::uint32_t> focusedWindows;
    // The capturable windows now.
    virtual std::vector<CaptureWindow> availableWindows() { return {}; }

protected:
    template <typename T>
    static CaptureStep<T> unavailable()
    {
        return std::unexpected(
            CaptureStepError::failed(QStringLiteral("Screen capture is not available.")));
    }
};

// The camera recorder (the microphone is recorded with it when asked).
class CameraRecorder : public AppService {
public:
    QString name() const override { return QStringLiteral("CameraCaptureService"); }
    bool isInert() const override { return true; }

    // Worker: opens the camera (and microphone) for these devices.
    virtual CaptureStep<void> prepareRecording(bool includeMicrophone,
                                               const std::optional<QString>& cameraDeviceID,
                                               const std::optional<QString>& microphoneDeviceID)
    {
        Q_UNUSED(includeMicrophone);
        Q_UNUSED(cameraDeviceID);
        Q_UNUSED(microphoneDeviceID);
        return std::unexpected(
            CaptureStepError::failed(QStringLiteral("No camera device is available.")));
    }
    virtual CaptureStep<CameraRecordingStartResult>
    startRecording(const QString& outputDirectory, VideoExportFormat format, bool includeMicrophone,
                   const std::optional<QString>& cameraDeviceID,
                   const std::optional<QString>& microphoneDeviceID)
    {
        Q_UNUSED(outputDirectory);
        Q_UNUSED(format);
        Q_UNUSED(includeMicrophone);
        Q_UNUSED(cameraDeviceID);
        Q_UNUSED(microphoneDeviceID);
        return std::unexpected(
            CaptureStepError::failed(QStringLiteral("No camera device is available.")));
    }
    virtual bool isRecording() const { return false; }
    virtual bool isPaused() const { return false; }
    virtual CaptureStep<void> pauseRecording() { return notActive(); }
    virtual CaptureStep<void> resumeRecording() { return notActive(); }
    // Worker: the finished camera file.
    virtual CaptureStep<QUrl> stopRecording()
    {
        return std::unexpected(
            CaptureStepError::failed(QStringLiteral("Camera recording is not active.")));
    }

protected:
    static CaptureStep<void> notActive()
    {
        return std::unexpected(
            CaptureStepError::failed(QStringLiteral("Camera recording is not active.")));
    }
};

// The pointer trace of a recording, and the live pointer the stop reads without one.
class PointerTrace : public AppService {
public:
    QString name() const override { return QStringLiteral("MouseTraceRecorder"); }
    bool isInert() const override { return true; }

    // The area a trace uses: `given` when larger than 2 × 2, else all screens when they are.
    virtual std::optional<QRectF> resolvedCaptureArea(const std::optional<QRectF>& given)
    {
        if (given && given->width() > 2 && given->height() > 2)
            return given;
        return std::nullopt;
    }
    virtual void start(const RecordingOptions& options, const QRectF& area, const QDateTime& at)
    {
        Q_UNUSED(options);
        Q_UNUSED(area);
        Q_UNUSED(at);
    }
    virtual void pause(const QDateTime& at) { Q_UNUSED(at); }
    virtual void resume(const QDateTime& at) { Q_UNUSED(at); }
    // The trace of the run, or none; the recorder is idle afterwards.
    virtual std::optional<MouseTraceRecording> stop(const QDateTime& recordingEndedAt)
    {
        Q_UNUSED(recordingEndedAt);
        return std::nullopt;
    }
    virtual void reset() {}
    // Screen space (y up); none when it cannot be read.
    virtual std::optional<QPointF> pointerLocation() { return std::nullopt; }
    virtual QString currentCursorKindRawValue() { return QStringLiteral("arrow"); }
};

// The recording HUD: the frame around the recorded area and the PAUSE / STOP strip.
class RecordingSelectionHUD : public AppService {
public:
    QString name() const override { return QStringLiteral("RecordingSelectionHUDService"); }
    bool isInert() const override { return true; }
    virtual void present(std::optional<QRectF> hudFrameOnScreen, CaptureMode mode,
                         AspectRatioPreset ratioPreset, std::function<void()> onStop,
                         std::function<void()> onTogglePause)
    {
        Q_UNUSED(mode);
        Q_UNUSED(ratioPreset);
        presentedFrame = hudFrameOnScreen;
        m_onStop = std::move(onStop);
        m_onTogglePause = std::move(onTogglePause);
        ++presentations;
    }
    virtual void dismiss() { ++dismissals; }
    // After a successful pause (true) or resume (false).
    virtual void setPaused(bool paused) { isPaused = paused; }
    // Presses the strip's controls as a click would.
    void pressStop() const
    {
        if (m_onStop)
            m_onStop();
    }
    void pressTogglePause() const
    {
        if (m_onTogglePause)
            m_onTogglePause();
    }
    int presentations = 0;
    int dismissals = 0;
    bool isPaused = false;
    std::optional<QRectF> presentedFrame;

protected:
    std::function<void()> m_onStop;
    std::function<void()> m_onTogglePause;
};

// Hides the desktop icons for a capture and shows them again.
class DesktopIcons : public AppService {
public:
    QString name() const override { return QStringLiteral("DesktopIconService"); }
    bool isInert() const override { return true; }
    virtual void runDesktopCommand(bool show) { commands.push_back(show); }
    // Set and cleared by the capture flow: the icons are owed back to the user.
    bool iconsWereHiddenByApp = false;
    std::vector<bool> commands;
};

// Short notices ("Saved to Desktop").
class ToastPresenter : public AppService {
public:
    QString name() const override { return QStringLiteral("ToastService"); }
    bool isInert() const override { return true; }
    virtual void show(const QString& message, double duration)
    {
        Q_UNUSED(duration);
        shown.push_back(message);
    }
    std::vector<QString> shown;
};

// The start and screenshot sounds.
class SoundCues : public AppService {
public:
    QString name() const override { return QStringLiteral("SoundCueService"); }
    bool isInert() const override { return true; }
    virtual void play(SoundCue cue) { played.push_back(cue); }
    std::vector<SoundCue> played;
};

// Re-encodes a finished recording in place. The inert default changes nothing and answers
// that it skipped the file.
class VideoOptimizer : public AppService {
public:
    QString name() const override { return QStringLiteral("VideoOptimizationService"); }
    bool isInert() const override { return true; }
    // Worker; calls on different files may overlap.
    virtual std::expected<VideoOptimizationResult, VideoOptimizationError>
    optimizeVideo(const QUrl& file, VideoExportFormat format, RecordingQuality quality)
    {
        Q_UNUSED(format);
        Q_UNUSED(quality);
        std::lock_guard lock(m_mutex);
        m_requested.push_back(file);
        return VideoOptimizationResult{file, 0, 0, false, VideoOptimizationMethod::skipped};
    }
    std::vector<QUrl> requested() const
    {
        std::lock_guard lock(m_mutex);
        return m_requested;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<QUrl> m_requested;
};

} // namespace frambolt
