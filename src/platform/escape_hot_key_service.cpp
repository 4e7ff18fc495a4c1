/*
 * Installs one press handler at construction and holds the key grab apart from it, from arm() to
 * disarm(). A press comes through the dispatcher to handle(), which queues the stored action
 * instead of calling it.
 */
#include "platform/escape_hot_key_service.h"

#include "platform/platform_log.h"
#include "platform/virtual_key_codes.h"
#include "core/main_thread_check.h"

#include <QMetaObject>

namespace frambolt {

namespace {
}

EscapeHotKeyService::EscapeHotKeyService(HotKeyDispatcher* dispatcher, QObject* parent)
    : QObject(parent), m_dispatcher(dispatcher ? *dispatcher : HotKeyDispatcher::shared())
{
    auto handler = m_dispatcher.installHandler([this](const HotKeyID& id) { return handle(id); });
    if (!handler) {
        qCWarning(lcPlatform, "Frambolt: failed to install escape hotkey handler (%d)",
                  handler.error());
        return;
    }
    m_eventHandler = *handler;
}

EscapeHotKeyService::~EscapeHotKeyService()
{
    m_action = nullptr;
    if (m_hotKeyRef)
        m_dispatcher.unregisterHotKey(*m_hotKeyRef);
    // The handler captures this object, so it must not stay installed after the object is gone.
    if (m_eventHandler)
        m_dispatcher.removeHandler(*m_eventHandler);
}

void EscapeHotKeyService::arm(std::function<void()> action)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_action = std::move(action);
    // Arming again while the key is grabbed only swaps the action.
    if (m_hotKeyRef)
        return;
    auto ref = m_dispatcher.registerHotKey(kEscapeVirtualKeyCode, 0, {signature, hotKeyID});
    if (!ref) {
        qCWarning(lcPlatform, "Frambolt: failed to register escape hotkey (%d)", ref.error());
        return;
    }
    m_hotKeyRef = *ref;
}

void EscapeHotKeyService::disarm()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_action = nullptr;
    if (!m_hotKeyRef)
        return;
    m_dispatcher.unregisterHotKey(*m_hotKeyRef);
    m_hotKeyRef.reset();
}

bool EscapeHotKeyService::handle(const HotKeyID& id)
{
    if (id.signature != signature)
        return false;
    // Queued, the action runs after handle() has returned, from a copy of its own, so it may
    // itself call arm() or disarm().
    if (id.id == hotKeyID && m_action)
        QMetaObject::invokeMethod(this, m_action, Qt::QueuedConnection);
    return true;
}

} // namespace frambolt
