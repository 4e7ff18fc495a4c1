#pragma once

// Where the signed-in session (the refresh token and the user's identity) is kept between
// runs. The owner hands in a store backed by the system's secret service; the session is
// never written anywhere in the clear. MemoryAuthSessionStore keeps it for the process
// only (used when no secret store is handed in, and by tests).
//
// Thread contract: called on the thread of the authentication service (main thread).

#include <QByteArray>
#include <QString>

#include <expected>
#include <map>
#include <optional>

namespace frambolt {

class AuthSessionStore {
public:
    virtual ~AuthSessionStore() = default;
    // The stored secret, absent when nothing is stored; an error when the store refused.
    virtual std::expected<std::optional<QByteArray>, QString> load(const QString& account) = 0;
    virtual std::expected<void, QString> save(const QString& account, const QByteArray& secret) = 0;
    // Removing an absent entry succeeds.
    virtual std::expected<void, QString> remove(const QString& account) = 0;
};

class MemoryAuthSessionStore final : public AuthSessionStore {
public:
    std::expected<std::optional<QByteArray>, QString> load(const QString& account) override;
    std::expected<void, QString> save(const QString& account, const QByteArray& secret) override;
    std::expected<void, QString> remove(const QString& account) override;

private:
    std::map<QString, QByteArray> m_secrets;
};

} // namespace frambolt
