/*
 * Brings up a Wayland desktop through wayland_desktop.sh and lets a test steer it from outside.
 * The constructor reads the script's stdout until READY, stores the NAME=VALUE lines and opens a
 * named connection to the session bus they give. From then on there are two ways in: command-line
 * clients (swaymsg, wl-paste, pw-dump) pointed at the desktop's sockets, and D-Bus calls built by
 * controlCall() to a test portal's control interface. The methods report failure through false or
 * nullopt, and the destructor disconnects before it ends the script.
 */
#include "support/private_wayland_desktop.h"

#include "support/fixtures.h"

#include <QDBusMessage>
#include <QDBusReply>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QProcessEnvironment>
#include <QUuid>

namespace frambolt::test {
namespace {

// Exit status of wayland_desktop.sh that sets m_missingProgram, apart from other failures to
// start.
constexpr int missingProgramStatus = 4;

// Makes a fresh message for each call, since callers append their arguments to it in the order the
// method takes them. The call succeeds only if something on the private bus owns this service
// name; otherwise the bus answers with an error and the caller reports failure.
QDBusMessage controlCall(const QString& method)
{
    return QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.impl.portal.desktop.frambolttest"),
        QStringLiteral("/org/frambolt/test"), QStringLiteral("org.frambolt.TestScreenCast"),
        method);
}

} // namespace

// On failure m_running stays false and m_error says why. After a return before the connect,
// m_connectionName is empty and bus() gives an unconnected connection, so control calls fail.
PrivateWaylandDesktop::PrivateWaylandDesktop(Backend backend, const QString& screen,
                                             const QString& backendProgram, bool xwayland)
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder for the desktop");
        return;
    }
    // Picks the script's second argument. Backend::desktop gives "wlr", or "wlr:/x/portal" when
    // backendProgram is "/x/portal". For another backend the program's path is passed bare, and
    // without one the project's own test portal helper is used.
    const QString backendArgument =
        backend == Backend::desktop
            ? (backendProgram.isEmpty() ? QStringLiteral("wlr")
                                        : QStringLiteral("wlr:") + backendProgram)
        : !backendProgram.isEmpty()
            ? backendProgram
            : helperProgram(QStringLiteral("frambolt_test_screen_cast_portal"));
    // Keeps error text out of the stdout that is parsed for READY and environment lines.
    m_script.setProcessChannelMode(QProcess::SeparateChannels);
    // The arguments are positional: without xwayland an empty string is still passed, so the
    // script gets the same number of arguments either way.
    m_script.start(QStringLiteral("bash"),
                   {sourceTreePath(QStringLiteral("tests/support/wayland_desktop.sh")),
                    m_dir.path(), backendArgument, screen,
                    xwayland ? QStringLiteral("xwayland") : QString()});
    // Every part up, or the script's end: the script gives each part its own time and ends as
    // soon as one ends, so this only stops a script that hangs itself.
    const QDeadlineTimer deadline(300000);
    QByteArray out;
    // The marker can arrive split over two reads, so the search runs over all output so far. Its
    // newline makes sure that the whole line is there.
    while (!out.contains("READY\n")) {
        if (m_script.state() == QProcess::NotRunning ||
            !m_script.waitForReadyRead(int(std::max<qint64>(deadline.remainingTime(), 1)))) {
            // A wait can also fail while the script is alive and time remains; then the loop goes
            // on.
            if (m_script.state() == QProcess::NotRunning || deadline.hasExpired())
                break;
        }
        out += m_script.readAllStandardOutput();
    }
    if (!out.contains("READY\n")) {
        // The exit code is meaningful only after the script has ended, so it gets two seconds to
        // finish. One still running after that is not reported as a missing program.
        m_script.waitForFinished(2000);
        m_missingProgram =
            m_script.state() == QProcess::NotRunning && m_script.exitCode() == missingProgramStatus;
        m_error = QString::fromUtf8(m_script.readAllStandardError()).trimmed();
        if (m_error.isEmpty())
            m_error = QStringLiteral("the Wayland desktop did not come up");
        // Added last, so the script's own message or the fallback comes first and the logs follow.
        m_error += QLatin1Char('\n') + logTails();
        return;
    }
    // Takes each line with a '=' as an environment entry, which leaves out READY and the empty
    // piece after the last newline.
    for (const QByteArray& line : out.split('\n'))
        if (line.contains('='))
            m_environment.push_back(QString::fromUtf8(line));
    m_environment.push_back(QStringLiteral("XDG_SESSION_TYPE=wayland"));
    // Connection names are shared by the whole process; the random part keeps two desktops from
    // getting each other's connection. It is set before connecting so that the destructor cleans
    // up after a refused connection too.
    m_connectionName = QStringLiteral("frambolt-wayland-desktop-") +
                       QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QDBusConnection connection = QDBusConnection::connectToBus(
        value(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")), m_connectionName);
    // READY already stands for the script's parts, so the bus connection is the last condition for
    // isRunning().
    m_running = connection.isConnected();
    if (!m_running)
        m_error = QStringLiteral("the desktop's session bus refused the test: ") +
                  connection.lastError().message();
}

// Disconnects while the bus still runs, then ends the script. SIGTERM comes first so that the
// script can stop its parts; SIGKILL follows only after 15 seconds. The temporary folder is left
// to its own destructor.
PrivateWaylandDesktop::~PrivateWaylandDesktop()
{
    if (!m_connectionName.isEmpty())
        QDBusConnection::disconnectFromBus(m_connectionName);
    if (m_script.state() != QProcess::NotRunning) {
        m_script.terminate();
        if (!m_script.waitForFinished(15000)) {
            m_script.kill();
            m_script.waitForFinished(5000);
        }
    }
}

// Looks the connection up by name in Qt's list, so each returned object refers to the one private
// connection, never to the process's default session bus.
QDBusConnection PrivateWaylandDesktop::bus() const
{
    return QDBusConnection(m_connectionName);
}

QStringList PrivateWaylandDesktop::environment() const
{
    return m_environment;
}

QString PrivateWaylandDesktop::value(const QString& name) const
{
    // Matching with the '=' keeps WAYLAND_DISPLAY from matching a longer name that starts alike.
    // The first matching line wins, and an unknown name gives an empty string, the same as an
    // empty value.
    const QString prefix = name + QLatin1Char('=');
    for (const QString& line : m_environment)
        if (line.startsWith(prefix))
            return line.mid(prefix.size());
    return {};
}

// The socket is passed with -s because the desktop's SWAYSOCK is not put into this process's
// environment. False covers a missing swaymsg, a timeout of ten seconds and a command that ends
// with a nonzero status.
bool PrivateWaylandDesktop::swaymsg(const QStringList& arguments) const
{
    QProcess process;
    process.start(QStringLiteral("swaymsg"),
                  QStringList{QStringLiteral("-s"), value(QStringLiteral("SWAYSOCK"))} + arguments);
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// Joins the two into a full path: "/tmp/r" and "wayland-1" give "/tmp/r/wayland-1".
// QDir::filePath() returns an already absolute WAYLAND_DISPLAY unchanged.
QString PrivateWaylandDesktop::waylandSocket() const
{
    return QDir(value(QStringLiteral("XDG_RUNTIME_DIR")))
        .filePath(value(QStringLiteral("WAYLAND_DISPLAY")));
}

// Reads the clipboard in one MIME type. An empty array is a successful paste of no bytes, while
// nullopt means that wl-paste failed or took over ten seconds.
std::optional<QByteArray> PrivateWaylandDesktop::pasted(const QString& type) const
{
    QProcess paste;
    // wl-paste sees just PATH and the socket. Because the socket is an absolute path, libwayland
    // needs no XDG_RUNTIME_DIR to find it.
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
    environment.insert(QStringLiteral("WAYLAND_DISPLAY"), waylandSocket());
    paste.setProcessEnvironment(environment);
    // Without --no-newline wl-paste may add a line end to text, and the result would differ from
    // the bytes that were copied.
    paste.start(QStringLiteral("wl-paste"),
                {QStringLiteral("--no-newline"), QStringLiteral("--type"), type});
    if (!paste.waitForFinished(10000) || paste.exitStatus() != QProcess::NormalExit ||
        paste.exitCode() != 0)
        return std::nullopt;
    return paste.readAllStandardOutput();
}

// Like the other setters here, this blocks until the portal answers. True means that a normal
// reply came; a D-Bus error, a timeout or a lost connection gives false.
bool PrivateWaylandDesktop::setChooserAnswer(const QString& answer) const
{
    QDBusMessage call = controlCall(QStringLiteral("SetChooserAnswer"));
    call << answer;
    return bus().call(call).type() == QDBusMessage::ReplyMessage;
}

bool PrivateWaylandDesktop::setScreenshotAnswer(const QString& answer) const
{
    QDBusMessage call = controlCall(QStringLiteral("SetScreenshotAnswer"));
    call << answer;
    return bus().call(call).type() == QDBusMessage::ReplyMessage;
}

bool PrivateWaylandDesktop::setPointer(int x, int y) const
{
    QDBusMessage call = controlCall(QStringLiteral("SetPointer"));
    // Sent as two separate int32 arguments, x first; D-Bus matches by type, so swapped values
    // would go through unnoticed.
    call << x << y;
    return bus().call(call).type() == QDBusMessage::ReplyMessage;
}

bool PrivateWaylandDesktop::setCursorShape(const QString& shape) const
{
    QDBusMessage call = controlCall(QStringLiteral("SetCursorShape"));
    call << shape;
    return bus().call(call).type() == QDBusMessage::ReplyMessage;
}

bool PrivateWaylandDesktop::setCursorTheme(const QString& theme) const
{
    QDBusMessage call = controlCall(QStringLiteral("SetCursorTheme"));
    call << theme;
    return bus().call(call).type() == QDBusMessage::ReplyMessage;
}

bool PrivateWaylandDesktop::setCursorBlockSide(int side) const
{
    QDBusMessage call = controlCall(QStringLiteral("SetCursorBlockSide"));
    call << side;
    return bus().call(call).type() == QDBusMessage::ReplyMessage;
}

bool PrivateWaylandDesktop::setWindowSize(int width, int height) const
{
    QDBusMessage call = controlCall(QStringLiteral("SetWindowSize"));
    // Width goes first, then height, as two int32 arguments.
    call << width << height;
    return bus().call(call).type() == QDBusMessage::ReplyMessage;
}

// Takes no arguments, so the message from controlCall() is sent as it is.
bool PrivateWaylandDesktop::stopSharing() const
{
    return bus().call(controlCall(QStringLiteral("StopSharing"))).type() ==
           QDBusMessage::ReplyMessage;
}

bool PrivateWaylandDesktop::activateShortcut(const QString& id) const
{
    QDBusMessage call = controlCall(QStringLiteral("ActivateShortcut"));
    call << id;
    return bus().call(call).type() == QDBusMessage::ReplyMessage;
}

bool PrivateWaylandDesktop::endShortcutSessions() const
{
    return bus().call(controlCall(QStringLiteral("EndShortcutSessions"))).type() ==
           QDBusMessage::ReplyMessage;
}

// QDBusReply is invalid both on an error and when the reply does not hold an int, so either gives
// nullopt. A count of 0 is therefore a real answer.
std::optional<int> PrivateWaylandDesktop::shortcutBindings() const
{
    const QDBusReply<int> reply = bus().call(controlCall(QStringLiteral("ShortcutBindings")));
    return reply.isValid() ? std::optional<int>(reply.value()) : std::nullopt;
}

// Callers have to tell nullopt (the call failed) from 0, for example when they poll until the
// number changes.
std::optional<int> PrivateWaylandDesktop::chooserShown() const
{
    const QDBusReply<int> reply = bus().call(controlCall(QStringLiteral("ChooserShown")));
    if (!reply.isValid())
        return std::nullopt;
    return reply.value();
}

bool PrivateWaylandDesktop::setSilent(const QString& step) const
{
    QDBusMessage call = controlCall(QStringLiteral("SetSilent"));
    call << step;
    return bus().call(call).type() == QDBusMessage::ReplyMessage;
}

// Blocks for one reply and keeps no count here; the number comes from the portal at the time of
// the call.
std::optional<int> PrivateWaylandDesktop::requestsClosed() const
{
    const QDBusReply<int> reply = bus().call(controlCall(QStringLiteral("RequestsClosed")));
    if (!reply.isValid())
        return std::nullopt;
    return reply.value();
}

std::optional<int> PrivateWaylandDesktop::sessionsClosed() const
{
    const QDBusReply<int> reply = bus().call(controlCall(QStringLiteral("SessionsClosed")));
    if (!reply.isValid())
        return std::nullopt;
    return reply.value();
}

// Gives one entry for each PipeWire node, in pw-dump's order. A node without the property adds an
// empty string, so the list's size is still the number of nodes.
std::optional<QStringList> PrivateWaylandDesktop::pipeWireNodeProperties(const QString& key) const
{
    QProcess dump;
    // The process's own environment supplies PATH for pw-dump; the two inserts then replace
    // whatever PipeWire server the surrounding session uses.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), value(QStringLiteral("XDG_RUNTIME_DIR")));
    environment.insert(QStringLiteral("PIPEWIRE_REMOTE"), value(QStringLiteral("PIPEWIRE_REMOTE")));
    dump.setProcessEnvironment(environment);
    dump.start(QStringLiteral("pw-dump"), {});
    if (!dump.waitForFinished(10000) || dump.exitStatus() != QProcess::NormalExit ||
        dump.exitCode() != 0)
        return std::nullopt;
    const QJsonDocument objects = QJsonDocument::fromJson(dump.readAllStandardOutput());
    // Output that is not valid JSON parses to a null document, which is no array and so counts as
    // a failure, not as an empty list.
    if (!objects.isArray())
        return std::nullopt;
    QStringList names;
    for (const QJsonValue object : objects.array())
        if (object[QStringLiteral("type")].toString() == QStringLiteral("PipeWire:Interface:Node"))
            names.push_back(
                object[QStringLiteral("info")][QStringLiteral("props")][key].toString());
    return names;
}

// Works at any time, also after a failed start, since it needs only the folder. A missing logs
// folder gives an empty string, and a log that cannot be opened is passed over.
QString PrivateWaylandDesktop::logTails() const
{
    QString text;
    const QDir logs(m_dir.filePath(QStringLiteral("logs")));
    for (const QString& name : logs.entryList({QStringLiteral("*.log")}, QDir::Files, QDir::Name)) {
        QFile file(logs.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> lines = file.readAll().split('\n');
        text += QStringLiteral("--- %1\n").arg(name);
        // Starts eight elements from the end, or at 0 for a shorter log. Three lines with a final
        // newline split into four elements, so all are shown, followed by a blank line.
        for (qsizetype i = std::max<qsizetype>(0, lines.size() - 8); i < lines.size(); ++i)
            text += QString::fromUtf8(lines[i]) + QLatin1Char('\n');
    }
    return text;
}

} // namespace frambolt::test
