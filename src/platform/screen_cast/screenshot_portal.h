#pragma once

// The desktop portal's Screenshot interface (org.freedesktop.portal.Screenshot): a still of
// the whole screen, taken by the desktop without asking where it can (non-interactive), handed
// over as a file the portal wrote.
//
// Thread contract: the thread that owns the object; the callback runs there.

#include "platform/screen_cast/portal_request.h"
#include "platform/screen_cast/screen_cast_portal.h"

#include <QDBusConnection>
#include <QImage>
#include <QObject>

#include <expected>
#include <functional>

namespace frambolt {

class ScreenshotPortal : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(const std::expected<QImage, ScreenCastFailure>&)>;

    explicit ScreenshotPortal(QDBusConnection bus = QDBusConnection::sessionBus(),
                              QObject* parent = nullptr);

    // Asks for a still; ends with `done` once, on a later turn of the event loop. A request
    // still waiting is dropped.
    void take(Done done);
    // Withdraws a still still waiting (the portal's request closed); `done` is not called.
    void cancel() { m_request.close(); }

private:
    PortalRequest m_request;
};

} // namespace frambolt
