#include "support/window_manager.h"

#include "support/event_loop_waits.h"

#include <QGuiApplication>
#include <QWindow>

#include <signal.h>

namespace frambolt::test {

namespace {

int workspaceCount()
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), {QStringLiteral("get_num_desktops")});
    process.waitForFinished(5000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed().toInt();
}

// Whether the window manager has taken `window` in: it gave it the state a managed window has.
bool isManaged(const QWindow& window)
{
    QProcess process;
    process.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window.winId()),
                                            QStringLiteral("WM_STATE")});
    process.waitForFinished(5000);
    return process.readAllStandardOutput().contains("window state:");
}

// openbox names its workspaces while it starts, before it takes in the windows mapped then; a
// window a test shows in that gap can stay unmanaged, never framed nor focused. A small window
// of our own, shown again until openbox frames it, shows that it takes new windows in.
bool takesNewWindowsIn()
{
    // A program without a GUI (a benchmark that starts the application as a process of its
    // own) shows no window of its own that could fall into the gap, and could show no probe.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return true;
    QWindow probe;
    probe.setTitle(QStringLiteral("window manager probe"));
    probe.resize(16, 16);
    for (int attempt = 0; attempt < 10; ++attempt) {
        probe.show();
        if (waitFor([&] { return isManaged(probe); }, 2000))
            return true;
        probe.hide();
    }
    return false;
}

} // namespace

WindowManager::WindowManager()
{
    m_process.setStandardOutputFile(QProcess::nullDevice());
    m_process.setStandardErrorFile(QProcess::nullDevice());
    m_process.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
}

WindowManager::~WindowManager()
{
    resume();
    m_process.terminate();
    m_process.waitForFinished(5000);
}

bool WindowManager::manages()
{
    return m_process.waitForStarted(10'000) &&
           waitFor([] { return workspaceCount() >= 2; }, 20000) && takesNewWindowsIn();
}

void WindowManager::suspend()
{
    if (m_process.processId() > 0)
        ::kill(static_cast<pid_t>(m_process.processId()), SIGSTOP);
}

void WindowManager::resume()
{
    if (m_process.processId() > 0)
        ::kill(static_cast<pid_t>(m_process.processId()), SIGCONT);
}

} // namespace frambolt::test
