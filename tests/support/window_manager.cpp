#include "support/window_manager.h"

#include "support/event_loop_waits.h"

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
    return m_process.waitForStarted(10'000) && waitFor([] { return workspaceCount() >= 2; }, 20000);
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
