/*
 * Runs the floating recording bar: builds its windows on the first showing, places them on the
 * screen and keeps them in step with the capture, the preferences, the updates and the devices.
 * Signals from those parts lead to refreshControls, which rewrites the controls from current
 * state, while syncCameraPreview and refreshSources start or stop the live camera and the level
 * meters. Clicks and drags go the other way, through the on... handlers to the parts or the
 * commands. m_visible ties the two together: it is set before appear() and cleared before
 * disappear(), and the camera preview is wanted only while it is true.
 */
#include "app/windows/capture/recording_bar_panel.h"

#include "app/flows/account/usage_access.h"
#include "app/flows/capture/capture_control.h"
#include "app/flows/recording/recording_control.h"
#include "app/model/account/account_session.h"
#include "app/model/log/app_log.h"
#include "app/model/state/app_preferences.h"
#include "app/model/updates/app_updates.h"
#include "app/model/state/capture_input_record.h"
#include "app/model/capture/capture_sources.h"
#include "app/windows/capture/audio_level_monitor.h"
#include "app/windows/capture/camera_bubble_widget.h"
#include "app/windows/capture/camera_preview_controller.h"
#include "app/windows/capture/capture_options_panel.h"
#include "app/windows/capture/recording_bar_controls.h"
#include "app/windows/capture/recording_bar_widget.h"
#include "app/services/global_hot_key_registration.h"
#include "app/windows/menus/recent_files_menu.h"
#include "capture/camera/camera_source.h"
#include "capture/x11/x11_window_stack.h"
#include "core/main_thread_check.h"

#include <QGuiApplication>
#include <QMenu>
#include <QPushButton>
#include <QScreen>

namespace frambolt {

using namespace recording_bar;

namespace {

// When the X11 window stack cannot be opened the answer is false, so the windows are built as not
// translucent.
bool hasCompositingManager()
{
    auto stack = X11WindowStack::open();
    return stack && (*stack)->hasCompositingManager();
}

// The full geometry of the primary screen, else of the first one listed. With no screen at all a
// fixed rectangle keeps the layout arithmetic going: 760 wide gives a bar of at most 720.
QRectF screenRect()
{
    if (QScreen* screen = QGuiApplication::primaryScreen())
        return screen->geometry();
    if (const auto screens = QGuiApplication::screens(); !screens.isEmpty())
        return screens.front()->geometry();
    return {0, 0, 760, 284};
}

// Stopping counts too, so a bar waiting for the end of a capture does not return while the
// recording is still being finalised.
bool captureUnderWay(const RecordingState& state)
{
    return state.isCapturing || state.isPreparingRecordingStart || state.isRecording ||
           state.isStoppingRecording;
}

} // namespace

RecordingBarPanel::RecordingBarPanel(RecordingBarParts parts, RecordingBarCommands commands,
                                     std::shared_ptr<CameraSource> camera, QObject* parent)
    : QObject(parent), m_parts(parts), m_commands(std::move(commands)),
      m_preview(std::make_unique<CameraPreviewController>(std::move(camera))),
      m_levels(std::make_unique<AudioLevelMonitor>())
{
    // The baseline that the next preference change is compared with to find out which source
    // changed.
    m_seenSources = parts.preferences.capturePreferences();
}

RecordingBarPanel::~RecordingBarPanel()
{
    // The windows are created without a parent, so they are deleted here. The bubble holds a
    // reference to *m_preview, which is destroyed after this body has run, so the bubble has to go
    // first. Before the first showing the pointers are null and the deletes do nothing.
    delete m_options.data();
    delete m_bubble.data();
    delete m_bar.data();
}

RecordingBarWidget* RecordingBarPanel::bar() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_bar;
}

CameraBubbleWidget* RecordingBarPanel::bubble() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_bubble;
}

CaptureOptionsPanel* RecordingBarPanel::options() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_options;
}

// Swaps the preview controller under a bubble that refers to it. The old bubble is deleted before
// the old controller is replaced, otherwise it would be left with a dangling reference.
void RecordingBarPanel::setCameraSource(std::shared_ptr<CameraSource> camera)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const bool wasActive = m_preview->isActive();
    delete m_bubble.data();
    m_preview = std::make_unique<CameraPreviewController>(std::move(camera));
    // Without a bar there is no bubble to rebuild; createWindows will make one on the new
    // controller.
    if (m_bar) {
        m_bubble = new CameraBubbleWidget(*m_preview, hasCompositingManager());
        connect(m_bubble, &CameraBubbleWidget::dragged, this,
                [this](QPointF delta, bool finished) { onDrag(false, delta, finished); });
        connect(m_preview.get(), &CameraPreviewController::statusTextChanged, m_bubble,
                qOverload<>(&QWidget::update));
        place();
    }
    // The new controller starts idle, so a preview that was running is started again here,
    // provided it is still wanted.
    if (wasActive)
        syncCameraPreview();
}

// Called by show() while there is no bar. All three windows must exist before connectStateChanges,
// which dereferences m_bar, and refreshControls comes last to fill the new controls.
void RecordingBarPanel::createWindows()
{
    const bool translucent = hasCompositingManager();
    const BarLayer layer = currentLayer();
    m_bar = new RecordingBarWidget(layer.bar, translucent);
    m_bubble = new CameraBubbleWidget(*m_preview, translucent);
    m_options = new CaptureOptionsPanel(
        m_parts.preferences, m_parts.cursorImage,
        m_parts.session.resolvedFirebaseFunctionsBaseURL().has_value(), [this] {
            // The commands are optional, and calling an empty std::function throws, hence the
            // check here and in the handlers below.
            if (m_commands.openFullSettings)
                m_commands.openFullSettings();
        });

    connect(m_bar, &RecordingBarWidget::closeClicked, this, &RecordingBarPanel::onClose);
    connect(m_bar, &RecordingBarWidget::modeClicked, this, &RecordingBarPanel::onMode);
    connect(m_bar, &RecordingBarWidget::sourceClicked, this, &RecordingBarPanel::onSource);
    connect(m_bar, &RecordingBarWidget::optionsClicked, this, [this] {
        if (m_options->isVisible())
            m_options->hide();
        else
            m_options->popUp(&m_bar->optionsButton());
    });
    // The menu is emptied and filled again each time it is about to open, so it lists the recent
    // files of that moment and entries do not pile up.
    connect(m_bar, &RecordingBarWidget::openMenuAboutToShow, this, [this] {
        m_options->hide();
        QMenu& menu = m_bar->openMenu();
        menu.clear();
        appendRecentFilesSections(menu, [this](const QUrl& url) {
            if (m_commands.openFile)
                m_commands.openFile(url);
        });
    });
    if (m_commands.appMenu) {
        m_bar->setAppMenu(m_commands.appMenu);
        connect(m_bar, &RecordingBarWidget::appMenuAboutToShow, this,
                [this] { m_options->hide(); });
    }
    connect(m_bar, &RecordingBarWidget::fileDropped, this, [this](const QUrl& url) {
        if (m_commands.openFile)
            m_commands.openFile(url);
    });
    connect(m_bar, &RecordingBarWidget::dragged, this,
            [this](QPointF delta, bool finished) { onDrag(true, delta, finished); });
    connect(m_bubble, &CameraBubbleWidget::dragged, this,
            [this](QPointF delta, bool finished) { onDrag(false, delta, finished); });
    connect(&m_bar->banner(), &UpdateBanner::skipClicked, this,
            [this] { m_parts.updates.skipVisibleUpdateRelease(); });
    // Without an install command the banner can still be shown and skipped, but its update button
    // is disabled and says why.
    if (!m_commands.installUpdate) {
        m_bar->banner().updateButton().setEnabled(false);
        m_bar->banner().updateButton().setToolTip(
            QStringLiteral("Updates cannot be installed from this build."));
    }
    connect(&m_bar->banner(), &UpdateBanner::updateClicked, this, [this] {
        if (m_commands.installUpdate)
            m_commands.installUpdate();
    });
    connectStateChanges();
    refreshControls();
}

// Needs the bar to exist, and runs once per bar: a second run on the same windows would double the
// connections and their work.
void RecordingBarPanel::connectStateChanges()
{
    connect(&m_parts.capture, &CaptureControl::recordingStateChanged, this, [this] {
        // Second half of performHidingOverlayForSelection: the bar returns at the first state
        // change with none of the capture flags set. The flag is cleared before show(), so one
        // capture brings the bar back once.
        if (m_returnAfterCapture && !captureUnderWay(m_parts.capture.recordingState())) {
            m_returnAfterCapture = false;
            if (!m_visible)
                show();
        }
        refreshControls();
        syncCameraPreview();
    });
    connect(&m_parts.preferences, &AppPreferences::capturePreferencesChanged, this, [this] {
        const CapturePreferences& now = m_parts.preferences.capturePreferences();
        const bool systemToggled = now.includeSystemAudio != m_seenSources.includeSystemAudio;
        const bool microphoneChanged =
            now.includeMicrophone != m_seenSources.includeMicrophone ||
            now.selectedMicrophoneDeviceID != m_seenSources.selectedMicrophoneDeviceID;
        const bool cameraChanged =
            now.selectedCameraDeviceID != m_seenSources.selectedCameraDeviceID;
        // Stored before the calls below, so a further change is compared with these values and not
        // with the older ones.
        m_seenSources = now;
        refreshControls();
        // A hidden bar updates its controls only. The camera choice, the preview and the meters
        // are caught up by appear() at the next showing.
        if (!m_visible)
            return;
        // A device chosen or switched on: whether it is attached (refreshes the controls).
        m_parts.recording.refreshMissingDevices();
        if (cameraChanged)
            m_preview->setPreferredCameraID(now.selectedCameraDeviceID);
        syncCameraPreview();
        // Choosing another microphone passes false, which restarts the microphone meter on the new
        // device without asking for a new system-audio stream. Switching system audio passes true.
        if (systemToggled || microphoneChanged)
            refreshSources(systemToggled);
    });
    connect(&m_parts.updates, &AppUpdates::updatesChanged, this,
            &RecordingBarPanel::refreshControls);
    connect(&m_parts.recording, &RecordingControl::missingDevicesChanged, this,
            &RecordingBarPanel::refreshControls);
    connect(&m_parts.recording, &RecordingControl::windowRecordingRefusalChanged, this,
            &RecordingBarPanel::refreshControls);
    // The bar is the context object of the two level connections, so they end with it and the
    // lambdas do not run on a null m_bar.
    connect(m_levels.get(), &AudioLevelMonitor::microphoneLevelChanged, m_bar,
            [this](double level) {
                m_bar->sourceToggle(RecordingDevice::microphone)
                    .setMeter(level, MeterStyle::monochrome);
            });
    connect(m_levels.get(), &AudioLevelMonitor::systemAudioLevelChanged, m_bar,
            [this](double level) {
                m_bar->sourceToggle(RecordingDevice::systemAudio)
                    .setMeter(level, MeterStyle::monochrome);
            });
    // The monitor wakes this thread only for levels the toggles' meters draw differently.
    const auto meterDots = [this] {
        // Both counts are sent together, whichever toggle changed.
        m_levels->setMeterDots(m_bar->sourceToggle(RecordingDevice::microphone).meterDots(),
                               m_bar->sourceToggle(RecordingDevice::systemAudio).meterDots());
    };
    for (RecordingDevice device : {RecordingDevice::microphone, RecordingDevice::systemAudio})
        connect(&m_bar->sourceToggle(device), &BarControl::meterDotsChanged, this, meterDots);
    // The signal reports later changes; this first call gives the monitor the counts the toggles
    // start with.
    meterDots();
    if (QScreen* screen = QGuiApplication::primaryScreen())
        connect(screen, &QScreen::geometryChanged, this, &RecordingBarPanel::screenChanged);
}

// Sizes only: centres and offsets are relative to the screen's top left corner, which place() adds
// back.
BarLayer RecordingBarPanel::currentLayer() const
{
    const QSizeF layer = screenRect().size();
    return BarLayer{layer, {barWidth(layer.width()), kBarHeight}};
}

// Moves the bar and the bubble to their default centres plus the current offsets. The offsets are
// read from the preferences once per showing, because show() clears m_hasRestoredOffsets when the
// bar appears; later calls keep what a drag or a screen change has set.
void RecordingBarPanel::place()
{
    if (!m_bar)
        return;
    const BarLayer layer = currentLayer();
    if (!m_hasRestoredOffsets) {
        m_hasRestoredOffsets = true;
        m_offsets = restoredOffsets(m_parts.preferences.capturePreferences(), layer);
        m_baseOffsets = m_offsets;
    }
    const QPointF origin = screenRect().topLeft();
    // From a centre to a window position. With the screen at (1920, 0), centre (960, 900), offset
    // (10, -20) and size 600 x 100 the window goes to (1920 + 960 + 10 - 300, 900 - 20 - 50) =
    // (2590, 830).
    const auto topLeft = [&](QPointF centre, QPointF offset, QSizeF size) {
        return (origin + centre + offset - QPointF(size.width(), size.height()) / 2).toPoint();
    };
    m_bar->move(topLeft(layer.barCentre(), m_offsets.bar, layer.bar));
    if (m_bubble)
        m_bubble->move(topLeft(layer.cameraCentre(), m_offsets.camera, layer.bubble()));
}

// Fits the bar to the new screen width and pulls both windows back inside. Offsets count from the
// default centres, so a window whose offset still fits follows its default place on the new
// screen.
void RecordingBarPanel::screenChanged()
{
    if (!m_bar || !m_hasRestoredOffsets)
        return;
    const BarLayer layer = currentLayer();
    m_bar->setFixedSize(layer.bar.toSize());
    const ResizedOffsets resized = offsetsAfterResize(m_offsets, layer);
    m_offsets = resized.offsets;
    // Only a part that had to move is stored again, so the other keeps its saved offset. The base
    // follows as well, otherwise the next drag would start from the position before the clamp.
    if (resized.barMoved) {
        m_baseOffsets.bar = m_offsets.bar;
        m_parts.preferences.setCapturePreference(&CapturePreferences::overlayBarOffsetX,
                                                 m_offsets.bar.x());
        m_parts.preferences.setCapturePreference(&CapturePreferences::overlayBarOffsetY,
                                                 m_offsets.bar.y());
    }
    if (resized.cameraMoved) {
        m_baseOffsets.camera = m_offsets.camera;
        m_parts.preferences.setCapturePreference(&CapturePreferences::overlayCameraOffsetX,
                                                 m_offsets.camera.x());
        m_parts.preferences.setCapturePreference(&CapturePreferences::overlayCameraOffsetY,
                                                 m_offsets.camera.y());
    }
    place();
}

void RecordingBarPanel::show()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // A refused request returns before any window is created or state changed. The intent passed
    // along names what was asked for.
    if (!m_parts.gate.requestUsageAccess(PendingUsageIntent{PendingUsageIntent::ShowOverlay{}}))
        return;
    if (!m_bar)
        createWindows();
    // Read before m_visible is set. Showing a bar that is already visible places and raises it
    // again, but does not reload offsets or restart the sources.
    const bool appearing = !m_visible;
    if (appearing)
        m_hasRestoredOffsets = false;
    // Placed before it is shown, so the bar does not first appear at its old position.
    place();
    m_bar->show();
    m_bar->raise();
    // Must precede appear(): syncCameraPreview reads m_visible and would otherwise leave the
    // camera off.
    m_visible = true;
    if (appearing)
        appear();
    m_parts.log.appendLog(QStringLiteral("Showing recording bar"));
}

void RecordingBarPanel::hide()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (m_options)
        m_options->hide();
    if (m_bar)
        m_bar->hide();
    if (m_bubble)
        m_bubble->hide();
    // The streams are stopped only on the change from visible to hidden, so hide() can be called
    // repeatedly, and also before the windows exist.
    const bool wasVisible = m_visible;
    m_visible = false;
    if (wasVisible)
        disappear();
}

void RecordingBarPanel::appear()
{
    m_seenSources = m_parts.preferences.capturePreferences();
    // Camera changes made while the bar was hidden did not reach the preview, so the choice is
    // handed over before syncCameraPreview may start it.
    m_preview->setPreferredCameraID(m_seenSources.selectedCameraDeviceID);
    syncCameraPreview();
    refreshSources(false);
    m_parts.recording.refreshMissingDevices();
    // A desktop that records no single window (its portal says so): the Window button says it
    // before anything is picked.
    m_parts.recording.refreshWindowRecordingRefusal();
    // Draws the results of the two checks above even when neither reported a change.
    refreshControls();
}

void RecordingBarPanel::disappear()
{
    if (m_preview->isActive())
        m_preview->stop();
    m_levels->stopMicrophone();
    m_levels->stopSystemAudio();
}

void RecordingBarPanel::refreshSources(bool systemAudioToggled)
{
    const CapturePreferences& prefs = m_parts.preferences.capturePreferences();
    if (prefs.includeMicrophone)
        m_levels->startMicrophone(prefs.selectedMicrophoneDeviceID);
    else
        m_levels->stopMicrophone();
    // Only switching system audio on starts its stream; appearing never does.
    if (prefs.includeSystemAudio)
        m_levels->updateSystemAudioMonitoring(systemAudioToggled,
                                              prefs.selectedSystemAudioDeviceID);
    else
        m_levels->stopSystemAudio();
}

// Selecting and preparing do not rule the preview out; recording and finalising do.
bool RecordingBarPanel::shouldShowCameraPreview() const
{
    const RecordingState& state = m_parts.capture.recordingState();
    return m_parts.preferences.capturePreferences().includeCamera && !state.isRecording &&
           !state.isStoppingRecording;
}

// Brings the preview and the bubble to the wanted state from whatever they are in, so it can be
// called after any change. Start and stop are called only on a difference, so a running preview is
// not restarted.
void RecordingBarPanel::syncCameraPreview()
{
    const bool wanted = m_visible && shouldShowCameraPreview();
    if (wanted != m_preview->isActive()) {
        if (wanted)
            m_preview->start();
        else
            m_preview->stop();
    }
    if (m_bubble) {
        m_bubble->setTitle(
            cameraBubbleTitle(m_parts.preferences.capturePreferences().selectedCameraDisplayName));
        m_bubble->setVisible(wanted);
        if (wanted)
            m_bubble->raise();
    }
}

// Rewrites the controls from current state rather than applying single changes, so signals may
// arrive in any order or more than once. Before the first showing there is nothing to refresh.
void RecordingBarPanel::refreshControls()
{
    if (!m_bar)
        return;
    const RecordingState& state = m_parts.capture.recordingState();
    const CapturePreferences& prefs = m_parts.preferences.capturePreferences();
    BarControl& close = m_bar->closeButton();
    const CloseButtonState closeState = closeButtonState(state);
    close.setActive(closeButtonIsActive(state));
    close.setToolTip(closeButtonToolTip(closeState));
    // Matches onClose, which ignores a click while the recording is finalised.
    close.setEnabled(closeState != CloseButtonState::finalizing);

    // Loaded on each refresh, so a changed shortcut shows up at the next one.
    const ShortcutSettings shortcuts = ShortcutSettings::load(m_parts.settings);
    for (CaptureMode mode : {CaptureMode::display, CaptureMode::window, CaptureMode::region})
        m_bar->modeButton(mode).setSubtitle(shortcutTitle(shortcuts, mode));

    const RecordingControl& recorder = m_parts.recording;
    // A refusal both disables the Window button and becomes its tooltip; without one the button
    // gets its usual text back.
    const std::optional<QString> windowRefusal = recorder.windowRecordingRefusal();
    BarControl& window = m_bar->modeButton(CaptureMode::window);
    window.setEnabled(!windowRefusal);
    window.setToolTip(windowRefusal.value_or(modeButtonToolTip(CaptureMode::window)));
    // Each record holds member pointers into the preferences, so one loop serves the sources. A
    // camera that is on, named Webcam and missing reads "Missing: Webcam" and keeps its on icon.
    for (const CaptureInputRecord& input : captureInputRecords()) {
        BarControl& toggle = m_bar->sourceToggle(input.device);
        const bool on = prefs.*input.isOn;
        const bool missing = recorder.isDeviceMissing(input.device);
        toggle.setText(sourceToggleTitle(input.device, on, prefs.*input.displayName, missing));
        toggle.setToolTip(sourceToggleToolTip(input.device, on, missing));
        toggle.setIconName(on ? input.barToggle.onIcon : input.barToggle.offIcon);
        toggle.setSourceOn(on);
    }
    // The camera has no level: 1.0 reaches the threshold of every dot, so the meter is evenly lit.
    m_bar->sourceToggle(RecordingDevice::camera).setMeter(1.0, MeterStyle::cameraStatus);
    m_bar->sourceToggle(RecordingDevice::microphone)
        .setMeter(m_levels->microphoneLevel(), MeterStyle::monochrome);
    m_bar->sourceToggle(RecordingDevice::systemAudio)
        .setMeter(m_levels->systemAudioLevel(), MeterStyle::monochrome);
    m_bar->setOfferedRelease(m_parts.updates.visibleOverlayUpdateRelease());
    if (m_bubble)
        m_bubble->setTitle(cameraBubbleTitle(prefs.selectedCameraDisplayName));
}

void RecordingBarPanel::onClose()
{
    switch (closeButtonState(m_parts.capture.recordingState())) {
    case CloseButtonState::finalizing: return;
    case CloseButtonState::stop: m_parts.recording.stopRecording(); return;
    case CloseButtonState::hide:
        // hiddenByUser is called only on this path, so hiding the bar for a selection does not
        // count as the user putting it away.
        hide();
        if (m_commands.hiddenByUser)
            m_commands.hiddenByUser();
        return;
    case CloseButtonState::cancel:
        // The same steps as Escape: the pending start sees a new generation and gives up,
        // the HUD and any picker close.
        if (m_parts.capture.shouldCancelPendingCapturePreparation())
            m_parts.capture.handleEscapeKeyPress();
        return;
    }
}

void RecordingBarPanel::onMode(CaptureMode mode)
{
    if (m_options)
        m_options->hide();
    // Guards against a recorder that is gone by the time the action runs. done() is still called
    // then, since without it the selection would count as running and the bar would stay hidden.
    QPointer<RecordingControl> recording(&m_parts.recording);
    performHidingOverlayForSelection([recording, mode](std::function<void()> done) {
        if (recording)
            recording->startCaptureSelectionFlow(mode, std::move(done));
        else
            done();
    });
}

void RecordingBarPanel::performHidingOverlayForSelection(
    std::function<void(std::function<void()>)> action)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const bool wasVisible = m_visible;
    if (wasVisible)
        hide();
    QPointer<RecordingBarPanel> self(this);
    // A count and not a flag, because a second selection may begin before the first has reported
    // its end.
    ++m_selectionsRunning;
    action([self, wasVisible] {
        // The callback may come after the panel is destroyed, hence the QPointer; the check
        // against zero keeps a repeated call from driving the count negative.
        if (self && self->m_selectionsRunning > 0)
            --self->m_selectionsRunning;
        if (!self || !wasVisible || self->m_visible)
            return;
        // A capture that started keeps the bar hidden until it has been finalised.
        if (captureUnderWay(self->m_parts.capture.recordingState())) {
            // Picking a display and recording it ends the selection with a capture flag set, so
            // the return is left to the recordingStateChanged handler. A cancelled selection has
            // no flag set and shows the bar at once.
            self->m_returnAfterCapture = true;
            return;
        }
        self->show();
    });
}

void RecordingBarPanel::onSource(RecordingDevice device)
{
    m_parts.sources.toggleSource(device);
}

// The delta counts from the start of the drag, not from the last event, so it is added to the base
// offsets, which stay put until the drag ends. From a base of 0, deltas 10, 25 and 40 give offsets
// 10, 25 and 40, not 75.
void RecordingBarPanel::onDrag(bool bar, QPointF delta, bool finished)
{
    const BarLayer layer = currentLayer();
    if (bar)
        m_offsets.bar =
            clampedOffset(m_baseOffsets.bar + delta, layer.bar, layer.barCentre(), layer.layer);
    else
        m_offsets.camera = clampedOffset(m_baseOffsets.camera + delta, layer.bubble(),
                                         layer.cameraCentre(), layer.layer);
    place();
    if (finished) {
        // The clamped result becomes the start of the next drag. Preferences are written here
        // only, not on each movement.
        m_baseOffsets = m_offsets;
        persistOffsets();
    }
}

// Stores distances from the default centres, not screen positions, so they stay meaningful on a
// screen of another size.
void RecordingBarPanel::persistOffsets()
{
    m_parts.preferences.setCapturePreference(&CapturePreferences::overlayBarOffsetX,
                                             m_offsets.bar.x());
    m_parts.preferences.setCapturePreference(&CapturePreferences::overlayBarOffsetY,
                                             m_offsets.bar.y());
    m_parts.preferences.setCapturePreference(&CapturePreferences::overlayCameraOffsetX,
                                             m_offsets.camera.x());
    m_parts.preferences.setCapturePreference(&CapturePreferences::overlayCameraOffsetY,
                                             m_offsets.camera.y());
}

} // namespace frambolt
