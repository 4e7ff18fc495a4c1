#pragma once

#include "support/mutter_remote_desktop.h"

#include <QDBusConnection>
#include <QProcess>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

namespace frambolt::test {

// A headless GNOME desktop of the test's own (support/gnome_desktop.sh): gnome-shell on a
// 1920x1080 virtual monitor, PipeWire, WirePlumber, xdg-desktop-portal-gnome and
// xdg-desktop-portal on a private session bus, all in a private runtime folder under an
// unprivileged user, ended with the object. Its input comes through mutter's remote-desktop API
// (input()), which answers the portal's "Screen Share" chooser as a user's clicks would. The
// process's own environment is not changed: a client reaches the desktop through bus() and
// environment(). Main thread only.
class PrivateGnomeDesktop {
public:
    static constexpr QSize monitorSize{1920, 1080};

    PrivateGnomeDesktop();
    ~PrivateGnomeDesktop();
    PrivateGnomeDesktop(const PrivateGnomeDesktop&) = delete;
    PrivateGnomeDesktop& operator=(const PrivateGnomeDesktop&) = delete;

    bool isRunning() const { return m_running; }
    // Whether a program the desktop needs is not installed or the shell cannot start here: the
    // test skips then, and only then.
    bool cannotStart() const { return m_cannotStart; }
    // What went wrong when it is not running, with the tail of the parts' logs.
    QString error() const { return m_error; }

    QDBusConnection bus() const;
    QStringList environment() const;
    QString value(const QString& name) const;
    MutterRemoteDesktop& input() { return *m_input; }

    // Shows a plain window of the size and colour on the desktop (helpers/gnome_test_window.py,
    // a Wayland client of the shell) and waits until the shell has mapped it.
    bool openWindow(const QString& title, QSize size, const QString& colour);
    // Picks the first source of the portal's open "Screen Share" chooser (its only monitor, or
    // the only window) and presses Share, through the remote-desktop pointer. The chooser lies
    // in the monitor's middle at its fixed size; clicks while it is not shown yet reach the
    // empty desktop.
    bool answerChooser();

    // The PipeWire server's nodes as pw-dump lists them, each as its id and media.name; none
    // when it cannot.
    std::optional<QStringList> pipeWireNodes() const;
    QString logTails() const;

private:
    QTemporaryDir m_dir;
    QProcess m_script;
    QStringList m_environment;
    QString m_connectionName;
    std::unique_ptr<MutterRemoteDesktop> m_input;
    std::vector<std::unique_ptr<QProcess>> m_windows;
    bool m_running = false;
    bool m_cannotStart = false;
    QString m_error;
};

// What answerChooser() does, for a process that reaches the desktop through its environment
// (a test's child on the shell's Xwayland) with input of its own.
bool answerScreenShareChooser(MutterRemoteDesktop& input);
// What pipeWireNodes() gives, for the desktop whose environment lines (`NAME=VALUE`) these are.
std::optional<QStringList> pipeWireNodesOf(const QStringList& desktopEnvironment);

} // namespace frambolt::test

// Skips the test where GNOME's programs are missing or its shell cannot start here, and fails it
// where the desktop did not come up otherwise; `desktop` is a PrivateGnomeDesktop.
#define FRAMBOLT_REQUIRE_GNOME_DESKTOP(desktop)                                                    \
    if ((desktop).cannotStart())                                                                   \
        GTEST_SKIP() << "the headless GNOME desktop cannot run here: "                             \
                     << (desktop).error().toStdString();                                           \
    ASSERT_TRUE((desktop).isRunning()) << (desktop).error().toStdString()
