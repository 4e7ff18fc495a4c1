/*
 * Runs one portal request at a time as a call plus a signal. send() works out the request's object
 * path, listens there and then calls; the outcome arrives through onResponse() or, if the call
 * itself fails, through the reply handler. A non-empty m_path means a request is waiting, and
 * m_answer belongs to that request. Both ways move the answer out and drop the request before
 * calling it, so it runs at most once and may itself send again.
 */
#include "platform/screen_cast/portal_request.h"

#include "platform/screen_cast/dbus_plain_values.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <atomic>

namespace frambolt {
namespace {

const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");

// Tokens differ across every request of the process, whichever object sends them.
std::uint64_t nextProcessToken()
{
    static std::atomic<std::uint64_t> next = 0;
    return ++next;
}

} // namespace

bool isMissingPortalError(const QDBusError& error)
{
    // Other errors, such as a timeout or denied access, do not count, since a portal may well be
    // there.
    switch (error.type()) {
    case QDBusError::ServiceUnknown:
    case QDBusError::UnknownInterface:
    case QDBusError::UnknownMethod:
    case QDBusError::UnknownObject:
    case QDBusError::UnknownProperty:
    case QDBusError::Disconnected: return true;
    default: return false;
    }
}

QString PortalRequest::service()
{
    return QStringLiteral("org.freedesktop.portal.Desktop");
}

QString PortalRequest::objectPath()
{
    return QStringLiteral("/org/freedesktop/portal/desktop");
}

PortalRequest::PortalRequest(QDBusConnection bus, QObject* parent)
    : QObject(parent), m_bus(std::move(bus))
{
}

PortalRequest::~PortalRequest()
{
    close();
}

void PortalRequest::close()
{
    // Sent without waiting for a reply, so closing, also from the destructor, does not block. It
    // has to come before drop(), which clears the path it needs.
    if (!m_path.isEmpty())
        m_bus.call(QDBusMessage::createMethodCall(service(), m_path, requestInterface,
                                                  QStringLiteral("Close")),
                   QDBus::NoBlock);
    drop();
}

void PortalRequest::listen(const QString& path)
{
    m_path = path;
    m_bus.connect(service(), m_path, requestInterface, QStringLiteral("Response"), this,
                  SLOT(onResponse(uint, QVariantMap)));
}

void PortalRequest::drop()
{
    if (!m_path.isEmpty())
        m_bus.disconnect(service(), m_path, requestInterface, QStringLiteral("Response"), this,
                         SLOT(onResponse(uint, QVariantMap)));
    m_path.clear();
    m_answer = {};
}

void PortalRequest::send(const QString& interface, const QString& method, QVariantList arguments,
                         QVariantMap options, Answer answer)
{
    drop();
    m_answer = std::move(answer);
    const QString token = QStringLiteral("frambolt_%1").arg(nextProcessToken());
    // The path follows from the connection's unique name: ":1.42" becomes "1_42", and with the
    // token "frambolt_7" the request lives at
    // "/org/freedesktop/portal/desktop/request/1_42/frambolt_7".
    QString sender = m_bus.baseService();
    if (sender.startsWith(QLatin1Char(':')))
        sender.remove(0, 1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    // Listened to before the call goes out: the answer may come before the call's reply.
    listen(QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token));
    options.insert(QStringLiteral("handle_token"), token);
    arguments.push_back(options);
    QDBusMessage call = QDBusMessage::createMethodCall(service(), objectPath(), interface, method);
    call.setArguments(arguments);
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    // The path doubles as the identity of this request: its token is unique in the process, so a
    // later send() leaves a different one in m_path and this reply is then ignored.
    const QString expected = m_path;
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, expected](QDBusPendingCallWatcher* w) {
                w->deleteLater();
                QDBusPendingReply<QDBusObjectPath> reply = *w;
                if (m_path != expected)
                    return; // answered, or dropped, meanwhile
                if (reply.isError()) {
                    const Answer answer = std::exchange(m_answer, {});
                    drop();
                    if (answer)
                        answer(0, {}, reply.error());
                    return;
                }
                // A portal older than the handle token answers at a path of its own.
                const QString path = reply.value().path();
                if (!path.isEmpty() && path != m_path) {
                    // drop() clears m_answer too, so the callback is set aside while the listener
                    // moves to the new path.
                    Answer answer = std::exchange(m_answer, {});
                    drop();
                    m_answer = std::move(answer);
                    listen(path);
                }
            });
}

void PortalRequest::onResponse(uint code, const QVariantMap& results)
{
    // Taken out before drop() clears it. The default QDBusError is not valid, which is how the
    // receiver tells a Response from a failed call.
    const Answer answer = std::exchange(m_answer, {});
    drop();
    if (answer)
        answer(code, plainDBusMap(results), QDBusError());
}

} // namespace frambolt
