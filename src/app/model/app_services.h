#pragma once

// The long-lived services the app model owns, and the factories that make them. Each is a
// small interface in a header of its own (services/); where the real service is built elsewhere
// in the application (app/services, the shell), the default implementation is inert and says
// so through `name()`.

#include "app/model/services/ai_usage_observation.h"
#include "app/model/services/app_model_dialogs.h"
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

#include <functional>
#include <memory>
#include <vector>

namespace frambolt {

// The services, created in this order by the model's constructor.
struct AppServices {
    std::unique_ptr<PermissionsProbe> permissionsService;
    std::unique_ptr<AuthStateSource> authService;
    std::unique_ptr<AIUsageObservation> aiUsageService;
    std::unique_ptr<ReleaseObservation> appUpdateService;
    std::unique_ptr<ScreenCaptureHooks> screenCaptureService;
    std::unique_ptr<CameraRecorder> cameraCaptureService;
    std::unique_ptr<VideoOptimizer> videoOptimizationService;
    std::unique_ptr<MediaDeviceCatalog> mediaDeviceService;
    std::unique_ptr<DesktopIcons> desktopIconService;
    std::unique_ptr<PointerTrace> mouseTraceRecorder;
    std::unique_ptr<AppService> geminiService;
    std::unique_ptr<AppService> nanoBananaService;
    std::unique_ptr<AppService> zelProjectService;
    std::unique_ptr<ToastPresenter> toastService;
    std::unique_ptr<RecordingSelectionHUD> recordingSelectionHUDService;
    std::unique_ptr<SoundCues> soundCueService;
    std::unique_ptr<EscapeHotKey> escapeHotKeyService;

    // The seventeen services in their creation order.
    std::vector<const AppService*> inOrder() const;
};

// Factories for each service; a null factory gives the default (probe of this machine for
// permissions, inert stand-ins otherwise). The model calls them in creation order.
struct AppServiceFactories {
    std::function<std::unique_ptr<PermissionsProbe>()> permissions;
    std::function<std::unique_ptr<AuthStateSource>()> auth;
    std::function<std::unique_ptr<AIUsageObservation>()> aiUsage;
    std::function<std::unique_ptr<ReleaseObservation>()> appUpdates;
    std::function<std::unique_ptr<ScreenCaptureHooks>()> screenCapture;
    std::function<std::unique_ptr<RecordingSelectionHUD>()> recordingSelectionHUD;
    std::function<std::unique_ptr<EscapeHotKey>()> escapeHotKey;
    std::function<std::unique_ptr<VideoOptimizer>()> videoOptimizer;
    std::function<std::unique_ptr<MediaDeviceCatalog>()> mediaDevices;
    std::function<std::unique_ptr<CameraRecorder>()> camera;
    std::function<std::unique_ptr<DesktopIcons>()> desktopIcons;
    std::function<std::unique_ptr<PointerTrace>()> mouseTrace;
    std::function<std::unique_ptr<ToastPresenter>()> toasts;
    std::function<std::unique_ptr<SoundCues>()> soundCues;
    // The model's modal dialogs where its options give none (not one of the seventeen);
    // without either, UnansweredAppModelDialogs.
    std::function<std::shared_ptr<AppModelDialogs>()> dialogs;

    AppServices create() const;
};

} // namespace frambolt
