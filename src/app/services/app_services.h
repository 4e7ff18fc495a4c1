#pragma once

#include "app/services/app_service.h"
#include "app/capture_flow/capture_services.h"
#include "capture/capture_device.h"
#include "capture/capture_options.h"
#include "cloud/account_model.h"
#include "cloud/ai_usage_log_entry.h"
#include "cloud/ai_usage_report.h"
#include "cloud/ai_usage_summary.h"
#include "cloud/app_version.h"
#include "cloud/updates/release_feed.h"
#include "platform/permission_types.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// The long-lived services the app model owns. Each is a small interface; where the real
// service is built elsewhere in the application, the default implementation here is inert
// and says so through `name()`.
namespace frambolt {

class AuthService;

class AppModel;
class DocumentClient;

// Probes of what this machine lets the application capture.
// Thread contract: main thread.
class PermissionsProbe : public AppService {
public:
    QString name() const override { return QStringLiteral("PermissionsService"); }
    // Screen capture is possible without prompting the user.
    virtual bool screenCapturePreflight() = 0;
    // Synthetic input and global key grabs work.
    virtual bool accessibilityTrusted() = 0;
    // Current camera or microphone access without prompting.
    virtual PermissionState avPermissionState(CaptureMediaType type) = 0;
    // Why screen capture is denied (empty when it is not).
    virtual QString screenDenialReason() { return {}; }
};

// One reported authentication state.
struct AuthStateUpdate {
    FramboltAuthStatus status;
    std::optional<FramboltAuthenticatedUser> user;
    std::optional<FramboltUserProfile> profile;
};

// The source of authentication states (the account service).
class AuthStateSource : public AppService {
public:
    QString name() const override { return QStringLiteral("AuthService"); }
    // Installs the listener; `handler` runs on the main thread for every new state.
    virtual void startObservingAuthState(std::function<void(const AuthStateUpdate&)> handler) = 0;
    // The configuration problem the service met, when it met one.
    virtual std::optional<QString> configurationError() const { return std::nullopt; }
    // The cloud account service behind it, which holds the session's tokens; none for the
    // stand-ins that only report states.
    virtual AuthService* cloudAuthService() { return nullptr; }
};

// An account service that never reports a state (the model stays `loading`).
class SilentAuthStateSource final : public AuthStateSource {
public:
    bool isInert() const override { return true; }
    void startObservingAuthState(std::function<void(const AuthStateUpdate&)> handler) override
    {
        m_handler = std::move(handler);
    }
    // Delivers a state as the real service would (used by the shell's own stand-ins).
    void report(const AuthStateUpdate& update)
    {
        if (m_handler)
            m_handler(update);
    }

private:
    std::function<void(const AuthStateUpdate&)> m_handler;
};

// The AI usage of the signed-in user: the live counter, the summary read on request and the
// recording of AI requests' tokens. The inert default has no cloud project: it remembers what
// it was asked to observe, answers the empty summary and records nothing.
class AIUsageObservation : public AppService {
public:
    QString name() const override { return QStringLiteral("FramboltAIUsageService"); }
    bool isInert() const override { return true; }
    // Whether a cloud project takes the usage; without one nothing is sent.
    virtual bool isConfigured() const { return false; }
    // The cloud document database the usage lives in, which the administration windows read
    // accounts from; null without a configured cloud project.
    virtual DocumentClient* documentClient() const { return nullptr; }
    // The current summary; `done` runs on the main thread with it or the failure's
    // description.
    virtual void
    fetchCurrentSummary(const QString& userID, const std::optional<FramboltUserProfile>& profile,
                        std::function<void(std::expected<FramboltAIUsageSummary, QString>)> done)
    {
        Q_UNUSED(userID);
        done(FramboltAIUsageSummary::empty(profile));
    }
    // The account's newest usage events, newest first, at most `limit`; `done` runs on the
    // main thread with them or the failure's description. Without a cloud project: none.
    virtual void fetchUsageLogEntries(
        const QString& userID, int limit,
        std::function<void(std::expected<std::vector<FramboltAIUsageLogEntry>, QString>)> done)
    {
        Q_UNUSED(userID);
        Q_UNUSED(limit);
        done(std::vector<FramboltAIUsageLogEntry>{});
    }
    // Counts one report; `done` runs on the main thread with success (also when nothing had
    // to be sent) or the failure's description.
    virtual void recordUsage(const AIUsageReport& report,
                             const std::optional<FramboltUserProfile>& profile,
                             std::function<void(std::expected<void, QString>)> done)
    {
        Q_UNUSED(report);
        Q_UNUSED(profile);
        done({});
    }
    // Replaces any earlier observation; `onChange` runs on the main thread per summary.
    virtual void startObserving(const QString& userID,
                                const std::optional<FramboltUserProfile>& profile,
                                std::function<void(const FramboltAIUsageSummary&)> onChange)
    {
        observedUserID = userID;
        m_onChange = std::move(onChange);
        ++starts;
    }
    virtual void stopObserving()
    {
        observedUserID.reset();
        m_onChange = nullptr;
        ++stops;
    }
    // Delivers a summary as a real observation would.
    void deliver(const FramboltAIUsageSummary& summary) const
    {
        if (m_onChange)
            m_onChange(summary);
    }
    std::optional<QString> observedUserID;
    int starts = 0;
    int stops = 0;

protected:
    std::function<void(const FramboltAIUsageSummary&)> m_onChange;
};

// The list of published application releases. The inert default only remembers whether it
// observes.
class ReleaseObservation : public AppService {
public:
    QString name() const override { return QStringLiteral("FramboltAppUpdateService"); }
    bool isInert() const override { return true; }
    // Replaces any earlier observation; `onChange` runs on the main thread per list, newest
    // release first, at most `limit` releases.
    virtual void
    startObservingReleases(int limit, std::function<void(std::vector<FramboltAppRelease>)> onChange)
    {
        observedLimit = limit;
        m_onChange = std::move(onChange);
        ++starts;
    }
    virtual void stopObserving()
    {
        observedLimit.reset();
        m_onChange = nullptr;
        ++stops;
    }
    void deliver(std::vector<FramboltAppRelease> releases) const
    {
        if (m_onChange)
            m_onChange(std::move(releases));
    }
    // One read of up to `limit` releases, newest first; `done` runs on the main thread. The
    // inert service has no feed configured and sends nothing.
    virtual void fetchReleases(int limit, std::function<void(ReleaseListResult)> done)
    {
        Q_UNUSED(limit);
        done(std::unexpected(UpdateServiceError(UpdateServiceError::Kind::firebaseUnavailable)));
    }
    std::optional<int> observedLimit;
    int starts = 0;
    int stops = 0;

protected:
    std::function<void(std::vector<FramboltAppRelease>)> m_onChange;
};

// The global Escape hot key: grabbed only while armed, so other applications get Escape
// the rest of the time. The inert default only remembers the action.
class EscapeHotKey : public AppService {
public:
    QString name() const override { return QStringLiteral("EscapeHotKeyService"); }
    bool isInert() const override { return true; }
    // Stores the action (the newest wins); it runs on the main thread for each press.
    virtual void arm(std::function<void()> action) { m_action = std::move(action); }
    virtual void disarm() { m_action = nullptr; }
    bool isArmed() const { return static_cast<bool>(m_action); }
    // Runs the armed action as a press would.
    void press() const
    {
        if (m_action)
            m_action();
    }

protected:
    std::function<void()> m_action;
};

// The recording flow's entry points the model calls to restart or stop a capture. The
// inert default counts the calls.
class RecordingFlow : public AppService {
public:
    QString name() const override { return QStringLiteral("RecordingFlow"); }
    bool isInert() const override { return true; }
    // Start a recording / take a screenshot asking for the source in the current mode.
    virtual void startRecording() { ++startRecordingCalls; }
    virtual void captureScreenshot() { ++captureScreenshotCalls; }
    // Start the source selection of a capture mode.
    virtual void startCaptureSelectionFlow(CaptureMode mode) { selectionFlows.push_back(mode); }
    virtual void stopRecording() { ++stopRecordingCalls; }
    // Whether a source selection it started is still under way; this stand-in ends none.
    virtual bool isSelectionRunning() const { return !selectionFlows.empty(); }
    // Called once the model that owns the flow is complete.
    virtual void attach(AppModel& model) { Q_UNUSED(model); }
    int startRecordingCalls = 0;
    int captureScreenshotCalls = 0;
    int stopRecordingCalls = 0;
    std::vector<CaptureMode> selectionFlows;
};

// The devices the capture source pickers offer: this machine's cameras (V4L2 capture nodes),
// microphones (the sound server's sources) and audio outputs (its sinks).
// Thread contract: main thread; each call lists the devices afresh.
class MediaDeviceCatalog : public AppService {
public:
    QString name() const override { return QStringLiteral("MediaDeviceService"); }
    virtual std::vector<MediaSourceOption> cameraOptions();
    virtual std::vector<MediaSourceOption> microphoneOptions();
    virtual std::vector<MediaSourceOption> audioOutputOptions();
};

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
    // Not one of the seventeen: the entry points of the recording flow.
    std::unique_ptr<RecordingFlow> recordingFlow;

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
    std::function<std::unique_ptr<RecordingFlow>()> recordingFlow;
    std::function<std::unique_ptr<VideoOptimizer>()> videoOptimizer;
    std::function<std::unique_ptr<MediaDeviceCatalog>()> mediaDevices;
    std::function<std::unique_ptr<CameraRecorder>()> camera;
    std::function<std::unique_ptr<DesktopIcons>()> desktopIcons;
    std::function<std::unique_ptr<PointerTrace>()> mouseTrace;
    std::function<std::unique_ptr<ToastPresenter>()> toasts;
    std::function<std::unique_ptr<SoundCues>()> soundCues;

    AppServices create() const;
};

} // namespace frambolt
