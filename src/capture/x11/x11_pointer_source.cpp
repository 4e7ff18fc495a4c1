// The X server's pointer for the mouse-trace recorder: position from QueryPointer, the cursor
// picture and name from XFixes, monitors from RandR, the standard cursors from the core cursor
// font.

#include "capture/x11/live_cursor_kind.h"
#include "capture/mouse/pointer_source.h"
#include "capture/geometry/screen_geometry.h"
#include "capture/x11/x11_standard_cursors.h"
#include "platform/detail/xcb_handles.h"

#include <QElapsedTimer>
#include <QRect>

#include <xcb/randr.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <cstdlib>
#include <memory>

namespace frambolt {

namespace {

// Owns a reply, which xcb allocates and leaves to the caller to free.
template <class T>
using Reply = detail::XcbReply<T>;

// Each question is a blocking round trip on a connection this object owns. The standard cursors
// and the reference height are cached in plain members without a lock, so calls must not overlap.
class X11PointerSource final : public PointerSource {
public:
    X11PointerSource(xcb_connection_t* connection, xcb_window_t root, bool hasRandr)
        : m_connection(connection), m_root(root), m_hasRandr(hasRandr)
    {
    }

    std::optional<QPointF> pointerLocation() override
    {
        // The server answers in root coordinates, y down; the reference height is what the
        // conversion needs to turn them into the recorder's space.
        Reply<xcb_query_pointer_reply_t> reply(xcb_query_pointer_reply(
            m_connection.get(), xcb_query_pointer(m_connection.get(), m_root), nullptr));
        if (!reply)
            return std::nullopt;
        return rootPointFromScreen(QPointF(reply->root_x, reply->root_y), height());
    }

    MouseTraceCursorKind currentSystemCursorKind() override
    {
        // The display's own cursors are drawn once, on the first question.
        if (!m_standardCursors)
            m_standardCursors = LiveCursorKind::signatureTable(
                x11StandardCursorPictures(m_connection.get(), m_root));
        // The signature table is kept for the life of this object, so standard cursors that change
        // later are not drawn again.
        return LiveCursorKind::kindOf(liveCursor(), *m_standardCursors);
    }

    std::vector<QRectF> screenFrames() override
    {
        // The frames and the height they are converted with come from one reading. The cached
        // height() could be up to a second older than the frames and would shift them after a
        // monitor change.
        const std::vector<QRect> frames = rootFrames();
        const double h = referenceHeight(frames);
        std::vector<QRectF> out;
        for (const QRect& frame : frames)
            out.push_back(screenRectFromRoot(QRectF(frame), h));
        return out;
    }

private:
    // The monitors are read again at most once a second: the cursor track asks for the
    // pointer up to 60 times a second.
    double height()
    {
        // The timer is invalid until its first start, which forces the first reading. From then on
        // a changed monitor layout reaches pointer positions after about a second at the latest.
        if (!m_framesRead.isValid() || m_framesRead.hasExpired(1000)) {
            m_referenceHeight = referenceHeight(rootFrames());
            m_framesRead.start();
        }
        return m_referenceHeight;
    }

    // Monitor rectangles in root space. The result is empty only when both RandR and the root
    // geometry give nothing.
    std::vector<QRect> rootFrames()
    {
        std::vector<QRect> frames;
        if (m_hasRandr) {
            Reply<xcb_randr_get_monitors_reply_t> reply(xcb_randr_get_monitors_reply(
                m_connection.get(), xcb_randr_get_monitors(m_connection.get(), m_root, 1),
                nullptr));
            if (reply) {
                for (auto it = xcb_randr_get_monitors_monitors_iterator(reply.get()); it.rem;
                     xcb_randr_monitor_info_next(&it))
                    frames.emplace_back(it.data->x, it.data->y, it.data->width, it.data->height);
            }
        }
        // Without RandR monitors the whole root window counts as one screen at 0,0.
        if (frames.empty()) {
            Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(
                m_connection.get(), xcb_get_geometry(m_connection.get(), m_root), nullptr));
            if (geometry)
                frames.emplace_back(0, 0, geometry->width, geometry->height);
        }
        return frames;
    }

    // None only when the server gives no answer. A cursor whose pixels do not add up still comes
    // back with its name and hotspot and a null image, so kindOf() can go by the name.
    std::optional<LiveCursorImage> liveCursor()
    {
        Reply<xcb_xfixes_get_cursor_image_and_name_reply_t> reply(
            xcb_xfixes_get_cursor_image_and_name_reply(
                m_connection.get(), xcb_xfixes_get_cursor_image_and_name(m_connection.get()),
                nullptr));
        if (!reply)
            return std::nullopt;
        LiveCursorImage cursor;
        cursor.hotspot = QPoint(reply->xhot, reply->yhot);
        // The name in the reply is not null-terminated, so its length has to come from nbytes.
        cursor.name = QString::fromLatin1(xcb_xfixes_get_cursor_image_and_name_name(reply.get()),
                                          reply->nbytes);
        const int width = reply->width;
        const int height = reply->height;
        const int count = xcb_xfixes_get_cursor_image_and_name_cursor_image_length(reply.get());
        // Guards the copy below against reading past the reply: a 24 x 24 cursor needs at least
        // 576 words.
        if (width > 0 && height > 0 && count >= width * height) {
            // XFixes hands out premultiplied ARGB words, one per pixel.
            QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
            const uint32_t* pixels = xcb_xfixes_get_cursor_image_and_name_cursor_image(reply.get());
            // The rows are packed in the reply, while the image's rows are reached through
            // scanLine(), so nothing is assumed about the image's stride.
            for (int y = 0; y < height; ++y)
                std::copy_n(pixels + std::size_t(y) * width, width,
                            reinterpret_cast<uint32_t*>(image.scanLine(y)));
            cursor.image = image;
        }
        return cursor;
    }

    detail::XcbConnection m_connection;
    xcb_window_t m_root;
    bool m_hasRandr;
    // Empty until the first question about the cursor kind.
    std::optional<LiveCursorKind::SignatureTable> m_standardCursors;
    QElapsedTimer m_framesRead;
    double m_referenceHeight = 0;
};

} // namespace

// Gives null when there is no connection, no such screen or no usable XFixes; the local handle
// closes the connection on those paths.
std::unique_ptr<PointerSource> makeX11PointerSource()
{
    int screenNumber = 0;
    detail::XcbConnection connection(xcb_connect(nullptr, &screenNumber));
    // xcb_connect reports failure through an object in an error state, so a check for null alone
    // would miss it.
    if (!connection || xcb_connection_has_error(connection.get()))
        return nullptr;
    const xcb_setup_t* setup = xcb_get_setup(connection.get());
    auto screens = xcb_setup_roots_iterator(setup);
    // Steps to the screen the display name selected; rem reaches 0 when the setup lists fewer
    // screens than that.
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (!screens.rem)
        return nullptr;
    const xcb_window_t root = screens.data->root;

    // XFixes expects a client to announce its version before its other requests. Version 2 is the
    // first that can report a cursor's name with its image.
    Reply<xcb_xfixes_query_version_reply_t> xfixes(xcb_xfixes_query_version_reply(
        connection.get(), xcb_xfixes_query_version(connection.get(), 4, 0), nullptr));
    if (!xfixes || xfixes->major_version < 2)
        return nullptr;
    Reply<xcb_randr_query_version_reply_t> randr(xcb_randr_query_version_reply(
        connection.get(), xcb_randr_query_version(connection.get(), 1, 5), nullptr));
    // GetMonitors arrived with RandR 1.5: 1.4 leaves this false, and the root geometry is used
    // instead.
    const bool hasRandr = randr && (randr->major_version > 1 || randr->minor_version >= 5);
    // release() hands the connection over to the new object, which closes it from then on.
    return std::make_unique<X11PointerSource>(connection.release(), root, hasRandr);
}

} // namespace frambolt
