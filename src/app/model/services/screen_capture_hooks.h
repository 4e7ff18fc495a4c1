#pragma once

// The screen recorder, the screenshot taker and the target pickers as the recording flow calls
// them, with an inert default that refuses every capture and records the rest.
//
// Thread contract: calls marked "worker" block and are made on a worker thread, one at a time
// per service; every other call is made on the main thread.

#include "app/model/services/capture_step.h"
#include "app/model/services/app_service.h"
#include "capture/capture_options.h"
#include "capture/geometry/capture_pickers.h"
#include "capture/recording/recording_device_loss.h"

#include <QDateTime>
#include <QSize>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace frambolt {

// The screen recorder, the screenshot taker and the target pickers.
class ScreenCaptureHooks : public AppService {
public:
    QString name() const override { return QStringLiteral("ScreenCaptureService"); }
    bool isInert() const override { return true; }

    std::function<void(CaptureOutputKind)> onInteractiveCaptureOutputSwitchRequested;
    std::function<void()> onRecordingStopInitiatedExternally;
    std::function<void()> onRecordingStoppedExternally;
    // The running recording lost its microphone or system audio and goes on without it
    // (main thread).
    std::function<void(const RecordingDeviceLoss&)> onRecordingDeviceLost;
    // The disk holding the recording's folder (given) is full: the file keeps what was
    // written, and the recording is to be stopped.
    std::function<void(const QString&)> onRecordingDiskFull;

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
    // Any worker thread, beside the other calls: why this desktop records no single window
    // (its portal offers monitors only), asked of the desktop now, a sentence for the user;
    // none when it does. The inert one reports `windowRefusal`.
    virtual std::optional<QString> windowRecordingRefusal() { return windowRefusal; }
    std::optional<QString> windowRefusal;
    // Any thread: whether the desktop's own chooser picks the window a recording records (a
    // Wayland desktop's portal, which records no window Frambolt's picker could name), so that
    // Frambolt shows no picker of its own. The inert one reports `desktopChooser`.
    virtual bool desktopChoosesWindows() { return desktopChooser; }
    bool desktopChooser = false;

    // Worker. The size a recording with `options` would encode at, asking the user nothing
    // (none: not known).
    virtual std::optional<QSize> plannedRecordingOutputSize(const RecordingOptions& options)
    {
        Q_UNUSED(options);
        return std::nullopt;
    }
    // Worker. The recording and the screenshot.
    virtual CaptureStep<RecordingStartResult> startRecording(const RecordingOptions& options,
                                                             const QString& outputDirectory)
    {
        Q_UNUSED(options);
        Q_UNUSED(outputDirectory);
        return unavailable<RecordingStartResult>();
    }
    virtual CaptureStep<QUrl> stopRecording() { return unavailable<QUrl>(); }
    // Worker, after stopRecording: why the recording's stream ended on its own (the recorded
    // window closed, the desktop stopped sharing, its stream failed), a sentence for the user;
    // none when it was stopped by the user. The inert one reports `endedBecause`.
    virtual std::optional<QString> externalStopReason() { return endedBecause; }
    std::optional<QString> endedBecause;
    // Worker. Lets go of a source a selection prepared for a start that does not come (a
    // Wayland desktop's stream of the picked area, held from the picker to the start).
    virtual void releaseChosenSource() { ++releasedChosenSources; }
    int releasedChosenSources = 0;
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

} // namespace frambolt
