#pragma once

// openbox managing the test's display ($DISPLAY), with its default four workspaces and no
// tray, for as long as the object lives.

#include <QProcess>

namespace frambolt::test {

class WindowManager {
public:
    WindowManager();
    ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    // Waits until openbox runs, has announced its workspaces and takes new windows in; false
    // when it does not.
    bool manages();
    // Stops openbox where it is and lets it go on: meanwhile the requests it is sent wait, as
    // under a window manager slow to take them in. The destructor lets a stopped one go on.
    void suspend();
    void resume();

private:
    QProcess m_process;
};

} // namespace frambolt::test
