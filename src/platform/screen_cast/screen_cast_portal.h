#pragma once

// The desktop's screen-cast portal (org.freedesktop.portal.ScreenCast on the session bus):
// a session asks for a monitor or a window (the desktop's chooser where it shows one, none
// where a restore token lets it skip it), is started, and hands out a PipeWire connection and
// the node of each chosen stream. Every call is a portal request: its answer comes as the
// Response signal of a request object whose path the caller names up front (its token), so
// the signal is listened to before the call goes out.
//
// Thread contract: main thread (or the thread that owns the object); the callbacks run there.

#include "platform/screen_cast/portal_request.h"
#include "platform/screen_cast/screen_cast_types.h"

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace frambolt {

// A started session: the PipeWire connection (a file descriptor the portal opened for this
// application, held here), the streams and the token for the next start of the same source.
struct ScreenCastSession {
    QString handle;
    QDBusUnixFileDescriptor pipeWire;
    std::vector<ScreenCastStream> streams;
    QString restoreToken;
    ScreenCastCursorMode cursorMode = ScreenCastCursorMode::hidden;
};

// Why a start did not give a session. `message` is a sentence for the user.
struct ScreenCastFailure {
    enum class Kind {
        unavailable, // no portal, or none with screen casting, on this desktop
        cancelled,   // the user cancelled the desktop's chooser
        refused,     // the desktop refused or failed the request
    };
    Kind kind = Kind::refused;
    QString message;
};

class ScreenCastPortal : public QObject {
    Q_OBJECT
public:
    using Started = std::function<void(const ScreenCastSession&)>;
    using Failed = std::function<void(const ScreenCastFailure&)>;

    explicit ScreenCastPortal(QDBusConnection bus = QDBusConnection::sessionBus(),
                              QObject* parent = nullptr);
    // Closes an open session.
    ~ScreenCastPortal() override;

    // Asks for a session; ends with exactly one of the callbacks, on a later turn of the event
    // loop. A start while one runs or a session is open closes that one first.
    void start(const ScreenCastRequest& request, Started started, Failed failed);
    // Ends the session (the desktop stops its streams); nothing when none is open.
    void close();
    bool isOpen() const { return !m_sessionHandle.isEmpty(); }
    // Told when the desktop ends an open session on its own (the user stopped sharing).
    void setClosedByDesktop(std::function<void()> closed) { m_closedByDesktop = std::move(closed); }

    // The portal's interface version and what it offers; none when no portal answers.
    std::optional<std::uint32_t> version() const;
    std::optional<std::uint32_t> availableSourceTypes() const;
    std::optional<std::uint32_t> availableCursorModes() const;

private slots:
    void onSessionClosed(const QVariantMap& details);

private:
    enum class Step { idle, creating, selecting, starting };

    std::optional<QVariant> property(const QString& name) const;
    // Sends the step's request; its answer goes on to the next step.
    void request(Step step, const QString& method, QVariantList arguments, QVariantMap options);
    void answered(Step step, std::uint32_t code, const QVariantMap& results,
                  const QDBusError& error);
    void createdSession(const QVariantMap& results);
    void selectedSources(const QVariantMap& results);
    void startedSession(const QVariantMap& results);
    void fail(ScreenCastFailure::Kind kind, const QString& message);

    QDBusConnection m_bus;
    PortalRequest m_pending;
    Step m_step = Step::idle;
    QString m_sessionHandle;
    ScreenCastRequest m_request;
    ScreenCastCursorMode m_cursorMode = ScreenCastCursorMode::hidden;
    std::uint32_t m_version = 1;
    Started m_started;
    Failed m_failed;
    std::function<void()> m_closedByDesktop;
    std::uint64_t m_nextToken = 0; // for the session tokens
    std::uint64_t m_attempt = 0;   // each start and close: what answers an earlier one is dropped
};

// The source types (ScreenCastSourceKind bits) the portal on `bus` offers now, asked with one
// blocking D-Bus call (any thread); none when no portal answers.
std::optional<std::uint32_t> screenCastAvailableSourceTypes(QDBusConnection bus);

// What a desktop whose portal offers no window sources (xdg-desktop-portal-wlr) is told when a
// single window is asked for.
QString windowSourcesUnavailableMessage();

// The cursor mode to ask for: metadata when asked and offered, else drawn in, else hidden.
ScreenCastCursorMode chooseScreenCastCursorMode(std::optional<std::uint32_t> available,
                                                bool pointerAsMetadata);

} // namespace frambolt
