#pragma once

#include <QDBusConnection>
#include <QString>

namespace frambolt::test {

// Input for a headless GNOME desktop, which has no input device: a session of mutter's own
// remote-desktop API (org.gnome.Mutter.RemoteDesktop) over a monitor stream of its screen-cast
// API, whose pointer and keys reach the shell's dialogs and every window as a real mouse's and
// keyboard's do. Positions are in the monitor's pixels. Main thread only; ended with the object.
class MutterRemoteDesktop {
public:
    explicit MutterRemoteDesktop(const QDBusConnection& bus);
    ~MutterRemoteDesktop();
    MutterRemoteDesktop(const MutterRemoteDesktop&) = delete;
    MutterRemoteDesktop& operator=(const MutterRemoteDesktop&) = delete;

    // Whether the session started; what went wrong when not.
    bool isRunning() const { return m_running; }
    QString error() const { return m_error; }

    bool movePointer(double x, double y);
    // Presses and releases the left button where the pointer is.
    bool click();
    bool clickAt(double x, double y) { return movePointer(x, y) && click(); }
    // Presses and releases the key of an X keysym (0xff1b: Escape).
    bool pressKey(quint32 keysym);

private:
    bool call(const QString& method, const QVariantList& arguments);

    QDBusConnection m_bus;
    QString m_session;
    QString m_stream;
    bool m_running = false;
    QString m_error;
};

} // namespace frambolt::test
