#pragma once

// The desktop's global-shortcuts portal (org.freedesktop.portal.GlobalShortcuts on the session
// bus), the way a Wayland desktop hands an application keys pressed while another has the
// focus: a session is created, the application's shortcuts are bound in it (the desktop may
// ask the user to confirm them or to choose the keys), and each press comes as an Activated
// signal naming the shortcut. Closing the session releases them.
//
// Thread contract: the thread that owns the object; the callbacks run there.

#include "platform/global_shortcuts/global_shortcuts_types.h"
#include "platform/screen_cast/portal_request.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <vector>

namespace frambolt {

// Why the shortcuts were not bound. `message` is a sentence for the log.
struct GlobalShortcutsFailure {
    bool unavailable = false; // no portal, or none with global shortcuts, on this desktop
    QString message;
};

class GlobalShortcutsPortal : public QObject {
    Q_OBJECT
public:
    using Bound = std::function<void(const std::vector<BoundGlobalShortcut>&)>;
    using Failed = std::function<void(const GlobalShortcutsFailure&)>;

    explicit GlobalShortcutsPortal(QDBusConnection bus = QDBusConnection::sessionBus(),
                                   QObject* parent = nullptr);
    // Closes an open session.
    ~GlobalShortcutsPortal() override;

    // Binds `shortcuts` in a new session (one still open is closed first, and a bind still
    // waiting is dropped untold); ends with exactly one of the callbacks, on a later turn of
    // the event loop. A session the desktop ends later unbinds them (see setClosedByDesktop).
    void bind(std::vector<GlobalShortcut> shortcuts, Bound bound, Failed failed);
    // Releases the shortcuts; nothing when none are bound.
    void close();
    bool isBound() const { return m_bound; }
    // Told with the id of each bound shortcut the user presses.
    void setActivated(std::function<void(const QString& id)> activated)
    {
        m_activated = std::move(activated);
    }
    // Told when the desktop ends the session of bound shortcuts on its own.
    void setClosedByDesktop(std::function<void()> closed) { m_closedByDesktop = std::move(closed); }

private slots:
    void onActivated(const QDBusMessage& message);
    void onSessionClosed(const QVariantMap& details);

private:
    void answered(bool creating, std::uint32_t code, const QVariantMap& results,
                  const QDBusError& error);
    void fail(bool unavailable, const QString& message);

    QDBusConnection m_bus;
    PortalRequest m_pending;
    QString m_sessionHandle;
    std::vector<GlobalShortcut> m_shortcuts;
    std::vector<QString> m_boundIds;
    bool m_bound = false;
    Bound m_onBound;
    Failed m_onFailed;
    std::function<void(const QString&)> m_activated;
    std::function<void()> m_closedByDesktop;
};

} // namespace frambolt
