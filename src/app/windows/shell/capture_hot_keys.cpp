/*
 * Keeps the capture shortcuts registered with one of two holders: the desktop's own shortcut
 * service on Wayland, or key grabs. A settings change or a resume runs the full registration,
 * which reloads the settings, offers the shortcuts to the desktop and grabs the keys unless the
 * desktop has them bound. Later state changes of the desktop move the keys between the two, and
 * the suspended flag stops both paths from grabbing. The Escape key at the end has its own service
 * and shares none of this state.
 */
#include "app/windows/shell/capture_hot_keys.h"

#include "app/flows/capture/capture_control.h"
#include "app/services/desktop_capture_shortcuts.h"
#include "app/services/global_hot_key_registration.h"
#include "platform/desktop_session.h"
#include "platform/settings_store.h"

#include "core/main_thread_check.h"
#include "platform/escape_hot_key_service.h"
#include "platform/global_hot_key_service.h"

#include <QDBusConnection>
#include <QPointer>

namespace frambolt {

CaptureHotKeys::CaptureHotKeys(SettingsStore& settings, const CaptureControl& capture,
                               std::function<void(CaptureMode)> startSelection,
                               HotKeyDispatcher* dispatcher, QObject* parent)
    : QObject(parent), m_settings(settings), m_capture(capture),
      m_startSelection(std::move(startSelection)),
      m_service(std::make_unique<GlobalHotKeyService>(dispatcher))
{
    m_service->installEventHandlerIfNeeded();
    if (desktopSessionKind() == DesktopSessionKind::wayland) {
        m_desktop = std::make_unique<DesktopCaptureShortcuts>(QDBusConnection::sessionBus());
        // Once the desktop holds them, the key grabs would only take the keys twice; where it
        // refuses them, or ends their session later, the grabs hold them again.
        connect(
            m_desktop.get(), &DesktopCaptureShortcuts::stateChanged, this,
            [this](DesktopCaptureShortcuts::State state) {
                using State = DesktopCaptureShortcuts::State;
                // While suspended, a failure must not bring the grabs back, since the keys would
                // be taken from the focused window; resuming registers them anyway.
                if (state == State::bound)
                    m_service->unregisterAllHotKeys();
                else if ((state == State::failed || state == State::unavailable) && !m_suspended)
                    frambolt::registerGlobalHotKeys(*m_service, ShortcutSettings::load(m_settings),
                                                    captureActions());
            });
    }
    connect(&m_settings, &SettingsStore::valueChanged, this, [this](const QString& key) {
        if (ShortcutSettings::isShortcutKey(key))
            registerGlobalHotKeys();
    });
    // Comes last, so the desktop object and the handler of its state changes are in place before
    // the first bind.
    registerGlobalHotKeys();
}

CaptureHotKeys::~CaptureHotKeys() = default;

bool CaptureHotKeys::desktopBindsShortcuts() const
{
    return m_desktop && m_desktop->state() == DesktopCaptureShortcuts::State::bound;
}

void CaptureHotKeys::setSuspended(bool suspended)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // A repeated call with the same value stops here, so it neither registers again nor raises the
    // registration count.
    if (m_suspended == suspended)
        return;
    // Changed before the calls below, because `registerGlobalHotKeys` returns early while the flag
    // is set and a resume would register nothing.
    m_suspended = suspended;
    if (m_desktop)
        m_desktop->setSuspended(suspended);
    if (suspended)
        m_service->unregisterAllHotKeys();
    else
        registerGlobalHotKeys();
}

GlobalHotKeyActions CaptureHotKeys::captureActions()
{
    // The actions are handed to the services and may be kept there, so they hold a guarded pointer
    // and do nothing once this object is gone.
    QPointer<CaptureHotKeys> self(this);
    const auto select = [self](CaptureMode mode) {
        return [self, mode] {
            if (self && self->m_startSelection)
                self->m_startSelection(mode);
        };
    };
    GlobalHotKeyActions actions;
    actions.display = select(CaptureMode::display);
    actions.capture = select(CaptureMode::window);
    // The recording state is read at the press, not at registration, so starting or stopping a
    // recording needs no new registration.
    actions.recording = [self, area = select(CaptureMode::region)] {
        if (self && !self->m_capture.recordingState().isRecording)
            area();
    };
    return actions;
}

void CaptureHotKeys::registerGlobalHotKeys()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (m_suspended)
        return;
    // Counts passes, not keys: one pass for three shortcuts adds 1, also when the desktop holds
    // them and no key is grabbed.
    ++m_registrations;
    const GlobalHotKeyActions actions = captureActions();
    const ShortcutSettings settings = ShortcutSettings::load(m_settings);
    if (m_desktop)
        m_desktop->bind(settings, actions);
    // Asked after `bind`: as long as the state is not yet bound the grabs are made here, and the
    // state handler drops them once it is.
    if (!desktopBindsShortcuts())
        frambolt::registerGlobalHotKeys(*m_service, settings, actions);
}

SystemEscapeHotKey::SystemEscapeHotKey(HotKeyDispatcher* dispatcher)
    : m_service(std::make_unique<EscapeHotKeyService>(dispatcher))
{
}

SystemEscapeHotKey::~SystemEscapeHotKey() = default;

void SystemEscapeHotKey::arm(std::function<void()> action)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // The base class receives the caller's action, while the service is given only a call to
    // `press()`.
    EscapeHotKey::arm(std::move(action));
    // The service runs this on the main thread after the key event was handled.
    m_service->arm([this] { press(); });
}

void SystemEscapeHotKey::disarm()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    EscapeHotKey::disarm();
    m_service->disarm();
}

bool SystemEscapeHotKey::isGrabbed() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_service->isRegistered();
}

} // namespace frambolt
