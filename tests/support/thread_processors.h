#pragma once

#include <QString>
#include <QtGlobal>

#include <map>
#include <optional>
#include <set>
#include <vector>

namespace frambolt::test {

// The processors each thread of process `processId` may run on (Cpus_allowed_list of
// /proc/<pid>/task/<tid>/status), by thread id; empty once the process has ended.
std::map<qint64, std::set<int>> threadProcessors(qint64 processId);

// "0-1", "0,2-3": a processor set as taskset and /proc spell it.
std::set<int> parseProcessorList(const QString& list);
QString processorListText(const std::set<int>& processors);

// The running children of process `parent` (this process when 0) whose command name is
// `name` (as /proc/<pid>/stat has it), by process id.
std::vector<qint64> childProcessesNamed(const QString& name, qint64 parent = 0);

// The nice level of process `processId`, none when it has ended.
std::optional<int> niceLevelOf(qint64 processId);

// Holds the calling thread, and what it starts afterwards (threads and child processes), to
// the first `count` processors it may run on while the object lives, as `taskset -c` holds a
// process; the thread's set is put back at the end.
class HeldToProcessors {
public:
    explicit HeldToProcessors(int count);
    ~HeldToProcessors();
    HeldToProcessors(const HeldToProcessors&) = delete;
    HeldToProcessors& operator=(const HeldToProcessors&) = delete;

    // Empty when the thread could not be held (fewer processors than asked for).
    const std::set<int>& processors() const { return m_held; }

private:
    std::set<int> m_before;
    std::set<int> m_held;
};

} // namespace frambolt::test
