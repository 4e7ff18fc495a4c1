#pragma once

#include "app/model/state/app_model_state.h"
#include "app/windows/settings/settings_rules.h"

#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QAbstractButton;
class QScrollArea;

namespace frambolt {

class AccountSession;
class AppPreferences;
class CaptureSources;
class CursorImageChoice;
class GeneralSettingsEffects;
class MediaDeviceCatalog;
class RecordingOrchestrator;
class SettingsStore;
class SettingsTabSelection;

// What the settings tabs show and write; all outlive the view.
struct SettingsViewParts {
    // The tab shown; the header's buttons select it.
    SettingsTabSelection& tab;
    // The capture, recording, export and device preferences.
    AppPreferences& preferences;
    // The general settings and the shortcuts.
    SettingsStore& settings;
    // The signed-in account the General tab shows.
    AccountSession& session;
    // The cameras, microphones and system audio the Camera and Sound tabs choose from.
    CaptureSources& sources;
    // Lists this machine's devices for those tabs; null lists none.
    MediaDeviceCatalog* devices;
    // The Capture tab lists the windows a recording in window mode captures through it.
    RecordingOrchestrator& recording;
    // The Recording tab's custom pointer picture.
    CursorImageChoice& cursorImage;
};

// What the settings window needs of the running application beyond its parts.
struct SettingsWindowServices {
    // The taskbar and autostart effects of the general settings; null leaves them out.
    GeneralSettingsEffects* generalEffects = nullptr;
    // Lists the capturable windows; runs on a worker thread.
    std::function<std::vector<CaptureWindow>()> listWindows;
    // Lets the user pick the capture window on screen.
    std::function<void()> pickWindowOnScreen;
    // Opens an address in the default browser.
    std::function<void(const QUrl&)> openURL;
    // Releases (true) or takes back (false) the global capture shortcuts while a row records,
    // so a combination the application holds reaches the settings window.
    std::function<void(bool)> suspendHotKeys;
    // Whether the desktop's global-shortcuts portal holds the capture shortcuts; null: it
    // does not.
    std::function<bool()> desktopBindsShortcuts;
};

// The content of the settings window: the header with the seven tab buttons and, below it,
// the scrolling content of the selected tab. Every control reads its part or the settings
// store and writes it the moment it changes; nothing is kept here but which shortcut row
// records keys. A change of the selected tab from anywhere replaces the content at once.
//
// Thread contract: main thread only.
class FramboltSettingsView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 800;
    static constexpr int kHeight = 600;
    static constexpr int kHeaderHeight = 100;

    FramboltSettingsView(SettingsViewParts parts, SettingsWindowServices services,
                         QWidget* parent = nullptr);
    ~FramboltSettingsView() override;

    const SettingsWindowServices& services() const { return m_services; }

    // The row that records keys; none when no row does.
    std::optional<settings::SettingsShortcutRecorder> activeShortcutRecorder() const
    {
        return m_activeRecorder;
    }
    void setActiveShortcutRecorder(std::optional<settings::SettingsShortcutRecorder> recorder);

    // The General tab's reset: the three general settings and the six shortcut settings take
    // their defaults, a recording row stops, the taskbar entry shows; nothing else changes.
    void resetPreferences();
    // Ends a recording and stores the three default shortcuts.
    void resetShortcuts();

    // The shown tab's content widget and the header's tab buttons.
    QWidget* content() const { return m_content; }
    QAbstractButton* tabButton(FramboltSettingsTab tab) const;

signals:
    void activeShortcutRecorderChanged();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* buildHeader();
    void showSelectedTab();

    SettingsViewParts m_parts;
    SettingsWindowServices m_services;
    std::optional<settings::SettingsShortcutRecorder> m_activeRecorder;
    std::vector<QAbstractButton*> m_tabButtons;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_content = nullptr;
};

} // namespace frambolt
