#include "app/windows/capture/every_workspace_window.h"

#include "platform/workspace_presence.h"

#include <QWidget>
#include <QWindow>

namespace frambolt {

void keepShownOnEveryWorkspace(QWidget& window)
{
    QWindow* handle = window.windowHandle();
    if (!handle)
        return;
    keepOnEveryWorkspace(*handle);
    // After the hints are written: leaving the minimized state maps the window at once.
    if (window.isMinimized())
        window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
}

} // namespace frambolt
