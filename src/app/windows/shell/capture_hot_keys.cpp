#include "app/windows/shell/capture_hot_keys.h"

#include "app/model/app_model.h"
#include "app/services/global_hot_key_registration.h"

#include "core/main_thread_check.h"
#include "platform/escape_hot_key_service.h"
#include "platform/global_hot_key_service.h"

#include <QPointer>

namespace frambolt {

CaptureHotKeys::CaptureHotKeys(AppModel& model, std::function<void(CaptureMode)> startSelection,
                               HotKeyDispatcher* dispatcher, QObject* parent)
    : QObject(parent), m_model(model), m_startSelection(std::move(startSelection)),
      m_service(std::make_unique<GlobalHotKeyService>(dispatcher))
{
    m_service->installEventHandlerIfNeeded();
    connect(&model.settingsStore(), &SettingsStore::valueChanged, this, [this](const QString& key) {
        if (ShortcutSettings::isShortcutKey(key))
            registerGlobalHotKeys();
    });
    registerGlobalHotKeys();
}

CaptureHotKeys::~CaptureHotKeys() = default;

void CaptureHotKeys::setSuspended(bool suspended)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (m_suspended == suspended)
        return;
    m_suspended = suspended;
    if (suspended)
        m_service->unregisterAllHotKeys();
    else
        registerGlobalHotKeys();
}

void CaptureHotKeys::registerGlobalHotKeys()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (m_suspended)
        return;
    ++m_registrations;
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
    actions.recording = [self, area = select(CaptureMode::region)] {
        if (self && !self->m_model.captureFlow().recordingState().isRecording)
            area();
    };
    frambolt::registerGlobalHotKeys(*m_service, ShortcutSettings::load(m_model.settingsStore()),
                                    actions);
}

SystemEscapeHotKey::SystemEscapeHotKey(HotKeyDispatcher* dispatcher)
    : m_service(std::make_unique<EscapeHotKeyService>(dispatcher))
{
}

SystemEscapeHotKey::~SystemEscapeHotKey() = default;

void SystemEscapeHotKey::arm(std::function<void()> action)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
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
