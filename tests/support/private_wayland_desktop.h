#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

#include <gtest/gtest.h>

namespace frambolt::test {

// A headless Wayland desktop of the test's own (support/wayland_desktop.sh): sway, PipeWire,
// WirePlumber, xdg-desktop-portal and a screen-cast backend on a session bus, all in a private
// runtime folder under an unprivileged user, ended with the object. The backend is the
// desktop's own (xdg-desktop-portal-wlr) or the tests' (helpers/test_screen_cast_portal.cpp:
// what the desktop's cannot do here, see there). With `xwayland` the compositor runs its own
// XWayland, open to the test's user (DISPLAY in environment()). The process's own environment
// is not changed: a client reaches the desktop through bus() and environment().
class PrivateWaylandDesktop {
public:
    enum class Backend { desktop, testService };

    // `screen` ("1920x1080@60") sets the tests' backend's picture; `backendProgram` where that
    // backend is, when not beside the running program (for Backend::desktop: a build of
    // xdg-desktop-portal-wlr in place of the installed one).
    explicit PrivateWaylandDesktop(Backend backend, const QString& screen = {},
                                   const QString& backendProgram = {}, bool xwayland = false);
    ~PrivateWaylandDesktop();
    PrivateWaylandDesktop(const PrivateWaylandDesktop&) = delete;
    PrivateWaylandDesktop& operator=(const PrivateWaylandDesktop&) = delete;

    bool isRunning() const { return m_running; }
    // Whether a program the desktop needs is not installed: the test skips then, and only then.
    bool isMissingProgram() const { return m_missingProgram; }
    // What went wrong when it is not running, with the tail of the parts' logs.
    QString error() const { return m_error; }

    // A connection to the desktop's session bus, of this object's own.
    QDBusConnection bus() const;
    // The variables a client of this desktop is started with (WAYLAND_DISPLAY,
    // DBUS_SESSION_BUS_ADDRESS, XDG_RUNTIME_DIR, SWAYSOCK, XDG_SESSION_TYPE, and DISPLAY with
    // XWayland).
    QStringList environment() const;
    QString value(const QString& name) const;

    // The compositor's socket as a path: WAYLAND_DISPLAY for a client of another runtime folder.
    QString waylandSocket() const;
    // What the desktop's clipboard offers as `type` ("image/png"), read with wl-paste; none
    // when it offers nothing of that type (or wl-paste cannot run).
    std::optional<QByteArray> pasted(const QString& type) const;

    // Runs swaymsg with the arguments; whether it succeeded.
    bool swaymsg(const QStringList& arguments) const;

    // The tests' backend's controls (see its opening comment).
    bool setChooserAnswer(const QString& answer) const;
    bool setScreenshotAnswer(const QString& answer) const;
    bool setPointer(int x, int y) const;
    bool setCursorShape(const QString& shape) const;
    bool setCursorTheme(const QString& theme) const;
    bool setCursorBlockSide(int side) const;
    bool setWindowSize(int width, int height) const;
    std::optional<int> chooserShown() const;
    bool setSilent(const QString& step) const;
    std::optional<int> requestsClosed() const;
    std::optional<int> sessionsClosed() const;
    bool stopSharing() const;
    bool activateShortcut(const QString& id) const;
    bool endShortcutSessions() const;
    std::optional<int> shortcutBindings() const;

    // The property `key` ("media.name", …) of each of the PipeWire server's nodes, as pw-dump
    // lists them (empty where a node has none); none when it cannot.
    std::optional<QStringList> pipeWireNodeProperties(const QString& key) const;

    // The parts' logs' last lines, for a failure's message.
    QString logTails() const;

private:
    QTemporaryDir m_dir;
    QProcess m_script;
    QStringList m_environment;
    QString m_connectionName;
    bool m_running = false;
    bool m_missingProgram = false;
    QString m_error;
};

} // namespace frambolt::test

// Skips the test where the headless desktop's programs are missing here, and fails it where the
// desktop did not start; `desktop` is a PrivateWaylandDesktop.
#define FRAMBOLT_REQUIRE_WAYLAND_DESKTOP(desktop)                                                  \
    if ((desktop).isMissingProgram())                                                              \
        GTEST_SKIP() << "the headless Wayland desktop cannot run here: "                           \
                     << (desktop).error().toStdString();                                           \
    ASSERT_TRUE((desktop).isRunning()) << (desktop).error().toStdString()
