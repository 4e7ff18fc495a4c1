/*
 * Answers which windows lie at a point, front to back, from a cached picture of the X window
 * stack. A window query first makes one round trip to collect pending events; if there were any,
 * the cached list and properties are dropped and read again as needed. Ids and bounds are read for
 * the whole stack, the other properties just for the windows a query looks at. The object drains
 * its connection's event queue and guards its state with no lock, so it needs a connection of its
 * own and calls that do not overlap.
 */
#include "capture/x11/x11_window_stack.h"

#include "platform/detail/xcb_handles.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>

namespace frambolt {
namespace {

template <typename T>
using Reply = detail::XcbReply<T>;

// The geometry requests of one window, sent together.
struct GeometryCookies {
    xcb_get_window_attributes_cookie_t attributes;
    xcb_get_geometry_cookie_t geometry;
    // This and frameExtents are requested only when a window manager keeps the list; otherwise
    // they are zero cookies that must not be waited on.
    xcb_translate_coordinates_cookie_t position;
    xcb_get_property_cookie_t frameExtents;
};

struct PropertyCookies {
    xcb_get_property_cookie_t type;
    xcb_get_property_cookie_t state;
    xcb_get_property_cookie_t opacity;
    xcb_get_property_cookie_t pid;
    xcb_get_property_cookie_t wmClass;
};

} // namespace

// Owns the connection and both caches. The bool beside each window in the pairs is its
// override-redirect flag: true when it bypasses the window manager.
struct X11WindowStack::Impl {
    detail::XcbConnection connection;
    xcb_window_t root = 0;
    int screenNumber = 0;
    std::map<std::string, xcb_atom_t> atoms;
    // The described stack and the windows whose properties were read, kept until the server
    // reports a change: any event on this connection (the root's substructure and properties,
    // and the structure and properties of every described window) drops both.
    std::optional<std::vector<std::pair<StackedWindow, bool>>> snapshot;
    // Holds whole entries, bounds included, so it has to be dropped together with the snapshot: a
    // kept entry would bring back old bounds.
    std::map<xcb_window_t, StackedWindow> propertiesRead;

    xcb_connection_t* c() const { return connection.get(); }

    // Replaces this connection's event mask on the window, so the mask must name all events
    // wanted. Sent unchecked: for a window that is already gone, the error arrives in the event
    // queue and counts as a change.
    void watch(xcb_window_t w, std::uint32_t mask)
    {
        xcb_change_window_attributes(c(), w, XCB_CW_EVENT_MASK, &mask);
    }

    // One round trip, so every change the server made before this call has reached this
    // connection as an event; then drops what the events make stale.
    void catchUpWithServer()
    {
        std::free(xcb_get_input_focus_reply(c(), xcb_get_input_focus(c()), nullptr));
        bool changed = false;
        while (xcb_generic_event_t* event = xcb_poll_for_event(c())) {
            changed = true;
            std::free(event);
        }
        if (changed) {
            snapshot.reset();
            propertiesRead.clear();
        }
    }

    // The reference holds until a later call finds events; callers that filter or fill in
    // properties work on a copy.
    const std::vector<std::pair<StackedWindow, bool>>& currentSnapshot()
    {
        catchUpWithServer();
        if (!snapshot)
            snapshot = described();
        return *snapshot;
    }

    xcb_atom_t atom(const char* name)
    {
        const auto found = atoms.find(name);
        if (found != atoms.end())
            return found->second;
        // Blocks for a round trip the first time a name is seen. The 0 has the server create an
        // unknown atom, so the cached number stays right if a client starts using the name later.
        Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
            c(), xcb_intern_atom(c(), 0, std::uint16_t(std::strlen(name)), name), nullptr));
        const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        atoms.emplace(name, value);
        return value;
    }

    xcb_get_property_cookie_t askProperty(xcb_window_t w, const char* name, xcb_atom_t type,
                                          std::uint32_t longs = 64)
    {
        return xcb_get_property(c(), 0, w, atom(name), type, 0, longs);
    }

    // Waits for a property and turns a missing, empty or wrongly typed one into null: on a type
    // mismatch the server returns no bytes, so the length test catches it.
    static Reply<xcb_get_property_reply_t> take(xcb_connection_t* c,
                                                xcb_get_property_cookie_t cookie)
    {
        Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, cookie, nullptr));
        if (reply &&
            (reply->type == XCB_ATOM_NONE || xcb_get_property_value_length(reply.get()) <= 0))
            return {};
        return reply;
    }

    template <typename T>
    static std::vector<T> values(const xcb_get_property_reply_t* reply)
    {
        // Other formats pack smaller items and would be misread. A null reply gives an empty list,
        // so callers can chain this after take.
        if (!reply || reply->format != 32)
            return {};
        const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
        const int count = xcb_get_property_value_length(reply) / 4;
        return std::vector<T>(data, data + count);
    }

    // Stacking order, bottom to top; `managed` tells whether a window manager keeps the list
    // (its clients are then reparented into frames).
    std::vector<xcb_window_t> stackBottomToTop(bool& managed)
    {
        managed = false;
        // Both asked at once, so a server without the list costs no extra round trip.
        const auto listCookie =
            askProperty(root, "_NET_CLIENT_LIST_STACKING", XCB_ATOM_WINDOW, 4096);
        const auto treeCookie = xcb_query_tree(c(), root);
        Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c(), treeCookie, nullptr));
        // An absent or empty client list falls through to the root's children, which X also lists
        // bottom to top.
        if (auto list = take(c(), listCookie)) {
            managed = true;
            return values<xcb_window_t>(list.get());
        }
        if (!tree)
            return {};
        const auto* children = xcb_query_tree_children(tree.get());
        return {children, children + xcb_query_tree_children_length(tree.get())};
    }

    // Every viewable window, front to back, with its bounds and whether it bypasses the
    // window manager.
    std::vector<std::pair<StackedWindow, bool>> described()
    {
        bool managed = false;
        const std::vector<xcb_window_t> stack = stackBottomToTop(managed);
        std::vector<GeometryCookies> cookies;
        cookies.reserve(stack.size());
        for (xcb_window_t w : stack) {
            // Watched before it is read, so a change after the read arrives as an event.
            watch(w, XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE);
            GeometryCookies asked{
                xcb_get_window_attributes(c(), w), xcb_get_geometry(c(), w), {}, {}};
            // A child of the root has its geometry in root coordinates already.
            if (managed) {
                // A managed client's own geometry is relative to its frame, so its origin is
                // translated to root coordinates.
                asked.position = xcb_translate_coordinates(c(), w, root, 0, 0);
                asked.frameExtents = askProperty(w, "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL, 4);
            }
            cookies.push_back(asked);
        }
        std::vector<std::pair<StackedWindow, bool>> out;
        // Backwards, since the stack is bottom to top and the result front to back. The replies of
        // a window are all taken before it may be skipped, as xcb would keep unclaimed ones
        // queued.
        for (std::size_t i = stack.size(); i-- > 0;) {
            Reply<xcb_get_window_attributes_reply_t> attributes(
                xcb_get_window_attributes_reply(c(), cookies[i].attributes, nullptr));
            Reply<xcb_get_geometry_reply_t> geometry(
                xcb_get_geometry_reply(c(), cookies[i].geometry, nullptr));
            Reply<xcb_translate_coordinates_reply_t> position;
            Reply<xcb_get_property_reply_t> extents;
            if (managed) {
                position.reset(xcb_translate_coordinates_reply(c(), cookies[i].position, nullptr));
                extents = take(c(), cookies[i].frameExtents);
            }
            if (!attributes || !geometry || (managed && !position) ||
                attributes->map_state != XCB_MAP_STATE_VIEWABLE ||
                attributes->_class == XCB_WINDOW_CLASS_INPUT_ONLY)
                continue;
            QRect bounds(managed ? position->dst_x : geometry->x,
                         managed ? position->dst_y : geometry->y, geometry->width,
                         geometry->height);
            const auto frame = values<std::uint32_t>(extents.get());
            // The order is left, right, top, bottom: a client at (100, 130) of 800 x 600 with
            // extents 1, 1, 30, 1 becomes (99, 100) with 802 x 631. Without four values the bounds
            // stay those of the client.
            if (frame.size() == 4)
                bounds.adjust(-int(frame[0]), -int(frame[2]), int(frame[1]), int(frame[3]));
            // Only id and bounds are set here; describeProperties adds the rest to the callers'
            // copies.
            StackedWindow window;
            window.id = stack[i];
            window.bounds = bounds;
            out.emplace_back(window, attributes->override_redirect != 0);
        }
        return out;
    }

    // Fills the properties of each window, from the windows read since the last change where
    // it can.
    void describeProperties(std::vector<std::pair<StackedWindow, bool>>& all)
    {
        // Pointers into `all`, which must not grow or shrink until they are written through below.
        std::vector<std::pair<StackedWindow, bool>*> unread;
        for (auto& entry : all) {
            const auto known = propertiesRead.find(entry.first.id);
            if (known != propertiesRead.end())
                entry.first = known->second;
            else
                unread.push_back(&entry);
        }
        if (unread.empty())
            return;
        std::vector<std::pair<StackedWindow, bool>> windows;
        windows.reserve(unread.size());
        for (const auto* entry : unread)
            windows.push_back(*entry);
        readProperties(windows);
        for (std::size_t i = 0; i < windows.size(); ++i) {
            *unread[i] = windows[i];
            propertiesRead[windows[i].first.id] = windows[i].first;
        }
    }

    // Sends five requests per window, then collects the answers in the same order, so once the
    // atoms are known the wait is about one round trip for the whole batch.
    void readProperties(std::vector<std::pair<StackedWindow, bool>>& windows)
    {
        std::vector<PropertyCookies> cookies;
        cookies.reserve(windows.size());
        for (const auto& [w, overrideRedirect] : windows)
            cookies.push_back(
                {askProperty(w.id, "_NET_WM_WINDOW_TYPE", XCB_ATOM_ATOM),
                 askProperty(w.id, "_NET_WM_STATE", XCB_ATOM_ATOM),
                 askProperty(w.id, "_NET_WM_WINDOW_OPACITY", XCB_ATOM_CARDINAL, 1),
                 askProperty(w.id, "_NET_WM_PID", XCB_ATOM_CARDINAL, 1),
                 xcb_get_property(c(), 0, w.id, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256)});
        const xcb_atom_t ordinary[] = {atom("_NET_WM_WINDOW_TYPE_NORMAL"),
                                       atom("_NET_WM_WINDOW_TYPE_DIALOG"),
                                       atom("_NET_WM_WINDOW_TYPE_UTILITY")};
        const xcb_atom_t desktop = atom("_NET_WM_WINDOW_TYPE_DESKTOP");
        const xcb_atom_t dock = atom("_NET_WM_WINDOW_TYPE_DOCK");
        const xcb_atom_t above = atom("_NET_WM_STATE_ABOVE");
        for (std::size_t i = 0; i < windows.size(); ++i) {
            auto& [w, overrideRedirect] = windows[i];
            const auto types = values<xcb_atom_t>(take(c(), cookies[i].type).get());
            const auto states = values<xcb_atom_t>(take(c(), cookies[i].state).get());
            const auto opacity = values<std::uint32_t>(take(c(), cookies[i].opacity).get());
            const auto pid = values<std::uint32_t>(take(c(), cookies[i].pid).get());
            auto wmClass = take(c(), cookies[i].wmClass);

            const bool isDesktop = !types.empty() && (types[0] == desktop || types[0] == dock);
            const bool isOrdinary =
                types.empty() ||
                std::find(std::begin(ordinary), std::end(ordinary), types[0]) != std::end(ordinary);
            const bool isAbove = std::find(states.begin(), states.end(), above) != states.end();
            // Layer 0 is for plain windows: a dialog gets 0, the same dialog kept above others
            // gets 1, and so do docks, desktops and override-redirect popups.
            w.layer = !overrideRedirect && isOrdinary && !isAbove ? 0 : 1;
            // The property runs from 0 to 0xffffffff, so 0x80000000 gives about 0.5; without it
            // the window counts as opaque.
            w.alpha = opacity.empty() ? 1.0 : double(opacity[0]) / 4294967295.0;
            w.pid = pid.empty() ? 0 : std::int32_t(pid[0]);
            if (isDesktop) {
                w.ownerName = windowServerOwnerName();
            } else if (wmClass) {
                // "instance\0class\0": the class part names the application.
                const char* data = static_cast<const char*>(xcb_get_property_value(wmClass.get()));
                const int length = xcb_get_property_value_length(wmClass.get());
                // For term, NUL, Term, NUL the length is 10, instanceEnd is 4 and the class starts
                // at 5. strnlen bounds both parts because a closing NUL may be missing; without a
                // first NUL, ownerName is left alone.
                const int instanceEnd = int(strnlen(data, std::size_t(length)));
                if (instanceEnd + 1 < length)
                    w.ownerName =
                        QString::fromUtf8(data + instanceEnd + 1,
                                          int(strnlen(data + instanceEnd + 1,
                                                      std::size_t(length - instanceEnd - 1))));
            }
        }
    }
};

X11WindowStack::X11WindowStack(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
X11WindowStack::~X11WindowStack() = default;

std::expected<std::unique_ptr<X11WindowStack>, QString>
X11WindowStack::open(const QByteArray& displayName)
{
    auto impl = std::make_unique<Impl>();
    int screenNumber = 0;
    // A null name makes xcb use DISPLAY. xcb_connect returns an object even when it fails, so the
    // error state is tested as well.
    impl->connection.reset(
        xcb_connect(displayName.isEmpty() ? nullptr : displayName.constData(), &screenNumber));
    if (!impl->connection || xcb_connection_has_error(impl->c()))
        return std::unexpected(QStringLiteral("Cannot connect to the X server."));
    const xcb_screen_t* screen = detail::xcbScreen(impl->c(), screenNumber);
    if (!screen)
        return std::unexpected(QStringLiteral("The X server has no screen."));
    impl->root = screen->root;
    impl->screenNumber = screenNumber;
    // Set before the first snapshot, so that windows created, moved or restacked, and changes to
    // the client list on the root, are noticed from then on.
    impl->watch(impl->root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE);
    return std::unique_ptr<X11WindowStack>(new X11WindowStack(std::move(impl)));
}

// Filters a copy by position before reading properties, so just the windows under the point cost
// requests. Bounds include any frame extents, so a title bar counts as part of its window.
std::vector<StackedWindow> X11WindowStack::windowsAt(QPoint rootPoint)
{
    auto all = m_impl->currentSnapshot();
    std::erase_if(all, [&](const auto& entry) { return !entry.first.bounds.contains(rootPoint); });
    m_impl->describeProperties(all);
    std::vector<StackedWindow> out;
    out.reserve(all.size());
    for (auto& entry : all)
        out.push_back(std::move(entry.first));
    return out;
}

// Finds the frontmost window under the point that isSelectable accepts, looking below
// `belowWindow`. If that window is not among those at the point, the search starts at the front.
std::optional<SelectableWindow>
X11WindowStack::selectableWindowAt(QPoint rootPoint, std::uint32_t belowWindow,
                                   const QSet<std::int32_t>& excludingPIDs)
{
    auto all = m_impl->currentSnapshot();
    std::erase_if(all, [&](const auto& entry) { return !entry.first.bounds.contains(rootPoint); });
    auto from = std::find_if(all.begin(), all.end(),
                             [&](const auto& entry) { return entry.first.id == belowWindow; });
    from = from == all.end() ? all.begin() : std::next(from);
    std::vector<std::pair<StackedWindow, bool>> candidates(from, all.end());
    // The frontmost candidate usually qualifies; describe it alone first.
    std::size_t done = 0;
    // With 5 candidates the slices are [0, 1) and then [1, 5), so a search costs at most two
    // batches of property requests.
    for (std::size_t batch = 1; done < candidates.size(); batch = candidates.size()) {
        std::vector<std::pair<StackedWindow, bool>> slice(
            candidates.begin() + std::ptrdiff_t(done),
            candidates.begin() + std::ptrdiff_t(std::min(candidates.size(), done + batch)));
        m_impl->describeProperties(slice);
        for (const auto& [window, overrideRedirect] : slice)
            if (isSelectable(window, excludingPIDs))
                return SelectableWindow{window.id, window.bounds};
        done += slice.size();
    }
    return std::nullopt;
}

std::vector<StackedWindow> X11WindowStack::stackFrontToBack()
{
    std::vector<StackedWindow> out;
    // Entries carry id and bounds only. The snapshot is const here, so std::move makes copies and
    // the cache stays intact.
    for (auto& entry : m_impl->currentSnapshot())
        out.push_back(std::move(entry.first));
    return out;
}

bool X11WindowStack::hasCompositingManager()
{
    // The selection is named per screen, _NET_WM_CM_S0 for screen 0, and a compositing manager
    // owns it while it runs. The owner is asked for on each call, since no event watched here
    // reports a change of it.
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(m_impl->screenNumber);
    const xcb_atom_t selection = m_impl->atom(name.constData());
    Reply<xcb_get_selection_owner_reply_t> owner(xcb_get_selection_owner_reply(
        m_impl->c(), xcb_get_selection_owner(m_impl->c(), selection), nullptr));
    return owner && owner->owner != XCB_NONE;
}

} // namespace frambolt
