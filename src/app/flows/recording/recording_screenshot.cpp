// The screenshot: the picture into the captures folder, the clipboard, the cue, and a
// one-clip timeline handed to the capture preview.
#include "app/flows/recording/recording_orchestrator.h"

#include "app/flows/account/account_gate.h"
#include "app/flows/capture/capture_flow.h"

#include "app/model/state/app_preferences.h"
#include "app/model/log/app_log.h"
#include "app/model/services/app_model_dialogs.h"
#include "app/model/services/capture_feedback.h"
#include "core/main_thread_check.h"
#include "platform/desktop_session.h"
#include "platform/wayland_clipboard.h"
#include "project/file_system.h"

#include <QBuffer>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

namespace frambolt {

namespace {

// Takes a screenshot in three stages: checks and window choice on the main thread, the capture and
// the Wayland clipboard offer on the screen pool, then the results back on the main thread. One
// ScreenshotAttempt is handed through the stages and carries the callback, the cancellation
// generation and the windows to bring back. isCapturing is raised once the request is accepted and
// is lowered at the end of finishScreenshot or in failScreenshot, which also run the callback.
// Windows and desktop icons are hidden last before the capture, so earlier failures have nothing
// to restore.
constexpr double kScreenshotClipDuration = 2.0;
constexpr double kScreenshotToastDuration = 1.6;

// Writes `image` as the clipboard's only content; true when the clipboard then offers an
// image (an X11 selection this process could not take offers another owner's content).
bool clipboardHoldsImageAfterWriting(const QImage& image)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return false;
    clipboard->clear();
    clipboard->setImage(image);
    // setImage reports no result, so the content is read back: it must offer an image and that
    // image must decode to something that is not null.
    const QMimeData* held = clipboard->mimeData();
    return held && held->hasImage() && !qvariant_cast<QImage>(held->imageData()).isNull();
}

// On a Wayland session the picture goes to the desktop's own clipboard too, where its
// applications paste from (XWayland's clipboard, which Qt writes, reaches them only when the
// desktop forwards it). Called on a worker: PNG encoding and the helper programs take a while.
// None on an X11 session.
std::optional<DesktopClipboardOffer> offerToDesktopClipboard(const CapturedScreenshot& shot)
{
    // The two kinds of "no" differ for the caller: nullopt means no offer was due and Qt's
    // clipboard decides, while an offer holding an error means the desktop's clipboard was due and
    // did not get the picture.
    if (desktopSessionKind() != DesktopSessionKind::wayland)
        return std::nullopt;
    // The picture in memory is preferred; the file is read back when the capture came without one.
    const QImage image = shot.image.isNull() ? QImage(shot.url.toLocalFile()) : shot.image;
    if (image.isNull())
        return DesktopClipboardOffer(std::unexpected(QStringLiteral("could not load image")));
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        return DesktopClipboardOffer(std::unexpected(QStringLiteral("could not encode image")));
    return offerPngToWaylandClipboard(png);
}

} // namespace

// State of one screenshot, kept alive by the callbacks that hold it. hiddenWindows stays empty
// until the step that hides them.
struct RecordingOrchestrator::ScreenshotAttempt {
    Done done;
    quint64 generation = 0;
    CaptureHiddenWindows hiddenWindows;
};

void RecordingOrchestrator::captureScreenshot(std::optional<std::uint32_t> selectedDisplayID,
                                              std::optional<std::uint32_t> preselectedWindowID,
                                              std::optional<QRectF> selectedRegionOnScreen,
                                              Done done)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // The gate is asked first, even while another capture is running. When either check refuses,
    // the callback runs with no flag changed and no alert shown from here.
    if (!m_gate.requestUsageAccess(PendingUsageIntent{PendingUsageIntent::CaptureScreenshot{}}) ||
        m_capture.recordingState().isCapturing) {
        finish(done);
        return;
    }
    auto attempt = std::make_shared<ScreenshotAttempt>();
    attempt->done = std::move(done);
    // Taken before the window choice. A cancellation shows later as a different number, for
    // instance 3 kept here and 4 read then.
    attempt->generation = m_capture.pendingPreflightCancellationGeneration();
    // From here each way out has to lower this flag again, or the check above would turn away the
    // next screenshot.
    m_capture.setRecordingFlag(&RecordingState::isCapturing, true);
    const CaptureMode mode = m_preferences.capturePreferences().captureMode;
    m_log.appendLog(QStringLiteral("Starting screenshot capture (") + rawValue(mode) +
                    QLatin1Char(')'));

    const auto folder = FileSystem::framboltOutputDirectory();
    if (!folder)
        return failScreenshot(attempt, CaptureStepError::failed(folder.error().description()));
    // The window goes into the preferences because the capture request below reads
    // selectedWindowID from there, not from this argument.
    if (preselectedWindowID)
        m_preferences.setCapturePreference(&CapturePreferences::selectedWindowID,
                                           preselectedWindowID);
    // A choice is forced in window mode when the caller named no window. With a window given, or
    // in another mode, this is false.
    const bool forceSelection = !preselectedWindowID && mode == CaptureMode::window;
    prepareWindowTargetIfNeeded(
        forceSelection,
        [this, attempt, selectedDisplayID, selectedRegionOnScreen,
         outputFolder = folder->toLocalFile()](std::optional<CaptureStepError> error) {
            if (error)
                return failScreenshot(attempt, *error);
            // Compared before anything is hidden, because failScreenshot does not bring back
            // windows or icons.
            if (m_capture.pendingPreflightCancellationGeneration() != attempt->generation)
                return failScreenshot(attempt, CaptureStepError::cancelled());
            // Read again here, not kept from the start, so that what changed during the window
            // step, such as the selected window, goes into the request.
            const CapturePreferences& p = m_preferences.capturePreferences();
            attempt->hiddenWindows = m_presentation->hideWindowsForCapture(p.captureMode);
            DesktopIcons& icons = m_services.desktopIconService;
            if (p.hideDesktopIcons) {
                icons.runDesktopCommand(false);
                // restoreDesktopIconsIfNeeded goes by this flag; without it the icons would stay
                // hidden after the capture.
                icons.iconsWereHiddenByApp = true;
            }
            // A value of its own for the worker, which therefore does not read preferences that
            // the main thread may change meanwhile.
            CaptureOptions request{p.captureMode,          selectedDisplayID, p.selectedWindowID,
                                   selectedRegionOnScreen, p.ratioPreset,     p.hideDesktopIcons,
                                   p.imageFormat,          p.captureQuality};
            ScreenCaptureHooks* screen = &m_services.screenCaptureService;
            onWorker(
                m_screenPool,
                [screen, request, outputFolder] {
                    TakenScreenshot taken{screen->captureScreenshot(request, outputFolder), {}};
                    // Offered on the same worker straight after the shot, and not at all when the
                    // shot failed, since there is no picture then.
                    if (taken.shot)
                        taken.desktopClipboard = offerToDesktopClipboard(*taken.shot);
                    return taken;
                },
                [this, attempt](TakenScreenshot taken) { finishScreenshot(attempt, taken); });
        });
}

// Does the work of a successful shot first, then restores icons and windows for either outcome,
// and reports a failure last. The alert of a failed shot therefore comes when the windows have
// been restored.
void RecordingOrchestrator::finishScreenshot(const std::shared_ptr<ScreenshotAttempt>& attempt,
                                             const TakenScreenshot& taken)
{
    const CaptureStep<CapturedScreenshot>& result = taken.shot;
    if (result) {
        // The region selection may come back with another ratio than the stored one. It is written
        // when it differs, so an unchanged ratio causes no preference write.
        if (result->regionRatioPreset &&
            *result->regionRatioPreset != m_preferences.capturePreferences().ratioPreset)
            m_preferences.setCapturePreference(&CapturePreferences::ratioPreset,
                                               *result->regionRatioPreset);
        const QUrl url = FileSystem::standardizedFileURL(result->url);
        m_capture.setLatestCaptureURL(url);
        m_capture.setLastFrameSize(FrameSizeInfo{result->width, result->height});
        // The result goes into the preview's still below, so the card is told whether the picture
        // reached the clipboard.
        const bool copied =
            copyCapturedImageToClipboard(url, result->image, taken.desktopClipboard);
        m_services.soundCueService.play(SoundCue::screenshot);
        m_log.appendLog(QStringLiteral("Saved screenshot: %1 [%2 x %3]")
                            .arg(url.toLocalFile())
                            .arg(result->width)
                            .arg(result->height));
        // completeBaseName drops just the last suffix: "Shot 1.2.png" gives a project called "Shot
        // 1.2".
        TimelineProject timeline =
            TimelineProject::empty(QFileInfo(url.toLocalFile()).completeBaseName());
        TimelineClip clip;
        clip.id = QUuid::createUuid();
        clip.name = url.fileName();
        clip.sourceURL = url;
        // A still has no length of its own, so the clip gets 2 seconds, the same value passed as
        // the preferred duration below.
        clip.duration = kScreenshotClipDuration;
        timeline.append(clip, TimelineTrackKind::screen);
        // A screenshot has no pointer trace, auxiliary files, optimisation targets, caption or
        // audio clips and no notice, hence the empty arguments.
        showCapturePreview(url, kScreenshotClipDuration, std::move(timeline), std::nullopt, {}, {},
                           {}, {}, {}, CapturePreviewStill{result->image, copied});
    }
    // Restore what step of hiding took, after a success and after a failed capture alike.
    restoreDesktopIconsIfNeeded();
    m_presentation->restoreWindows(attempt->hiddenWindows);
    attempt->hiddenWindows.clear();
    // failScreenshot lowers the flag and runs the callback itself, so returning here keeps both
    // from happening twice.
    if (!result)
        return failScreenshot(attempt, result.error());
    m_capture.setRecordingFlag(&RecordingState::isCapturing, false);
    emit showRecordingBarRequested();
    finish(attempt->done);
}

// Ends an attempt without a picture. It restores nothing, so a caller must come either before the
// hiding step or after finishScreenshot has restored. A missing permission opens the setup guide,
// a cancellation is just logged, and a failure also shows an alert.
void RecordingOrchestrator::failScreenshot(const std::shared_ptr<ScreenshotAttempt>& attempt,
                                           const CaptureStepError& error)
{
    switch (error.kind) {
    case CaptureStepError::Kind::permissionDenied:
        m_log.appendLog(QStringLiteral("Screenshot blocked: screen recording permission required"));
        m_gate.showPermissionSetupGuide();
        break;
    case CaptureStepError::Kind::cancelled:
        m_log.appendLog(QStringLiteral("Screenshot cancelled"));
        break;
    case CaptureStepError::Kind::failed:
        m_log.appendLog(QStringLiteral("Screenshot failed: ") + error.description);
        m_presentAlert(FramboltAlert::make(QStringLiteral("Capture Failed"), error.description));
        break;
    }
    m_capture.setRecordingFlag(&RecordingState::isCapturing, false);
    emit showRecordingBarRequested();
    finish(attempt->done);
}

// Writes Qt's clipboard in any case, but lets the desktop's offer decide the result when there is
// one. A failed offer gives false even if Qt's clipboard holds the image; with no offer, Qt's
// clipboard alone decides. The toast says "Copied to Clipboard" or just "Capture saved", as the
// file exists either way.
bool RecordingOrchestrator::copyCapturedImageToClipboard(
    const QUrl& url, const QImage& taken, const std::optional<DesktopClipboardOffer>& desktopOffer)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    ToastPresenter& toasts = m_services.toastService;
    // The picture as taken; Qt reads no HEIC, so the file is only the fallback.
    const QImage image = taken.isNull() ? QImage(url.toLocalFile()) : taken;
    if (image.isNull()) {
        m_log.appendLog(QStringLiteral("Clipboard copy skipped: could not load image"));
        toasts.show(QStringLiteral("Capture saved"), kScreenshotToastDuration);
        return false;
    }
    const bool heldByX = clipboardHoldsImageAfterWriting(image);
    // On a Wayland session the desktop's clipboard is the one its applications paste from;
    // XWayland's follows it.
    const bool copied = desktopOffer ? desktopOffer->has_value() : heldByX;
    // The reason is logged here because the branch below is shared with a failed Qt copy, which
    // has no error text.
    if (desktopOffer && !*desktopOffer)
        m_log.appendLog(QStringLiteral("Desktop clipboard copy failed: ") + desktopOffer->error());
    if (!copied) {
        m_log.appendLog(QStringLiteral("Clipboard copy failed"));
        toasts.show(QStringLiteral("Capture saved"), kScreenshotToastDuration);
        return false;
    }
    m_log.appendLog(QStringLiteral("Copied capture to clipboard"));
    toasts.show(QStringLiteral("Copied to Clipboard"), kScreenshotToastDuration);
    return true;
}

void RecordingOrchestrator::revealLatestCaptureInFinder()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // With no capture so far the request does nothing.
    if (const auto& latest = m_capture.recordingState().latestCaptureURL)
        m_dialogs.revealFile(*latest);
}

} // namespace frambolt
