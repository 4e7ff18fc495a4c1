/*
 * Records the calling thread's processor set at construction, then on each pass lists a process's
 * threads in /proc and pins back those that may run outside that set. The need for this is decided
 * once, at construction, and every later pass relies on it.
 */
#include "core/thread_confinement.h"

#include <QDir>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstring>
#include <sched.h>
#include <unistd.h>

namespace frambolt {

namespace {

// The set is copied with memcpy in both directions, which needs equal sizes.
static_assert(sizeof(cpu_set_t) == sizeof(std::array<std::uint64_t, 16>));

cpu_set_t callingThreadProcessors()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    // A failed query yields an empty set, which the callers take as unknown: the count becomes 1
    // and the thread does not pass as held.
    if (sched_getaffinity(0, sizeof(allowed), &allowed) != 0)
        CPU_ZERO(&allowed);
    return allowed;
}

// The ids of the threads of `processId` (its /proc task folder); empty once it has ended.
QStringList threadIds(qint64 processId)
{
    return QDir(QStringLiteral("/proc/%1/task").arg(processId))
        .entryList(QDir::Dirs | QDir::NoDotAndDotDot);
}

} // namespace

int allowedProcessorCount()
{
    const cpu_set_t allowed = callingThreadProcessors();
    return std::max(1, CPU_COUNT(&allowed));
}

bool isHeldToSomeProcessors()
{
    const cpu_set_t allowed = callingThreadProcessors();
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return CPU_COUNT(&allowed) > 0 && online > 0 && CPU_COUNT(&allowed) < online;
}

ThreadConfinement::ThreadConfinement(qint64 processId, bool ownProcess)
    : m_processId(processId), m_needed(isHeldToSomeProcessors())
{
    const cpu_set_t allowed = callingThreadProcessors();
    std::memcpy(m_allowed.data(), &allowed, sizeof(allowed));
    // Only the own process needs this snapshot of threads already running; a child's threads are
    // all watched.
    if (ownProcess && m_needed)
        for (const QString& id : threadIds(processId))
            m_leftAlone.insert(id.toLongLong());
}

ThreadConfinement ThreadConfinement::ofProcess(qint64 processId)
{
    return ThreadConfinement(processId, false);
}

ThreadConfinement ThreadConfinement::ofThreadsStartedFromNow()
{
    return ThreadConfinement(::getpid(), true);
}

int ThreadConfinement::confine()
{
    // Stamped before the early return and the walk, so intervals run from the start of a pass.
    m_lastConfined = std::chrono::steady_clock::now();
    if (!m_needed || m_processId <= 0)
        return 0;
    cpu_set_t allowed;
    std::memcpy(&allowed, m_allowed.data(), sizeof(allowed));
    int repinned = 0;
    for (const QString& id : threadIds(m_processId)) {
        const pid_t thread = pid_t(id.toLongLong());
        if (thread <= 0 || m_leftAlone.contains(thread))
            continue;
        cpu_set_t current;
        CPU_ZERO(&current);
        if (sched_getaffinity(thread, sizeof(current), &current) != 0)
            continue; // ended meanwhile
        cpu_set_t outside;
        // XOR and then AND leave the processors in current but not in allowed: {0,1,2,3} against
        // {0,1} gives {2,3}. A thread pinned more narrowly, say to {1}, gives an empty set and
        // keeps its pin.
        CPU_XOR(&outside, &current, &allowed);
        CPU_AND(&outside, &outside, &current);
        if (CPU_COUNT(&outside) == 0)
            continue;
        if (sched_setaffinity(thread, sizeof(allowed), &allowed) == 0)
            ++repinned;
    }
    return repinned;
}

int ThreadConfinement::confineAtMostEvery(std::chrono::milliseconds interval)
{
    if (!m_needed || std::chrono::steady_clock::now() - m_lastConfined < interval)
        return 0;
    return confine();
}

} // namespace frambolt
