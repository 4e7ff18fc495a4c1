/*
 * Ties hot-key registrations at the dispatcher to actions kept by ID. registerHotKey() stores the
 * action, and installEventHandlerIfNeeded() must also have succeeded before the dispatcher can
 * report presses to handleHotKeyEvent(), which queues the action on the event loop. Registrations
 * and actions are separate maps, so releasing the keys leaves the actions in place.
 */
#include "platform/global_hot_key_service.h"

#include "core/main_thread_check.h"

#include <QMetaObject>

#include <cstdio>

namespace frambolt {

GlobalHotKeyService::GlobalHotKeyService(HotKeyDispatcher* dispatcher, QObject* parent)
    : QObject(parent), m_dispatcher(dispatcher ? *dispatcher : HotKeyDispatcher::shared())
{
}

// The installed handler captures this object, so it has to be removed before the object is gone;
// the dispatcher must therefore outlive the service.
GlobalHotKeyService::~GlobalHotKeyService()
{
    unregisterAllHotKeys();
    if (m_eventHandler)
        m_dispatcher.removeHandler(*m_eventHandler);
}

void GlobalHotKeyService::installEventHandlerIfNeeded()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (m_eventHandler)
        return;
    auto handler =
        m_dispatcher.installHandler([this](const HotKeyID& id) { return handleHotKeyEvent(id); });
    if (!handler) {
        std::printf("Frambolt: failed to install hotkey event handler (%d)\n", handler.error());
        std::fflush(stdout);
        return;
    }
    m_eventHandler = *handler;
}

void GlobalHotKeyService::unregisterAllHotKeys()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    for (const auto& [id, ref] : m_registeredHotKeys)
        m_dispatcher.unregisterHotKey(ref);
    m_registeredHotKeys.clear();
}

int GlobalHotKeyService::registerHotKey(std::uint16_t virtualKeyCode, std::uint32_t hotKeyModifiers,
                                        std::uint32_t id, std::function<void()> action)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    auto ref = m_dispatcher.registerHotKey(virtualKeyCode, hotKeyModifiers, {signature, id});
    if (!ref)
        return ref.error();
    // Reached only on success: after a refusal, an action stored earlier under this ID remains.
    m_registeredHotKeys[id] = *ref;
    m_actionHandlers[id] = std::move(action);
    return hot_key_status::noError;
}

bool GlobalHotKeyService::handleHotKeyEvent(const HotKeyID& id)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (id.signature != signature)
        return false;
    auto it = m_actionHandlers.find(id.id);
    if (it != m_actionHandlers.end() && it->second) {
        // Runs after the event handler has returned.
        QMetaObject::invokeMethod(this, it->second, Qt::QueuedConnection);
    }
    return true;
}

// Each flag adds a different bit, so the sum is a plain union: command and shift, 16 + 2 = 18,
// give 256 + 512 = 768.
std::uint32_t GlobalHotKeyService::carbonModifiers(int eventModifiers)
{
    std::uint32_t mask = 0;
    if (eventModifiers & event_modifier::command)
        mask += hot_key_modifier::command;
    if (eventModifiers & event_modifier::shift)
        mask += hot_key_modifier::shift;
    if (eventModifiers & event_modifier::option)
        mask += hot_key_modifier::option;
    if (eventModifiers & event_modifier::control)
        mask += hot_key_modifier::control;
    return mask;
}

} // namespace frambolt
