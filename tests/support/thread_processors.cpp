/*
 * Reads from /proc which processors threads may run on, which children a process has and at what
 * nice level a process runs, and can hold the calling thread to a few processors for a while. The
 * /proc readers share statFieldsAfterName(), whose list begins at field 3, so field n of the stat
 * line is at index n - 3. HeldToProcessors uses the scheduler calls instead, and puts the old set
 * back when it ends.
 */
#include "support/thread_processors.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <sched.h>
#include <unistd.h>

namespace frambolt::test {

namespace {

std::set<int> callingThreadProcessors()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    std::set<int> processors;
    // Process id 0 means the calling thread, not the whole process. The set stays empty when the
    // call fails.
    if (sched_getaffinity(0, sizeof(allowed), &allowed) == 0)
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &allowed))
                processors.insert(cpu);
    return processors;
}

bool holdCallingThreadTo(const std::set<int>& processors)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    for (const int cpu : processors)
        CPU_SET(cpu, &set);
    return sched_setaffinity(0, sizeof(set), &set) == 0;
}

// The fields of /proc/<pid>/stat after the command name, from the state on (field 3).
QStringList statFieldsAfterName(qint64 processId, QString* name = nullptr)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(processId));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(stat.readAll());
    const qsizetype open = text.indexOf(QLatin1Char('('));
    // A command name may itself hold spaces and parentheses, so it ends at the last one: "42 (a)
    // b) S 7" gives the name "a) b" and the fields "S" and "7".
    const qsizetype close = text.lastIndexOf(QLatin1Char(')'));
    if (open < 0 || close < open)
        return {};
    if (name)
        *name = text.mid(open + 1, close - open - 1);
    return text.mid(close + 1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

} // namespace

std::set<int> parseProcessorList(const QString& list)
{
    // "0-2,5" becomes {0, 1, 2, 5}; a part without a dash is a range of one, and an empty text
    // gives an empty set.
    std::set<int> processors;
    for (const QString& part : list.trimmed().split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList range = part.split(QLatin1Char('-'));
        const int first = range.value(0).toInt();
        const int last = range.size() > 1 ? range.value(1).toInt() : first;
        for (int cpu = first; cpu <= last; ++cpu)
            processors.insert(cpu);
    }
    return processors;
}

QString processorListText(const std::set<int>& processors)
{
    QStringList parts;
    // The inner loop moves the iterator past each run of neighbours, so the outer one has no step
    // of its own. {0, 1, 2, 5} becomes "0-2,5".
    for (auto it = processors.begin(); it != processors.end();) {
        const int first = *it;
        int last = first;
        while (++it != processors.end() && *it == last + 1)
            last = *it;
        parts << (first == last ? QString::number(first)
                                : QStringLiteral("%1-%2").arg(first).arg(last));
    }
    return parts.join(QLatin1Char(','));
}

std::map<qint64, std::set<int>> threadProcessors(qint64 processId)
{
    std::map<qint64, std::set<int>> threads;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(processId);
    for (const QString& id : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile status(tasks + QLatin1Char('/') + id + QStringLiteral("/status"));
        if (!status.open(QIODevice::ReadOnly))
            continue; // ended meanwhile
        // The prefix is 18 characters long; the tab left after it is trimmed by
        // parseProcessorList().
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("Cpus_allowed_list:"))
                threads[id.toLongLong()] = parseProcessorList(QString::fromUtf8(line.mid(18)));
    }
    return threads;
}

std::vector<qint64> childProcessesNamed(const QString& name, qint64 parent)
{
    std::vector<qint64> children;
    // A `parent` of 0 or less stands for the calling process.
    const qint64 self = parent > 0 ? parent : ::getpid();
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 processId = entry.toLongLong(&number);
        if (!number)
            continue;
        QString command;
        // Empty when the process ended since the folder was listed, which the size check below
        // passes over. State "Z" is a child that has ended but is not yet reaped. The kernel cuts
        // command names to 15 bytes, so a longer `name` matches nothing.
        const QStringList fields = statFieldsAfterName(processId, &command);
        // After the name: state, then the parent's id.
        if (fields.size() > 1 && fields[1].toLongLong() == self && command == name &&
            fields[0] != QStringLiteral("Z"))
            children.push_back(processId);
    }
    return children;
}

std::optional<int> niceLevelOf(qint64 processId)
{
    const QStringList fields = statFieldsAfterName(processId);
    // Field 19 of the whole line; the list starts at field 3.
    if (fields.size() < 17)
        return std::nullopt;
    // Field 19 is at index 19 - 3 = 16.
    return fields[16].toInt();
}

HeldToProcessors::HeldToProcessors(int count) : m_before(callingThreadProcessors())
{
    // With too few processors allowed the thread is left as it was, and m_held stays empty to show
    // it.
    if (int(m_before.size()) < count)
        return;
    std::set<int> held;
    // The set is ordered, so the lowest numbers are taken: 2 out of {2, 3, 6, 7} gives {2, 3}.
    for (const int cpu : m_before)
        if (int(held.size()) < count)
            held.insert(cpu);
    // m_held is filled only once the kernel has accepted the set, and the destructor goes by that.
    if (holdCallingThreadTo(held))
        m_held = std::move(held);
}

HeldToProcessors::~HeldToProcessors()
{
    // This acts on the thread that runs the destructor, so the object has to end on the thread
    // that made it.
    if (!m_held.empty())
        holdCallingThreadTo(m_before);
}

} // namespace frambolt::test
