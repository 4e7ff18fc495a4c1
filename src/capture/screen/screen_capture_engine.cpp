/*
 * Relays a capture service's recording and output-switch events to the engine's callbacks of the
 * same names. Each relay looks up the engine's callback when the event arrives, so an empty one
 * simply drops it.
 */
#include "capture/screen/screen_capture_engine.h"

namespace frambolt {

void ScreenCaptureEngine::forwardEventsOf(ScreenCaptureService& service)
{
    // The service reports on the main thread; the owner installs this engine's callbacks.
    service.onInteractiveCaptureOutputSwitchRequested = [this](CaptureOutputKind kind) {
        if (onInteractiveCaptureOutputSwitchRequested)
            onInteractiveCaptureOutputSwitchRequested(kind);
    };
    service.onRecordingStopInitiatedExternally = [this] {
        if (onRecordingStopInitiatedExternally)
            onRecordingStopInitiatedExternally();
    };
    service.onRecordingStoppedExternally = [this] {
        if (onRecordingStoppedExternally)
            onRecordingStoppedExternally();
    };
    service.onRecordingDeviceLost = [this](const RecordingDeviceLoss& loss) {
        if (onRecordingDeviceLost)
            onRecordingDeviceLost(loss);
    };
    service.onRecordingDiskFull = [this](const QString& folder) {
        if (onRecordingDiskFull)
            onRecordingDiskFull(folder);
    };
}

} // namespace frambolt
