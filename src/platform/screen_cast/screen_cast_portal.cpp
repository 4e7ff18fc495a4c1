/*
 * Opens a screen-cast session as a chain of asynchronous steps: read the portal's properties,
 * CreateSession, SelectSources, Start, then OpenPipeWireRemote for the descriptor the picture is
 * read from. request() sends the three middle steps through m_pending, and answered() leads each
 * success to the next step. m_step tells how far the chain is, m_attempt marks replies that belong
 * to an earlier start(), and m_sessionHandle is set while a session is open. Failures in the chain
 * go through fail(), which closes everything before it reports.
 */
#include "platform/screen_cast/screen_cast_portal.h"

#include "platform/screen_cast/dbus_plain_values.h"
#include "platform/screen_cast/portal_replies.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QTimer>

namespace frambolt {
namespace {

const QString screenCastInterface = QStringLiteral("org.freedesktop.portal.ScreenCast");
const QString sessionInterface = QStringLiteral("org.freedesktop.portal.Session");

// Persist the permission until the user revokes it (the portal's persist mode 2).
constexpr std::uint32_t persistUntilRevoked = 2;

QString missingPortalMessage()
{
    return QStringLiteral("This desktop offers no screen-cast portal, so Frambolt cannot record "
                          "the screen. Install the desktop's portal (xdg-desktop-portal and the "
                          "backend of your desktop) and sign in again.");
}

} // namespace

// Prefers metadata when it is both wanted and offered, then a pointer drawn into the picture, then
// none. An unknown mask counts as 0 and so gives hidden, as does one that offers metadata alone
// when it was not asked for.
ScreenCastCursorMode chooseScreenCastCursorMode(std::optional<std::uint32_t> available,
                                                bool pointerAsMetadata)
{
    const std::uint32_t modes = available.value_or(0);
    if (pointerAsMetadata && (modes & std::uint32_t(ScreenCastCursorMode::metadata)))
        return ScreenCastCursorMode::metadata;
    if (modes & std::uint32_t(ScreenCastCursorMode::embedded))
        return ScreenCastCursorMode::embedded;
    return ScreenCastCursorMode::hidden;
}

// m_pending is built from m_bus because the parameter has been moved from; m_bus therefore has to
// be declared before it.
ScreenCastPortal::ScreenCastPortal(QDBusConnection bus, QObject* parent)
    : QObject(parent), m_bus(std::move(bus)), m_pending(m_bus)
{
}

ScreenCastPortal::~ScreenCastPortal()
{
    close();
}

// Blocks the calling thread for up to 5 seconds, and so do the getters built on it. Get wraps its
// result in a variant, which plainDBusValue() takes off.
std::optional<QVariant> ScreenCastPortal::property(const QString& name) const
{
    QDBusMessage get = QDBusMessage::createMethodCall(
        PortalRequest::service(), PortalRequest::objectPath(),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << screenCastInterface << name;
    const QDBusMessage reply = m_bus.call(get, QDBus::Block, 5000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    return plainDBusValue(reply.arguments().constFirst());
}

std::optional<std::uint32_t> ScreenCastPortal::version() const
{
    const auto value = property(QStringLiteral("version"));
    return value ? decodeUInt32(*value) : std::nullopt;
}

QString windowSourcesUnavailableMessage()
{
    return QStringLiteral("This desktop's screen-cast portal cannot record a single window. "
                          "Record the display, or an area of it, instead.");
}

// Asks without a ScreenCastPortal object. An empty result means that no usable answer came, while
// 0 means that the portal answered and offers no source.
std::optional<std::uint32_t> screenCastAvailableSourceTypes(QDBusConnection bus)
{
    if (!bus.isConnected())
        return std::nullopt;
    QDBusMessage get = QDBusMessage::createMethodCall(
        PortalRequest::service(), PortalRequest::objectPath(),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << screenCastInterface << QStringLiteral("AvailableSourceTypes");
    const QDBusMessage reply = bus.call(get, QDBus::Block, 5000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    return decodeBitMask(plainDBusValue(reply.arguments().constFirst()));
}

std::optional<std::uint32_t> ScreenCastPortal::availableSourceTypes() const
{
    const auto value = property(QStringLiteral("AvailableSourceTypes"));
    return value ? decodeBitMask(*value) : std::nullopt;
}

std::optional<std::uint32_t> ScreenCastPortal::availableCursorModes() const
{
    const auto value = property(QStringLiteral("AvailableCursorModes"));
    return value ? decodeBitMask(*value) : std::nullopt;
}

void ScreenCastPortal::start(const ScreenCastRequest& request, Started started, Failed failed)
{
    // Ends an earlier attempt or session first; its callbacks are then replaced without being
    // called.
    close();
    m_request = request;
    m_started = std::move(started);
    m_failed = std::move(failed);
    if (!m_bus.isConnected()) {
        // Told on a later turn, as every other answer.
        QTimer::singleShot(0, this, [this] {
            fail(ScreenCastFailure::Kind::unavailable, missingPortalMessage());
        });
        return;
    }
    // What the portal offers decides what is asked; a portal that does not answer is none.
    QDBusMessage getAll = QDBusMessage::createMethodCall(
        PortalRequest::service(), PortalRequest::objectPath(),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("GetAll"));
    // One call brings the source types, cursor modes and version together, and unlike property()
    // it does not block while it waits, up to 10 seconds.
    getAll << screenCastInterface;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(getAll, 10000), this);
    m_step = Step::creating;
    // close() raises the counter as well. On a new object it goes to 1 in close() and to 2 here; a
    // close() before the reply makes it 3, and the handler holding 2 then does nothing.
    const std::uint64_t attempt = ++m_attempt;
    connect(
        watcher, &QDBusPendingCallWatcher::finished, this,
        [this, attempt](QDBusPendingCallWatcher* w) {
            w->deleteLater();
            const QDBusMessage reply = w->reply();
            if (attempt != m_attempt || m_step != Step::creating || m_pending.isWaiting())
                return; // closed, or started again, meanwhile
            if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
                fail(ScreenCastFailure::Kind::unavailable, missingPortalMessage());
                return;
            }
            const QVariantMap properties = plainDBusValue(reply.arguments().constFirst()).toMap();
            // A missing or unreadable mask counts as 0, so the request fails here with a clear
            // sentence before a session is created. With the portal's bits 1 for a monitor and 2
            // for a window, a mask of 1 refuses a window.
            const std::uint32_t sources =
                decodeBitMask(properties.value(QStringLiteral("AvailableSourceTypes"))).value_or(0);
            if (!(sources & std::uint32_t(m_request.source))) {
                fail(ScreenCastFailure::Kind::unavailable,
                     m_request.source == ScreenCastSourceKind::window
                         ? windowSourcesUnavailableMessage()
                         : QStringLiteral(
                               "This desktop's screen-cast portal cannot record a display."));
                return;
            }
            m_cursorMode = chooseScreenCastCursorMode(
                decodeBitMask(properties.value(QStringLiteral("AvailableCursorModes"))),
                m_request.pointerAsMetadata);
            // An unreadable version counts as the oldest, so createdSession() leaves out the
            // options that need version 4.
            m_version = decodeUInt32(properties.value(QStringLiteral("version"))).value_or(1);
            QVariantMap options;
            options.insert(QStringLiteral("session_handle_token"),
                           QStringLiteral("frambolt_session_%1").arg(++m_nextToken));
            // Written with this-> because the parameter of start() has the same name and hides the
            // method.
            this->request(Step::creating, QStringLiteral("CreateSession"), {}, options);
        });
}

// Sends one step. The step is captured with the callback, so the answer is handled as that of the
// step that asked. PortalRequest adds its own handle token to the options.
void ScreenCastPortal::request(Step step, const QString& method, QVariantList arguments,
                               QVariantMap options)
{
    m_step = step;
    m_pending.send(screenCastInterface, method, std::move(arguments), std::move(options),
                   [this, step](std::uint32_t code, const QVariantMap& results,
                                const QDBusError& error) { answered(step, code, results, error); });
}

void ScreenCastPortal::answered(Step step, std::uint32_t code, const QVariantMap& results,
                                const QDBusError& error)
{
    // This has to come before the code is looked at: a call that failed is told with code 0, which
    // would otherwise read as success.
    if (error.isValid()) {
        if (isMissingPortalError(error))
            fail(ScreenCastFailure::Kind::unavailable, missingPortalMessage());
        else
            fail(
                ScreenCastFailure::Kind::refused,
                QStringLiteral("The desktop refused to share the screen: %1").arg(error.message()));
        return;
    }
    switch (decodePortalResponseCode(code)) {
    case PortalResponseKind::cancelled:
        fail(ScreenCastFailure::Kind::cancelled,
             QStringLiteral("The recording did not start: the screen to share was not chosen."));
        return;
    case PortalResponseKind::failed:
        fail(ScreenCastFailure::Kind::refused,
             QStringLiteral("The recording did not start: the desktop did not share the screen."));
        return;
    case PortalResponseKind::success: break;
    }
    switch (step) {
    case Step::creating: createdSession(results); break;
    case Step::selecting: selectedSources(results); break;
    case Step::starting: startedSession(results); break;
    case Step::idle: break;
    }
}

void ScreenCastPortal::createdSession(const QVariantMap& results)
{
    auto handle = decodeSessionHandle(results);
    if (!handle) {
        fail(ScreenCastFailure::Kind::refused, handle.error());
        return;
    }
    m_sessionHandle = *handle;
    // Listened to before the next step goes out, so a session that the desktop ends during the
    // choice is noticed.
    m_bus.connect(PortalRequest::service(), m_sessionHandle, sessionInterface,
                  QStringLiteral("Closed"), this, SLOT(onSessionClosed(QVariantMap)));
    QVariantMap options;
    // The portal expects unsigned 32-bit numbers here, so the enum values are converted to that
    // type before they are wrapped. "multiple" set to false asks for a single source.
    options.insert(QStringLiteral("types"), QVariant::fromValue(std::uint32_t(m_request.source)));
    options.insert(QStringLiteral("multiple"), false);
    options.insert(QStringLiteral("cursor_mode"), QVariant::fromValue(std::uint32_t(m_cursorMode)));
    // The portal knows these two options from version 4 on. The token of an earlier session lets
    // the desktop restore that choice instead of asking again.
    if (m_version >= 4) {
        options.insert(QStringLiteral("persist_mode"), QVariant::fromValue(persistUntilRevoked));
        if (!m_request.restoreToken.isEmpty())
            options.insert(QStringLiteral("restore_token"), m_request.restoreToken);
    }
    // The handle is wrapped as an object path, because a plain QString would be sent with the type
    // of a text and not match the method's signature.
    request(Step::selecting, QStringLiteral("SelectSources"),
            {QVariant::fromValue(QDBusObjectPath(m_sessionHandle))}, options);
}

// SelectSources only records what may be chosen, so its results hold nothing to read; the streams
// come with the answer to Start.
void ScreenCastPortal::selectedSources(const QVariantMap&)
{
    request(Step::starting, QStringLiteral("Start"),
            {QVariant::fromValue(QDBusObjectPath(m_sessionHandle)), QString()}, {});
}

void ScreenCastPortal::startedSession(const QVariantMap& results)
{
    auto decoded = decodeScreenCastStart(results);
    if (!decoded) {
        fail(ScreenCastFailure::Kind::refused, decoded.error());
        return;
    }
    // The streams alone cannot be read: this call supplies the PipeWire connection they live on.
    // m_step stays at starting until it is answered, so a session closed in between still counts
    // as a failed start.
    QDBusMessage open =
        QDBusMessage::createMethodCall(PortalRequest::service(), PortalRequest::objectPath(),
                                       screenCastInterface, QStringLiteral("OpenPipeWireRemote"));
    open << QVariant::fromValue(QDBusObjectPath(m_sessionHandle)) << QVariantMap();
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(open), this);
    const QString handle = m_sessionHandle;
    connect(
        watcher, &QDBusPendingCallWatcher::finished, this,
        [this, handle, streams = *decoded](QDBusPendingCallWatcher* w) {
            w->deleteLater();
            QDBusPendingReply<QDBusUnixFileDescriptor> reply = *w;
            // The handle identifies the session here, as m_attempt does for the first reply:
            // close() clears it and a newer session has another one.
            if (m_sessionHandle != handle)
                return; // closed meanwhile
            if (reply.isError() || !reply.value().isValid()) {
                fail(ScreenCastFailure::Kind::refused,
                     QStringLiteral("The desktop shared the screen but gave no way to read it."));
                return;
            }
            ScreenCastSession session;
            session.handle = handle;
            session.pipeWire = reply.value();
            session.streams = streams.streams;
            session.restoreToken = streams.restoreToken;
            session.cursorMode = m_cursorMode;
            // The state is settled before the callback runs: idle makes a later Closed signal
            // count as the end of a running session, and with both callbacks taken out neither can
            // be told again. The callback may therefore call close() or start() itself.
            m_step = Step::idle;
            const Started started = std::exchange(m_started, {});
            m_failed = {};
            if (started)
                started(session);
        });
}

void ScreenCastPortal::onSessionClosed(const QVariantMap&)
{
    if (m_sessionHandle.isEmpty())
        return;
    m_bus.disconnect(PortalRequest::service(), m_sessionHandle, sessionInterface,
                     QStringLiteral("Closed"), this, SLOT(onSessionClosed(QVariantMap)));
    // Cleared before fail() runs, so that the close() inside it does not send Close to a session
    // that has already ended.
    m_sessionHandle.clear();
    if (m_step != Step::idle) {
        fail(ScreenCastFailure::Kind::refused,
             QStringLiteral("The recording did not start: the desktop ended the screen sharing."));
        return;
    }
    // Reached only once the start has completed; a session ended through close() does not come
    // here, as its signal is disconnected first.
    if (m_closedByDesktop)
        m_closedByDesktop();
}

// Ends the attempt and tells why. The pending request is dropped first, so close() finds none to
// withdraw. The callback is moved out before the clean-up and called last, when the object is idle
// again, so it may call start() at once.
void ScreenCastPortal::fail(ScreenCastFailure::Kind kind, const QString& message)
{
    m_pending.drop();
    const Failed failed = std::exchange(m_failed, {});
    m_started = {};
    close();
    if (failed)
        failed(ScreenCastFailure{kind, message});
}

// Stops at any stage without telling the start callbacks, and does no harm when nothing is open.
// Raising the counter outdates a property reply still on its way, m_pending.close() withdraws a
// waiting request, and clearing the handle outdates a pending OpenPipeWireRemote reply.
void ScreenCastPortal::close()
{
    ++m_attempt;
    m_pending.close();
    m_step = Step::idle;
    if (m_sessionHandle.isEmpty())
        return;
    // Disconnected before Close is sent, so that ending the session here is not reported as the
    // desktop's doing. The call does not wait for a reply, which keeps the destructor from
    // blocking.
    m_bus.disconnect(PortalRequest::service(), m_sessionHandle, sessionInterface,
                     QStringLiteral("Closed"), this, SLOT(onSessionClosed(QVariantMap)));
    m_bus.call(QDBusMessage::createMethodCall(PortalRequest::service(), m_sessionHandle,
                                              sessionInterface, QStringLiteral("Close")),
               QDBus::NoBlock);
    m_sessionHandle.clear();
}

} // namespace frambolt
