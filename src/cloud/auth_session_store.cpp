/*
 * Keeps each account's secret in an in-memory map, so nothing outlives the store object and none
 * of the three calls returns an error.
 */
#include "cloud/auth_session_store.h"

namespace frambolt {

std::expected<std::optional<QByteArray>, QString>
MemoryAuthSessionStore::load(const QString& account)
{
    auto it = m_secrets.find(account);
    if (it == m_secrets.end())
        return std::optional<QByteArray>();
    return std::optional<QByteArray>(it->second);
}

std::expected<void, QString> MemoryAuthSessionStore::save(const QString& account,
                                                          const QByteArray& secret)
{
    // Saving again under the same account overwrites the earlier secret.
    m_secrets[account] = secret;
    return {};
}

std::expected<void, QString> MemoryAuthSessionStore::remove(const QString& account)
{
    m_secrets.erase(account);
    return {};
}

} // namespace frambolt
