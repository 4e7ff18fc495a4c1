/*
 * Puts the desktop's portal stream or still in front of the capture service, which then does the
 * recording and the saving. A recording start first has chooseDesktopScreen() hand the service a
 * frame source, and only then starts the service; a failed start or a stop runs
 * releaseDesktopScreen(). An area picked earlier links two calls: its open session and rectangle
 * wait in the held fields for a start that names the same rectangle, or its picture waits in
 * m_pickedShot for the next screenshot. Window and display selection, pause and resume go straight
 * to the service.
 */
#include "capture/wayland/wayland_screen_capture_engine.h"

#include "capture/wayland/wayland_desktop_screen.h"
#include "capture/wayland/wayland_screen_capture.h"
#include "platform/settings_store.h"

#include <utility>

namespace frambolt {
namespace {

// The settings key of the desktop's restore token for a kind of source.
QString restoreTokenKey(ScreenCastSourceKind kind)
{
    // The tokens are stored under these strings, so a changed key loses the kept token and the
    // desktop may ask again. Every kind other than window shares the monitor key.
    return kind == ScreenCastSourceKind::window
               ? QStringLiteral("waylandScreenCastRestoreToken.window")
               : QStringLiteral("waylandScreenCastRestoreToken.monitor");
}

} // namespace

// m_areas is built from the member m_desktop, the parameter having been moved from by then, so
// m_desktop must stay declared before m_areas.
WaylandScreenCaptureEngine::WaylandScreenCaptureEngine(
    std::shared_ptr<WaylandDesktopScreen> desktop, std::shared_ptr<CaptureSelectionPickers> pickers,
    std::shared_ptr<DesktopStillPickers> stillPickers, std::shared_ptr<SettingsStore> settings)
    : m_service(std::move(pickers)), m_desktop(std::move(desktop)),
      m_areas(m_desktop, std::move(stillPickers))
{
    forwardEventsOf(m_service);
    // The callbacks hold the settings by shared pointer and not the engine, so they stay valid for
    // as long as the desktop screen keeps them. Without settings the token loads as empty and
    // saving does nothing.
    m_desktop->setTokenStore({[settings](ScreenCastSourceKind kind) {
                                  return settings
                                             ? settings->value(restoreTokenKey(kind)).toString()
                                             : QString();
                              },
                              [settings](ScreenCastSourceKind kind, const QString& token) {
                                  if (settings)
                                      settings->setValue(restoreTokenKey(kind), token);
                              }});
    m_service.useDesktopStills([desktop = m_desktop]() -> std::expected<QImage, QString> {
        auto still = desktop->still();
        if (!still)
            return std::unexpected(still.error().message);
        return std::move(*still);
    });
}

void WaylandScreenCaptureEngine::cancelPendingInteractiveSelection()
{
    m_service.cancelPendingInteractiveSelection();
    // A wait for the desktop's chooser, start or still ends too: the step waiting on it returns
    // cancelled, the portal's request withdrawn.
    m_desktop->cancelWait();
}

ScreenCaptureResult<DisplayCaptureSelectionResult>
WaylandScreenCaptureEngine::selectDisplayCaptureAction()
{
    return engineResult(m_service.selectDisplayCaptureAction());
}

ScreenCaptureResult<WindowCaptureSelectionResult>
WaylandScreenCaptureEngine::selectWindowCaptureAction()
{
    return engineResult(m_service.selectWindowCaptureAction({}));
}

ScreenCaptureResult<RegionSelectionResult>
WaylandScreenCaptureEngine::selectRegionCaptureAction(AspectRatioPreset preset)
{
    auto picked = pickDesktopArea(preset, RegionSelectionPurpose::captureAction);
    if (!picked)
        return picked;
    // A screenshot of the area is the part of the still it was chosen on: the stream is not
    // wanted.
    if (picked->outputKind.value_or(CaptureOutputKind::image) != CaptureOutputKind::video) {
        // Copied before the release, which clears m_heldStill along with the session. An output
        // kind left unset counts as an image and comes through here too; only a video keeps the
        // stream open for the start.
        const QImage chosenOn = m_heldStill;
        releaseChosenSource();
        m_pickedShot = PickedShot{picked->rect, chosenOn};
    }
    return picked;
}

ScreenCaptureResult<std::uint32_t> WaylandScreenCaptureEngine::selectWindowID()
{
    return engineResult(m_service.selectWindowID({}));
}

std::optional<QSize>
WaylandScreenCaptureEngine::plannedRecordingOutputSize(const RecordingOptions& options)
{
    return m_service.plannedRecordingOutputSize(options);
}

ScreenCaptureResult<RecordingStartResult>
WaylandScreenCaptureEngine::startRecording(const RecordingOptions& options,
                                           const QString& outputDirectory)
{
    // Must be worked out before chooseDesktopScreen(), which may pick a new area and overwrite
    // m_heldArea; asked afterwards, a fresh pick could pass for an earlier one and its ratio would
    // go unreported.
    const bool pickedBefore = m_areaHeld && options.selectedRegionOnScreen == m_heldArea;
    auto chosen = chooseDesktopScreen(options);
    if (!chosen)
        return std::unexpected(chosen.error());
    const std::optional<QRectF> area = *chosen;
    // The picker asked now, not before the start: its ratio is the one to keep.
    std::optional<AspectRatioPreset> pickedRatio;
    if (area && !pickedBefore)
        pickedRatio = m_heldRatio;
    auto started = engineResult(m_service.startRecording(options, outputDirectory));
    if (!started) {
        // The stream was already handed over by chooseDesktopScreen(), so a start that fails here
        // has to give it back, or the desktop would go on sharing the screen.
        releaseDesktopScreen();
        return started;
    }
    // The stream's frame places the pointer; the heads-up display goes around the area where
    // the picker showed it.
    if (area) {
        started->hudFrameOnScreen = area;
        started->selectedRegionRatioPreset = pickedRatio;
    }
    // Taken out as it is reported, so one take's notice is not repeated for another.
    started->notice = std::exchange(m_pointerNotice, std::nullopt);
    return started;
}

void WaylandScreenCaptureEngine::releaseChosenSource()
{
    if (m_areaHeld)
        releaseDesktopScreen();
}

ScreenCaptureResult<QString> WaylandScreenCaptureEngine::stopRecording()
{
    auto stopped = engineResult(m_service.stopRecording());
    // Runs whether or not the stop succeeded, and after it, so the service has its stream until it
    // has finished; the stop's own result is what the caller gets.
    releaseDesktopScreen();
    return stopped;
}

ScreenCaptureResult<QString> WaylandScreenCaptureEngine::pauseRecording()
{
    return engineResult(m_service.pauseRecording());
}

ScreenCaptureResult<QDateTime> WaylandScreenCaptureEngine::resumeRecording()
{
    return engineResult(m_service.resumeRecording());
}

ScreenCaptureResult<ScreenshotResult>
WaylandScreenCaptureEngine::captureScreenshot(const CaptureOptions& options,
                                              const QString& outputDirectory)
{
    releaseChosenSource();
    // Taken out whether it fits or not: a picked picture serves the very next screenshot or none,
    // so a stale one cannot turn up later. The release above leaves m_pickedShot alone.
    const std::optional<PickedShot> shot = std::exchange(m_pickedShot, std::nullopt);
    if (shot && options.mode == CaptureMode::region && options.selectedRegionOnScreen == shot->area)
        return engineResult(
            m_service.saveScreenshot(shot->picture, options, outputDirectory, std::nullopt));
    // An area not chosen yet is picked over the desktop's still, and cut from that still.
    if (options.mode == CaptureMode::region && !options.selectedRegionOnScreen) {
        auto picked =
            m_areas.pickOnStill(options.ratioPreset, onInteractiveCaptureOutputSwitchRequested);
        if (!picked)
            return std::unexpected(picked.error());
        return engineResult(m_service.saveScreenshot(picked->picture, options, outputDirectory,
                                                     picked->region.ratioPreset));
    }
    // Reached for the other modes, and for an area that is already known but has no picked picture
    // to match it.
    return engineResult(m_service.captureScreenshot(options, outputDirectory));
}

void WaylandScreenCaptureEngine::focusWindow(std::uint32_t windowID)
{
    m_service.focusWindow(windowID);
}

std::vector<CaptureWindow> WaylandScreenCaptureEngine::availableWindows()
{
    // A failed listing comes back as an empty list, which the caller cannot tell from a desktop
    // without windows.
    return m_service.availableWindows().value_or(std::vector<CaptureWindow>{});
}

ScreenCaptureResult<RegionSelectionResult>
WaylandScreenCaptureEngine::pickDesktopArea(AspectRatioPreset preset,
                                            RegionSelectionPurpose purpose)
{
    // The earlier area goes first, so a cancelled or failed pick leaves nothing held.
    releaseChosenSource();
    auto picked = m_areas.pick(preset, purpose, onInteractiveCaptureOutputSwitchRequested);
    if (!picked)
        return std::unexpected(picked.error());
    // The held fields are set together and only after a successful pick; m_areaHeld says whether
    // the others mean anything.
    m_areaHeld = true;
    m_heldArea = picked->region.rect;
    m_heldRatio = picked->region.ratioPreset;
    m_heldStill = picked->still;
    return picked->region;
}

// The desktop asks which display or window (unless it keeps the last answer), and a cancel
// there is a cancelled start. An area is the crop the area picker opened (it asks now when
// nothing was picked before the start).
ScreenCaptureResult<std::optional<QRectF>>
WaylandScreenCaptureEngine::chooseDesktopScreen(const RecordingOptions& options)
{
    if (options.mode == CaptureMode::region) {
        if (!m_areaHeld || options.selectedRegionOnScreen != m_heldArea) {
            auto picked = pickDesktopArea(options.ratioPreset, RegionSelectionPurpose::recording);
            if (!picked)
                return std::unexpected(picked.error());
        }
        // Asked again even for an area just picked, as the session may have ended between the pick
        // and the start. The release then clears the held state, so the next start picks anew.
        const auto capture = m_desktop->current();
        if (!capture) {
            releaseDesktopScreen();
            return std::unexpected(
                ScreenCaptureFailure(QStringLiteral("The desktop stopped sharing the screen.")));
        }
        m_service.useDesktopScreenStream(makePipeWireFrameSource(capture->feed), capture->frame,
                                         capture->monitor);
        m_pointerNotice = capture->pointerNotice;
        // The held area rather than the one in the options, which is unset or different when the
        // pick was made just now.
        return std::optional<QRectF>(m_heldArea);
    }
    releaseChosenSource();
    const auto kind = options.mode == CaptureMode::window ? ScreenCastSourceKind::window
                                                          : ScreenCastSourceKind::monitor;
    auto capture = m_desktop->open(kind);
    if (!capture) {
        // The cancelled kind is carried over so that the caller can tell a user who backed out
        // from a desktop that failed.
        if (capture.error().kind == ScreenCastFailure::Kind::cancelled)
            return std::unexpected(ScreenCaptureFailure(
                PickerError{PickerError::Kind::cancelled, capture.error().message}));
        return std::unexpected(ScreenCaptureFailure(capture.error().message));
    }
    m_service.useDesktopScreenStream(makePipeWireFrameSource(capture->feed), capture->frame,
                                     capture->monitor);
    m_pointerNotice = capture->pointerNotice;
    // A success that holds no area, unlike the failures above: startRecording() then leaves the
    // service's own frame and ratio in the result.
    return std::optional<QRectF>();
}

void WaylandScreenCaptureEngine::releaseDesktopScreen()
{
    m_areaHeld = false;
    m_heldStill = QImage();
    // The service lets go of the frame source before the session behind it is closed.
    m_service.useDesktopScreenStream(nullptr, {});
    m_desktop->close();
}

} // namespace frambolt
