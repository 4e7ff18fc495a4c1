#pragma once

#include "support/x_monitors.h"

#include <QByteArray>
#include <QColor>
#include <QRect>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

struct xcb_connection_t;

namespace frambolt::test {

// A private Xvfb (24-bit, Composite on) for one test, so grabs and recordings see only the
// windows the test draws, even while other tests share the suite's display. DISPLAY points
// at it for the life of the object (the already-connected Qt application is unaffected).
class PrivateXServer {
public:
    explicit PrivateXServer(int width = 1920, int height = 1080);
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    bool isRunning() const { return m_connection != nullptr; }
    QByteArray displayName() const { return m_display; }

    struct WindowSpec {
        QRect rect;
        std::optional<QString> title;      // _NET_WM_NAME
        std::optional<QByteArray> wmClass; // class part; the instance is "frambolt-test"
        QColor color = Qt::red;
        std::int32_t pid = 0; // _NET_WM_PID when non-zero
    };
    // Creates, maps and paints a top-level window; returns its id.
    std::uint32_t createWindow(const WindowSpec& window);
    // Fills a rectangle of a window (or of the root when window is 0) with a colour.
    void fill(std::uint32_t window, const QRect& rect, const QColor& color);
    void raise(std::uint32_t window);
    // While grabbed, the server answers this helper alone: every other client (a recorder's
    // grab) waits, as on a server busy with other work. The helper's own drawing goes on.
    void grabServer();
    void ungrabServer();
    void destroyWindow(std::uint32_t window);
    // Splits the root into monitors (see setXMonitors), for as long as this object lasts.
    bool setMonitors(const std::vector<XMonitor>& monitors);
    void sync();

private:
    std::optional<QByteArray> m_savedDisplay;
    QByteArray m_display;
    qint64 m_pid = 0;
    xcb_connection_t* m_connection = nullptr;
};

} // namespace frambolt::test
