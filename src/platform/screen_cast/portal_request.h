#pragma once

// One request to the desktop portal (org.freedesktop.portal.Desktop): the call names a token,
// the portal answers on the Response signal of the request object at the path that token
// gives, so the signal is listened to before the call goes out. The answer is told once: the
// Response's code and results (as plain values), or the call's error.
//
// Thread contract: the thread that owns the object; the callback runs there.

#include <QDBusConnection>
#include <QDBusError>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <cstdint>
#include <functional>

namespace frambolt {

class PortalRequest : public QObject {
    Q_OBJECT
public:
    // `code` is the Response's (0 success, 1 cancelled, 2 ended otherwise) with its results;
    // or the call failed with `error` (code and results then empty).
    using Answer = std::function<void(std::uint32_t code, const QVariantMap& results,
                                      const QDBusError& error)>;

    PortalRequest(QDBusConnection bus, QObject* parent = nullptr);
    ~PortalRequest() override;

    // Calls `method` of `interface` on the portal with `arguments` and then the options, to
    // which the handle token is added. A request still waiting is dropped first.
    void send(const QString& interface, const QString& method, QVariantList arguments,
              QVariantMap options, Answer answer);
    // Drops a waiting request: its answer is never told.
    void drop();
    // Withdraws a waiting request: as drop(), and the portal is told to close it, so that the
    // desktop takes down what it shows for it (its chooser) and stops waiting on its backend.
    void close();
    bool isWaiting() const { return !m_path.isEmpty(); }

    // The portal's well-known name and object.
    static QString service();
    static QString objectPath();

private slots:
    void onResponse(uint code, const QVariantMap& results);

private:
    void listen(const QString& path);

    QDBusConnection m_bus;
    QString m_path;
    Answer m_answer;
    std::uint64_t m_nextToken = 0;
};

// Whether a call's error says that no portal (or none with the interface) is there.
bool isMissingPortalError(const QDBusError& error);

} // namespace frambolt
