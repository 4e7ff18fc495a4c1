/*
 * Runs an Xvfb process for the lifetime of one object and offers requests to create, paint, stack
 * and destroy windows on it. The constructor starts the process, learns the display number through
 * a pipe, points DISPLAY at it and connects; the destructor undoes this. The window methods share
 * that one connection and end with a round trip, so their effect is in place on return. They need
 * the connection, which stays null when the start fails.
 */
#include "capture/private_x_server.h"

#include <xcb/xcb.h>

#include <QThread>

#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace frambolt::test {

PrivateXServer::PrivateXServer(int width, int height)
{
    // Saved only if set, so the destructor can tell a variable to restore from one to remove.
    if (qEnvironmentVariableIsSet("DISPLAY"))
        m_savedDisplay = qgetenv("DISPLAY");
    int fds[2];
    if (pipe(fds) != 0)
        return;
    const QByteArray screen = QByteArray::number(width) + 'x' + QByteArray::number(height) + "x24";
    // The child inherits the pipe's write end under the same number, so that number can be passed
    // as an argument.
    const QByteArray fd = QByteArray::number(fds[1]);
    // With -noreset the server keeps its state when the last client disconnects; otherwise it
    // would reset between clients.
    const char* argv[] = {"Xvfb",       "-displayfd",       fd.constData(), "-screen",
                          "0",          screen.constData(), "-nolisten",    "tcp",
                          "+extension", "Composite",        "-noreset",     nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned =
        posix_spawnp(&pid, "Xvfb", &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its copy of the write end. Otherwise, if Xvfb exits without writing,
    // the read below would never see the end of the pipe and would block.
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        return;
    }
    m_pid = pid;
    // Xvfb writes its display number once it accepts connections.
    QByteArray number;
    char c = 0;
    while (read(fds[0], &c, 1) == 1 && c != '\n')
        number.append(c);
    close(fds[0]);
    // The process id is already stored, so the destructor still ends and reaps the process.
    if (number.isEmpty())
        return;
    // A reply of 99 becomes the display name :99.
    m_display = ':' + number;
    qputenv("DISPLAY", m_display);
    m_connection = xcb_connect(m_display.constData(), nullptr);
    // xcb_connect returns an object even on failure, and that object must still be released.
    if (xcb_connection_has_error(m_connection)) {
        xcb_disconnect(m_connection);
        m_connection = nullptr;
    }
}

PrivateXServer::~PrivateXServer()
{
    if (m_connection)
        xcb_disconnect(m_connection);
    if (m_pid > 0) {
        kill(pid_t(m_pid), SIGTERM);
        int status = 0;
        // Waiting reaps the child, so no zombie is left and the server is gone before DISPLAY is
        // restored.
        waitpid(pid_t(m_pid), &status, 0);
    }
    if (m_savedDisplay)
        qputenv("DISPLAY", *m_savedDisplay);
    else
        qunsetenv("DISPLAY");
}

namespace {

xcb_atom_t intern(xcb_connection_t* c, const char* name)
{
    // The 0 asks the server to create the atom if it does not exist yet.
    auto* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

} // namespace

std::uint32_t PrivateXServer::createWindow(const WindowSpec& window)
{
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
    const xcb_window_t id = xcb_generate_id(m_connection);
    // The values must follow the order of the mask bits: background first, then override-redirect.
    // The mask on the colour strips Qt's alpha byte.
    const std::uint32_t values[] = {window.color.rgb() & 0xffffff, 0};
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, id, screen->root,
                      std::int16_t(window.rect.x()), std::int16_t(window.rect.y()),
                      std::uint16_t(window.rect.width()), std::uint16_t(window.rect.height()), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    if (window.title) {
        const QByteArray utf8 = window.title->toUtf8();
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, id,
                            intern(m_connection, "_NET_WM_NAME"),
                            intern(m_connection, "UTF8_STRING"), 8, utf8.size(), utf8.constData());
    }
    if (window.wmClass) {
        // WM_CLASS holds two strings, instance and then class, each ended by a NUL.
        const QByteArray value = QByteArray("frambolt-test") + '\0' + *window.wmClass + '\0';
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_CLASS,
                            XCB_ATOM_STRING, 8, value.size(), value.constData());
    }
    if (window.pid) {
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, id,
                            intern(m_connection, "_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1,
                            &window.pid);
    }
    xcb_map_window(m_connection, id);
    sync();
    // Painting comes after mapping, because an unmapped window does not keep what is drawn into
    // it. The rectangle is relative to the window, hence the origin 0, 0.
    fill(id, QRect(0, 0, window.rect.width(), window.rect.height()), window.color);
    return id;
}

void PrivateXServer::fill(std::uint32_t window, const QRect& rect, const QColor& color)
{
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
    // Window 0 stands for the root, which paints the desktop itself.
    const xcb_drawable_t target = window ? window : screen->root;
    const xcb_gcontext_t gc = xcb_generate_id(m_connection);
    const std::uint32_t foreground = color.rgb() & 0xffffff;
    xcb_create_gc(m_connection, gc, target, XCB_GC_FOREGROUND, &foreground);
    const xcb_rectangle_t r{std::int16_t(rect.x()), std::int16_t(rect.y()),
                            std::uint16_t(rect.width()), std::uint16_t(rect.height())};
    xcb_poly_fill_rectangle(m_connection, target, gc, 1, &r);
    xcb_free_gc(m_connection, gc);
    sync();
}

void PrivateXServer::raise(std::uint32_t window)
{
    const std::uint32_t above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(m_connection, window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    sync();
}

void PrivateXServer::grabServer()
{
    // While the grab lasts, the server holds back requests from other connections; this one keeps
    // working.
    xcb_grab_server(m_connection);
    sync();
}

void PrivateXServer::ungrabServer()
{
    xcb_ungrab_server(m_connection);
    sync();
}

void PrivateXServer::destroyWindow(std::uint32_t window)
{
    xcb_destroy_window(m_connection, window);
    sync();
}

bool PrivateXServer::setMonitors(const std::vector<XMonitor>& monitors)
{
    const bool set = setXMonitors(m_connection, monitors);
    sync();
    return set;
}

void PrivateXServer::sync()
{
    // The reply arrives only after all earlier requests of this connection have been handled.
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
}

} // namespace frambolt::test
