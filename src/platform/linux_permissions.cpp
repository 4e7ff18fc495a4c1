/*
 * Finds out what the application may do on this desktop by trying it, since X11, device files and
 * the sound server have no common permission to query. The screen and accessibility probes each
 * open a short-lived X connection, the camera probe opens device nodes, and the microphone probe
 * runs its own PulseAudio main loop. Each probe asks afresh and keeps no state between calls.
 * helpText() supplies the matching advice for the user.
 */
#include "platform/linux_permissions.h"

#include "platform/detail/xcb_handles.h"

#include <QDir>
#include <QFile>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <pulse/pulseaudio.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <memory>

namespace frambolt::linux_permissions {

namespace {

using detail::XcbConnection;
using detail::XcbReply;

// A connection to $DISPLAY, or null when none can be made.
XcbConnection connectDisplay(int* screenNumber)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return nullptr;
    XcbConnection connection(xcb_connect(nullptr, screenNumber));
    // A failed connection is still an object with an error set; returning null here spares the
    // callers that second test.
    if (!connection || xcb_connection_has_error(connection.get()))
        return nullptr;
    return connection;
}

bool hasExtension(xcb_connection_t* connection, const char* name)
{
    const auto cookie = xcb_query_extension(connection, static_cast<uint16_t>(qstrlen(name)), name);
    XcbReply<xcb_query_extension_reply_t> reply(
        xcb_query_extension_reply(connection, cookie, nullptr));
    // No reply, as when the connection breaks, counts as not having the extension.
    return reply && reply->present;
}

xcb_window_t rootWindow(xcb_connection_t* connection, int screenNumber)
{
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    // XCB_WINDOW_NONE when the display has fewer screens than the number asks for.
    return it.rem ? it.data->root : xcb_window_t(XCB_WINDOW_NONE);
}

} // namespace

ScreenProbe probeScreen()
{
    int screenNumber = 0;
    XcbConnection connection = connectDisplay(&screenNumber);
    if (!connection) {
        // Asked only after X11 has failed, so a Wayland session with a reachable X display goes on
        // to the extension checks. The variable changes the message, not the verdict.
        const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
        return {PermissionState::denied,
                wayland ? QStringLiteral("Screen capture needs an X11 session. This session runs "
                                         "Wayland only; sign in to an X11 session to capture.")
                        : QStringLiteral("Screen capture needs an X11 session, and no X11 "
                                         "display is reachable.")};
    }
    // Every missing name is gathered before answering, so one message can list, say, "MIT-SHM,
    // Composite".
    QStringList missing;
    for (const char* name : {"MIT-SHM", "XFIXES", "Composite"})
        if (!hasExtension(connection.get(), name))
            missing << QString::fromLatin1(name);
    if (!missing.isEmpty())
        return {PermissionState::denied,
                QStringLiteral("Screen capture needs the X11 extensions %1, which this display "
                               "does not offer.")
                    .arg(missing.join(QStringLiteral(", ")))};
    return {PermissionState::authorized, QString()};
}

// Needs XTEST and a successful trial grab of a key on the root window, which shows that global
// keys can be had. The grab is released before returning.
bool probeAccessibility()
{
    int screenNumber = 0;
    XcbConnection connection = connectDisplay(&screenNumber);
    if (!connection || !hasExtension(connection.get(), "XTEST"))
        return false;
    const xcb_window_t root = rootWindow(connection.get(), screenNumber);
    if (root == XCB_WINDOW_NONE)
        return false;
    // A key code with all four rarely used modifiers: nobody else holds this grab.
    const xcb_keycode_t keycode = xcb_get_setup(connection.get())->max_keycode;
    const uint16_t modifiers = XCB_MOD_MASK_2 | XCB_MOD_MASK_3 | XCB_MOD_MASK_4 | XCB_MOD_MASK_5;
    const auto cookie = xcb_grab_key_checked(connection.get(), 0, root, modifiers, keycode,
                                             XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    // Waits for the server's verdict on the grab; null means it was accepted.
    XcbReply<xcb_generic_error_t> error(xcb_request_check(connection.get(), cookie));
    if (error)
        return false;
    xcb_ungrab_key(connection.get(), keycode, root, modifiers);
    xcb_flush(connection.get());
    return true;
}

PermissionState probeCamera()
{
    // Device nodes are listed only with QDir::System; a filter for plain files would pass over
    // them.
    const QStringList nodes =
        QDir(QStringLiteral("/dev")).entryList({QStringLiteral("video*")}, QDir::System);
    // No node at all is undetermined, as there is nothing to be refused; denied means that nodes
    // exist and none could be opened.
    if (nodes.isEmpty())
        return PermissionState::notDetermined;
    for (const QString& node : nodes) {
        const QByteArray path = QStringLiteral("/dev/%1").arg(node).toLocal8Bit();
        // One node that opens is enough: with video0 refused and video1 opened the answer is
        // authorized. The descriptor is closed at once and nothing is captured.
        const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            ::close(fd);
            return PermissionState::authorized;
        }
    }
    return PermissionState::denied;
}

PermissionState probeMicrophone()
{
    // Filled in by the listing callback through a pointer. It is declared before the loop and the
    // context, so it outlives both.
    struct Probe {
        bool done = false;
        bool connected = false;
        int inputSources = 0;
    } probe;

    // Must be declared before the context, so that the context is released while its loop still
    // exists.
    std::unique_ptr<pa_mainloop, decltype(&pa_mainloop_free)> loop(pa_mainloop_new(),
                                                                   &pa_mainloop_free);
    if (!loop)
        return PermissionState::notDetermined;
    std::unique_ptr<pa_context, decltype(&pa_context_unref)> context(
        pa_context_new(pa_mainloop_get_api(loop.get()), "Frambolt permission probe"),
        &pa_context_unref);
    // PA_CONTEXT_NOAUTOSPAWN keeps the probe from starting a sound server just by asking for one.
    if (!context || pa_context_connect(context.get(), nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return PermissionState::notDetermined;

    // Bounds the wait for a server that never answers. The loop below polls without blocking and
    // sleeps 2 ms a turn, so two seconds allow at most about 1000 turns.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    pa_operation* listing = nullptr;
    while (!probe.done && std::chrono::steady_clock::now() < deadline) {
        if (pa_mainloop_iterate(loop.get(), 0, nullptr) < 0)
            break;
        const pa_context_state_t state = pa_context_get_state(context.get());
        if (state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED)
            break;
        // The list can be requested only once the context is ready. The test of `listing` keeps
        // later turns from requesting it again and counting the sources twice.
        if (state == PA_CONTEXT_READY && !listing) {
            probe.connected = true;
            listing = pa_context_get_source_info_list(
                context.get(),
                [](pa_context*, const pa_source_info* info, int eol, void* data) {
                    // Called once for each source, then a last time with a nonzero `eol` and no
                    // source. Monitors, which carry the sound of an output, are not counted: a
                    // microphone beside one speaker monitor gives 1.
                    auto* p = static_cast<Probe*>(data);
                    if (eol)
                        p->done = true;
                    else if (info && info->monitor_of_sink == PA_INVALID_INDEX)
                        ++p->inputSources;
                },
                &probe);
        }
        if (!probe.done)
            usleep(2000);
    }
    if (listing)
        pa_operation_unref(listing);
    pa_context_disconnect(context.get());
    // Without a ready context nothing is known about inputs, so the answer stays open. Once
    // connected, the sources counted by then decide, even if the deadline cut the listing short.
    if (!probe.connected)
        return PermissionState::notDetermined;
    return probe.inputSources > 0 ? PermissionState::authorized : PermissionState::denied;
}

// Names are compared exactly, and any name other than the three tested gets the microphone text.
QString helpText(const QString& destinationName)
{
    if (destinationName == QLatin1String("Screen Recording"))
        return QStringLiteral("Frambolt records the screen of an X11 session. Sign in to an X11 "
                              "session (not Wayland only) and make sure the display offers the "
                              "MIT-SHM, XFIXES and Composite extensions.");
    if (destinationName == QLatin1String("Accessibility"))
        return QStringLiteral("Frambolt needs the XTEST extension and global keys of the X11 "
                              "display. Another application may hold the same key; close it or "
                              "choose another shortcut.");
    if (destinationName == QLatin1String("Camera"))
        return QStringLiteral("Frambolt uses cameras through /dev/video*. Connect a camera and "
                              "make sure your user may open it (usually the \"video\" group).");
    return QStringLiteral("Frambolt records microphones through PulseAudio or PipeWire. Make sure "
                          "the sound server runs and an input device is connected; pavucontrol "
                          "shows and selects the inputs.");
}

} // namespace frambolt::linux_permissions
