#pragma once

#include "app/windows/capture/capture_overlay_panel_manager.h"
#include "app/windows/capture/recording_bar_rules.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QMenu;

namespace frambolt {

class AccountSession;
class AppLog;
class AppPreferences;
class AppUpdates;
class AudioLevelMonitor;
class CameraBubbleWidget;
class CameraPreviewController;
class CameraSource;
class CaptureControl;
class CaptureOptionsPanel;
class CaptureSources;
class CursorImageChoice;
class RecordingBarWidget;
class RecordingControl;
class SettingsStore;
class UsageAccess;

// What the bar shows and drives; every part outlives the bar.
struct RecordingBarParts {
    // The capture options, the sources it shows and the stored offsets.
    AppPreferences& preferences;
    CaptureSources& sources;
    // The capture shortcuts of the open menu.
    const SettingsStore& settings;
    // The release the bar offers.
    AppUpdates& updates;
    AppLog& log;
    // The usage gate each showing asks first.
    UsageAccess& gate;
    // The recording flags it follows and the cancel of a pending capture.
    CaptureControl& capture;
    // The selections its mode buttons start, the stop and the chosen devices.
    RecordingControl& recording;
    CursorImageChoice& cursorImage;
    // Whether a cloud project runs the options' automatic AI switches.
    const AccountSession& session;
};

// What the bar hands to the rest of the application.
struct RecordingBarCommands {
    // Opens a project, capture or media file (one per call).
    std::function<void(const QUrl&)> openFile;
    // The full settings: the settings window when one exists, else the main window's capture
    // settings.
    std::function<void()> openFullSettings;
    // Installs the offered release.
    std::function<void()> installUpdate;
    // The application menu, offered from the bar's menu button where the desktop has no tray
    // to hold it (none: no button). Not owned; it outlives the bar.
    QMenu* appMenu = nullptr;
    // The user put the idle bar away with its close button.
    std::function<void()> hiddenByUser;
};

// The floating recording bar: the bar window and the camera bubble placed on the primary
// screen from their stored offsets, the live camera preview and the two level meters, the
// options popover and the open menu, all following its parts.
//
// Showing asks the usage gate first. Each showing restores the stored offsets once,
// clamped to the screen, and starts the meters the sources ask for, but never a new
// system-audio stream (switching system audio off and on starts one). Hiding stops the
// preview and the meters; the windows and their state are kept for the next showing.
//
// Thread contract: main thread only.
class RecordingBarPanel final : public QObject, public CaptureOverlayPanelManager {
    Q_OBJECT
public:
    RecordingBarPanel(RecordingBarParts parts, RecordingBarCommands commands,
                      std::shared_ptr<CameraSource> camera, QObject* parent = nullptr);
    ~RecordingBarPanel() override;

    void show() override;
    void hide() override;
    bool isVisible() const override { return m_visible; }

    // Hides the bar while `action` runs (it calls its argument when it has ended) and brings
    // it back afterwards when it was visible before, nothing showed it meanwhile and no
    // capture is being selected, prepared, recorded or finalised; a capture it started brings
    // the bar back once it has been finalised.
    void
    performHidingOverlayForSelection(std::function<void(std::function<void()>)> action) override;
    // A selection started through performHidingOverlayForSelection has not ended yet.
    bool isSelectionRunning() const { return m_selectionsRunning > 0; }

    // The windows (null before the first showing).
    RecordingBarWidget* bar() const;
    CameraBubbleWidget* bubble() const;
    CaptureOptionsPanel* options() const;
    CameraPreviewController& cameraPreview() const { return *m_preview; }
    AudioLevelMonitor& levels() const { return *m_levels; }
    const recording_bar::OverlayOffsets& offsets() const { return m_offsets; }
    // The camera the bubble and the recorder share; tests give a generated one.
    void setCameraSource(std::shared_ptr<CameraSource> camera);

private:
    void createWindows();
    // The bar follows the capture, the preferences, the updates and the devices as they change.
    void connectStateChanges();
    recording_bar::BarLayer currentLayer() const;
    void place();
    void appear();
    void disappear();
    void refreshControls();
    void refreshSources(bool systemAudioToggled);
    void syncCameraPreview();
    bool shouldShowCameraPreview() const;
    void onClose();
    void onMode(CaptureMode mode);
    void onSource(RecordingDevice device);
    void onDrag(bool bar, QPointF delta, bool finished);
    void persistOffsets();
    void screenChanged();

    RecordingBarParts m_parts;
    RecordingBarCommands m_commands;
    std::unique_ptr<CameraPreviewController> m_preview;
    std::unique_ptr<AudioLevelMonitor> m_levels;
    QPointer<RecordingBarWidget> m_bar;
    QPointer<CameraBubbleWidget> m_bubble;
    QPointer<CaptureOptionsPanel> m_options;
    bool m_visible = false;
    bool m_hasRestoredOffsets = false;
    bool m_returnAfterCapture = false; // a selection started a capture while the bar hid
    int m_selectionsRunning = 0;
    recording_bar::OverlayOffsets m_offsets;
    recording_bar::OverlayOffsets m_baseOffsets;
    CapturePreferences m_seenSources;
};

} // namespace frambolt
