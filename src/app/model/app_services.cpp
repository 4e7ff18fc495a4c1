#include "app/model/app_services.h"

#include "core/main_thread_check.h"
#include "platform/linux_permissions.h"

namespace frambolt {

namespace {

// The capability probes of this desktop.
class MachinePermissions final : public PermissionsProbe {
public:
    bool screenCapturePreflight() override
    {
        FRAMBOLT_ASSERT_MAIN_THREAD();
        const auto probe = linux_permissions::probeScreen();
        m_screenReason = probe.reason;
        return probe.state == PermissionState::authorized;
    }
    bool accessibilityTrusted() override { return linux_permissions::probeAccessibility(); }
    PermissionState avPermissionState(CaptureMediaType type) override
    {
        FRAMBOLT_ASSERT_MAIN_THREAD();
        return type == CaptureMediaType::video ? linux_permissions::probeCamera()
                                               : linux_permissions::probeMicrophone();
    }
    QString screenDenialReason() override { return m_screenReason; }

private:
    QString m_screenReason;
};

template <typename T, typename Factory, typename Default>
std::unique_ptr<T> make(const Factory& factory, Default fallback)
{
    if (factory)
        if (auto made = factory())
            return made;
    return fallback();
}

std::unique_ptr<AppService> inert(const char* name)
{
    return std::make_unique<InertAppService>(QString::fromLatin1(name));
}

} // namespace

std::vector<const AppService*> AppServices::inOrder() const
{
    return {permissionsService.get(),
            authService.get(),
            aiUsageService.get(),
            appUpdateService.get(),
            screenCaptureService.get(),
            cameraCaptureService.get(),
            videoOptimizationService.get(),
            mediaDeviceService.get(),
            desktopIconService.get(),
            mouseTraceRecorder.get(),
            geminiService.get(),
            nanoBananaService.get(),
            zelProjectService.get(),
            toastService.get(),
            recordingSelectionHUDService.get(),
            soundCueService.get(),
            escapeHotKeyService.get()};
}

AppServices AppServiceFactories::create() const
{
    AppServices services;
    services.permissionsService = make<PermissionsProbe>(permissions, [] {
        return std::unique_ptr<PermissionsProbe>(std::make_unique<MachinePermissions>());
    });
    services.authService = make<AuthStateSource>(auth, [] {
        return std::unique_ptr<AuthStateSource>(std::make_unique<SilentAuthStateSource>());
    });
    services.aiUsageService =
        make<AIUsageObservation>(aiUsage, [] { return std::make_unique<AIUsageObservation>(); });
    services.appUpdateService =
        make<ReleaseObservation>(appUpdates, [] { return std::make_unique<ReleaseObservation>(); });
    services.screenCaptureService = make<ScreenCaptureHooks>(
        screenCapture, [] { return std::make_unique<ScreenCaptureHooks>(); });
    services.cameraCaptureService =
        make<CameraRecorder>(camera, [] { return std::make_unique<CameraRecorder>(); });
    services.videoOptimizationService =
        make<VideoOptimizer>(videoOptimizer, [] { return std::make_unique<VideoOptimizer>(); });
    services.mediaDeviceService = make<MediaDeviceCatalog>(
        mediaDevices, [] { return std::make_unique<MediaDeviceCatalog>(); });
    services.desktopIconService =
        make<DesktopIcons>(desktopIcons, [] { return std::make_unique<DesktopIcons>(); });
    services.mouseTraceRecorder =
        make<PointerTrace>(mouseTrace, [] { return std::make_unique<PointerTrace>(); });
    services.geminiService = inert("GeminiService");
    services.nanoBananaService = inert("NanoBananaService");
    services.zelProjectService = inert("ZelProjectService");
    services.toastService =
        make<ToastPresenter>(toasts, [] { return std::make_unique<ToastPresenter>(); });
    services.recordingSelectionHUDService = make<RecordingSelectionHUD>(
        recordingSelectionHUD, [] { return std::make_unique<RecordingSelectionHUD>(); });
    services.soundCueService =
        make<SoundCues>(soundCues, [] { return std::make_unique<SoundCues>(); });
    services.escapeHotKeyService =
        make<EscapeHotKey>(escapeHotKey, [] { return std::make_unique<EscapeHotKey>(); });
    return services;
}

} // namespace frambolt
