/*
 * Lists the monitors and windows of an X display, focuses windows and grabs pixels from the root
 * or from a single window. open() connects, checks the extensions and redirects the top-level
 * windows; the methods then lock m_mutex and work through Impl, which holds the connection. Both
 * kinds of grab end in Impl::grab(), which tries a shared frame if asked, then the session's
 * reusable segment, then a plain image sent over the connection. Windows can vanish between two
 * requests, so a missing reply is an ordinary outcome throughout.
 */
#include "capture/x11/x11_session.h"

#include "capture/x11/detail/x11_shared_frames.h"
#include "platform/detail/xcb_handles.h"

#include <xcb/composite.h>
#include <xcb/randr.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace frambolt {
namespace {

// Owns a reply or an error, both of which xcb allocates and leaves to the caller to free.
template <typename T>
using Reply = detail::XcbReply<T>;
using detail::hasXcbExtension;

} // namespace

// Takes no lock of its own: the session's methods hold m_mutex around their calls, because `shm`
// and its pixels are shared by successive grabs. The connection is declared first and so is
// destroyed last, after the members that refer to it.
struct X11Session::Impl {
    detail::XcbConnection connection;
    // Points into the setup data that belongs to the connection, so it is valid only while the
    // connection is open.
    xcb_screen_t* screen = nullptr;
    // Whether shared memory is worth trying. Starts as the presence of the extension and is
    // cleared for the rest of the session when ensureShm() fails to attach, which also turns off
    // shared frames in grab().
    bool hasShm = false;
    // After open() this means RandR 1.5 or later, the first version with GetMonitors.
    bool hasRandr = false;

    // One SHM segment reused by every grab that copies its pixels out, grown on demand.
    std::optional<detail::AttachedSegment> shm;
    // The frames of grabs that answer in shared memory (GrabBuffer::shared); set once at open.
    std::shared_ptr<detail::X11SharedFrames> sharedFrames;

    // This body runs before the members go, so the connection is still open for the detach. Frames
    // can outlive the session, so they must be told before the connection closes; a later release
    // would otherwise use a dead connection.
    ~Impl()
    {
        releaseShm();
        if (sharedFrames)
            sharedFrames->connectionClosing();
    }

    xcb_connection_t* c() const { return connection.get(); }
    xcb_window_t root() const { return screen->root; }

    // Does nothing without a segment, so it may be called repeatedly. Pointers taken from
    // shm->data are invalid afterwards.
    void releaseShm()
    {
        if (shm)
            detail::detachSharedMemory(c(), *shm);
        shm.reset();
    }

    // Makes `shm` hold at least `size` bytes; it grows but never shrinks. A 1920 x 1080 grab needs
    // 8,294,400 bytes; an 800 x 600 grab after it (1,920,000) uses the same segment, while 2560 x
    // 1440 (14,745,600) replaces it.
    bool ensureShm(std::size_t size)
    {
        if (!hasShm)
            return false;
        if (shm && shm->size >= size)
            return true;
        // The old segment goes first, so the two never take up memory together. If the new one
        // cannot be attached, none is left and the caller falls back to a plain grab.
        releaseShm();
        shm = detail::attachSharedMemory(c(), size);
        if (!shm)
            hasShm = false; // a remote server cannot share memory with us
        return shm.has_value();
    }

    xcb_atom_t atom(const char* name) const
    {
        // The 0 is only_if_exists: an unknown name is created, so NONE means that the request
        // itself failed.
        Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
            c(), xcb_intern_atom(c(), 0, std::uint16_t(std::strlen(name)), name), nullptr));
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    // The length limit counts 32-bit units, so the default of 65,536 reads up to 256 KiB.
    Reply<xcb_get_property_reply_t> property(xcb_window_t w, xcb_atom_t prop, xcb_atom_t type,
                                             std::uint32_t longLength = 1 << 16) const
    {
        Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            c(), xcb_get_property(c(), 0, w, prop, type, 0, longLength), nullptr));
        // An absent property is answered with type NONE and becomes null here. A property of
        // another type than the one asked for still gives a reply, but with an empty value, so
        // callers have to check the length before they read.
        if (!reply || reply->type == XCB_ATOM_NONE)
            return nullptr;
        return reply;
    }

    // Without `utf8` the predefined WM_NAME atom is read whatever `name` says, in any type, and
    // decoded as Latin-1.
    std::optional<QString> textProperty(xcb_window_t w, const char* name, bool utf8) const
    {
        const xcb_atom_t prop = utf8 ? atom(name) : xcb_atom_t(XCB_ATOM_WM_NAME);
        const xcb_atom_t type = utf8 ? atom("UTF8_STRING") : xcb_atom_t(XCB_GET_PROPERTY_TYPE_ANY);
        auto reply = property(w, prop, type);
        if (!reply)
            return std::nullopt;
        // Property values carry no terminating null, so the length goes along with the pointer.
        const int len = xcb_get_property_value_length(reply.get());
        const char* data = static_cast<const char*>(xcb_get_property_value(reply.get()));
        return utf8 ? QString::fromUtf8(data, len) : QString::fromLatin1(data, len);
    }

    // None when the window is gone. Geometry and position are required; title, application name
    // and process id stay unset when the window does not give them.
    std::optional<CapturableWindowInfo> info(xcb_window_t w) const
    {
        Reply<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(c(), xcb_get_geometry(c(), w), nullptr));
        if (!geometry)
            return std::nullopt;
        // GetGeometry reports a position relative to the parent, which under a window manager is
        // usually the frame. Translating the window's own 0,0 gives root coordinates: a client at
        // 4,24 inside a frame at 100,200 comes out at 104,224.
        Reply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(
            c(), xcb_translate_coordinates(c(), w, root(), 0, 0), nullptr));
        if (!origin)
            return std::nullopt;
        CapturableWindowInfo out;
        out.id = w;
        out.bounds = QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
        out.title = textProperty(w, "_NET_WM_NAME", true);
        if (!out.title)
            out.title = textProperty(w, "WM_NAME", false);
        if (auto cls = property(w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING)) {
            // WM_CLASS is "instance\0class\0"; the class names the application.
            const int len = xcb_get_property_value_length(cls.get());
            const char* data = static_cast<const char*>(xcb_get_property_value(cls.get()));
            const QList<QByteArray> parts = QByteArray(data, len).split('\0');
            // "xterm\0XTerm\0" splits into "xterm", "XTerm" and an empty part, and gives "XTerm";
            // with no class the instance is used. split() returns at least one part even for an
            // empty value, so parts[0] exists.
            const QByteArray name = parts.size() > 1 && !parts[1].isEmpty() ? parts[1] : parts[0];
            if (!name.isEmpty())
                out.appName = QString::fromLocal8Bit(name);
        }
        if (auto pid = property(w, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL)) {
            // The length is in bytes, and one CARDINAL takes four; a property of the wrong type
            // arrives with length 0 and is passed over.
            if (xcb_get_property_value_length(pid.get()) >= 4)
                out.pid = *static_cast<const std::int32_t*>(xcb_get_property_value(pid.get()));
        }
        return out;
    }

    // Leaves out unmapped windows, windows that bypass the window manager such as menus and
    // tooltips (override-redirect), and input-only windows, which have no pixels.
    bool isViewableClient(xcb_window_t w) const
    {
        Reply<xcb_get_window_attributes_reply_t> attrs(
            xcb_get_window_attributes_reply(c(), xcb_get_window_attributes(c(), w), nullptr));
        return attrs && attrs->map_state == XCB_MAP_STATE_VIEWABLE && !attrs->override_redirect &&
               attrs->_class == XCB_WINDOW_CLASS_INPUT_OUTPUT;
    }

    // The child of the root that holds `w` (its window-manager frame, or itself).
    xcb_window_t topLevel(xcb_window_t w) const
    {
        xcb_window_t current = w;
        // Climbs one parent per round trip: for a client 30 in 20 in 10, with 10 a child of the
        // root, it returns 10. The limit of 64 ends the walk should the tree keep changing under
        // it.
        for (int depth = 0; depth < 64; ++depth) {
            Reply<xcb_query_tree_reply_t> tree(
                xcb_query_tree_reply(c(), xcb_query_tree(c(), current), nullptr));
            if (!tree)
                return XCB_WINDOW_NONE;
            // Only the root has no parent, so asking for the root returns the root itself.
            if (tree->parent == root() || tree->parent == XCB_WINDOW_NONE)
                return current;
            current = tree->parent;
        }
        return XCB_WINDOW_NONE;
    }

    // When the server reads the pixels of a grab asked for next. A round trip first waits out a
    // server that would answer late (held by another client, or behind other work): a request
    // sent after it is read at once. The grab's own answer comes later by the time the server
    // takes to copy the pixels, long for a large screen and longer still while it first writes
    // into fresh shared memory, which would put a picture later than the screen showed it.
    std::chrono::steady_clock::time_point readyToRead() const
    {
        // The answer itself is not used. The server handles a connection's requests in order, so
        // its arrival shows that everything sent earlier is done.
        const Reply<xcb_get_input_focus_reply_t> marker(
            xcb_get_input_focus_reply(c(), xcb_get_input_focus(c()), nullptr));
        return std::chrono::steady_clock::now();
    }

    // The server writes the rectangle's pixels into the shared segment; none when it refused.
    Reply<xcb_shm_get_image_reply_t> shmGetImage(xcb_drawable_t drawable, QRect rect,
                                                 xcb_shm_seg_t segment)
    {
        // Writes at offset 0 with all planes selected. `segment` must hold width x height x 4
        // bytes, which the callers ensure by its size, and the pixels are complete once the reply
        // is here.
        xcb_generic_error_t* raw = nullptr;
        Reply<xcb_shm_get_image_reply_t> reply(xcb_shm_get_image_reply(
            c(),
            xcb_shm_get_image(c(), drawable, std::int16_t(rect.x()), std::int16_t(rect.y()),
                              std::uint16_t(rect.width()), std::uint16_t(rect.height()), ~0u,
                              XCB_IMAGE_FORMAT_Z_PIXMAP, segment, 0),
            &raw));
        // Takes over the error only to free it; it is null when the grab succeeded.
        const Reply<xcb_generic_error_t> error(raw);
        return reply;
    }

    // Z-pixmap rows of 32-bit pixels, B G R X in memory on a little-endian server.
    static std::expected<QImage::Format, QString> imageFormatOf(std::uint8_t depth)
    {
        // The fourth byte of a pixel is alpha only at depth 32. At depth 24 it is unused, so RGB32
        // keeps it from being read as transparency.
        if (depth != 24 && depth != 32)
            return std::unexpected(
                QStringLiteral("Screen capture needs a 24- or 32-bit X display (found %1).")
                    .arg(depth));
        return depth == 32 ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    }

    // `rect` must lie inside the drawable, since the server refuses a rectangle that reaches
    // outside it; callers clip first. `reuse` is taken by value and moved along, so a caller that
    // gives up its own copy lets the image be written again in place.
    std::expected<QImage, QString> grab(xcb_drawable_t drawable, QRect rect, QImage reuse,
                                        GrabBuffer buffer,
                                        std::chrono::steady_clock::time_point* pixelsReadAt)
    {
        if (rect.isEmpty())
            return std::unexpected(QStringLiteral("Nothing to capture in an empty area."));
        if (buffer == GrabBuffer::shared && hasShm && sharedFrames) {
            // None means that no segment could be had, and the copying path follows with `reuse`
            // untouched. A refused grab comes back as an error and is returned without a second
            // attempt.
            if (auto grabbed = grabIntoSharedFrame(drawable, rect, reuse, pixelsReadAt))
                return *grabbed;
        }
        // The cast comes first so that the whole product is computed as size_t instead of int.
        const std::size_t size = std::size_t(rect.width()) * rect.height() * 4;
        std::uint8_t depth = 0;
        const std::uint8_t* pixels = nullptr;
        // Declared out here because `pixels` may point into this reply until the rows are copied.
        Reply<xcb_get_image_reply_t> plain;
        if (ensureShm(size)) {
            if (pixelsReadAt)
                *pixelsReadAt = readyToRead();
            // The next grab overwrites this segment, so its pixels have to be copied out before
            // the session's lock is released.
            const Reply<xcb_shm_get_image_reply_t> reply = shmGetImage(drawable, rect, shm->id);
            if (!reply)
                return std::unexpected(QStringLiteral("The X server refused the screen grab."));
            depth = reply->depth;
            pixels = shm->data;
        } else {
            if (pixelsReadAt)
                *pixelsReadAt = readyToRead();
            xcb_generic_error_t* raw = nullptr;
            plain.reset(xcb_get_image_reply(
                c(),
                xcb_get_image(c(), XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, std::int16_t(rect.x()),
                              std::int16_t(rect.y()), std::uint16_t(rect.width()),
                              std::uint16_t(rect.height()), ~0u),
                &raw));
            std::free(raw);
            if (!plain)
                return std::unexpected(QStringLiteral("The X server refused the screen grab."));
            // Protects the copy below from a reply with fewer bytes per pixel: at 2 bytes, a 100 x
            // 100 area brings 20,000 bytes where 40,000 are needed.
            if (std::size_t(xcb_get_image_data_length(plain.get())) < size)
                return std::unexpected(QStringLiteral("The X server sent an unexpected image."));
            depth = plain->depth;
            pixels = xcb_get_image_data(plain.get());
        }
        const auto format = imageFormatOf(depth);
        if (!format)
            return std::unexpected(format.error());
        QImage image;
        // Size and format must match for the rows to fit. isDetached() ensures that nobody else
        // holds these pixels; otherwise scanLine() would first make a deep copy that is then
        // overwritten.
        if (!reuse.isNull() && reuse.size() == rect.size() && reuse.format() == *format &&
            reuse.isDetached())
            image = std::move(reuse);
        else
            image = QImage(rect.size(), *format);
        // QImage signals a failed allocation by being null, and scanLine() must not be written to
        // then.
        if (image.isNull())
            return std::unexpected(QStringLiteral("Not enough memory for the captured image."));
        // The server's 32-bit rows follow each other without padding; each is copied to wherever
        // the image keeps that row.
        const std::size_t rowBytes = std::size_t(rect.width()) * 4;
        for (int y = 0; y < rect.height(); ++y)
            std::memcpy(image.scanLine(y), pixels + rowBytes * y, rowBytes);
        return image;
    }

    // The server writes the pixels straight into `reuse` when it is a shared frame of this
    // session of the rectangle's size that nothing else shares, else into a fresh one. None
    // when no segment could be had: the caller then grabs by copying.
    std::optional<std::expected<QImage, QString>>
    grabIntoSharedFrame(xcb_drawable_t drawable, QRect rect, QImage& reuse,
                        std::chrono::steady_clock::time_point* pixelsReadAt)
    {
        std::optional<detail::AttachedSegment> segment;
        QImage image;
        // `reuse` comes by reference because a second copy would count as sharing, and segmentOf()
        // would then refuse the frame. A null image has size 0 x 0 and never matches, as grab()
        // has already turned away empty rectangles.
        if (reuse.size() == rect.size() && (segment = sharedFrames->segmentOf(reuse))) {
            image = std::move(reuse);
        } else {
            // The depth is known only from the reply, so the frame starts as RGB32 and gets its
            // real format at the end.
            image = sharedFrames->create(rect.size(), QImage::Format_RGB32);
            segment = sharedFrames->segmentOf(image);
            if (!segment)
                return std::nullopt;
        }
        // Timed after the segment is in place, so the work of creating it does not count towards
        // the moment the pixels are read.
        if (pixelsReadAt)
            *pixelsReadAt = readyToRead();
        const Reply<xcb_shm_get_image_reply_t> reply = shmGetImage(drawable, rect, segment->id);
        if (!reply)
            return std::unexpected(QStringLiteral("The X server refused the screen grab."));
        const auto format = imageFormatOf(reply->depth);
        if (!format)
            return std::unexpected(format.error());
        // Changes only how the pixels are labelled: both formats have 32 bits, so nothing is
        // converted or moved. A reused frame needs this too, as it may carry the format of an
        // earlier grab.
        image.reinterpretAsFormat(*format);
        return image;
    }
};

X11Session::X11Session(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
// Defaulted here, where Impl is a complete type, because destroying it needs its definition.
X11Session::~X11Session() = default;

// Fails with a message for the user when there is no connection, screen or Composite extension;
// shared memory and RandR are optional. An early return destroys `impl`, which closes the
// connection.
std::expected<std::shared_ptr<X11Session>, QString> X11Session::open(const QByteArray& displayName)
{
    auto impl = std::make_unique<Impl>();
    int screenNumber = 0;
    // A null name makes xcb take the display from the DISPLAY environment variable.
    impl->connection.reset(
        xcb_connect(displayName.isEmpty() ? nullptr : displayName.constData(), &screenNumber));
    // xcb_connect hands back an object even when it fails, so the error state has to be asked for.
    if (!impl->connection || xcb_connection_has_error(impl->c()))
        return std::unexpected(QStringLiteral("Could not connect to the X server."));
    impl->screen = detail::xcbScreen(impl->c(), screenNumber);
    if (!impl->screen)
        return std::unexpected(QStringLiteral("The X server has no screen."));
    // Sends the extension queries together without waiting, so the checks below share a round trip
    // instead of taking one each.
    xcb_prefetch_extension_data(impl->c(), &xcb_composite_id);
    xcb_prefetch_extension_data(impl->c(), &xcb_shm_id);
    xcb_prefetch_extension_data(impl->c(), &xcb_randr_id);
    xcb_prefetch_extension_data(impl->c(), &xcb_xfixes_id);
    // Has to come before any request of the extension: xcb shuts down a connection on which a
    // request for an absent extension is made.
    if (!hasXcbExtension(impl->c(), &xcb_composite_id))
        return std::unexpected(QStringLiteral("The X server lacks the Composite extension."));
    impl->hasShm = hasXcbExtension(impl->c(), &xcb_shm_id);
    // The frames get a bare pointer and do not own the connection, which is why ~Impl() has to
    // tell them when it closes.
    if (impl->hasShm)
        impl->sharedFrames = std::make_shared<detail::X11SharedFrames>(impl->c());
    impl->hasRandr = hasXcbExtension(impl->c(), &xcb_randr_id);
    Reply<xcb_composite_query_version_reply_t> composite(xcb_composite_query_version_reply(
        impl->c(), xcb_composite_query_version(impl->c(), 0, 4), nullptr));
    if (!composite)
        return std::unexpected(QStringLiteral("The X server lacks the Composite extension."));
    if (impl->hasRandr) {
        Reply<xcb_randr_query_version_reply_t> randr(xcb_randr_query_version_reply(
            impl->c(), xcb_randr_query_version(impl->c(), 1, 5), nullptr));
        impl->hasRandr = randr && (randr->major_version > 1 || randr->minor_version >= 5);
    }
    // Every top-level window keeps an off-screen copy of its pixels, so a window can be
    // grabbed while it is covered. Automatic redirection coexists with a compositing manager.
    xcb_composite_redirect_subwindows(impl->c(), impl->root(), XCB_COMPOSITE_REDIRECT_AUTOMATIC);
    // The redirection has no reply to wait for, so without the flush it could stay in xcb's output
    // buffer.
    xcb_flush(impl->c());
    return std::shared_ptr<X11Session>(new X11Session(std::move(impl)));
}

QRect X11Session::rootBounds() const
{
    std::lock_guard lock(m_mutex);
    // The size comes from the setup data received on connecting; no request is sent.
    return QRect(0, 0, m_impl->screen->width_in_pixels, m_impl->screen->height_in_pixels);
}

// Never empty: without usable monitors the whole screen stands in as a single primary display.
std::vector<DisplayInfo> X11Session::displays() const
{
    std::lock_guard lock(m_mutex);
    std::vector<DisplayInfo> out;
    const Impl& d = *m_impl;
    if (d.hasRandr) {
        // The 1 asks for active monitors only.
        Reply<xcb_randr_get_monitors_reply_t> reply(xcb_randr_get_monitors_reply(
            d.c(), xcb_randr_get_monitors(d.c(), d.root(), 1), nullptr));
        if (reply) {
            auto it = xcb_randr_get_monitors_monitors_iterator(reply.get());
            for (; it.rem; xcb_randr_monitor_info_next(&it)) {
                const xcb_randr_monitor_info_t* m = it.data;
                DisplayInfo info;
                const int outputs = xcb_randr_monitor_info_outputs_length(m);
                // The first output identifies the monitor; one without outputs falls back to the
                // atom of its name.
                info.id = outputs > 0 ? xcb_randr_monitor_info_outputs(m)[0] : m->name;
                Reply<xcb_get_atom_name_reply_t> name(
                    xcb_get_atom_name_reply(d.c(), xcb_get_atom_name(d.c(), m->name), nullptr));
                if (name)
                    info.name = QString::fromLatin1(xcb_get_atom_name_name(name.get()),
                                                    xcb_get_atom_name_name_length(name.get()));
                info.frame = QRect(m->x, m->y, m->width, m->height);
                info.primary = m->primary;
                if (!info.frame.isEmpty())
                    out.push_back(info);
            }
        }
    }
    if (out.empty()) {
        out.push_back(
            DisplayInfo{d.root(), QStringLiteral("screen"),
                        QRect(0, 0, d.screen->width_in_pixels, d.screen->height_in_pixels), true});
    }
    // Puts the primary display first and keeps the others in the server's order: A, B (primary), C
    // becomes B, A, C.
    std::stable_partition(out.begin(), out.end(), [](const DisplayInfo& i) { return i.primary; });
    return out;
}

// Takes the window manager's stacking list, else its plain client list, else the children of the
// root. A list that is present but empty is taken as the answer.
std::vector<CapturableWindowInfo> X11Session::windows() const
{
    std::lock_guard lock(m_mutex);
    const Impl& d = *m_impl;
    std::vector<xcb_window_t> candidates; // bottom to top
    if (auto list = d.property(d.root(), d.atom("_NET_CLIENT_LIST_STACKING"), XCB_ATOM_WINDOW)) {
        const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(list.get()));
        // The length is in bytes and an id takes four, so 40 bytes are 10 windows.
        candidates.assign(ids, ids + xcb_get_property_value_length(list.get()) / 4);
    } else if (auto clients = d.property(d.root(), d.atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW)) {
        const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(clients.get()));
        candidates.assign(ids, ids + xcb_get_property_value_length(clients.get()) / 4);
    } else {
        Reply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(d.c(), xcb_query_tree(d.c(), d.root()), nullptr));
        if (tree) {
            const xcb_window_t* children = xcb_query_tree_children(tree.get());
            candidates.assign(children, children + xcb_query_tree_children_length(tree.get()));
        }
    }
    std::vector<CapturableWindowInfo> out;
    // The candidates run from bottom to top, so walking them backwards returns the frontmost
    // window first.
    for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
        if (!d.isViewableClient(*it))
            continue;
        // A window closed since the list was read gives no info and is left out.
        if (auto info = d.info(*it))
            out.push_back(*info);
    }
    return out;
}

std::optional<CapturableWindowInfo> X11Session::windowInfo(std::uint32_t id) const
{
    std::lock_guard lock(m_mutex);
    // 0 is X's "no window", so there is nothing to ask the server.
    if (id == 0)
        return std::nullopt;
    return m_impl->info(id);
}

void X11Session::focusWindow(std::uint32_t id) const
{
    std::lock_guard lock(m_mutex);
    const Impl& d = *m_impl;
    // Stops when the window is already gone, before any request that names it is sent.
    if (!d.info(id))
        return;
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = id;
    event.type = d.atom("_NET_ACTIVE_WINDOW");
    event.data.data32[0] = 2; // source: pager, a direct user request
    event.data.data32[1] = XCB_CURRENT_TIME;
    // A window manager listens for this message on the root through the substructure masks. The
    // raise and the focus that follow act directly, so they also work where no window manager
    // handles the message.
    xcb_send_event(d.c(), 0, d.root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    const std::uint32_t above = XCB_STACK_MODE_ABOVE;
    // Stacking applies among siblings, so the child of the root has to be raised; raising a client
    // inside its frame would not bring the frame forward.
    const xcb_window_t top = d.topLevel(id);
    if (top != XCB_WINDOW_NONE)
        xcb_configure_window(d.c(), top, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    xcb_set_input_focus(d.c(), XCB_INPUT_FOCUS_PARENT, id, XCB_CURRENT_TIME);
    // None of these requests waits for a reply, so they are pushed out here.
    xcb_flush(d.c());
}

// A null image stands both for a session without shared memory and for a segment that could not be
// attached, so callers have one case to handle. The frame can be passed to a grab as `reuse` once
// no other copy of it is left.
QImage X11Session::createSharedFrame(QSize size) const
{
    // Not under m_mutex: the frames guard themselves, and the set is fixed once open.
    return m_impl->sharedFrames ? m_impl->sharedFrames->create(size, QImage::Format_RGB32)
                                : QImage();
}

std::expected<QImage, QString>
X11Session::grabRootRect(const QRect& rootRect, QImage reuse,
                         std::chrono::steady_clock::time_point* pixelsReadAt,
                         GrabBuffer buffer) const
{
    std::lock_guard lock(m_mutex);
    // The image has the clipped size, not the requested one: on a 1920 x 1080 screen, 100 x 50
    // pixels at -10,0 become 90 x 50 at 0,0. An area wholly outside is empty, and grab() reports
    // that as an error.
    const QRect clipped = rootRect.intersected(
        QRect(0, 0, m_impl->screen->width_in_pixels, m_impl->screen->height_in_pixels));
    return m_impl->grab(m_impl->root(), clipped, std::move(reuse), buffer, pixelsReadAt);
}

std::expected<QImage, QString>
X11Session::grabWindow(std::uint32_t id, QImage reuse,
                       std::chrono::steady_clock::time_point* pixelsReadAt, GrabBuffer buffer) const
{
    std::lock_guard lock(m_mutex);
    Impl& d = *m_impl;
    const auto info = d.info(id);
    if (!info)
        return std::unexpected(QStringLiteral("The window no longer exists."));
    // open() redirects the children of the root, so it is the top-level window that has an
    // off-screen pixmap; the client's part is cut out of it.
    const xcb_window_t top = d.topLevel(id);
    if (top == XCB_WINDOW_NONE)
        return std::unexpected(QStringLiteral("The window no longer exists."));
    Reply<xcb_get_geometry_reply_t> topGeometry(
        xcb_get_geometry_reply(d.c(), xcb_get_geometry(d.c(), top), nullptr));
    Reply<xcb_translate_coordinates_reply_t> topOrigin(xcb_translate_coordinates_reply(
        d.c(), xcb_translate_coordinates(d.c(), top, d.root(), 0, 0), nullptr));
    if (!topGeometry || !topOrigin)
        return std::unexpected(QStringLiteral("The window no longer exists."));
    // The client's area inside its top-level frame (the border is not part of the pixmap).
    const QRect inTop(info->bounds.x() - topOrigin->dst_x, info->bounds.y() - topOrigin->dst_y,
                      info->bounds.width(), info->bounds.height());
    // Named anew for each grab because the server gives a window a new pixmap when it is mapped or
    // resized, and an old name would keep showing the old pixels.
    const xcb_pixmap_t pixmap = xcb_generate_id(d.c());
    // The checked form waits for the outcome, so a failure is seen here before the pixmap is used.
    Reply<xcb_generic_error_t> error(
        xcb_request_check(d.c(), xcb_composite_name_window_pixmap_checked(d.c(), top, pixmap)));
    if (error) {
        // Not redirected (for example an unmapped window): fall back to what the screen shows.
        return d.grab(d.root(),
                      info->bounds.intersected(
                          QRect(0, 0, d.screen->width_in_pixels, d.screen->height_in_pixels)),
                      std::move(reuse), buffer, pixelsReadAt);
    }
    // A frame at 100,200 with its client at 104,224 puts the client at 4,24 in the pixmap. The
    // rectangle is clipped because the window may have changed size between the requests, and the
    // server would refuse one that reaches outside.
    auto image =
        d.grab(pixmap, inTop.intersected(QRect(0, 0, topGeometry->width, topGeometry->height)),
               std::move(reuse), buffer, pixelsReadAt);
    // Freed whether or not the grab succeeded; the image does not depend on the pixmap. The
    // fallback above has nothing to free, since naming failed there.
    xcb_free_pixmap(d.c(), pixmap);
    xcb_flush(d.c());
    return image;
}

} // namespace frambolt
