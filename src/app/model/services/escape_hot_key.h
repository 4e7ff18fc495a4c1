#pragma once

// The global Escape hot key a capture arms to cancel itself.
//
// Thread contract: main thread.

#include "app/model/services/app_service.h"

#include <QString>

#include <functional>
#include <utility>

namespace frambolt {

// The global Escape hot key: grabbed only while armed, so other applications get Escape
// the rest of the time. The inert default only remembers the action.
class EscapeHotKey : public AppService {
public:
    QString name() const override { return QStringLiteral("EscapeHotKeyService"); }
    bool isInert() const override { return true; }
    // Stores the action (the newest wins); it runs on the main thread for each press.
    virtual void arm(std::function<void()> action) { m_action = std::move(action); }
    virtual void disarm() { m_action = nullptr; }
    bool isArmed() const { return static_cast<bool>(m_action); }
    // Runs the armed action as a press would.
    void press() const
    {
        if (m_action)
            m_action();
    }

protected:
    std::function<void()> m_action;
};

} // namespace frambolt
