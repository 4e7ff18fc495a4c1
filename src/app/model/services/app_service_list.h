#pragma once

// The services the app model owns, one line each, in the order the model creates them. Each
// names its interface (services/<name>.h), whose inert default stands in wherever the
// application gives no real one (the shell's installation list, live_capture_services.cpp).

#include "app/model/services/ai_usage_observation.h"
#include "app/model/services/app_service.h"
#include "app/model/services/auth_state_source.h"
#include "app/model/services/camera_recorder.h"
#include "app/model/services/capture_feedback.h"
#include "app/model/services/escape_hot_key.h"
#include "app/model/services/media_device_catalog.h"
#include "app/model/services/permissions_probe.h"
#include "app/model/services/pointer_trace.h"
#include "app/model/services/recording_selection_hud.h"
#include "app/model/services/release_observation.h"
#include "app/model/services/screen_capture_hooks.h"
#include "app/model/services/video_optimizer.h"

namespace frambolt {

template <typename... Interfaces>
struct AppServiceTypes;

// clang-format off
using AppServiceList = AppServiceTypes<
    PermissionsProbe,
    AuthStateSource,
    AIUsageObservation,
    ReleaseObservation,
    ScreenCaptureHooks,
    CameraRecorder,
    VideoOptimizer,
    MediaDeviceCatalog,
    DesktopIcons,
    PointerTrace,
    PlannedAppService<"GeminiService">,
    PlannedAppService<"NanoBananaService">,
    PlannedAppService<"ZelProjectService">,
    ToastPresenter,
    RecordingSelectionHUD,
    SoundCues,
    EscapeHotKey>;
// clang-format on

} // namespace frambolt
