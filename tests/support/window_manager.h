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

    // Waits until openbox runs and has announced its workspaces; false when it does not.
    bool manages();

private:
    QProcess m_process;
};

} // namespace frambolt::test
