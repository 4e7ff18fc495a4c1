/*
 * Sends pointer and keyboard input to mutter over D-Bus. The constructor builds a chain in which
 * each step needs the one before: a remote-desktop session, its id, a screen-cast session tied to
 * that id, a monitor stream, and last the start. A step that fails there leaves its reason in
 * m_error and the object not running. Afterwards clicks and keys go through call(), which waits
 * for the reply, while pointer moves are only queued.
 */
#include "support/mutter_remote_desktop.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QVariant>
#include <QVariantMap>

namespace frambolt::test {
namespace {

// Used both as the bus name and as the interface of the object that creates sessions.
const QString remoteDesktopService = QStringLiteral("org.gnome.Mutter.RemoteDesktop");
const QString screenCastService = QStringLiteral("org.gnome.Mutter.ScreenCast");
const QString sessionInterface = QStringLiteral("org.gnome.Mutter.RemoteDesktop.Session");
constexpr int leftButton = 0x110; // BTN_LEFT

} // namespace

MutterRemoteDesktop::MutterRemoteDesktop(const QDBusConnection& bus) : m_bus(bus)
{
    const QDBusReply<QDBusObjectPath> session = m_bus.call(QDBusMessage::createMethodCall(
        remoteDesktopService, QStringLiteral("/org/gnome/Mutter/RemoteDesktop"),
        remoteDesktopService, QStringLiteral("CreateSession")));
    // Returning here leaves m_session empty, which tells the destructor that there is nothing to
    // stop.
    if (!session.isValid()) {
        m_error = QStringLiteral("no remote-desktop session: ") + session.error().message();
        return;
    }
    m_session = session.value().path();
    QDBusMessage idCall = QDBusMessage::createMethodCall(
        remoteDesktopService, m_session, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    idCall << sessionInterface << QStringLiteral("SessionId");
    const QDBusReply<QDBusVariant> id = m_bus.call(idCall);
    QDBusMessage castCall = QDBusMessage::createMethodCall(
        screenCastService, QStringLiteral("/org/gnome/Mutter/ScreenCast"), screenCastService,
        QStringLiteral("CreateSession"));
    // This entry ties the cast to the input session. variant() unwraps the property, so the map
    // carries the id itself and not a variant inside a variant.
    castCall << QVariantMap{{QStringLiteral("remote-desktop-session-id"),
                             id.isValid() ? id.value().variant() : QVariant()}};
    const QDBusReply<QDBusObjectPath> cast = m_bus.call(castCall);
    // From here on a failure still leaves m_session set, so the destructor ends the session that
    // was already created.
    if (!cast.isValid()) {
        m_error = QStringLiteral("no screen-cast session: ") + cast.error().message();
        return;
    }
    // The pointer's absolute positions are in a stream's pixels: one of the monitor's.
    QDBusMessage recordCall = QDBusMessage::createMethodCall(
        screenCastService, cast.value().path(),
        QStringLiteral("org.gnome.Mutter.ScreenCast.Session"), QStringLiteral("RecordMonitor"));
    recordCall << QString() << QVariantMap{};
    const QDBusReply<QDBusObjectPath> stream = m_bus.call(recordCall);
    if (!stream.isValid()) {
        m_error = QStringLiteral("no monitor stream: ") + stream.error().message();
        return;
    }
    m_stream = stream.value().path();
    // Started only once the stream exists, because absolute pointer positions name it.
    m_running = call(QStringLiteral("Start"), {});
}

MutterRemoteDesktop::~MutterRemoteDesktop()
{
    if (!m_session.isEmpty())
        call(QStringLiteral("Stop"), {});
}

bool MutterRemoteDesktop::movePointer(double x, double y)
{
    // Sent without waiting for mutter's answer, so that a test's event loop (and the timers of
    // what it measures) keeps turning; the bus keeps it in order with the calls after it.
    QDBusMessage message =
        QDBusMessage::createMethodCall(remoteDesktopService, m_session, sessionInterface,
                                       QStringLiteral("NotifyPointerMotionAbsolute"));
    message << m_stream << x << y;
    // True means the message was queued, not that mutter accepted it; a refusal does not reach
    // m_error.
    return m_bus.send(message);
}

bool MutterRemoteDesktop::click()
{
    // The release is sent only after the press was answered without an error. QtDBus derives the
    // message signature from the argument types, so the button has to stay an int and the state a
    // bool.
    return call(QStringLiteral("NotifyPointerButton"), {leftButton, true}) &&
           call(QStringLiteral("NotifyPointerButton"), {leftButton, false});
}

bool MutterRemoteDesktop::pressKey(quint32 keysym)
{
    // The keysym goes out as an unsigned 32-bit value, unlike the signed button code.
    return call(QStringLiteral("NotifyKeyboardKeysym"), {keysym, true}) &&
           call(QStringLiteral("NotifyKeyboardKeysym"), {keysym, false});
}

bool MutterRemoteDesktop::call(const QString& method, const QVariantList& arguments)
{
    QDBusMessage message =
        QDBusMessage::createMethodCall(remoteDesktopService, m_session, sessionInterface, method);
    message.setArguments(arguments);
    const QDBusMessage reply = m_bus.call(message);
    // An error reply and a timeout both end here. m_error keeps the latest failure; a later
    // success does not clear it.
    if (reply.type() != QDBusMessage::ReplyMessage) {
        m_error = method + QStringLiteral(": ") + reply.errorMessage();
        return false;
    }
    return true;
}

} // namespace frambolt::test
