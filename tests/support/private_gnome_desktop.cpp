/*
 * Runs gnome_desktop.sh as a child process and turns its output into a desktop a test can drive.
 * The constructor collects stdout until READY, keeps the NAME=VALUE lines as the environment,
 * connects to the session bus named there and builds the input on that connection. Windows and the
 * PipeWire listing take their sockets from those same lines, so they depend on a constructor that
 * got that far. Failures leave text in m_error instead of throwing, and the destructor takes
 * everything down in reverse order.
 */
#include "support/private_gnome_desktop.h"

#include "support/fixtures.h"

#include <QDBusError>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QPointF>
#include <QProcessEnvironment>
#include <QUuid>

#include <algorithm>

namespace frambolt::test {
namespace {

// Exit status of gnome_desktop.sh that the constructor takes as a missing program, which makes a
// test skip rather than fail.
constexpr int gnomeMissingProgramStatus = 4;

// The chooser's first row (below its ticked "Remember this selection", which a request for a
// restore token brings) and its Share button on the 1920x1080 monitor.
constexpr QPointF chooserFirstRow{960, 581};
constexpr QPointF chooserShare{1171, 428};

} // namespace

// Each early return leaves m_running false and m_input null, so input() and answerChooser() may be
// used only after isRunning() has been checked.
PrivateGnomeDesktop::PrivateGnomeDesktop()
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder for the desktop");
        return;
    }
    // Stdout carries the environment lines and READY, stderr the reason for a failure; merged,
    // error text holding a '=' could end up in m_environment.
    m_script.setProcessChannelMode(QProcess::SeparateChannels);
    m_script.start(
        QStringLiteral("bash"),
        {sourceTreePath(QStringLiteral("tests/support/gnome_desktop.sh")), m_dir.path()});
    // Every part up, or the script's end: the script gives each part its own time and ends as
    // soon as one ends, so this only stops a script that hangs itself.
    const QDeadlineTimer deadline(300000);
    QByteArray out;
    // Output is gathered in one buffer because a read can end anywhere: "REA" followed by "DY\n"
    // still matches.
    while (!out.contains("READY\n")) {
        if (m_script.state() == QProcess::NotRunning ||
            !m_script.waitForReadyRead(int(std::max<qint64>(deadline.remainingTime(), 1)))) {
            // A wait that returns false is not the end by itself; only an ended script or a spent
            // deadline leaves the loop.
            if (m_script.state() == QProcess::NotRunning || deadline.hasExpired())
                break;
        }
        out += m_script.readAllStandardOutput();
    }
    if (!out.contains("READY\n")) {
        // Gives a script that is just ending time to do so, since its exit code counts only once
        // it has ended.
        m_script.waitForFinished(2000);
        m_error = QString::fromUtf8(m_script.readAllStandardError()).trimmed();
        // A missing program, or a shell that ends at once (no GPU-less start in a container
        // without the rights it needs) is the machine's, not the test's.
        const QString shellLog = [&] {
            // A log that cannot be opened reads as empty, which below counts as a shell that never
            // started.
            QFile log(m_dir.filePath(QStringLiteral("logs/gnome-shell.log")));
            return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
        }();
        // Decided before the fallback text and log tails join m_error, so only the script's own
        // stderr is searched. Status 4 means skip. Another status with "gnome-shell did not come
        // up" means skip only if the log lacks "GNOME Shell started"; a shell that started and
        // then failed is a test failure, as is a script that still runs.
        m_cannotStart = m_script.state() == QProcess::NotRunning &&
                        (m_script.exitCode() == gnomeMissingProgramStatus ||
                         (m_error.contains(QStringLiteral("gnome-shell did not come up")) &&
                          !shellLog.contains(QStringLiteral("GNOME Shell started"))));
        if (m_error.isEmpty())
            m_error = QStringLiteral("the GNOME desktop did not come up");
        m_error += QLatin1Char('\n') + logTails();
        return;
    }
    // READY has no '=' and drops out here. Values may hold further '=' signs, as bus addresses do,
    // so lines are kept whole.
    for (const QByteArray& line : out.split('\n'))
        if (line.contains('='))
            m_environment.push_back(QString::fromUtf8(line));
    m_environment.push_back(QStringLiteral("XDG_SESSION_TYPE=wayland"));
    m_environment.push_back(QStringLiteral("XDG_CURRENT_DESKTOP=GNOME"));
    // Qt keeps connections by name for the whole process, so a random suffix lets several desktops
    // exist side by side. The name is stored before connecting, so the destructor also drops a
    // connection that failed.
    m_connectionName = QStringLiteral("frambolt-gnome-desktop-") +
                       QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QDBusConnection connection = QDBusConnection::connectToBus(
        value(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")), m_connectionName);
    if (!connection.isConnected()) {
        m_error = QStringLiteral("the desktop's session bus refused the test: ") +
                  connection.lastError().message();
        return;
    }
    // bus() looks the connection up by m_connectionName, so this has to come after the connect
    // above.
    m_input = std::make_unique<MutterRemoteDesktop>(bus());
    // The shell starts in its Activities overview: one Escape leaves it for the desktop.
    m_running = m_input->isRunning() && m_input->pressKey(0xff1b);
    if (!m_running)
        m_error = QStringLiteral("no input for the desktop: ") + m_input->error();
}

// Clients go before what they depend on: windows, input and bus connection first, the script with
// the shell and bus last. m_dir is declared before m_script and so is destroyed after it, which
// keeps the folder in place while the script shuts down.
PrivateGnomeDesktop::~PrivateGnomeDesktop()
{
    for (auto& window : m_windows) {
        // Closing stdin asks the window program to leave; one still there after five seconds is
        // killed.
        window->closeWriteChannel();
        if (!window->waitForFinished(5000))
            window->kill();
    }
    m_windows.clear();
    m_input.reset();
    // An empty name means that the constructor returned before it tried to connect.
    if (!m_connectionName.isEmpty())
        QDBusConnection::disconnectFromBus(m_connectionName);
    if (m_script.state() != QProcess::NotRunning) {
        // SIGTERM leaves the script a chance to end its parts, which SIGKILL would not, hence the
        // long wait before the kill.
        m_script.terminate();
        if (!m_script.waitForFinished(15000)) {
            m_script.kill();
            m_script.waitForFinished(5000);
        }
    }
}

QDBusConnection PrivateGnomeDesktop::bus() const
{
    return QDBusConnection(m_connectionName);
}

QStringList PrivateGnomeDesktop::environment() const
{
    return m_environment;
}

QString PrivateGnomeDesktop::value(const QString& name) const
{
    // The '=' belongs to the prefix so that a longer name with the same beginning does not match.
    // For XDG_RUNTIME_DIR the prefix has 16 characters, and "XDG_RUNTIME_DIR=/tmp/a" gives
    // "/tmp/a". The first match wins; an absent name gives an empty string.
    const QString prefix = name + QLatin1Char('=');
    for (const QString& line : m_environment)
        if (line.startsWith(prefix))
            return line.mid(prefix.size());
    return {};
}

bool PrivateGnomeDesktop::openWindow(const QString& title, QSize size, const QString& colour)
{
    auto window = std::make_unique<QProcess>();
    // Starts empty, not from the test's environment, so no display or bus variable of the session
    // running the test reaches the window.
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    environment.insert(QStringLiteral("HOME"), m_dir.filePath(QStringLiteral("home")));
    environment.insert(QStringLiteral("GDK_BACKEND"), QStringLiteral("wayland"));
    environment.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1"));
    for (const char* name : {"WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "DBUS_SESSION_BUS_ADDRESS"})
        environment.insert(QString::fromLatin1(name), value(QString::fromLatin1(name)));
    window->setProcessEnvironment(environment);
    window->start(QStringLiteral("/usr/bin/python3"),
                  {sourceTreePath(QStringLiteral("tests/helpers/gnome_test_window.py")), title,
                   QString::number(size.width()), QString::number(size.height()), colour});
    QByteArray out;
    const QDeadlineTimer deadline(30000);
    // The read follows the wait whatever its result, so output from a program that exits at once
    // is still seen.
    while (!out.contains("SHOWN") && window->state() != QProcess::NotRunning &&
           !deadline.hasExpired()) {
        window->waitForReadyRead(int(std::max<qint64>(deadline.remainingTime(), 1)));
        out += window->readAllStandardOutput();
    }
    const bool shown = out.contains("SHOWN");
    if (!shown)
        m_error = QStringLiteral("the test window did not show: ") +
                  QString::fromUtf8(window->readAllStandardError());
    // Kept even when it did not show: destroying a QProcess kills its program, and the destructor
    // is to end it in the usual way.
    m_windows.push_back(std::move(window));
    return shown;
}

bool PrivateGnomeDesktop::answerChooser()
{
    return answerScreenShareChooser(*m_input);
}

bool answerScreenShareChooser(MutterRemoteDesktop& input)
{
    // The row has to be chosen before Share is pressed, and a failed first click skips the second.
    // True says that both clicks were sent, not that a chooser took them.
    return input.clickAt(chooserFirstRow.x(), chooserFirstRow.y()) &&
           input.clickAt(chooserShare.x(), chooserShare.y());
}

std::optional<QStringList> PrivateGnomeDesktop::pipeWireNodes() const
{
    return pipeWireNodesOf(m_environment);
}

std::optional<QStringList> pipeWireNodesOf(const QStringList& desktopEnvironment)
{
    QProcess dump;
    // Based on the process's own environment so that pw-dump is found through PATH; just the two
    // variables that select the PipeWire server are replaced. section('=', 1) keeps all that
    // follows the first '='.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& line : desktopEnvironment)
        for (const char* name : {"XDG_RUNTIME_DIR", "PIPEWIRE_REMOTE"})
            if (line.startsWith(QString::fromLatin1(name) + QLatin1Char('=')))
                environment.insert(QString::fromLatin1(name), line.section('=', 1));
    dump.setProcessEnvironment(environment);
    dump.start(QStringLiteral("pw-dump"), {});
    if (!dump.waitForFinished(20000) || dump.exitStatus() != QProcess::NormalExit ||
        dump.exitCode() != 0)
        return std::nullopt;
    const QJsonDocument objects = QJsonDocument::fromJson(dump.readAllStandardOutput());
    if (!objects.isArray())
        return std::nullopt;
    // An empty list means that PipeWire answered without nodes, unlike the nullopt above. A node
    // with id 42 and media.name "screen" becomes "42 screen"; without a media.name it is "42 "
    // with the trailing space.
    QStringList nodes;
    for (const QJsonValue object : objects.array())
        if (object[QStringLiteral("type")].toString() == QStringLiteral("PipeWire:Interface:Node"))
            nodes.push_back(QStringLiteral("%1 %2")
                                .arg(object[QStringLiteral("id")].toInt())
                                .arg(object[QStringLiteral("info")][QStringLiteral("props")]
                                           [QStringLiteral("media.name")]
                                               .toString()));
    return nodes;
}

QString PrivateGnomeDesktop::logTails() const
{
    QString text;
    const QDir logs(m_dir.filePath(QStringLiteral("logs")));
    for (const QString& name : logs.entryList({QStringLiteral("*.log")}, QDir::Files, QDir::Name)) {
        QFile file(logs.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> lines = file.readAll().split('\n');
        text += QStringLiteral("--- %1\n").arg(name);
        for (qsizetype i = std::max<qsizetype>(0, lines.size() - 8); i < lines.size(); ++i)
            text += QString::fromUtf8(lines[i]) + QLatin1Char('\n');
    }
    return text;
}

} // namespace frambolt::test
