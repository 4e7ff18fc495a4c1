#pragma once

#include "capture/capture_options.h"
#include "capture/recording/recording_input_records.h"

#include <QFrame>

#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QGroupBox;
class QLabel;
class QPushButton;
class QSlider;
class QWidget;

namespace frambolt {

class AppPreferences;
struct CaptureInputRecord;
class CaptureControl;
class PermissionGuide;
class PermissionStatus;

// What the popover's buttons do beyond writing the capture preferences; the shell fills
// them. A missing command leaves its button disabled.
struct CaptureSettingsCommands {
    std::function<bool()> isOverlayVisible; // the recording bar shows
    std::function<void()> toggleOverlay;
    std::function<void()> pickWindowOnScreen;
    std::function<std::vector<CaptureWindow>()> refreshWindows; // the capturable windows now
    std::function<void()> captureScreenshot;
    std::function<void()> revealLatestCapture;
    std::function<void()> openCapturesFolder;
    // The source toggles ask the recording flow, which decides; the toggle then shows the
    // model's value.
    std::function<void(RecordingDevice)> toggleSource;
    std::function<void()> startRecording;
    std::function<void()> pauseOrResumeRecording;
    std::function<void()> stopRecording;
};

// The capture settings popover of the main window's logs panel: the four permission states,
// every capture and recording option, and the buttons that take a screenshot and start or
// control a recording. Every control reads and writes the preferences; the popover keeps no
// state of its own. A popup window: a click outside closes it.
//
// Thread contract: main thread only. The preferences and the flows outlive the popover.
class CaptureSettingsPopover : public QFrame {
    Q_OBJECT
public:
    // The recording's state, the permissions, and the permission guide.
    CaptureSettingsPopover(AppPreferences& preferences, const CaptureControl& capture,
                           const PermissionStatus& permissions, PermissionGuide& guide,
                           QWidget* parent = nullptr);

    void setCommands(CaptureSettingsCommands commands);
    // Shows the popover below `anchor`, its right edge on the anchor's, and lists the
    // windows afresh.
    void popUp(QWidget* anchor);
    // Reads its parts again (runs on every change the popover shows).
    void refresh();

private:
    void build();
    QGroupBox* buildPermissions();
    QGroupBox* buildCapture();
    QGroupBox* buildRecording();
    // The recording box's sections, top to bottom: the format pickers, the cursor size, the
    // toggles, and the pause, stop, finalizing and start buttons.
    void addRecordingPickers(QFormLayout* form);
    void addCursorSizeRow(QFormLayout* form);
    void addRecordingToggles(QFormLayout* form);
    void addRecordingControls(QFormLayout* form);
    void refreshWindowList();
    void refreshPermissions();
    void refreshCapture();
    void refreshRecording();

    AppPreferences& m_preferences;
    const CaptureControl& m_capture;
    const PermissionStatus& m_permissions;
    PermissionGuide& m_guide;
    CaptureSettingsCommands m_commands;
    std::vector<CaptureWindow> m_windows;
    bool m_updating = false;

    QLabel* m_permissionStates[4] = {};
    QPushButton* m_overlayButton = nullptr;
    QFormLayout* m_captureForm = nullptr;
    QComboBox* m_mode = nullptr;
    QComboBox* m_ratio = nullptr;
    QLabel* m_windowHint = nullptr;
    QPushButton* m_pickWindow = nullptr;
    QComboBox* m_window = nullptr;
    QPushButton* m_refreshWindows = nullptr;
    QComboBox* m_imageFormat = nullptr;
    QComboBox* m_captureQuality = nullptr;
    QCheckBox* m_autoPreview = nullptr;
    QPushButton* m_captureButton = nullptr;
    QPushButton* m_revealLatest = nullptr;
    QLabel* m_latestName = nullptr;
    QPushButton* m_openCaptures = nullptr;
    QFormLayout* m_recordingForm = nullptr;
    QComboBox* m_videoFormat = nullptr;
    QComboBox* m_frameRate = nullptr;
    QComboBox* m_resolution = nullptr;
    QComboBox* m_recordingQuality = nullptr;
    QComboBox* m_cursorStyle = nullptr;
    QSlider* m_cursorSize = nullptr;
    QLabel* m_cursorSizeText = nullptr;
    QCheckBox* m_optimize = nullptr;
    // One switch per capture input, in the records' order.
    struct InputSwitch {
        const CaptureInputRecord* input = nullptr;
        QCheckBox* box = nullptr;
    };
    std::vector<InputSwitch> m_inputSwitches;
    QCheckBox* m_hideDesktopIcons = nullptr;
    QWidget* m_recordingRow = nullptr;
    QPushButton* m_pauseButton = nullptr;
    QPushButton* m_stopButton = nullptr;
    QPushButton* m_finalizingButton = nullptr;
    QPushButton* m_startButton = nullptr;
};

} // namespace frambolt
