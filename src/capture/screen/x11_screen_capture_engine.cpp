/*
 * Adapts ScreenCaptureService to the ScreenCaptureEngine interface. Requests go straight to the
 * one service the engine owns, and its results come back through engineResult, which gives them
 * the engine's result type. The engine keeps no recording state of its own, so the rules on the
 * order of start, pause, resume and stop are the service's.
 */
#include "capture/screen/x11_screen_capture_engine.h"

#include <utility>

namespace frambolt {

X11ScreenCaptureEngine::X11ScreenCaptureEngine(std::shared_ptr<CaptureSelectionPickers> pickers)
    : m_service(std::move(pickers))
{
    // Has to wait for the constructor body, where m_service is already built.
    forwardEventsOf(m_service);
}

void X11ScreenCaptureEngine::cancelPendingInteractiveSelection()
{
    m_service.cancelPendingInteractiveSelection();
}

ScreenCaptureResult<DisplayCaptureSelectionResult>
X11ScreenCaptureEngine::selectDisplayCaptureAction()
{
    return engineResult(m_service.selectDisplayCaptureAction());
}

ScreenCaptureResult<WindowCaptureSelectionResult>
X11ScreenCaptureEngine::selectWindowCaptureAction()
{
    return engineResult(m_service.selectWindowCaptureAction({}));
}

ScreenCaptureResult<RegionSelectionResult>
X11ScreenCaptureEngine::selectRegionCaptureAction(AspectRatioPreset preset)
{
    // Converted by hand instead of through engineResult: the error goes through
    // screenCaptureFailure and the value is rebuilt field by field, so a field added to
    // RegionSelectionResult must be copied here as well.
    auto result = m_service.selectRegionCaptureAction(preset);
    if (!result)
        return std::unexpected(screenCaptureFailure(result.error()));
    return RegionSelectionResult{result->rect, result->ratioPreset, result->outputKind};
}

ScreenCaptureResult<std::uint32_t> X11ScreenCaptureEngine::selectWindowID()
{
    return engineResult(m_service.selectWindowID({}));
}

std::optional<QSize>
X11ScreenCaptureEngine::plannedRecordingOutputSize(const RecordingOptions& options)
{
    // Passed on without engineResult, since an empty optional carries no error to convert.
    return m_service.plannedRecordingOutputSize(options);
}

ScreenCaptureResult<RecordingStartResult>
X11ScreenCaptureEngine::startRecording(const RecordingOptions& options,
                                       const QString& outputDirectory)
{
    return engineResult(m_service.startRecording(options, outputDirectory));
}

ScreenCaptureResult<QString> X11ScreenCaptureEngine::stopRecording()
{
    return engineResult(m_service.stopRecording());
}

ScreenCaptureResult<QString> X11ScreenCaptureEngine::pauseRecording()
{
    return engineResult(m_service.pauseRecording());
}

ScreenCaptureResult<QDateTime> X11ScreenCaptureEngine::resumeRecording()
{
    return engineResult(m_service.resumeRecording());
}

ScreenCaptureResult<ScreenshotResult>
X11ScreenCaptureEngine::captureScreenshot(const CaptureOptions& options,
                                          const QString& outputDirectory)
{
    return engineResult(m_service.captureScreenshot(options, outputDirectory));
}

void X11ScreenCaptureEngine::focusWindow(std::uint32_t windowID)
{
    m_service.focusWindow(windowID);
}

std::vector<CaptureWindow> X11ScreenCaptureEngine::availableWindows()
{
    // The interface has no room for an error here, so a failed listing looks the same to the
    // caller as a desktop without windows.
    return m_service.availableWindows().value_or(std::vector<CaptureWindow>{});
}

} // namespace frambolt
