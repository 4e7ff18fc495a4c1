#pragma once

#include <QPoint>
#include <QProcess>
#include <QSize>
#include <QString>
#include <QStringList>

namespace frambolt::test {

// The pointer of a headless Wayland desktop (helpers/virtual_pointer_client.cpp): moves and
// clicks that the compositor routes as a real mouse's, to the surface it draws under the
// pointer. One for the desktop's life; end the desktop first (see the helper).
//
// Thread contract: the test's thread.
class VirtualPointer {
public:
    // `environment`: the desktop's (WAYLAND_DISPLAY, XDG_RUNTIME_DIR); `layout`: its outputs'
    // size in logical pixels.
    VirtualPointer(const QStringList& environment, QSize layout);
    ~VirtualPointer();
    VirtualPointer(const VirtualPointer&) = delete;
    VirtualPointer& operator=(const VirtualPointer&) = delete;

    // Whether the helper is not built here (no libwayland-client): the test skips then.
    bool isMissing() const { return m_missing; }
    bool isRunning() const { return m_process.state() == QProcess::Running; }

    // Each returns once the compositor has handled the steps; whether it did.
    bool move(QPoint at);
    bool click(QPoint at);
    // Moves to `at`, then presses (or releases) the left button alone.
    bool press(QPoint at);
    bool release(QPoint at);

    QString error() const { return m_error; }

private:
    bool run(const QString& steps);

    QProcess m_process;
    bool m_missing = false;
    QString m_error;
};

} // namespace frambolt::test
