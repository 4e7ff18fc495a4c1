#include "support/private_sound_server.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>
#include <csignal>

namespace frambolt::test {

QStringList PrivateSoundServer::nullSinkOnly()
{
    return {QStringLiteral("module-null-sink sink_name=capx_null"),
            QStringLiteral("module-always-sink")};
}

PrivateSoundServer::PrivateSoundServer(const QStringList& modules,
                                       const std::optional<QString>& defaultSource)
{
    m_saved = qEnvironmentVariableIsSet("PULSE_SERVER") ? std::optional(qgetenv("PULSE_SERVER"))
                                                        : std::nullopt;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.path());
    env.remove(QStringLiteral("PULSE_SERVER"));
    p.setProcessEnvironment(env);
    // The daemon must not keep the test's output open after the test ends.
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    // A daemon whose test was killed before it could stop it leaves once it has been a quarter
    // of an hour without clients.
    QStringList arguments = {QStringLiteral("--daemonize=yes"),
                             QStringLiteral("--exit-idle-time=900"), QStringLiteral("-n"),
                             QStringLiteral("--load=module-native-protocol-unix")};
    for (const QString& module : modules)
        arguments << QStringLiteral("--load=") + module;
    p.start(QStringLiteral("pulseaudio"), arguments);
    m_running = p.waitForFinished(20000) && p.exitCode() == 0;
    if (m_running)
        qputenv("PULSE_SERVER", "unix:" + QFile::encodeName(m_dir.path()) + "/pulse/native");
    if (m_running && defaultSource)
        m_running = pactl({QStringLiteral("set-default-source"), *defaultSource}).has_value();
}

PrivateSoundServer::~PrivateSoundServer()
{
    // A daemon that started but was not ready in time (or whose default source could not be
    // set) is stopped too: its pid file says it runs.
    QFile pidFile(m_dir.filePath(QStringLiteral("pulse/pid")));
    const pid_t pid =
        pidFile.open(QIODevice::ReadOnly) ? pid_t(pidFile.readAll().trimmed().toLong()) : 0;
    if (m_running || pid > 0) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.path());
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("pulseaudio"), {QStringLiteral("--kill")});
        p.waitForFinished(10000);
        // "--kill" only signals the daemon; its folder can be removed once it has gone.
        const QDeadlineTimer deadline(5000);
        while (pid > 0 && ::kill(pid, 0) == 0 && !deadline.hasExpired())
            QThread::msleep(5);
    }
    if (m_saved)
        qputenv("PULSE_SERVER", *m_saved);
    else
        qunsetenv("PULSE_SERVER");
}

std::optional<QString> pactl(const QStringList& arguments)
{
    QProcess p;
    p.start(QStringLiteral("pactl"), arguments);
    if (!p.waitForFinished(10000) || p.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(p.readAllStandardOutput());
}

namespace {

// The lines of `pactl list short <what>`, tab-separated columns.
std::optional<QList<QStringList>> listed(const QString& what)
{
    const auto output = pactl({QStringLiteral("list"), QStringLiteral("short"), what});
    if (!output)
        return std::nullopt;
    QList<QStringList> lines;
    for (const QString& line : output->split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        lines << line.split(QLatin1Char('\t'));
    return lines;
}

} // namespace

int PrivateSoundServer::recordStreamCount() const
{
    const auto outputs = listed(QStringLiteral("source-outputs"));
    if (!outputs)
        return -1;
    // "index<TAB>source<TAB>client<TAB>driver<TAB>format": a program's stream has a client.
    return int(std::ranges::count_if(*outputs, [](const QStringList& columns) {
        return columns.value(2) != QStringLiteral("-");
    }));
}

bool PrivateSoundServer::loadModule(const QString& moduleWithArguments) const
{
    return m_running && pactl(QStringList{QStringLiteral("load-module")} +
                              moduleWithArguments.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                            .has_value();
}

bool PrivateSoundServer::unloadModuleWith(const QString& argument) const
{
    const auto modules = listed(QStringLiteral("modules"));
    if (!m_running || !modules)
        return false;
    // "index<TAB>name<TAB>arguments<TAB>…"
    for (const QStringList& columns : *modules) {
        const QStringList arguments =
            columns.value(2).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        if (arguments.contains(argument))
            return pactl({QStringLiteral("unload-module"), columns.value(0)}).has_value();
    }
    return false;
}

} // namespace frambolt::test
