#pragma once

// The capture engines of this machine behind the recording flow's service interfaces: the
// X11 screen recorder with the widget pickers, the V4L2 camera recorder, the X11 pointer trace,
// the recording HUD, toasts, sound cues, the desktop icons, the device catalog and the ffmpeg
// optimiser.
//
// Thread contract: the factories run on the main thread.

#include "app/model/app_services.h"

#include <memory>

namespace frambolt {

class CameraSource;
class SettingsStore;
class WaylandDesktopScreen;

// Installs a factory for each capture service the caller did not give. The pickers remember
// their choices in `settings`.
void useLiveCaptureServicesUnlessGiven(AppServiceFactories& factories,
                                       std::shared_ptr<SettingsStore> settings);

// The screen recorder with the widget pickers; on a Wayland desktop through `desktop`'s portal
// (null: the process's own on a Wayland session, none on X11), the pointer trace from its
// stream.
std::unique_ptr<ScreenCaptureHooks>
makeLiveScreenCapture(std::shared_ptr<SettingsStore> settings,
                      std::shared_ptr<WaylandDesktopScreen> desktop = {});
std::unique_ptr<PointerTrace> makeLivePointerTrace(std::shared_ptr<WaylandDesktopScreen> desktop);

// The camera recorder over `camera`, the source the recording bar's preview reads too (the
// live services use the system's cameras).
std::unique_ptr<CameraRecorder> makeLiveCameraRecorder(std::shared_ptr<CameraSource> camera);

} // namespace frambolt
