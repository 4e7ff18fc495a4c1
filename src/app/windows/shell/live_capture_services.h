#pragma once

// The services of this machine behind the model's interfaces, given by one list: the screen
// recorder (the X11 or the Wayland engine) with the widget pickers, the V4L2 camera recorder,
// the pointer trace, the recording HUD, toasts, sound cues, the desktop icons, the device
// catalog, the ffmpeg optimiser and the Escape hot key. (The cloud account, usage and release
// services share the shipped cloud configuration and are given with it, by the shell's
// useCloudAccountsUnlessGiven.)
//
// Thread contract: the factories run on the main thread.

#include "app/model/app_services.h"

#include <memory>

namespace frambolt {

class CameraSource;
class SettingsStore;
class ToastService;
class WaylandDesktopScreen;

// What the application hands the live services: the settings the pickers remember their
// choices in, its one camera reader and its toasts' bubble (which outlives the services).
struct LiveServiceParts {
    std::shared_ptr<SettingsStore> settings;
    std::shared_ptr<CameraSource> camera;
    ToastService& toasts;
};

// Gives each of these services the caller did not give.
void useLiveCaptureServicesUnlessGiven(AppServiceFactories& factories,
                                       const LiveServiceParts& parts);

// The screen recorder with the widget pickers: on a Wayland desktop the Wayland engine over
// `desktop`'s portal, else (null) the X11 engine; the pointer trace from `desktop`'s stream, else
// the X server's pointer. The installation list makes one desktop screen for both.
std::unique_ptr<ScreenCaptureHooks>
makeLiveScreenCapture(std::shared_ptr<SettingsStore> settings,
                      std::shared_ptr<WaylandDesktopScreen> desktop = {});
std::unique_ptr<PointerTrace> makeLivePointerTrace(std::shared_ptr<WaylandDesktopScreen> desktop);

// The camera recorder over `camera`, the source the recording bar's preview reads too (the
// live services use the system's cameras).
std::unique_ptr<CameraRecorder> makeLiveCameraRecorder(std::shared_ptr<CameraSource> camera);

} // namespace frambolt
