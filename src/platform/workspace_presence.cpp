#include "platform/workspace_presence.h"

#include "platform/detail/xcb_handles.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QtGui/qguiapplication_platform.h>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

namespace frambolt {

namespace {

using detail::XcbReply;

constexpr std::uint32_t kAllDesktops = 0xFFFFFFFF;
constexpr std::uint32_t kNetWmStateAdd = 1;
constexpr std::uint32_t kSourceIsApplication = 1;

xcb_atom_t internAtom(xcb_connection_t* connection, const char* name)
{
    const auto cookie =
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection, cookie, nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

xcb_window_t rootOf(xcb_connection_t* connection, xcb_window_t window)
{
    XcbReply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
    return geometry ? geometry->root : xcb_window_t(XCB_WINDOW_NONE);
}

bool isMapped(xcb_connection_t* connection, xcb_window_t window)
{
    XcbReply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, window), nullptr));
    return attributes && attributes->map_state != XCB_MAP_STATE_UNMAPPED;
}

std::vector<xcb_atom_t> atomList(xcb_connection_t* connection, xcb_window_t window,
                                 xcb_atom_t property)
{
    XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, XCB_ATOM_ATOM, 0, 1024),
        nullptr));
    if (!reply || reply->format != 32 || reply->type != XCB_ATOM_ATOM)
        return {};
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    return {atoms, atoms + xcb_get_property_value_length(reply.get()) / sizeof(xcb_atom_t)};
}

void sendToRoot(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window,
                xcb_atom_t type, std::uint32_t first, std::uint32_t second)
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = type;
    message.data.data32[0] = first;
    message.data.data32[1] = second;
    message.data.data32[2] = 0;
    message.data.data32[3] = kSourceIsApplication;
    xcb_send_event(connection, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
}

xcb_connection_t* toolkitConnection()
{
    const auto* x11 =
        qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

constexpr std::uint32_t kNetWmStateRemove = 0;

// The EWMH client messages that ask the window manager to keep a managed window on every
// workspace.
void askForEveryWorkspace(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t desktop,
                          xcb_atom_t state, xcb_atom_t sticky)
{
    const xcb_window_t root = rootOf(connection, window);
    sendToRoot(connection, root, window, desktop, kAllDesktops, kSourceIsApplication);
    sendToRoot(connection, root, window, state, kNetWmStateAdd, sticky);
    xcb_flush(connection);
}

// Watches the windows kept on every workspace for the window manager putting one on a single
// workspace: a busy one that takes in an earlier hiding after the window was shown again
// erases the hints written for the new showing, and, when our request came before it managed
// the window again, writes the workspace it chose itself. It is then asked again.
class EveryWorkspaceKeeper final : public QAbstractNativeEventFilter {
public:
    static EveryWorkspaceKeeper& instance()
    {
        static auto* keeper = [] {
            auto* created = new EveryWorkspaceKeeper;
            qGuiApp->installNativeEventFilter(created);
            return created;
        }();
        return *keeper;
    }

    void watch(QWindow& window, xcb_atom_t desktop, xcb_atom_t state, xcb_atom_t sticky)
    {
        m_desktop = desktop;
        m_state = state;
        m_sticky = sticky;
        const auto id = static_cast<xcb_window_t>(window.winId());
        if (const auto it = m_windows.find(id); it != m_windows.end()) {
            it->second.asksLeft = kAsksPerShowing;
            return;
        }
        m_windows.emplace(id, Watched{QPointer<QWindow>(&window), kAsksPerShowing});
        QObject::connect(&window, &QObject::destroyed, qGuiApp,
                         [this, id] { m_windows.erase(id); });
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t" || m_windows.empty())
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & ~0x80) != XCB_PROPERTY_NOTIFY)
            return false;
        const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if (notify->atom != m_desktop || notify->state != XCB_PROPERTY_NEW_VALUE)
            return false;
        const auto it = m_windows.find(notify->window);
        if (it == m_windows.end() || !it->second.window || !it->second.window->isVisible() ||
            it->second.asksLeft <= 0)
            return false;
        xcb_connection_t* connection = toolkitConnection();
        if (!connection || !isMapped(connection, notify->window))
            return false;
        XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            connection,
            xcb_get_property(connection, 0, notify->window, m_desktop, XCB_ATOM_CARDINAL, 0, 1),
            nullptr));
        if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
            return false;
        const auto chosen = *static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
        if (chosen != kAllDesktops) {
            --it->second.asksLeft;
            askForEveryWorkspace(connection, notify->window, m_desktop, m_state, m_sticky);
        }
        return false;
    }

private:
    // A window manager that will not keep the window everywhere is not asked without end.
    static constexpr int kAsksPerShowing = 3;
    struct Watched {
        QPointer<QWindow> window;
        int asksLeft = 0;
    };
    std::map<xcb_window_t, Watched> m_windows;
    xcb_atom_t m_desktop = XCB_ATOM_NONE;
    xcb_atom_t m_state = XCB_ATOM_NONE;
    xcb_atom_t m_sticky = XCB_ATOM_NONE;
};

} // namespace

void setSkippedByTaskbar(QWindow& window, bool skipped)
{
    xcb_connection_t* connection = toolkitConnection();
    if (!connection)
        return;
    const auto id = static_cast<xcb_window_t>(window.winId());
    const xcb_atom_t state = internAtom(connection, "_NET_WM_STATE");
    const xcb_atom_t taskbar = internAtom(connection, "_NET_WM_STATE_SKIP_TASKBAR");
    const xcb_atom_t pager = internAtom(connection, "_NET_WM_STATE_SKIP_PAGER");
    if (state == XCB_ATOM_NONE || taskbar == XCB_ATOM_NONE || pager == XCB_ATOM_NONE)
        return;
    if (isMapped(connection, id)) {
        const xcb_window_t root = rootOf(connection, id);
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = id;
        message.type = state;
        message.data.data32[0] = skipped ? kNetWmStateAdd : kNetWmStateRemove;
        message.data.data32[1] = taskbar;
        message.data.data32[2] = pager;
        message.data.data32[3] = kSourceIsApplication;
        xcb_send_event(connection, 0, root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
    }
    std::vector<xcb_atom_t> states = atomList(connection, id, state);
    std::erase_if(states, [&](xcb_atom_t atom) { return atom == taskbar || atom == pager; });
    if (skipped) {
        states.push_back(taskbar);
        states.push_back(pager);
    }
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32,
                        static_cast<std::uint32_t>(states.size()), states.data());
    xcb_flush(connection);
}

bool isSkippedByTaskbar(QWindow& window)
{
    xcb_connection_t* connection = toolkitConnection();
    if (!connection)
        return false;
    const xcb_atom_t state = internAtom(connection, "_NET_WM_STATE");
    const xcb_atom_t taskbar = internAtom(connection, "_NET_WM_STATE_SKIP_TASKBAR");
    const auto states = atomList(connection, static_cast<xcb_window_t>(window.winId()), state);
    return std::find(states.begin(), states.end(), taskbar) != states.end();
}

void keepOnEveryWorkspace(QWindow& window)
{
    xcb_connection_t* connection = toolkitConnection();
    if (!connection)
        return;
    // The toolkit's own connection: these requests reach the server before its map request.
    const auto id = static_cast<xcb_window_t>(window.winId());
    const xcb_atom_t desktop = internAtom(connection, "_NET_WM_DESKTOP");
    const xcb_atom_t state = internAtom(connection, "_NET_WM_STATE");
    const xcb_atom_t sticky = internAtom(connection, "_NET_WM_STATE_STICKY");
    if (desktop == XCB_ATOM_NONE || state == XCB_ATOM_NONE || sticky == XCB_ATOM_NONE)
        return;
    EveryWorkspaceKeeper::instance().watch(window, desktop, state, sticky);
    if (isMapped(connection, id)) {
        askForEveryWorkspace(connection, id, desktop, state, sticky);
        return;
    }
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, desktop, XCB_ATOM_CARDINAL, 32, 1,
                        &kAllDesktops);
    std::vector<xcb_atom_t> states = atomList(connection, id, state);
    if (std::find(states.begin(), states.end(), sticky) == states.end()) {
        states.push_back(sticky);
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32,
                            static_cast<std::uint32_t>(states.size()), states.data());
    }
    xcb_flush(connection);
    // A window manager still taking in an earlier hiding of the window may erase the two
    // properties after they were written; once the toolkit has asked for the window to be
    // mapped, the window manager is asked again, and takes the request after the mapping.
    QTimer::singleShot(0, &window, [&window, desktop, state, sticky] {
        xcb_connection_t* connection = toolkitConnection();
        if (connection && window.isVisible())
            askForEveryWorkspace(connection, static_cast<xcb_window_t>(window.winId()), desktop,
                                 state, sticky);
    });
}

} // namespace frambolt
