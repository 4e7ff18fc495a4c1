#pragma once

// The seven tabs of the settings window, one file each. A tab is built when it is shown and
// dropped when another is; it reads its parts afresh on every change
// it shows. Each takes the parts it shows; they outlive the tab.
//
// Thread contract: main thread only.

#include "app/windows/settings/settings_rules.h"
#include "capture/capture_device.h"
#include "capture/capture_options.h"
#include "capture/recording/recording_input_records.h"
#include "core/guarded.h"

#include <QFutureWatcher>
#include <QWidget>

#include <array>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class QVBoxLayout;

namespace frambolt {

class AccountSession;
class AppPreferences;
struct CaptureInputRecord;
class CaptureSources;
class CursorImageChoice;
class FramboltSettingsView;
class MediaDeviceCatalog;
class RecordingOrchestrator;
class SettingsStore;
class SettingRow;
class SettingsOptionTabs;
class ShortcutRecorderControl;
class SourceSelectionListControl;

// Start at login, taskbar entry, account dashboard, usage data and the reset.
class GeneralSettingsTab : public QWidget {
    Q_OBJECT
public:
    GeneralSettingsTab(FramboltSettingsView& view, SettingsStore& store,
                       const AccountSession& session);
    void refresh();

    QCheckBox& launchAtLoginSwitch() const { return *m_launchAtLogin; }
    QCheckBox& hideFromTaskbarSwitch() const { return *m_hideFromTaskbar; }
    // Null when no dashboard address is configured.
    SettingRow* dashboardRow() const { return m_dashboardRow; }
    QPushButton& resetButton() const { return *m_reset; }

private:
    FramboltSettingsView& m_view;
    SettingsStore& m_settings;
    QCheckBox* m_launchAtLogin = nullptr;
    QCheckBox* m_hideFromTaskbar = nullptr;
    SettingRow* m_dashboardRow = nullptr;
    QPushButton* m_reset = nullptr;
};

// The three capture shortcuts, their conflict notice and their reset.
class ShortcutsSettingsTab : public QWidget {
    Q_OBJECT
public:
    ShortcutsSettingsTab(FramboltSettingsView& view, SettingsStore& store);
    void refresh();

    ShortcutRecorderControl& recorder(settings::SettingsShortcutRecorder row) const
    {
        return *m_recorders[static_cast<int>(row)];
    }
    QLabel& conflictNotice() const { return *m_conflict; }
    QPushButton& resetButton() const { return *m_reset; }
    // On a Wayland desktop: where shortcuts that work everywhere are set; null elsewhere.
    QLabel* waylandNotice() const { return m_wayland; }

private:
    FramboltSettingsView& m_view;
    SettingsStore& m_settings;
    std::array<ShortcutRecorderControl*, 3> m_recorders{};
    QLabel* m_conflict = nullptr;
    QLabel* m_wayland = nullptr;
    QPushButton* m_reset = nullptr;
};

// Capture mode, aspect ratio and, in window mode, the target window. The windows are listed
// off the main thread when the tab shows and on "Refresh List".
class CaptureSettingsTab : public QWidget {
    Q_OBJECT
public:
    // The window list is the recording's (what a recording in window mode captures).
    CaptureSettingsTab(FramboltSettingsView& view, AppPreferences& preferences,
                       RecordingOrchestrator& recording);
    ~CaptureSettingsTab() override;
    void refresh();
    // Lists the windows again (what "Refresh List" does).
    void refreshWindows();
    bool isListingWindows() const { return m_listing.isRunning(); }

    SettingsOptionTabs& modeTabs() const { return *m_mode; }
    SettingRow& windowRow() const { return *m_windowRow; }
    QComboBox& windowPicker() const { return *m_window; }
    QPushButton& refreshButton() const { return *m_refresh; }

private:
    FramboltSettingsView& m_view;
    AppPreferences& m_preferences;
    RecordingOrchestrator& m_recording;
    SettingsOptionTabs* m_mode = nullptr;
    SettingsOptionTabs* m_ratio = nullptr;
    SettingRow* m_windowRow = nullptr;
    QPushButton* m_pick = nullptr;
    QComboBox* m_window = nullptr;
    QPushButton* m_refresh = nullptr;
    QFutureWatcher<std::vector<CaptureWindow>> m_listing;
    bool m_listAgain = false;
};

// Frame rate, resolution, quality, the cursor, and what happens after a recording.
class RecordingSettingsTab : public QWidget {
    Q_OBJECT
public:
    // `hasCloudProject`: whether the automatic captions and clean-up can run (they say so
    // without one).
    RecordingSettingsTab(AppPreferences& preferences, CursorImageChoice& cursorImage,
                         bool hasCloudProject);
    void refresh();

    SettingsOptionTabs& qualityTabs() const { return *m_quality; }
    QSlider& cursorSizeSlider() const { return *m_cursorSize; }
    SettingRow& customCursorRow() const { return *m_customRow; }
    QCheckBox& captionsSwitch() const { return *m_captions; }
    QCheckBox& cleanAudioSwitch() const { return *m_cleanAudio; }
    SettingRow& captionsRow() const { return *m_captionsRow; }

private:
    // Optimize, captions, clean audio and hide desktop icons.
    void addAfterRecordingSwitches(QVBoxLayout& column);

    AppPreferences& m_preferences;
    CursorImageChoice& m_cursorImage;
    SettingsOptionTabs* m_frameRate = nullptr;
    SettingsOptionTabs* m_resolution = nullptr;
    SettingsOptionTabs* m_quality = nullptr;
    SettingsOptionTabs* m_cursorStyle = nullptr;
    QLabel* m_cursorSizeText = nullptr;
    QSlider* m_cursorSize = nullptr;
    SettingRow* m_customRow = nullptr;
    QPushButton* m_upload = nullptr;
    QPushButton* m_clear = nullptr;
    QLabel* m_customName = nullptr;
    QCheckBox* m_optimize = nullptr;
    SettingRow* m_captionsRow = nullptr;
    QCheckBox* m_captions = nullptr;
    SettingRow* m_cleanAudioRow = nullptr;
    QCheckBox* m_cleanAudio = nullptr;
    QCheckBox* m_hideDesktopIcons = nullptr;
    bool m_hasCloudProject = false;
};

// Screenshot format and quality, recording container, the floating preview.
class ExportSettingsTab : public QWidget {
    Q_OBJECT
public:
    explicit ExportSettingsTab(AppPreferences& preferences);
    void refresh();

    SettingsOptionTabs& imageQualityTabs() const { return *m_quality; }

private:
    AppPreferences& m_preferences;
    SettingsOptionTabs* m_format = nullptr;
    SettingsOptionTabs* m_quality = nullptr;
    SettingsOptionTabs* m_videoFormat = nullptr;
    QCheckBox* m_preview = nullptr;
};

// A tab of device lists, one per capture input whose record names this tab: the Camera tab
// (the camera) and the Sound tab (microphone and system audio). The devices are listed off the
// main thread each time the tab shows; a null `devices` lists none.
class DeviceSettingsTab : public QWidget {
    Q_OBJECT
public:
    DeviceSettingsTab(FramboltSettingsTab tab, AppPreferences& preferences, CaptureSources& sources,
                      MediaDeviceCatalog* devices);
    ~DeviceSettingsTab() override;
    void refresh();
    bool isListing() const { return m_listing.isRunning(); }

    // The list of `device`'s input; the tab's first list when it shows none of it.
    SourceSelectionListControl& list(RecordingDevice device) const;

private:
    struct InputList {
        const CaptureInputRecord* input = nullptr;
        SourceSelectionListControl* list = nullptr;
    };
    // The devices of each list, in the lists' order.
    using Listed = std::vector<std::vector<MediaSourceOption>>;

    AppPreferences& m_preferences;
    std::vector<InputList> m_lists;
    // The catalog as the listing reaches it: the tab takes it back under the lock as it goes,
    // so a listing still running ends its call first and one that starts later finds none.
    std::shared_ptr<Guarded<MediaDeviceCatalog*>> m_catalog;
    QFutureWatcher<Listed> m_listing;
};

} // namespace frambolt
