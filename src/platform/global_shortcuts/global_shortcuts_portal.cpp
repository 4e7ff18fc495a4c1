/*
 * Binds global shortcuts through the desktop portal over D-Bus and reports their presses. bind()
 * asks for a session, answered() uses the session's handle to send the shortcuts, and the second
 * answer comes back through answered() again, which then tells the caller. From then on
 * onActivated() passes on presses, until close() or the desktop ends the session. The session
 * handle, the bound ids and the bound flag describe one session at a time and are reset together.
 * A bind() reports either success or failure through its callbacks, not both.
 */
#include "platform/global_shortcuts/global_shortcuts_portal.h"

#include "platform/global_shortcuts/global_shortcuts_replies.h"
#include "platform/screen_cast/dbus_plain_values.h"
#include "platform/screen_cast/portal_replies.h"

#include <QDBusArgument>
#include <QDBusError>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QList>
#include <QMetaType>
#include <QTimer>

#include <atomic>
#include <mutex>

namespace {

// One entry of BindShortcuts' list on the bus: "(sa{sv})".
struct PortalShortcutEntry {
    QString id;
    QVariantMap options;
};

} // namespace

Q_DECLARE_METATYPE(PortalShortcutEntry)

namespace {

// Writes the fields in the order in which the reading operator below takes them; the two must
// change together, since this order makes up the bus signature.
QDBusArgument& operator<<(QDBusArgument& out, const PortalShortcutEntry& entry)
{
    out.beginStructure();
    out << entry.id << entry.options;
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, PortalShortcutEntry& entry)
{
    in.beginStructure();
    in >> entry.id >> entry.options;
    in.endStructure();
    return in;
}

} // namespace

namespace frambolt {
namespace {

const QString shortcutsInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString shortcutsSessionInterface = QStringLiteral("org.freedesktop.portal.Session");

// Must run before an entry list is put into a message, because Qt D-Bus can only marshal
// registered types. The list needs its own registration beside that of the entry.
void registerEntryType()
{
    static std::once_flag once;
    std::call_once(once, [] {
        qDBusRegisterMetaType<PortalShortcutEntry>();
        qDBusRegisterMetaType<QList<PortalShortcutEntry>>();
    });
}

// Session tokens differ across every session of the process, whichever object asks: the
// portal makes the session's path of the connection's name and the token.
std::uint64_t nextSessionToken()
{
    static std::atomic<std::uint64_t> next = 0;
    return ++next;
}

QString noShortcutsPortalMessage()
{
    return QStringLiteral("This desktop offers no global-shortcuts portal.");
}

} // namespace

GlobalShortcutsPortal::GlobalShortcutsPortal(QDBusConnection bus, QObject* parent)
    : QObject(parent), m_bus(std::move(bus)), m_pending(m_bus)
{
    registerEntryType();
    // The signal comes from the portal's object, not from a session, so one subscription serves
    // every bind() of this object and onActivated() has to sort out which session is meant.
    m_bus.connect(PortalRequest::service(), PortalRequest::objectPath(), shortcutsInterface,
                  QStringLiteral("Activated"), this, SLOT(onActivated(QDBusMessage)));
}

GlobalShortcutsPortal::~GlobalShortcutsPortal()
{
    close();
    m_bus.disconnect(PortalRequest::service(), PortalRequest::objectPath(), shortcutsInterface,
                     QStringLiteral("Activated"), this, SLOT(onActivated(QDBusMessage)));
}

// Starts afresh: an earlier session is closed, and callbacks still waiting from an earlier call
// are replaced without being told.
void GlobalShortcutsPortal::bind(std::vector<GlobalShortcut> shortcuts, Bound bound, Failed failed)
{
    close();
    m_shortcuts = std::move(shortcuts);
    m_onBound = std::move(bound);
    m_onFailed = std::move(failed);
    if (!m_bus.isConnected()) {
        // Told on a later turn, as every other answer.
        QTimer::singleShot(0, this, [this] { fail(true, noShortcutsPortalMessage()); });
        return;
    }
    QVariantMap options;
    options.insert(QStringLiteral("session_handle_token"),
                   QStringLiteral("frambolt_shortcuts_%1").arg(nextSessionToken()));
    m_pending.send(shortcutsInterface, QStringLiteral("CreateSession"), {}, options,
                   [this](std::uint32_t code, const QVariantMap& results, const QDBusError& error) {
                       answered(true, code, results, error);
                   });
}

// Takes the answers to both requests: `creating` is true for CreateSession and false for
// BindShortcuts. The bus error is looked at first, since the code and results mean something only
// when the portal did answer.
void GlobalShortcutsPortal::answered(bool creating, std::uint32_t code, const QVariantMap& results,
                                     const QDBusError& error)
{
    if (error.isValid()) {
        // Only a missing portal is reported as unavailable; a refusal, a cancellation or an
        // unreadable answer is a failure of this attempt.
        if (isMissingPortalError(error))
            fail(true, noShortcutsPortalMessage());
        else
            fail(false, QStringLiteral("The desktop refused the global shortcuts: %1")
                            .arg(error.message()));
        return;
    }
    switch (decodePortalResponseCode(code)) {
    case PortalResponseKind::cancelled:
        fail(false, QStringLiteral("The global shortcuts were not confirmed."));
        return;
    case PortalResponseKind::failed:
        fail(false, QStringLiteral("The desktop did not bind the global shortcuts."));
        return;
    case PortalResponseKind::success: break;
    }
    if (creating) {
        auto handle = decodeSessionHandle(results);
        if (!handle) {
            fail(false, handle.error());
            return;
        }
        // Stored before anything else is sent, so that a failure from here on makes close() end
        // this session at the desktop as well.
        m_sessionHandle = *handle;
        // Watched before the shortcuts are sent, so a session that ends while they are being
        // confirmed is noticed too.
        m_bus.connect(PortalRequest::service(), m_sessionHandle, shortcutsSessionInterface,
                      QStringLiteral("Closed"), this, SLOT(onSessionClosed(QVariantMap)));
        QList<PortalShortcutEntry> entries;
        for (const GlobalShortcut& shortcut : m_shortcuts) {
            PortalShortcutEntry entry{shortcut.id, {}};
            entry.options.insert(QStringLiteral("description"), shortcut.description);
            // The trigger is only a wish; without one the key is left out instead of being sent
            // empty.
            if (!shortcut.preferredTrigger.isEmpty())
                entry.options.insert(QStringLiteral("preferred_trigger"),
                                     shortcut.preferredTrigger);
            entries.push_back(entry);
        }
        m_pending.send(shortcutsInterface, QStringLiteral("BindShortcuts"),
                       {QVariant::fromValue(QDBusObjectPath(m_sessionHandle)),
                        QVariant::fromValue(entries), QString()},
                       {},
                       [this](std::uint32_t code, const QVariantMap& results,
                              const QDBusError& error) { answered(false, code, results, error); });
        return;
    }
    std::vector<QString> asked;
    for (const GlobalShortcut& shortcut : m_shortcuts)
        asked.push_back(shortcut.id);
    auto bound = decodeBoundShortcuts(results, asked);
    if (!bound) {
        fail(false, bound.error());
        return;
    }
    // Presses are matched against the ids decoded from the answer, not against those asked for.
    m_boundIds.clear();
    for (const BoundGlobalShortcut& shortcut : *bound)
        m_boundIds.push_back(shortcut.id);
    m_bound = true;
    m_onFailed = {};
    // The callback is taken out of the member before it runs, so it may call bind() again without
    // the new callback being lost.
    if (const Bound told = std::exchange(m_onBound, {}))
        told(*bound);
}

void GlobalShortcutsPortal::onActivated(const QDBusMessage& message)
{
    // A press counts only once the binding is complete, and below only when it names this session
    // and one of its bound ids.
    if (!m_bound)
        return;
    QVariantList arguments;
    for (const QVariant& argument : message.arguments())
        arguments.push_back(plainDBusValue(argument));
    const auto activation = decodeShortcutActivation(arguments);
    if (!activation || activation->sessionHandle != m_sessionHandle ||
        std::find(m_boundIds.begin(), m_boundIds.end(), activation->shortcutId) == m_boundIds.end())
        return;
    if (m_activated)
        m_activated(activation->shortcutId);
}

void GlobalShortcutsPortal::onSessionClosed(const QVariantMap&)
{
    if (m_sessionHandle.isEmpty())
        return;
    m_bus.disconnect(PortalRequest::service(), m_sessionHandle, shortcutsSessionInterface,
                     QStringLiteral("Closed"), this, SLOT(onSessionClosed(QVariantMap)));
    // Cleared before fail() runs, so that the close() in there does not send Close to a session
    // that has already ended.
    m_sessionHandle.clear();
    m_boundIds.clear();
    // The old value of the flag decides who hears of it: before the binding was complete this is a
    // failed bind(), afterwards it is the loss of a working session.
    if (!std::exchange(m_bound, false))
        fail(false, QStringLiteral("The desktop ended the global-shortcuts session."));
    else if (m_closedByDesktop)
        m_closedByDesktop();
}

// The callback runs last, when all state is reset, so it may start another bind() at once.
// Emptying both members first keeps a second report from going out for the same attempt.
void GlobalShortcutsPortal::fail(bool unavailable, const QString& message)
{
    const Failed failed = std::exchange(m_onFailed, {});
    m_onBound = {};
    close();
    if (failed)
        failed(GlobalShortcutsFailure{unavailable, message});
}

// Ends the session without telling any callback. It may be called at any stage and more than once:
// without a session handle it only drops pending requests and resets the bound state.
void GlobalShortcutsPortal::close()
{
    m_pending.drop();
    m_bound = false;
    m_boundIds.clear();
    if (m_sessionHandle.isEmpty())
        return;
    m_bus.disconnect(PortalRequest::service(), m_sessionHandle, shortcutsSessionInterface,
                     QStringLiteral("Closed"), this, SLOT(onSessionClosed(QVariantMap)));
    // Sent without waiting for a reply, so neither the destructor nor a new bind() is held up by a
    // slow portal.
    m_bus.call(QDBusMessage::createMethodCall(PortalRequest::service(), m_sessionHandle,
                                              shortcutsSessionInterface, QStringLiteral("Close")),
               QDBus::NoBlock);
    m_sessionHandle.clear();
}

} // namespace frambolt
