/*
 * Splits an X screen into RandR monitors and takes them away again. XMonitorSplit owns the
 * connection and remembers the names, setXMonitors sends one checked request per monitor, and the
 * destructor finds the monitors again by name.
 */
#include "support/x_monitors.h"

#include <xcb/randr.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sys/uio.h>

namespace frambolt::test {

bool setXMonitors(xcb_connection_t* connection, const std::vector<XMonitor>& monitors)
{
    if (!connection || xcb_connection_has_error(connection))
        return false;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    // Tells the server which RandR version this client speaks; monitors came with 1.5. The reply
    // itself is not needed.
    std::free(xcb_randr_query_version_reply(connection, xcb_randr_query_version(connection, 1, 5),
                                            nullptr));
    auto* resources = xcb_randr_get_screen_resources_current_reply(
        connection, xcb_randr_get_screen_resources_current(connection, screen->root), nullptr);
    if (!resources)
        return false;
    const xcb_randr_output_t output =
        xcb_randr_get_screen_resources_current_outputs_length(resources) > 0
            ? xcb_randr_get_screen_resources_current_outputs(resources)[0]
            : xcb_randr_output_t(XCB_NONE);
    std::free(resources);
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        const XMonitor& m = monitors[i];
        // The 0 lets the server create an atom for a name it has not seen.
        auto* atom = xcb_intern_atom_reply(
            connection,
            xcb_intern_atom(connection, 0, std::uint16_t(m.name.size()), m.name.constData()),
            nullptr);
        if (!atom)
            return false;
        // The request is built here: libxcb's xcb_randr_set_monitor (1.15) sends a length the
        // library itself then refuses, and closes the connection.
        struct Request {
            // The fields follow the request's wire layout. The output stands last so that it can
            // be left off: 36 bytes with it, 32 without. XCB fills in the major opcode and the
            // length when sending.
            std::uint8_t major = 0;
            std::uint8_t minor = XCB_RANDR_SET_MONITOR;
            std::uint16_t length = 0;
            xcb_window_t window = 0;
            xcb_randr_monitor_info_t info{};
            xcb_randr_output_t output = XCB_NONE;
        } request;
        const bool withOutput = i == 0 && output != XCB_NONE;
        request.window = screen->root;
        request.info.name = atom->atom;
        std::free(atom);
        request.info.primary = m.primary;
        request.info.nOutput = withOutput ? 1 : 0;
        request.info.x = std::int16_t(m.rect.x());
        request.info.y = std::int16_t(m.rect.y());
        request.info.width = std::uint16_t(m.rect.width());
        request.info.height = std::uint16_t(m.rect.height());
        // Four pixels per millimetre, about 102 dpi: a width of 1920 becomes 480 mm.
        request.info.width_in_millimeters = std::uint32_t(m.rect.width() / 4);
        request.info.height_in_millimeters = std::uint32_t(m.rect.height() / 4);
        request.output = output;
        // xcb_send_request uses the two entries before the pointer it is given, so the data goes
        // in the third.
        iovec parts[3];
        parts[2].iov_base = &request;
        parts[2].iov_len = withOutput ? sizeof request : sizeof request - sizeof output;
        xcb_protocol_request_t protocol{1, &xcb_randr_id, XCB_RANDR_SET_MONITOR, 1};
        const xcb_void_cookie_t cookie{
            xcb_send_request(connection, XCB_REQUEST_CHECKED, parts + 2, &protocol)};
        // Waits for the server's verdict before the next monitor. On a refusal the monitors
        // already set stay set.
        if (xcb_generic_error_t* error = xcb_request_check(connection, cookie)) {
            std::free(error);
            return false;
        }
    }
    // A lost connection also yields no error above, so it is tested here.
    return !xcb_connection_has_error(connection);
}

XMonitorSplit::XMonitorSplit(const std::vector<XMonitor>& monitors)
    : m_connection(xcb_connect(nullptr, nullptr)), m_names(monitors.size())
{
    // Every name is kept, even if setting fails partway, so the destructor also removes a partial
    // split.
    for (std::size_t i = 0; i < monitors.size(); ++i)
        m_names[i] = monitors[i].name;
    m_set = setXMonitors(m_connection, monitors);
}

XMonitorSplit::~XMonitorSplit()
{
    // Deleted one by one, so that the server tells its clients (Qt's screens follow).
    if (!xcb_connection_has_error(m_connection)) {
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        for (const QByteArray& name : m_names) {
            // The 1 asks only for an existing atom; a name the server never saw gives
            // XCB_ATOM_NONE and is skipped. Errors from the deletion are freed and ignored.
            auto* atom = xcb_intern_atom_reply(
                m_connection,
                xcb_intern_atom(m_connection, 1, std::uint16_t(name.size()), name.constData()),
                nullptr);
            if (atom && atom->atom != XCB_ATOM_NONE)
                std::free(xcb_request_check(
                    m_connection,
                    xcb_randr_delete_monitor_checked(m_connection, screen->root, atom->atom)));
            std::free(atom);
        }
    }
    // xcb_connect returns an object even when it fails, so this runs in either case. It also ends
    // the life of the screen data used above.
    xcb_disconnect(m_connection);
}

} // namespace frambolt::test
