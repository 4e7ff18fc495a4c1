#pragma once

// Escape as a system-wide hot key (signature "FRES", ID 1), grabbed only while armed so the
// key belongs to other applications the rest of the time. A press while armed runs the
// stored action later on the main thread.
//
// Thread contract: main thread only.

#include "platform/hot_key_dispatcher.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <optional>

namespace frambolt {

class EscapeHotKeyService : public QObject {
    Q_OBJECT
public:
    static constexpr std::uint32_t signature = fourCharCode("FRES");
    static constexpr std::uint32_t hotKeyID = 1;

    // Installs the press handler at once; a failure is logged and not retried.
    explicit EscapeHotKeyService(HotKeyDispatcher* dispatcher = nullptr, QObject* parent = nullptr);
    ~EscapeHotKeyService() override;

    // Stores the action (the newest wins) and grabs Escape unless it is already grabbed; a
    // refused grab is logged, the action stays and the next arm() tries again.
    void arm(std::function<void()> action);
    // Clears the action and releases Escape; disarming an unarmed service changes nothing.
    void disarm();

    bool isRegistered() const { return m_hotKeyRef.has_value(); }
    bool hasAction() const { return static_cast<bool>(m_action); }

private:
    bool handle(const HotKeyID& id);

    HotKeyDispatcher& m_dispatcher;
    std::optional<HotKeyHandlerRef> m_eventHandler;
    std::optional<HotKeyRef> m_hotKeyRef;
    std::function<void()> m_action;
};

} // namespace frambolt
