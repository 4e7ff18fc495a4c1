#pragma once

// An X screen split into RandR monitors, as a desktop of several displays shows it: Qt and the
// capture's X session then see each monitor as a display of its own.

#include <QByteArray>
#include <QRect>

#include <vector>

struct xcb_connection_t;

namespace frambolt::test {

struct XMonitor {
    QByteArray name;
    QRect rect; // in the root window
    bool primary = false;
};

// Sets the monitors on `connection`'s screen. The first takes the screen's one output, so the
// whole-screen monitor of that output goes; the others have no output. False when the server
// refused one.
bool setXMonitors(xcb_connection_t* connection, const std::vector<XMonitor>& monitors);

// The monitors set on $DISPLAY for the life of the object; the screen's own monitor is back
// after it.
class XMonitorSplit {
public:
    explicit XMonitorSplit(const std::vector<XMonitor>& monitors);
    ~XMonitorSplit();
    XMonitorSplit(const XMonitorSplit&) = delete;
    XMonitorSplit& operator=(const XMonitorSplit&) = delete;

    bool isSet() const { return m_set; }

private:
    xcb_connection_t* m_connection = nullptr;
    std::vector<QByteArray> m_names;
    bool m_set = false;
};

} // namespace frambolt::test
