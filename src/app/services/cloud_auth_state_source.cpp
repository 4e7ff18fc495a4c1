/*
 * Adapts the cloud AuthService to the model's interface. The three values of each reported state
 * are packed into one AuthStateUpdate, and the session bytes the service wants kept pass through
 * SecretStoreSessionStore, which holds them as text in the secret store.
 */
#include "app/services/cloud_auth_state_source.h"

#include "core/main_thread_check.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace frambolt {

SecretStoreSessionStore::SecretStoreSessionStore(std::shared_ptr<SecretStore> secrets)
    : m_secrets(std::move(secrets))
{
}

std::expected<std::optional<QByteArray>, QString>
SecretStoreSessionStore::load(const QString& account)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    auto value = m_secrets->read(account);
    // A read without a value counts as no stored session: the caller gets an empty optional, not
    // an error.
    if (!value)
        return std::optional<QByteArray>();
    return std::optional<QByteArray>(value->toUtf8());
}

std::expected<void, QString> SecretStoreSessionStore::save(const QString& account,
                                                           const QByteArray& secret)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // The store takes text, so the bytes must be valid UTF-8 to come back unchanged from load();
    // fromUtf8() replaces invalid sequences.
    if (!m_secrets->write(account, QString::fromUtf8(secret)))
        return std::unexpected(QStringLiteral("The secret store refused the session."));
    return {};
}

std::expected<void, QString> SecretStoreSessionStore::remove(const QString& account)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (!m_secrets->remove(account))
        return std::unexpected(QStringLiteral("The secret store kept the session."));
    return {};
}

// The service receives the address of m_sessions. That member is declared before m_service, so it
// is built first and destroyed last; swapping the two declarations would break this.
CloudAuthStateSource::CloudAuthStateSource(CloudInfoDictionary infoDictionary,
                                           CloudEnvironment environment,
                                           std::shared_ptr<SecretStore> secrets)
    : m_sessions(std::move(secrets)),
      m_service(std::make_unique<AuthService>(std::move(infoDictionary), std::move(environment),
                                              &m_sessions))
{
}

void CloudAuthStateSource::startObservingAuthState(
    std::function<void(const AuthStateUpdate&)> handler)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_service->startObservingAuthState(
        [handler = std::move(handler)](const FramboltAuthStatus& status,
                                       const std::optional<FramboltAuthenticatedUser>& user,
                                       const std::optional<FramboltUserProfile>& profile) {
            handler(AuthStateUpdate{status, user, profile});
        });
}

QString CloudAuthStateSource::shippedConfigurationPath()
{
    // <prefix>/share/frambolt/cloud_config.json, else the shipped resources' copy (which the
    // build tree stages in the same layout).
    const QDir appDir(QCoreApplication::applicationDirPath());
    // The first existing candidate wins. With the executable in /opt/app/bin, the first one tried
    // is /opt/app/share/frambolt/cloud_config.json.
    for (const QString& candidate :
         {appDir.filePath(QStringLiteral("../share/frambolt/cloud_config.json")),
          appDir.filePath(QStringLiteral("../share/frambolt/resources/cloud_config.json"))}) {
        // The canonical path has the ".." and symbolic links resolved, which works only for a file
        // that exists. An empty result means neither candidate does.
        if (QFileInfo::exists(candidate))
            return QFileInfo(candidate).canonicalFilePath();
    }
    return {};
}

} // namespace frambolt
