/*
 * Puts the machine's capture, camera, pointer, HUD, toast, sound and optimiser code behind the
 * interfaces the model calls. The Live classes are thin adapters: calls go down to an engine or
 * service, its results are turned into CaptureStep values where the interface asks for them, and
 * its reports come back up through hooks the model sets. useLiveCaptureServicesUnlessGiven
 * registers a factory for each interface the caller left open. On a Wayland session the screen
 * recorder and the pointer trace are built around one shared WaylandDesktopScreen, so the trace
 * reads the pointer of the stream being recorded.
 */
#include "app/windows/shell/live_capture_services.h"

#include "app/windows/capture/capture_selection_pickers_widget.h"
#include "app/windows/capture/desktop_wait_window.h"
#include "app/windows/capture/recording_selection_hud_service.h"
#include "app/services/live_media_device_catalog.h"
#include "app/services/resource_locator.h"
#include "app/services/video_optimization_service.h"
#include "platform/settings_store.h"
#include "app/windows/alerts/toast_service.h"
#include "app/windows/shell/capture_hot_keys.h"
#include "app/windows/shell/widget_app_model_dialogs.h"
#include "capture/camera/camera_capture_service.h"
#include "capture/desktop_icons_service.h"
#include "capture/mouse/mouse_trace_recorder.h"
#include "capture/screen/screen_capture_engine.h"
#include "capture/screen/x11_screen_capture_engine.h"
#include "capture/wayland/wayland_desktop_screen.h"
#include "capture/wayland/wayland_screen_capture_engine.h"
#include "platform/desktop_session.h"
#include "platform/screen_cast/screen_cast_portal.h"
#include "core/cursor_kind.h"
#include "core/main_thread_check.h"
#include "core/thread_hand_off.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QFileInfo>
#include <QImage>
#include <QPointer>

#include <optional>
#include <utility>

namespace frambolt {

namespace {

// Turns an engine's or service's expected into the model's CaptureStep: the value is moved through
// unchanged, and the error is rewritten by CaptureStepError::of, so the model deals with one error
// type whichever service failed.
template <typename T, typename E>
CaptureStep<T> mapped(std::expected<T, E> result)
{
    if (!result)
        return std::unexpected(CaptureStepError::of(result.error()));
    // A void result has no value to move out, so success is an empty CaptureStep; the check must
    // be made at compile time because dereferencing such a result yields nothing that could be
    // moved.
    if constexpr (std::is_void_v<T>)
        return {};
    else
        return std::move(*result);
}

// The screen recorder of this desktop: one engine, picked once (the Wayland one over the
// desktop's portal, else the X server's), behind the model's hooks.
class LiveScreenCapture final : public ScreenCaptureHooks {
public:
    // `desktop`: the Wayland desktop the engine records, whose waits this tells the user of.
    explicit LiveScreenCapture(std::unique_ptr<ScreenCaptureEngine> engine,
                               std::shared_ptr<WaylandDesktopScreen> desktop = {})
        : m_engine(std::move(engine)), m_desktop(std::move(desktop))
    {
        // The constructor parameter has been moved from by now, so the member is the one to test
        // and use. It is null with the X11 engine, and then there is no wait window and no
        // watcher.
        if (m_desktop) {
            // The window's cancel callback holds the desktop weakly: it must not keep the desktop
            // screen alive, and a cancel that comes after the screen is gone does nothing.
            m_waitWindow =
                std::make_unique<DesktopWaitWindow>([desktop = std::weak_ptr(m_desktop)] {
                    if (const auto screen = desktop.lock())
                        screen->cancelWait();
                });
            // The desktop is shared and may outlive this object, so the watcher refers to the
            // window through a QPointer, which turns null when the window is destroyed. The step
            // is passed on as it comes, an empty one included.
            m_desktop->setWaitWatcher([window = QPointer<DesktopWaitWindow>(m_waitWindow.get())](
                                          std::optional<DesktopWaitStep> step) {
                if (window)
                    window->follow(step);
            });
        }
        // The engine reports on the main thread; the model installs the hooks it calls.
        m_engine->onInteractiveCaptureOutputSwitchRequested = [this](CaptureOutputKind kind) {
            // The hook is looked up when the engine reports, not when this lambda is made, because
            // the model sets it after construction; a report with no hook set is dropped. The four
            // forwards below work the same way. Capturing `this` is fine since this object owns
            // the engine that holds the lambdas.
            if (onInteractiveCaptureOutputSwitchRequested)
                onInteractiveCaptureOutputSwitchRequested(kind);
        };
        m_engine->onRecordingStopInitiatedExternally = [this] {
            if (onRecordingStopInitiatedExternally)
                onRecordingStopInitiatedExternally();
        };
        m_engine->onRecordingStoppedExternally = [this] {
            if (onRecordingStoppedExternally)
                onRecordingStoppedExternally();
        };
        m_engine->onRecordingDeviceLost = [this](const RecordingDeviceLoss& loss) {
            if (onRecordingDeviceLost)
                onRecordingDeviceLost(loss);
        };
        m_engine->onRecordingDiskFull = [this](const QString& folder) {
            if (onRecordingDiskFull)
                onRecordingDiskFull(folder);
        };
    }
    ~LiveScreenCapture() override
    {
        // Takes the watcher off before the members go: the pointer trace can hold the same desktop
        // screen, which would otherwise go on calling a watcher made for this recorder.
        if (m_desktop)
            m_desktop->setWaitWatcher({});
    }
    bool isInert() const override { return false; }

    void cancelPendingInteractiveSelection() override
    {
        // The base class keeps its own part of the cancellation, so it is called before the engine
        // is told; an override that only told the engine would drop it.
        ScreenCaptureHooks::cancelPendingInteractiveSelection();
        m_engine->cancelPendingInteractiveSelection();
    }
    CaptureStep<DisplayCaptureSelectionResult> selectDisplayCaptureAction() override
    {
        return mapped(m_engine->selectDisplayCaptureAction());
    }
    CaptureStep<WindowCaptureSelectionResult> selectWindowCaptureAction() override
    {
        return mapped(m_engine->selectWindowCaptureAction());
    }
    CaptureStep<RegionSelectionResult> selectRegionCaptureAction(AspectRatioPreset preset) override
    {
        return mapped(m_engine->selectRegionCaptureAction(preset));
    }
    CaptureStep<std::uint32_t> selectWindowID() override
    {
        return mapped(m_engine->selectWindowID());
    }
    // The sentence to show when windows cannot be recorded here, or nothing when they can. The X11
    // engine has no desktop object and is never refused by this check.
    std::optional<QString> windowRecordingRefusal() override
    {
        if (!m_desktop)
            return std::nullopt;
        const auto types = m_desktop->availableSourceTypes();
        // Refuses only when the source types are known and lack the window bit. If they could not
        // be had, `types` is empty and the recording goes ahead, so an unanswered question does
        // not block the user. A mask with just other bits set gives the refusal message.
        if (types && !(*types & std::uint32_t(ScreenCastSourceKind::window)))
            return windowSourcesUnavailableMessage();
        return std::nullopt;
    }
    // True on Wayland, where the choice of a window is made through the desktop's portal and not
    // by this application's own picker.
    bool desktopChoosesWindows() override { return m_desktop != nullptr; }
    std::optional<QSize> plannedRecordingOutputSize(const RecordingOptions& options) override
    {
        return m_engine->plannedRecordingOutputSize(options);
    }
    CaptureStep<RecordingStartResult> startRecording(const RecordingOptions& options,
                                                     const QString& outputDirectory) override
    {
        return mapped(m_engine->startRecording(options, outputDirectory));
    }
    void releaseChosenSource() override { m_engine->releaseChosenSource(); }
    // Stop and pause both hand back the path of a recorded file, which file() turns into a URL;
    // resume below hands back a time instead and so goes through mapped().
    CaptureStep<QUrl> stopRecording() override { return file(m_engine->stopRecording()); }
    CaptureStep<QUrl> pauseRecording() override { return file(m_engine->pauseRecording()); }
    std::optional<QString> externalStopReason() override
    {
        return m_engine->externalStopReason();
    }
    CaptureStep<QDateTime> resumeRecording() override
    {
        return mapped(m_engine->resumeRecording());
    }
    CaptureStep<CapturedScreenshot> captureScreenshot(const CaptureOptions& options,
                                                      const QString& outputDirectory) override
    {
        auto result = m_engine->captureScreenshot(options, outputDirectory);
        if (!result)
            return std::unexpected(CaptureStepError::of(result.error()));
        // Built by hand and not by mapped(), because the engine's result has another shape: a path
        // that must become a file URL, and a size that is split into width and height. The order
        // of the values follows the fields of CapturedScreenshot.
        return CapturedScreenshot{QUrl::fromLocalFile(result->path), result->size.width,
                                  result->size.height, result->regionRatioPreset, result->image};
    }
    void focusWindow(std::uint32_t windowID) override { m_engine->focusWindow(windowID); }
    std::vector<CaptureWindow> availableWindows() override { return m_engine->availableWindows(); }

private:
    static CaptureStep<QUrl> file(ScreenCaptureResult<QString> path)
    {
        if (!path)
            return std::unexpected(CaptureStepError::of(path.error()));
        return QUrl::fromLocalFile(*path);
    }

    // Members are destroyed in reverse order: the wait window first, then this object's share of
    // the desktop, and the engine last.
    std::unique_ptr<ScreenCaptureEngine> m_engine;
    std::shared_ptr<WaylandDesktopScreen> m_desktop; // on a Wayland desktop only
    std::unique_ptr<DesktopWaitWindow> m_waitWindow; // on a Wayland desktop only
};

// The camera side of a recording over one CameraCaptureService. Calls are forwarded directly; the
// device-loss report is the one thing that travels the other way, and it has to change threads on
// its way to the model.
class LiveCameraRecorder final : public CameraRecorder {
public:
    explicit LiveCameraRecorder(std::shared_ptr<CameraSource> camera) : m_camera(std::move(camera))
    {
        // The service reports on its devices' threads; the hook is called on the main thread,
        // and not at all once this recorder is gone.
        m_relay->deliver = [this](const RecordingDeviceLoss& loss) {
            if (onRecordingDeviceLost)
                onRecordingDeviceLost(loss);
        };
        // The service gets only a weak reference to the relay, so its callback neither prolongs
        // the recorder's life nor touches `this` on a device thread.
        m_camera.onDeviceLost =
            [relay = std::weak_ptr<Relay>(m_relay)](const RecordingDeviceLoss& loss) {
                // The loss is captured by value because the call runs later, after the device
                // thread's reference may have ended.
                invokeOnThreadOf(QCoreApplication::instance(), [relay, loss] {
                    // The check is made on the main thread, at the moment of delivery. Made on the
                    // device thread instead, it could pass and the recorder still be destroyed
                    // before the queued call ran.
                    if (const auto alive = relay.lock())
                        alive->deliver(loss);
                });
            };
    }
    bool isInert() const override { return false; }
    CaptureStep<void> prepareRecording(bool includeMicrophone,
                                       const std::optional<QString>& cameraDeviceID,
                                       const std::optional<QString>& microphoneDeviceID) override
    {
        return mapped(
            m_camera.prepareRecording(includeMicrophone, cameraDeviceID, microphoneDeviceID));
    }
    CaptureStep<CameraRecordingStartResult>
    startRecording(const QString& outputDirectory, VideoExportFormat format, bool includeMicrophone,
                   const std::optional<QString>& cameraDeviceID,
                   const std::optional<QString>& microphoneDeviceID) override
    {
        // The directory arrives as a plain string and the service takes a QDir, so it is wrapped
        // here; the remaining arguments pass through in the same order.
        return mapped(m_camera.startRecording(QDir(outputDirectory), format, includeMicrophone,
                                              cameraDeviceID, microphoneDeviceID));
    }
    bool isRecording() const override { return m_camera.isRecording(); }
    bool isPaused() const override { return m_camera.isPaused(); }
    CaptureStep<void> pauseRecording() override { return mapped(m_camera.pauseRecording()); }
    CaptureStep<void> resumeRecording() override { return mapped(m_camera.resumeRecording()); }
    CaptureStep<QUrl> stopRecording() override { return mapped(m_camera.stopRecording()); }

private:
    // Holds the one callback that refers to the recorder. The recorder has the only lasting strong
    // reference, so when it dies, weak references held by queued reports stop resolving.
    struct Relay {
        std::function<void(const RecordingDeviceLoss&)> deliver;
    };
    std::shared_ptr<Relay> m_relay = std::make_shared<Relay>();
    // Declared after the relay and so destroyed before it: the service goes while the relay still
    // exists, and reports already queued by then are caught by the weak reference.
    CameraCaptureService m_camera;
};

// Pointer trace built on two sources: the recorder owns one for the length of the trace, the other
// answers single questions (screen frames, location, cursor kind) whether or not a trace is
// running.
class LivePointerTrace final : public PointerTrace {
public:
    LivePointerTrace(std::unique_ptr<PointerSource> recorderSource,
                     std::unique_ptr<PointerSource> pointer)
        : m_recorder(std::move(recorderSource)), m_pointer(std::move(pointer))
    {
    }
    bool isInert() const override { return false; }
    std::optional<QRectF> resolvedCaptureArea(const std::optional<QRectF>& given) override
    {
        FRAMBOLT_ASSERT_MAIN_THREAD();
        // The screen frames are read afresh at each call, so an area is resolved against the
        // screens as they are now.
        return MouseTraceRecorder::resolvedCaptureArea(given, m_pointer->screenFrames());
    }
    void start(const RecordingOptions& options, const QRectF& area, const QDateTime& at) override
    {
        FRAMBOLT_ASSERT_MAIN_THREAD();
        m_recorder.start(options, area, at);
    }
    void pause(const QDateTime& at) override { m_recorder.pause(at); }
    void resume(const QDateTime& at) override { m_recorder.resume(at); }
    std::optional<MouseTraceRecording> stop(const QDateTime& recordingEndedAt) override
    {
        FRAMBOLT_ASSERT_MAIN_THREAD();
        return m_recorder.stop(recordingEndedAt);
    }
    void reset() override { m_recorder.reset(); }
    // Gives the trace as of `at`, where stop() takes the time the recording ended. Both return
    // nothing when the recorder has no trace to give.
    std::optional<MouseTraceRecording> snapshot(const QDateTime& at) override
    {
        FRAMBOLT_ASSERT_MAIN_THREAD();
        return m_recorder.snapshot(at);
    }
    std::optional<QPointF> pointerLocation() override { return m_pointer->pointerLocation(); }
    QString currentCursorKindRawValue() override
    {
        FRAMBOLT_ASSERT_MAIN_THREAD();
        return MouseTraceCursorKinds::rawValue(m_pointer->currentSystemCursorKind());
    }

private:
    MouseTraceRecorder m_recorder;
    std::unique_ptr<PointerSource> m_pointer;
};

class LiveRecordingHUD final : public RecordingSelectionHUD {
public:
    bool isInert() const override { return false; }
    void present(std::optional<QRectF> frame, CaptureMode mode, AspectRatioPreset preset,
                 std::function<void()> onStop, std::function<void()> onTogglePause) override
    {
        FRAMBOLT_ASSERT_MAIN_THREAD();
        // The base class gets copies of the two callbacks, and only the HUD service afterwards
        // gets the originals by move. In the opposite order the base would be handed emptied
        // functions.
        RecordingSelectionHUD::present(frame, mode, preset, onStop, onTogglePause);
        m_hud.show(frame, mode, preset, std::move(onStop), std::move(onTogglePause));
    }
    void dismiss() override
    {
        FRAMBOLT_ASSERT_MAIN_THREAD();
        RecordingSelectionHUD::dismiss();
        m_hud.dismiss();
    }
    void setPaused(bool paused) override
    {
        FRAMBOLT_ASSERT_MAIN_THREAD();
        RecordingSelectionHUD::setPaused(paused);
        m_hud.setPaused(paused);
    }
    bool showNotice(const QString& text) override
    {
        FRAMBOLT_ASSERT_MAIN_THREAD();
        RecordingSelectionHUD::showNotice(text);
        // The caller learns from the service, not from the base class, whether the notice was
        // shown.
        return m_hud.showNotice(text);
    }
    // Gives access to the concrete HUD for code that holds this type; the reference is valid as
    // long as this object.
    RecordingSelectionHUDService& service() { return m_hud; }

private:
    RecordingSelectionHUDService m_hud;
};

class LiveDesktopIcons final : public DesktopIcons {
public:
    bool isInert() const override { return false; }
    void runDesktopCommand(bool show) override
    {
        FRAMBOLT_ASSERT_MAIN_THREAD();
        DesktopIcons::runDesktopCommand(show);
        // `show` true puts the icons back, if the service finds that needed; false hides them. The
        // service is a member, so what it knows about the hidden icons lasts from one call to the
        // next.
        if (show)
            m_icons.restoreIconsIfNeeded();
        else
            m_icons.hideIcons();
    }

private:
    DesktopIconService m_icons;
};

class LiveToasts final : public ToastPresenter {
public:
    explicit LiveToasts(ToastService& toasts) : m_toasts(toasts) {}
    bool isInert() const override { return false; }
    void show(const QString& message, double duration) override
    {
        FRAMBOLT_ASSERT_MAIN_THREAD();
        ToastPresenter::show(message, duration);
        m_toasts.show(message, duration);
    }
    void showWarning(const QString& message, double duration) override
    {
        FRAMBOLT_ASSERT_MAIN_THREAD();
        ToastPresenter::showWarning(message, duration);
        // Same bubble and same timing as show(); the warning mark is the only difference.
        m_toasts.show(message, duration, ToastMark::warning);
    }

private:
    // Not owned: the toast service must outlive this object.
    ToastService& m_toasts;
};

class LiveSoundCues final : public SoundCues {
public:
    LiveSoundCues()
        : m_cues([](SoundCue cue) {
              // The cue's file name is split because the resource lookup takes name and extension
              // apart. completeBaseName keeps all but the last suffix: "a.b.wav" gives "a.b" and
              // "wav".
              const QFileInfo file(soundCueFileName(cue));
              const auto url = FramboltResourceLocator::resourceURL(
                  file.completeBaseName(), file.suffix(), QStringLiteral("sounds"));
              // A cue whose file is not found yields an empty path and no error here.
              return url ? url->toLocalFile() : QString();
          })
    {
    }
    bool isInert() const override { return false; }
    void play(SoundCue cue) override
    {
        FRAMBOLT_ASSERT_MAIN_THREAD();
        SoundCues::play(cue);
        m_cues.play(cue);
    }

private:
    SoundCueService m_cues;
};

class LiveVideoOptimizer final : public VideoOptimizer {
public:
    bool isInert() const override { return false; }
    std::expected<VideoOptimizationResult, VideoOptimizationError>
    optimizeVideo(const QUrl& file, VideoExportFormat format, RecordingQuality quality,
                  std::stop_token stop) override
    {
        // Runs on the calling thread and returns when the service does; the stop token is what
        // lets another thread ask it to end early.
        return m_service.optimizeVideo(file, format, quality, std::move(stop));
    }

private:
    VideoOptimizationService m_service;
};

// The pointer trace of this desktop: on Wayland the recorded stream's cursor metadata, on X11
// the X server's pointer; none without either.
// Gives `Live`, made from `args`, for interface `Interface` unless the caller gave its own.
template <typename Interface, typename Live, typename... Args>
void unlessGiven(AppServiceFactories& factories, Args... args)
{
    // The arguments are captured by copy, so the factory can run after this function has returned,
    // and more than once, making a new object each time. Interface and Live are named by the
    // caller; Args is deduced. unlessGiven<SoundCues, LiveSoundCues>(factories), for one,
    // registers a factory that returns make_unique<LiveSoundCues>().
    factories.giveUnlessGiven<Interface>([args...] { return std::make_unique<Live>(args...); });
}

} // namespace

std::unique_ptr<ScreenCaptureHooks>
makeLiveScreenCapture(std::shared_ptr<SettingsStore> settings,
                      std::shared_ptr<WaylandDesktopScreen> desktop)
{
    // One picker object serves both picker parameters of the Wayland engine, hence the shared
    // pointer. It takes a copy of `settings`, so the pointer is still valid to be moved into the
    // engine below.
    auto pickers = std::make_shared<WidgetCaptureSelectionPickers>(settings);
    if (desktop)
        return std::make_unique<LiveScreenCapture>(
            std::make_unique<WaylandScreenCaptureEngine>(desktop, pickers, pickers,
                                                         std::move(settings)),
            desktop);
    return std::make_unique<LiveScreenCapture>(
        std::make_unique<X11ScreenCaptureEngine>(std::move(pickers)));
}

// Two sources are asked for in either branch, since LivePointerTrace gives one to its recorder and
// keeps the other.
std::unique_ptr<PointerTrace> makeLivePointerTrace(std::shared_ptr<WaylandDesktopScreen> desktop)
{
    // On a Wayland desktop the pointer is the recorded stream's cursor metadata.
    if (desktop)
        return std::make_unique<LivePointerTrace>(desktop->pointerSource(),
                                                  desktop->pointerSource());
    auto recorderSource = makeX11PointerSource();
    auto pointer = makeX11PointerSource();
    // If either source is missing, the plain base class is returned, so the caller gets an object
    // to call and never a null pointer.
    if (!recorderSource || !pointer)
        return std::make_unique<PointerTrace>(); // no X server: no trace
    return std::make_unique<LivePointerTrace>(std::move(recorderSource), std::move(pointer));
}

std::unique_ptr<CameraRecorder> makeLiveCameraRecorder(std::shared_ptr<CameraSource> camera)
{
    return std::make_unique<LiveCameraRecorder>(std::move(camera));
}

void useLiveCaptureServicesUnlessGiven(AppServiceFactories& factories,
                                       const LiveServiceParts& parts)
{
    // These are references into `parts`, which need not last. The factories below therefore copy
    // the shared pointers into their closures; the toasts are captured by reference and rely on
    // the service itself living on.
    const std::shared_ptr<SettingsStore>& settings = parts.settings;
    const std::shared_ptr<CameraSource>& camera = parts.camera;
    ToastService& toasts = parts.toasts;
    // The installation list: one line per service this machine provides. On a Wayland session
    // the screen recorder and the pointer trace share the desktop's one screen.
    const std::shared_ptr<WaylandDesktopScreen> desktop =
        desktopSessionKind() == DesktopSessionKind::wayland
            ? std::make_shared<WaylandDesktopScreen>([] { return QDBusConnection::sessionBus(); })
            : nullptr;
    // The closure keeps its share of `desktop`, as does the one for PointerTrace further down.
    // Making the screen inside each factory would give the recorder and the trace separate
    // screens, and the trace would not see the recorded stream.
    factories.giveUnlessGiven<ScreenCaptureHooks>(
        [settings, desktop] { return makeLiveScreenCapture(settings, desktop); });
    factories.giveUnlessGiven<CameraRecorder>([camera] { return makeLiveCameraRecorder(camera); });
    unlessGiven<VideoOptimizer, LiveVideoOptimizer>(factories);
    unlessGiven<MediaDeviceCatalog, LiveMediaDeviceCatalog>(factories);
    unlessGiven<DesktopIcons, LiveDesktopIcons>(factories);
    factories.giveUnlessGiven<PointerTrace>([desktop] { return makeLivePointerTrace(desktop); });
    factories.giveUnlessGiven<ToastPresenter>(
        [&toasts] { return std::make_unique<LiveToasts>(toasts); });
    unlessGiven<RecordingSelectionHUD, LiveRecordingHUD>(factories);
    unlessGiven<SoundCues, LiveSoundCues>(factories);
    unlessGiven<EscapeHotKey, SystemEscapeHotKey>(factories); // grabbed on the X server while armed
    // The dialogs are a plain function field and not part of giveUnlessGiven, so the rule that the
    // caller's own choice wins is applied by hand.
    if (!factories.dialogs)
        factories.dialogs = [&toasts] { return widgetAppModelDialogs(toasts); };
}

} // namespace frambolt
