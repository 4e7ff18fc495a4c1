#pragma once

// RAII owners for xcb objects, shared by the platform and capture modules: a connection is
// disconnected and every reply or error (allocated by xcb with malloc) is freed when its owner
// goes. Internal to the modules that talk to the X server.

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace frambolt::detail {

struct XcbFree {
    void operator()(void* pointer) const { std::free(pointer); }
};

// A reply or error of an xcb request.
template <typename T>
using XcbReply = std::unique_ptr<T, XcbFree>;

struct XcbDisconnect {
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};

using XcbConnection = std::unique_ptr<xcb_connection_t, XcbDisconnect>;

// The screen of that number on the connection's server; null when it has no such screen.
inline xcb_screen_t* xcbScreen(xcb_connection_t* connection, int screenNumber)
{
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    return it.rem ? it.data : nullptr;
}

// Whether the server offers an extension, from xcb's cached extension data.
inline bool hasXcbExtension(xcb_connection_t* connection, xcb_extension_t* extension)
{
    const xcb_query_extension_reply_t* data = xcb_get_extension_data(connection, extension);
    return data && data->present;
}

} // namespace frambolt::detail
