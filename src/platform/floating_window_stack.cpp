#include "platform/floating_window_stack.h"

#include "core/main_thread_check.h"
#include "platform/detail/xcb_handles.h"

#include <QGuiApplication>
#include <QObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace frambolt {

namespace {

using detail::XcbReply;

// The top-level window (a child of the root) that holds `window`: the window itself, or the
// frame a reparenting window manager put it in. None when it is gone.
xcb_window_t rootChildOf(xcb_connection_t* connection, xcb_window_t window)
{
    for (int depth = 0; depth < 16; ++depth) {
        XcbReply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr));
        if (!tree)
            return XCB_WINDOW_NONE;
        if (tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE)
            return window;
        window = tree->parent;
    }
    return XCB_WINDOW_NONE;
}

// Watches the root's children on a connection of its own (SubstructureNotify on the root, which
// the toolkit's connection does not select) and restacks the kept windows after any map or
// restack, once the events of that moment have all been read.
class FloatingWindowKeeper final {
public:
    static FloatingWindowKeeper* instance()
    {
        static FloatingWindowKeeper* keeper = [] {
            auto* created = new FloatingWindowKeeper;
            if (!created->m_connection) {
                delete created;
                return static_cast<FloatingWindowKeeper*>(nullptr);
            }
            return created;
        }();
        return keeper;
    }

    void keep(QWindow& window)
    {
        const auto id = static_cast<xcb_window_t>(window.winId());
        const auto kept = std::find_if(m_windows.begin(), m_windows.end(),
                                       [&](const Kept& k) { return k.window == &window; });
        if (kept == m_windows.end()) {
            m_windows.push_back(Kept{QPointer<QWindow>(&window), id, 0});
            QObject::connect(&window, &QObject::destroyed, &m_timer, [this] { forgetGone(); });
        } else {
            kept->id = id; // a new native window after the toolkit made one again
        }
        m_timer.start();
    }

private:
    struct Kept {
        QPointer<QWindow> window;
        xcb_window_t id = XCB_WINDOW_NONE;
        std::uint64_t mappedAt = 0; // the order of its last mapping; 0 before the first
    };

    FloatingWindowKeeper()
    {
        int screenNumber = 0;
        m_connection.reset(xcb_connect(nullptr, &screenNumber));
        if (xcb_connection_has_error(m_connection.get())) {
            m_connection.reset();
            return;
        }
        const xcb_screen_t* screen = detail::xcbScreen(m_connection.get(), screenNumber);
        if (!screen) {
            m_connection.reset();
            return;
        }
        m_root = screen->root;
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection.get(), m_root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_connection.get());
        m_notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(m_connection.get()),
                                                       QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(),
                         [this] { readEvents(); });
        m_timer.setSingleShot(true);
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { restack(); });
    }

    void forgetGone()
    {
        std::erase_if(m_windows, [](const Kept& k) { return !k.window; });
    }

    // Reads what the server sent; a map or restack of any top-level asks for a restack.
    void readEvents(bool queuedOnly = false)
    {
        xcb_connection_t* connection = m_connection.get();
        while (xcb_generic_event_t* event = queuedOnly ? xcb_poll_for_queued_event(connection)
                                                       : xcb_poll_for_event(connection)) {
            const int type = event->response_type & ~0x80;
            if (type == XCB_MAP_NOTIFY) {
                const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(event);
                noteMapped(map->window);
                m_timer.start();
            } else if (type == XCB_CONFIGURE_NOTIFY) {
                m_timer.start();
            }
            std::free(event);
        }
    }

    void noteMapped(xcb_window_t window)
    {
        for (Kept& kept : m_windows)
            if (kept.id == window || (kept.window && rootChildOfKept(kept) == window))
                kept.mappedAt = ++m_mappings;
    }

    xcb_window_t rootChildOfKept(const Kept& kept)
    {
        return rootChildOf(m_connection.get(), kept.id);
    }

    // The kept windows that are shown, by the order of their mapping, and the top-levels that
    // hold them.
    struct Shown {
        xcb_window_t id;
        xcb_window_t topLevel;
        std::uint64_t mappedAt;
    };

    void restack();

    detail::XcbConnection m_connection;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QTimer m_timer;
    std::vector<Kept> m_windows;
    std::uint64_t m_mappings = 0;
};

void FloatingWindowKeeper::restack()
{
    forgetGone();
    xcb_connection_t* connection = m_connection.get();
    std::vector<Shown> shown;
    for (const Kept& kept : m_windows) {
        if (!kept.window || !kept.window->isVisible())
            continue;
        const xcb_window_t topLevel = rootChildOfKept(kept);
        if (topLevel != XCB_WINDOW_NONE)
            shown.push_back(Shown{kept.id, topLevel, kept.mappedAt});
    }
    if (shown.empty())
        return;
    std::stable_sort(shown.begin(), shown.end(),
                     [](const Shown& a, const Shown& b) { return a.mappedAt < b.mappedAt; });

    XcbReply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, m_root), nullptr));
    if (!tree)
        return;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    // The kept ones must be the viewable top of the stack, bottom to top in their order.
    const auto isKept = [&](xcb_window_t window) {
        return std::any_of(shown.begin(), shown.end(),
                           [&](const Shown& s) { return s.topLevel == window; });
    };
    int lowest = count;
    for (int i = 0; i < count; ++i)
        if (isKept(children[i])) {
            lowest = i;
            break;
        }
    std::vector<xcb_window_t> above;
    for (int i = lowest; i < count; ++i) {
        if (isKept(children[i])) {
            above.push_back(children[i]);
            continue;
        }
        XcbReply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
            connection, xcb_get_window_attributes(connection, children[i]), nullptr));
        if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE)
            above.push_back(children[i]);
    }
    std::vector<xcb_window_t> wanted;
    for (const Shown& s : shown)
        wanted.push_back(s.topLevel);
    if (above == wanted)
        return;
    // Each goes on top in turn: the last mapped ends highest. A managed one is asked through
    // the window manager, which redirects the request.
    for (const Shown& s : shown) {
        const std::uint32_t mode = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(connection, s.id, XCB_CONFIG_WINDOW_STACK_MODE, &mode);
    }
    xcb_flush(connection);
    // The replies above may have brought events into xcb's queue, which the socket no longer
    // announces.
    readEvents(true);
}

} // namespace

void keepAboveOtherWindows(QWindow& window)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    if (FloatingWindowKeeper* keeper = FloatingWindowKeeper::instance())
        keeper->keep(window);
}

} // namespace frambolt
