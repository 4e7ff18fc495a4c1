#pragma once

#include "app/model/services/escape_hot_key.h"
#include "capture/capture_options.h"

#include <QObject>

#include <functional>
#include <memory>

namespace frambolt {

class CaptureControl;
class DesktopCaptureShortcuts;
struct GlobalHotKeyActions;
class SettingsStore;
class EscapeHotKeyService;
class GlobalHotKeyService;
class HotKeyDispatcher;

// The three system-wide capture shortcuts of the running application. They are registered
// from the stored shortcut settings when created and again, all three together, whenever
// one of the six settings changes. A press runs the same selection command as the menu's
// "Select display", "Select window" and "Select area"; the area shortcut does nothing while
// a recording runs. On a Wayland desktop they are asked of the desktop's global-shortcuts
// portal; the X server's key grabs (seen through XWayland only while a Frambolt window is
// active) hold them until the desktop has bound them, and where it does not.
//
// Thread contract: main thread only.
class CaptureHotKeys : public QObject {
    Q_OBJECT
public:
    // `dispatcher` null: the application's dispatcher. The settings and the capture flow (whose
    // recording the area shortcut waits for) outlive this object.
    CaptureHotKeys(SettingsStore& settings, const CaptureControl& capture,
                   std::function<void(CaptureMode)> startSelection,
                   HotKeyDispatcher* dispatcher = nullptr, QObject* parent = nullptr);
    ~CaptureHotKeys() override;

    // Reads the six settings and registers the three hot keys afresh (not while suspended).
    void registerGlobalHotKeys();
    // While suspended no hot key is registered, so the keys reach the focused window (the
    // settings window records a shortcut); resuming registers them from the settings again.
    void setSuspended(bool suspended);
    bool isSuspended() const { return m_suspended; }

    const GlobalHotKeyService& service() const { return *m_service; }
    // Whether the desktop's global-shortcuts portal holds the shortcuts.
    bool desktopBindsShortcuts() const;
    // How many times the hot keys were registered (once per start and per change).
    int registrationCount() const { return m_registrations; }

private:
    // The selection commands the three shortcuts run.
    GlobalHotKeyActions captureActions();

    SettingsStore& m_settings;
    const CaptureControl& m_capture;
    std::function<void(CaptureMode)> m_startSelection;
    std::unique_ptr<GlobalHotKeyService> m_service;
    std::unique_ptr<DesktopCaptureShortcuts> m_desktop; // on a Wayland desktop only
    int m_registrations = 0;
    bool m_suspended = false;
};

// The app model's Escape hot key on this desktop: Escape is grabbed on the X server only
// while armed, so other applications get it the rest of the time.
class SystemEscapeHotKey final : public EscapeHotKey {
public:
    explicit SystemEscapeHotKey(HotKeyDispatcher* dispatcher = nullptr);
    ~SystemEscapeHotKey() override;

    bool isInert() const override { return false; }
    void arm(std::function<void()> action) override;
    void disarm() override;
    bool isGrabbed() const;

private:
    std::unique_ptr<EscapeHotKeyService> m_service;
};

} // namespace frambolt
