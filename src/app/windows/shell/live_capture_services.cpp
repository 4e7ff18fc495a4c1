#include "app/windows/shell/live_capture_services.h"

#include "app/windows/capture/capture_selection_pickers_widget.h"
#include "app/windows/capture/recording_selection_hud_service.h"
#include "app/windows/capture/wayland_area_picker.h"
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
#include "capture/screen/screen_capture_service.h"
#include "capture/wayland/wayland_desktop_screen.h"
#include "platform/desktop_session.h"
#include "platform/screen_cast/screen_cast_portal.h"
#include "core/cursor_kind.h"
#include "core/main_thread_check.h"
#include "core/thread_hand_off.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>

#include <optional>
#include <utility>

namespace frambolt {

namespace {

template <typename T, typename E>
CaptureStep<T> mapped(std::expected<T, E> result)
{
    if (!result)
        return std::unexpected(CaptureStepError::of(result.error()));
    if constexpr (std::is_void_v<T>)
        return {};
    else
        return std::move(*result);
}

CaptureStepError stepError(const std::variant<ScreenCaptureServiceError, PickerError>& error)
{
    return std::visit([](const auto& e) { return CaptureStepError::of(e); }, error);
}

CaptureStepError
stepError(const std::variant<ScreenCaptureServiceError, PickerError, QString>& error)
{
    if (const auto* text = std::get_if<QString>(&error))
        return CaptureStepError::failed(*text);
    if (const auto* picker = std::get_if<PickerError>(&error))
        return CaptureStepError::of(*picker);
    return CaptureStepError::of(std::get<ScreenCaptureServiceError>(error));
}

// The settings key of the desktop's restore token for a kind of source.
QString restoreTokenKey(ScreenCastSourceKind kind)
{
    return kind == ScreenCastSourceKind::window
               ? QStringLiteral("waylandScreenCastRestoreToken.window")
               : QStringLiteral("waylandScreenCastRestoreToken.monitor");
}

class LiveScreenCapture final : public ScreenCaptureHooks {
public:
    LiveScreenCapture(std::shared_ptr<SettingsStore> settings,
                      std::shared_ptr<WaylandDesktopScreen> desktop)
        : m_pickers(std::make_shared<WidgetCaptureSelectionPickers>(settings)), m_service(m_pickers)
    {
        if (!desktop && desktopSessionKind() == DesktopSessionKind::wayland)
            desktop = WaylandDesktopScreen::shared();
        if (desktop) {
            m_desktop = std::move(desktop);
            m_areas = std::make_unique<WaylandAreaPicker>(m_desktop, m_pickers);
            m_desktop->setTokenStore(
                {[settings](ScreenCastSourceKind kind) {
                     return settings ? settings->value(restoreTokenKey(kind)).toString()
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
        // The service reports on the main thread; the model installs the hooks it calls.
        m_service.onInteractiveCaptureOutputSwitchRequested = [this](CaptureOutputKind kind) {
            if (onInteractiveCaptureOutputSwitchRequested)
                onInteractiveCaptureOutputSwitchRequested(kind);
        };
        m_service.onRecordingStopInitiatedExternally = [this] {
            if (onRecordingStopInitiatedExternally)
                onRecordingStopInitiatedExternally();
        };
        m_service.onRecordingStoppedExternally = [this] {
            if (onRecordingStoppedExternally)
                onRecordingStoppedExternally();
        };
        m_service.onRecordingDeviceLost = [this](const RecordingDeviceLoss& loss) {
            if (onRecordingDeviceLost)
                onRecordingDeviceLost(loss);
        };
        m_service.onRecordingDiskFull = [this](const QString& folder) {
            if (onRecordingDiskFull)
                onRecordingDiskFull(folder);
        };
    }
    bool isInert() const override { return false; }

    void cancelPendingInteractiveSelection() override
    {
        ScreenCaptureHooks::cancelPendingInteractiveSelection();
        m_service.cancelPendingInteractiveSelection();
    }
    CaptureStep<DisplayCaptureSelectionResult> selectDisplayCaptureAction() override
    {
        return mapped(m_service.selectDisplayCaptureAction());
    }
    CaptureStep<WindowCaptureSelectionResult> selectWindowCaptureAction() override
    {
        return mapped(m_service.selectWindowCaptureAction({}));
    }
    CaptureStep<RegionSelectionResult> selectRegionCaptureAction(AspectRatioPreset preset) override
    {
        if (m_areas) {
            auto picked = pickDesktopArea(preset, RegionSelectionPurpose::captureAction);
            if (!picked)
                return std::unexpected(picked.error());
            // A screenshot of the area is the part of the still it was chosen on: the stream is
            // not wanted.
            if (picked->outputKind.value_or(CaptureOutputKind::image) != CaptureOutputKind::video) {
                const QImage chosenOn = m_heldStill;
                releaseChosenSource();
                m_pickedShot = PickedShot{picked->rect, chosenOn};
            }
            return *picked;
        }
        auto result = m_service.selectRegionCaptureAction(preset);
        if (!result)
            return std::unexpected(CaptureStepError::of(result.error()));
        return RegionSelectionResult{result->rect, result->ratioPreset, result->outputKind};
    }
    CaptureStep<std::uint32_t> selectWindowID() override
    {
        auto result = m_service.selectWindowID({});
        if (!result)
            return std::unexpected(stepError(result.error()));
        return *result;
    }
    std::optional<QString> windowRecordingRefusal() override
    {
        if (!m_desktop)
            return std::nullopt;
        const auto types = m_desktop->availableSourceTypes();
        if (types && !(*types & std::uint32_t(ScreenCastSourceKind::window)))
            return windowSourcesUnavailableMessage();
        return std::nullopt;
    }
    bool desktopChoosesWindows() override { return m_desktop != nullptr; }
    std::optional<QSize> plannedRecordingOutputSize(const RecordingOptions& options) override
    {
        return m_service.plannedRecordingOutputSize(options);
    }
    CaptureStep<RecordingStartResult> startRecording(const RecordingOptions& options,
                                                     const QString& outputDirectory) override
    {
        std::optional<QRectF> area;
        std::optional<AspectRatioPreset> pickedRatio;
        if (m_desktop) {
            const bool pickedBefore = m_areaHeld && options.selectedRegionOnScreen == m_heldArea;
            auto chosen = chooseDesktopScreen(options);
            if (!chosen)
                return std::unexpected(chosen.error());
            area = *chosen;
            // The picker asked now, not before the start: its ratio is the one to keep.
            if (area && !pickedBefore)
                pickedRatio = m_heldRatio;
        }
        auto started = mapped(m_service.startRecording(options, outputDirectory));
        if (!started && m_desktop)
            releaseDesktopScreen();
        // The stream's frame places the pointer; the heads-up display goes around the area
        // where the picker showed it.
        if (started && area) {
            started->hudFrameOnScreen = area;
            started->selectedRegionRatioPreset = pickedRatio;
        }
        if (started && m_desktop)
            started->notice = std::exchange(m_pointerNotice, std::nullopt);
        return started;
    }
    void releaseChosenSource() override
    {
        if (m_desktop && m_areaHeld)
            releaseDesktopScreen();
    }
    CaptureStep<QUrl> stopRecording() override
    {
        auto stopped = file(m_service.stopRecording());
        if (m_desktop)
            releaseDesktopScreen();
        return stopped;
    }
    std::optional<QString> externalStopReason() override { return m_service.externalStopReason(); }
    CaptureStep<QUrl> pauseRecording() override { return file(m_service.pauseRecording()); }
    CaptureStep<QDateTime> resumeRecording() override
    {
        return mapped(m_service.resumeRecording());
    }
    CaptureStep<CapturedScreenshot> captureScreenshot(const CaptureOptions& options,
                                                      const QString& outputDirectory) override
    {
        releaseChosenSource();
        const std::optional<PickedShot> shot = std::exchange(m_pickedShot, std::nullopt);
        if (shot && options.mode == CaptureMode::region &&
            options.selectedRegionOnScreen == shot->area)
            return captured(
                m_service.saveScreenshot(shot->picture, options, outputDirectory, std::nullopt));
        // An area not chosen yet is picked over the desktop's still, and cut from that still.
        if (m_areas && options.mode == CaptureMode::region && !options.selectedRegionOnScreen) {
            auto picked = m_areas->pickOnStill(options.ratioPreset,
                                               onInteractiveCaptureOutputSwitchRequested);
            if (!picked)
                return std::unexpected(picked.error());
            return captured(m_service.saveScreenshot(picked->picture, options, outputDirectory,
                                                     picked->region.ratioPreset));
        }
        return captured(m_service.captureScreenshot(options, outputDirectory));
    }
    void focusWindow(std::uint32_t windowID) override { m_service.focusWindow(windowID); }
    std::vector<CaptureWindow> availableWindows() override
    {
        return m_service.availableWindows().value_or(std::vector<CaptureWindow>{});
    }

private:
    // The area of a monitor over its still (see WaylandAreaPicker), its cropped stream held for
    // the start that follows.
    CaptureStep<RegionSelectionResult> pickDesktopArea(AspectRatioPreset preset,
                                                       RegionSelectionPurpose purpose)
    {
        releaseChosenSource();
        auto picked = m_areas->pick(preset, purpose, onInteractiveCaptureOutputSwitchRequested);
        if (!picked)
            return std::unexpected(picked.error());
        m_areaHeld = true;
        m_heldArea = picked->region.rect;
        m_heldRatio = picked->region.ratioPreset;
        m_heldStill = picked->still;
        return picked->region;
    }

    static CaptureStep<CapturedScreenshot>
    captured(std::expected<ScreenshotResult,
                           std::variant<ScreenCaptureServiceError, PickerError, QString>>
                 result)
    {
        if (!result)
            return std::unexpected(stepError(result.error()));
        return CapturedScreenshot{QUrl::fromLocalFile(result->path), result->size.width,
                                  result->size.height, result->regionRatioPreset, result->image};
    }

    // On a Wayland desktop the recording's pictures come from the desktop's portal: the desktop
    // asks which display or window (unless it keeps the last answer), and a cancel there is a
    // cancelled start. An area is the crop the area picker opened (it asks now when nothing
    // was picked before the start); gives the area, screen space.
    CaptureStep<std::optional<QRectF>> chooseDesktopScreen(const RecordingOptions& options)
    {
        if (options.mode == CaptureMode::region) {
            if (!m_areaHeld || options.selectedRegionOnScreen != m_heldArea) {
                auto picked =
                    pickDesktopArea(options.ratioPreset, RegionSelectionPurpose::recording);
                if (!picked)
                    return std::unexpected(picked.error());
            }
            const auto capture = m_desktop->current();
            if (!capture) {
                releaseDesktopScreen();
                return std::unexpected(CaptureStepError::failed(
                    QStringLiteral("The desktop stopped sharing the screen.")));
            }
            m_service.useDesktopScreenStream(makePipeWireFrameSource(capture->feed), capture->frame,
                                             capture->monitor);
            m_pointerNotice = capture->pointerNotice;
            return std::optional<QRectF>(m_heldArea);
        }
        releaseChosenSource();
        const auto kind = options.mode == CaptureMode::window ? ScreenCastSourceKind::window
                                                              : ScreenCastSourceKind::monitor;
        auto capture = m_desktop->open(kind);
        if (!capture) {
            if (capture.error().kind == ScreenCastFailure::Kind::cancelled)
                return std::unexpected(
                    CaptureStepError{CaptureStepError::Kind::cancelled, capture.error().message});
            return std::unexpected(CaptureStepError::failed(capture.error().message));
        }
        m_service.useDesktopScreenStream(makePipeWireFrameSource(capture->feed), capture->frame,
                                         capture->monitor);
        m_pointerNotice = capture->pointerNotice;
        return std::optional<QRectF>();
    }
    void releaseDesktopScreen()
    {
        m_areaHeld = false;
        m_heldStill = QImage();
        m_service.useDesktopScreenStream(nullptr, {});
        m_desktop->close();
    }

    static CaptureStep<QUrl> file(std::expected<QString, ScreenCaptureServiceError> path)
    {
        if (!path)
            return std::unexpected(CaptureStepError::of(path.error()));
        return QUrl::fromLocalFile(*path);
    }

    std::shared_ptr<WidgetCaptureSelectionPickers> m_pickers;
    ScreenCaptureService m_service;
    std::shared_ptr<WaylandDesktopScreen> m_desktop; // on a Wayland desktop only
    std::unique_ptr<WaylandAreaPicker> m_areas;      // on a Wayland desktop only
    // The area picked with its cropped stream open, until a start takes it or it is let go.
    bool m_areaHeld = false;
    QRectF m_heldArea;
    AspectRatioPreset m_heldRatio = AspectRatioPreset::free;
    QImage m_heldStill;
    // An area the picker's Capture chose, with the part of the still it was chosen on, for the
    // screenshot that follows.
    struct PickedShot {
        QRectF area;
        QImage picture;
    };
    std::optional<PickedShot> m_pickedShot;
    // What the desktop's stream of the recording starting tells the user of its pointer.
    std::optional<QString> m_pointerNotice;
};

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
        m_camera.onDeviceLost =
            [relay = std::weak_ptr<Relay>(m_relay)](const RecordingDeviceLoss& loss) {
                invokeOnThreadOf(QCoreApplication::instance(), [relay, loss] {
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
        return mapped(m_camera.startRecording(QDir(outputDirectory), format, includeMicrophone,
                                              cameraDeviceID, microphoneDeviceID));
    }
    bool isRecording() const override { return m_camera.isRecording(); }
    bool isPaused() const override { return m_camera.isPaused(); }
    CaptureStep<void> pauseRecording() override { return mapped(m_camera.pauseRecording()); }
    CaptureStep<void> resumeRecording() override { return mapped(m_camera.resumeRecording()); }
    CaptureStep<QUrl> stopRecording() override { return mapped(m_camera.stopRecording()); }

private:
    struct Relay {
        std::function<void(const RecordingDeviceLoss&)> deliver;
    };
    std::shared_ptr<Relay> m_relay = std::make_shared<Relay>();
    CameraCaptureService m_camera;
};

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
        return m_hud.showNotice(text);
    }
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
    bool isInert() const override { return false; }
    void show(const QString& message, double duration) override
    {
        FRAMBOLT_ASSERT_MAIN_THREAD();
        ToastPresenter::show(message, duration);
        ToastService::shared().show(message, duration);
    }
    void showWarning(const QString& message, double duration) override
    {
        FRAMBOLT_ASSERT_MAIN_THREAD();
        ToastPresenter::showWarning(message, duration);
        ToastService::shared().show(message, duration, ToastMark::warning);
    }
};

class LiveSoundCues final : public SoundCues {
public:
    LiveSoundCues()
        : m_cues([](SoundCue cue) {
              const QFileInfo file(soundCueFileName(cue));
              const auto url = FramboltResourceLocator::resourceURL(
                  file.completeBaseName(), file.suffix(), QStringLiteral("sounds"));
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
    factories.giveUnlessGiven<Interface>([args...] { return std::make_unique<Live>(args...); });
}

} // namespace

std::unique_ptr<ScreenCaptureHooks>
makeLiveScreenCapture(std::shared_ptr<SettingsStore> settings,
                      std::shared_ptr<WaylandDesktopScreen> desktop)
{
    return std::make_unique<LiveScreenCapture>(std::move(settings), std::move(desktop));
}

std::unique_ptr<PointerTrace> makeLivePointerTrace(std::shared_ptr<WaylandDesktopScreen> desktop)
{
    // On a Wayland desktop the pointer is the recorded stream's cursor metadata.
    if (desktop)
        return std::make_unique<LivePointerTrace>(desktop->pointerSource(),
                                                  desktop->pointerSource());
    auto recorderSource = makeX11PointerSource();
    auto pointer = makeX11PointerSource();
    if (!recorderSource || !pointer)
        return std::make_unique<PointerTrace>(); // no X server: no trace
    return std::make_unique<LivePointerTrace>(std::move(recorderSource), std::move(pointer));
}

std::unique_ptr<CameraRecorder> makeLiveCameraRecorder(std::shared_ptr<CameraSource> camera)
{
    return std::make_unique<LiveCameraRecorder>(std::move(camera));
}

void useLiveCaptureServicesUnlessGiven(AppServiceFactories& factories,
                                       std::shared_ptr<SettingsStore> settings,
                                       std::shared_ptr<CameraSource> camera)
{
    // The installation list: one line per service this machine provides.
    factories.giveUnlessGiven<ScreenCaptureHooks>(
        [settings] { return makeLiveScreenCapture(settings); });
    factories.giveUnlessGiven<CameraRecorder>([camera] { return makeLiveCameraRecorder(camera); });
    unlessGiven<VideoOptimizer, LiveVideoOptimizer>(factories);
    unlessGiven<MediaDeviceCatalog, LiveMediaDeviceCatalog>(factories);
    unlessGiven<DesktopIcons, LiveDesktopIcons>(factories);
    factories.giveUnlessGiven<PointerTrace>([] {
        return makeLivePointerTrace(desktopSessionKind() == DesktopSessionKind::wayland
                                        ? WaylandDesktopScreen::shared()
                                        : nullptr);
    });
    unlessGiven<ToastPresenter, LiveToasts>(factories);
    unlessGiven<RecordingSelectionHUD, LiveRecordingHUD>(factories);
    unlessGiven<SoundCues, LiveSoundCues>(factories);
    unlessGiven<EscapeHotKey, SystemEscapeHotKey>(factories); // grabbed on the X server while armed
    if (!factories.dialogs)
        factories.dialogs = [] { return widgetAppModelDialogs(); };
}

} // namespace frambolt
